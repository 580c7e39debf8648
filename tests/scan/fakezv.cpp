// A scriptable stand-in for the engine, for exact-behaviour tests of the front end. It is copied
// into a test's application directory under the engine's name and started there like the engine.
//
// It writes its arguments to "fakezv.args" in its working directory (each argument followed by a
// NUL byte) and its process id to "fakezv.pid", then runs the script "fakezv.script" from the same directory,
// one command a line:
//   out <text>        print text to standard output (\n, \t and \\ escapes), flushed at once
//   err <text>        the same on standard error
//   sleep <ms>        pause
//   row <b|s> <id> <filepath>\t<description>
//                     insert a detection (confirmed or suspicious) into data.db (created in WAL mode)
//   info <key> <value>
//                     set a key of tbl_info in data.db
//   touch <name>      create an empty file (tests wait for it to know how far the script got)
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

#include <unistd.h>

namespace {

std::string unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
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
        std::cerr << "fakezv: cannot open data.db\n";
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
        std::cerr << "fakezv: info failed: " << sqlite3_errmsg(db) << "\n";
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
        std::cerr << "fakezv: insert failed: " << sqlite3_errmsg(db) << "\n";
    sqlite3_finalize(statement);
}

} // namespace

int main(int argc, char* argv[])
{
    {
        std::ofstream args("fakezv.args", std::ios::binary);
        for (int i = 1; i < argc; ++i)
            args << argv[i] << '\0';
    }
    std::ofstream("fakezv.pid") << getpid() << '\n';
    std::ifstream script("fakezv.script");
    sqlite3* db = nullptr;
    std::string line;
    while (std::getline(script, line)) {
        const size_t blank = line.find(' ');
        const std::string command = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (command == "out") {
            std::cout << unescape(rest) << std::flush;
        } else if (command == "err") {
            std::cerr << unescape(rest) << std::flush;
        } else if (command == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(rest.c_str())));
        } else if (command == "row") {
            if (!db)
                db = openDatabase();
            insertRow(db, rest);
        } else if (command == "info") {
            if (!db)
                db = openDatabase();
            setInfo(db, rest);
        } else if (command == "signal") {
            if (db)
                sqlite3_close(db);
            std::signal(std::atoi(rest.c_str()), SIG_DFL);
            std::raise(std::atoi(rest.c_str()));
        } else if (command == "touch") {
            std::ofstream(rest.c_str());
        } else if (command == "exit") {
            if (db)
                sqlite3_close(db);
            return std::atoi(rest.c_str());
        }
    }
    if (db)
        sqlite3_close(db);
    return 0;
}
