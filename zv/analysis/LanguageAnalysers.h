#pragma once

#include "Analysis.h"

// One analyser per language; each owns its normaliser and its sinks.
namespace Analysis {

Result analysePhp(const std::string& text, bool fromDecoding, Marks marks = Marks::Unknown);
Result analyseJsp(const std::string& text, bool fromDecoding);
Result analyseAsp(const std::string& text, bool fromDecoding, bool dotNet);
Result analysePerl(const std::string& text, bool fromDecoding);
Result analyseColdFusion(const std::string& text, bool fromDecoding);

// cmd.exe, /bin/sh, powershell and the like, by path or name: a program that runs whatever
// words it is given, where any other program only takes them as its arguments.
bool namesShell(std::string program);

} // namespace Analysis
