#include "ReportModule.h"

#include "Failure.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

namespace ReportModule {

namespace {

// The folder of the running program, links resolved: the module is installed beside it.
std::string programFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    const std::string exe(path, size_t(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : exe.substr(0, slash);
}

} // namespace

std::string write(const std::string& databasePath, ReportFormat format, const std::string& name)
{
    const std::string file = programFolder() + "/" + kFileName;
    // Never unloaded: Qt keeps state of its own until the process ends.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror(); // names the file
        throw Failure(ExitCode::ReportOutput, error ? std::string(error) : file + " (not loaded)");
    }
    const auto entry = reinterpret_cast<Entry>(dlsym(module, kEntry));
    if (!entry)
        throw Failure(ExitCode::ReportOutput, file + " (no " + kEntry + ")");
    std::string result;
    const int code = entry(databasePath.c_str(), int(format), name.c_str(), &result);
    if (code != int(ExitCode::Ok))
        throw Failure(ExitCode(code), result);
    return result;
}

} // namespace ReportModule
