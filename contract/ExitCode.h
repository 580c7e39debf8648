#pragma once

#include <string>

// Every way the engine can end, each with its own exit code and its own short reason. On failure
// the engine's last line of standard output is the failure line "<reason>: <detail>"; the front
// end shows the text before the first ":".
enum class ExitCode : int
{
    Ok = 0,
    Internal = 1,
    BadCommandLine = 2,
    NoTarget = 3,
    Database = 4,
    Rules = 5,
    ReportInput = 6,
    ReportOutput = 7,
    Busy = 8, // another scan runs in the same application directory
};

// The reason of a code, in Chinese as the front end shows it; an unknown code reads as an
// internal error.
const char* reasonFor(ExitCode code);

namespace FailureLine {

// "<reason>: <detail>" on one line (line breaks in the detail become blanks), without the line end.
std::string write(ExitCode code, const std::string& detail);

// The reason in the engine's closing output: of its last non-empty line the text before the first
// ":", blanks around it removed.
std::string reason(const std::string& output);

} // namespace FailureLine
