#pragma once

#include <stdexcept>
#include <string>

// Every way the engine can fail, each with its own exit code and its own short
// reason. The front end shows the text before the first ":" of the last line.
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

const char* reasonFor(ExitCode code);

// Thrown inside the engine; the command line turns it into the failure line.
class Failure : public std::runtime_error
{
public:
    Failure(ExitCode code, const std::string& detail) : std::runtime_error(detail), m_code(code) {}
    ExitCode code() const { return m_code; }

private:
    ExitCode m_code;
};
