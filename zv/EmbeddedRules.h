#pragma once

#include <string>
#include <vector>

// One rule file compiled into the engine: its file name and YARA source.
struct EmbeddedRuleFile
{
    const char* name;
    const char* source;
};

const std::vector<EmbeddedRuleFile>& embeddedRuleFiles();
