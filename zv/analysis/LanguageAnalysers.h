#pragma once

#include "Analysis.h"

// One analyser per language; each owns its normaliser and its sinks.
namespace Analysis {

Result analysePhp(const std::string& text, bool fromDecoding, Marks marks = Marks::Unknown);
Result analyseJsp(const std::string& text, bool fromDecoding);
Result analyseAsp(const std::string& text, bool fromDecoding, bool dotNet);
Result analysePerl(const std::string& text, bool fromDecoding);
Result analyseColdFusion(const std::string& text, bool fromDecoding);

} // namespace Analysis
