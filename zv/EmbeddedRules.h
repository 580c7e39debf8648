#pragma once

#include <string>
#include <string_view>
#include <vector>

// One rule file compiled into the engine: its file name and YARA source.
struct EmbeddedRuleFile
{
    const char* name;
    const char* source;
};

const std::vector<EmbeddedRuleFile>& embeddedRuleFiles();

// The engine's own rule (analysis/php_marks.yar), compiled into every rule set
// in the namespace kEngineNamespace: it finds what makes a text worth the
// analysis step in the same pass as the rules.
const char* engineRuleSource();
constexpr const char* kEngineNamespace = "zv_engine";
constexpr const char* kAnalysisMarksRule = "zv_php_analysis_marks";

// The same rules compiled at build time in libyara's saved format: every file
// (phpOnly false) or php.yar with 00_hints.yar. Empty when a set did not compile.
std::string_view embeddedCompiledRules(bool phpOnly);
