// The stand-in engine of the front-end tests: one small program that a test copies into a
// temporary application directory under the engine's name (see StandInEngine.h) and that the
// front end then starts there like the engine. It does exactly what the test scripts, so a test
// can reproduce any behaviour of the engine (output, results, reports, crashes, hangs).
//
// It writes its arguments to "standin.args" in its working directory (each argument followed by
// a NUL byte) and its process id to "standin.pid", then runs the script "standin.script" from
// the folder it lives in, one command a line. $1..$9 in a line stand for its arguments.
//   out <text>        print text to standard output (\n, \r, \t and \\ escapes), flushed at once
//   err <text>        the same on standard error
//   cat <file>        copy the file's bytes to standard output
//   sleep <ms>        pause
//   row <b|s> <id> <filepath>\t<description>
//                     insert a detection (confirmed or suspicious) into data.db (created in WAL mode)
//   info <key> <value>
//                     set a key of tbl_info in data.db
//   touch <name>      create an empty file (tests wait for it to know how far the script got)
//   append <name> <text>
//                     append a line of text to a file
//   pid <name>        write the process id to a file
//   if <a> <b> <command>
//                     run the command when the two words are equal ("if $3 doc exit 1")
//   unless <a> <b> <command>
//                     run the command when they differ ("unless $1 version exit 2")
//   signal <number>   end by that signal, as a crash or a kill would
//   exit <code>       end with that exit code (the end of the script exits with 0)
#include "FileNames.h"
#include "ResultsSchema.h"

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

std::string unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

sqlite3* openDatabase()
{
    sqlite3* db = nullptr;
    if (sqlite3_open(FileNames::kDatabase, &db) != SQLITE_OK) {
        std::cerr << "standin_engine: cannot open data.db\n";
        std::exit(70);
    }
    sqlite3_busy_timeout(db, 60000);
    sqlite3_exec(db, "pragma journal_mode=wal", nullptr, nullptr, nullptr);
    for (const char* table : {ResultsSchema::kConfirmedTable, ResultsSchema::kSuspiciousTable}) {
        sqlite3_exec(db, ResultsSchema::createOlderDetectionTable(table).c_str(), nullptr, nullptr, nullptr);
    }
    return db;
}

void setInfo(sqlite3* db, const std::string& spec)
{
    // "<key> <value>"
    const size_t blank = spec.find(' ');
    sqlite3_exec(db, ResultsSchema::createInfoTable().c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, ResultsSchema::insertInfo().c_str(), -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, spec.substr(0, blank).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, blank == std::string::npos ? "" : spec.substr(blank + 1).c_str(), -1,
                      SQLITE_TRANSIENT);
    if (sqlite3_step(statement) != SQLITE_DONE)
        std::cerr << "standin_engine: info failed: " << sqlite3_errmsg(db) << "\n";
    sqlite3_finalize(statement);
}

void insertRow(sqlite3* db, const std::string& spec)
{
    // "<b|s> <id> <filepath>\t<description>"
    const size_t firstBlank = spec.find(' ');
    const size_t secondBlank = spec.find(' ', firstBlank + 1);
    const size_t tab = spec.find('\t', secondBlank + 1);
    const std::string table =
        spec.substr(0, firstBlank) == "s" ? ResultsSchema::kSuspiciousTable : ResultsSchema::kConfirmedTable;
    const int id = std::atoi(spec.substr(firstBlank + 1, secondBlank - firstBlank - 1).c_str());
    const std::string filepath = spec.substr(secondBlank + 1, tab - secondBlank - 1);
    const std::string description = tab == std::string::npos ? std::string() : spec.substr(tab + 1);
    const std::string sql = ResultsSchema::insertOlderDetection(table.c_str());
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    sqlite3_bind_int(statement, 1, id);
    sqlite3_bind_text(statement, 2, filepath.c_str(), -1, SQLITE_TRANSIENT); // one md5 per path
    sqlite3_bind_text(statement, 3, filepath.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 4, description.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement) != SQLITE_DONE)
        std::cerr << "standin_engine: insert failed: " << sqlite3_errmsg(db) << "\n";
    sqlite3_finalize(statement);
}

// Replaces $1..$9 by the program's arguments (an absent one by nothing).
std::string substitute(const std::string& line, const std::vector<std::string>& args)
{
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '$' && i + 1 < line.size() && line[i + 1] >= '1' && line[i + 1] <= '9') {
            const size_t index = static_cast<size_t>(line[++i] - '0');
            if (index < args.size())
                out += args[index];
        } else {
            out += line[i];
        }
    }
    return out;
}

// The folder the program lives in: the application directory it was copied into.
std::string ownDirectory()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    const std::string self(path, static_cast<size_t>(length));
    const size_t slash = self.rfind('/');
    return slash == std::string::npos ? "." : self.substr(0, slash);
}

struct Run
{
    sqlite3* db = nullptr;

    sqlite3* database()
    {
        if (!db)
            db = openDatabase();
        return db;
    }
    void close()
    {
        if (db)
            sqlite3_close(db);
        db = nullptr;
    }

    // Runs one command; returns the exit code when the command ends the program, else -1.
    int command(const std::string& line)
    {
        const size_t blank = line.find(' ');
        const std::string command = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (command == "out") {
            std::cout << unescape(rest) << std::flush;
        } else if (command == "err") {
            std::cerr << unescape(rest) << std::flush;
        } else if (command == "cat") {
            std::ifstream file(rest, std::ios::binary);
            std::cout << file.rdbuf() << std::flush;
        } else if (command == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(rest.c_str())));
        } else if (command == "row") {
            insertRow(database(), rest);
        } else if (command == "info") {
            setInfo(database(), rest);
        } else if (command == "signal") {
            close();
            std::signal(std::atoi(rest.c_str()), SIG_DFL);
            std::raise(std::atoi(rest.c_str()));
        } else if (command == "touch") {
            std::ofstream(rest.c_str());
        } else if (command == "append") {
            const size_t space = rest.find(' ');
            std::ofstream(rest.substr(0, space), std::ios::app)
                << (space == std::string::npos ? std::string() : rest.substr(space + 1)) << '\n';
        } else if (command == "pid") {
            std::ofstream(rest.c_str()) << getpid() << '\n';
        } else if (command == "if" || command == "unless") {
            // "<a> <b> <command>"
            const size_t first = rest.find(' ');
            const size_t second = first == std::string::npos ? first : rest.find(' ', first + 1);
            if (second == std::string::npos)
                return -1;
            const bool equal = rest.substr(0, first) == rest.substr(first + 1, second - first - 1);
            if (equal == (command == "if"))
                return this->command(rest.substr(second + 1));
        } else if (command == "exit") {
            close();
            return std::atoi(rest.c_str());
        }
        return -1;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv, argv + argc);
    {
        std::ofstream recorded("standin.args", std::ios::binary);
        for (int i = 1; i < argc; ++i)
            recorded << argv[i] << '\0';
    }
    std::ofstream("standin.pid") << getpid() << '\n';
    std::ifstream script(ownDirectory() + "/standin.script");
    Run run;
    std::string line;
    while (std::getline(script, line)) {
        const int code = run.command(substitute(line, args));
        if (code >= 0)
            return code;
    }
    run.close();
    return 0;
}
