#pragma once

#include "ExitCode.h"

#include <stdexcept>
#include <string>

// Thrown inside the engine; the command line turns it into the failure line.
class Failure : public std::runtime_error
{
public:
    Failure(ExitCode code, const std::string& detail) : std::runtime_error(detail), m_code(code) {}
    ExitCode code() const { return m_code; }

private:
    ExitCode m_code;
};
