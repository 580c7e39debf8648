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

// The same rules compiled at build time in libyara's saved format: every file
// (phpOnly false) or php.yar with 00_hints.yar. Empty when a set did not compile.
std::string_view embeddedCompiledRules(bool phpOnly);
