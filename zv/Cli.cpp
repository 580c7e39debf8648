#include "Cli.h"

#include "Failure.h"
#include "FileNames.h"
#include "MachineId.h"
#include "ProgressLine.h"
#include "ReportModule.h"
#include "Scan.h"
#include "TrustList.h"

#include "PathText.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

// When the last progress line went out; see printFailure.
std::chrono::steady_clock::time_point g_lastProgress;
bool g_printedProgress = false;

void printProgress(int percent)
{
    std::fputs(ProgressLine::write(percent).c_str(), stdout);
    std::fflush(stdout);
    g_lastProgress = std::chrono::steady_clock::now();
    g_printedProgress = true;
}

int printFailure(ExitCode code, const std::string& detail)
{
    // The front end reads the output in 300 ms chunks and shows the text of
    // the last chunk before its first ":"; a progress line in the same chunk
    // would end up in front of the reason. So let a fresh progress line be
    // read on its own first.
    if (g_printedProgress) {
        const auto since = std::chrono::steady_clock::now() - g_lastProgress;
        const auto gap = std::chrono::milliseconds(400);
        if (since < gap)
            std::this_thread::sleep_for(gap - since);
    }
    const std::string line = FailureLine::write(code, detail);
    std::fprintf(stderr, "zv: %s\n", line.c_str());
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return int(code);
}

void usage()
{
    std::fputs("usage: zv scan [--trust <list>] \"<dir>\" ...\n"
               "       zv deepscan [--trust <list>] \"<dir>\" ...\n"
               "       zv report -t pdf|doc|csv -o \"<name>\"\n"
               "       zv version\n",
               stderr);
}

int runReport(const std::vector<std::string>& args)
{
    std::string type, name;
    bool haveName = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-t" && i + 1 < args.size()) {
            type = args[++i];
        } else if (args[i] == "-o" && i + 1 < args.size()) {
            name = args[++i];
            haveName = true;
        } else {
            throw Failure(ExitCode::BadCommandLine, "report: " + args[i]);
        }
    }
    ReportFormat format;
    if (type == "pdf")
        format = ReportFormat::Pdf;
    else if (type == "doc")
        format = ReportFormat::Doc;
    else if (type == "csv")
        format = ReportFormat::Csv;
    else
        throw Failure(ExitCode::BadCommandLine,
                      "report -t " + (type.empty() ? std::string("(missing)") : type));
    if (!haveName || name.empty())
        throw Failure(ExitCode::BadCommandLine, "report -o (missing)");
    // The report is written through Qt, which would replace stray bytes of
    // the name; a file under another name than asked for is refused instead.
    if (!PathText::isValidUtf8(name))
        throw Failure(ExitCode::BadCommandLine, "report -o " + PathText::display(name) + " (not UTF-8)");
    const std::string written = ReportModule::write(FileNames::kDatabase, format, name);
    std::fprintf(stderr, "zv: report written to %s\n", written.c_str());
    return 0;
}

// With ZV_REPORT_PEAK=1 the engine names its peak memory on standard error
// at its end, for the memory benchmark and tests.
void reportPeak()
{
    const char* flag = std::getenv("ZV_REPORT_PEAK");
    if (!flag || std::strcmp(flag, "1") != 0)
        return;
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        std::fprintf(stderr, "zv: peak memory %ld KiB\n", usage.ru_maxrss);
}

int runCommand(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.empty()) {
            usage();
            throw Failure(ExitCode::BadCommandLine, "no command");
        }
        const std::string command = args.front();
        args.erase(args.begin());
        if (command == "version") {
            if (!args.empty())
                throw Failure(ExitCode::BadCommandLine, "version takes no argument");
            std::printf("%s\n%s\n", ZV_VERSION, machineIdentifier().c_str());
            std::fflush(stdout);
            return 0;
        }
        if (command == "scan" || command == "deepscan") {
            // The trust list in the working directory unless another is named first.
            std::string trustFile = TrustList::kFileName;
            if (!args.empty() && args.front() == "--trust") {
                if (args.size() < 2 || args[1].empty())
                    throw Failure(ExitCode::BadCommandLine, command + " --trust needs a file");
                trustFile = args[1];
                args.erase(args.begin(), args.begin() + 2);
            }
            if (args.empty())
                throw Failure(ExitCode::BadCommandLine, command + " needs at least one folder");
            // An empty target would otherwise stand for the working directory.
            for (const std::string& target : args)
                if (target.empty())
                    throw Failure(ExitCode::BadCommandLine, command + " \"\" (an empty folder name)");
            ScanOptions options;
            options.deep = command == "deepscan";
            options.targets = args;
            options.databasePath = FileNames::kDatabase;
            options.trustFile = trustFile;
            options.excludedFolders = {FileNames::kQuarantineFolder};
            runScan(options, printProgress);
            return 0;
        }
        if (command == "report")
            return runReport(args);
        usage();
        throw Failure(ExitCode::BadCommandLine, command);
    } catch (const Failure& f) {
        return printFailure(f.code(), f.what());
    } catch (const std::exception& e) {
        return printFailure(ExitCode::Internal, e.what());
    }
}

} // namespace

int runCommandLine(int argc, char** argv)
{
    const int code = runCommand(argc, argv);
    reportPeak();
    return code;
}
