#include "RuleSet.h"

#include "EmbeddedRules.h"
#include "Failure.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <vector>
#include <yara.h>

namespace {

struct CompileErrors
{
    std::string file;
    std::string text;
};

void onCompilerMessage(int level, const char* fileName, int line, const YR_RULE*, const char* message,
                       void* data)
{
    if (level != YARA_ERROR_LEVEL_ERROR)
        return;
    auto* errors = static_cast<CompileErrors*>(data);
    if (!errors->text.empty())
        return; // the first error is the one worth showing
    errors->text = errors->file + ":" + std::to_string(line) + " " + message;
    (void)fileName;
}

std::vector<std::pair<std::string, std::string>> ruleSources()
{
    std::vector<std::pair<std::string, std::string>> sources;
    const char* dir = std::getenv("ZV_RULES");
    if (!dir || !*dir) {
        for (const EmbeddedRuleFile& f : embeddedRuleFiles())
            sources.emplace_back(f.name, f.source);
        return sources;
    }
    DIR* d = opendir(dir);
    if (!d)
        throw Failure(ExitCode::Rules, std::string(dir));
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".yar") == 0)
            names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = std::string(dir) + "/" + name;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw Failure(ExitCode::Rules, path);
        std::ostringstream text;
        text << in.rdbuf();
        sources.emplace_back(path, text.str());
    }
    if (sources.empty())
        throw Failure(ExitCode::Rules, std::string(dir) + " holds no .yar file");
    return sources;
}

} // namespace

RuleSet::RuleSet()
{
    if (yr_initialize() != ERROR_SUCCESS)
        throw Failure(ExitCode::Rules, "libyara");
    const auto sources = ruleSources();
    YR_COMPILER* compiler = nullptr;
    if (yr_compiler_create(&compiler) != ERROR_SUCCESS)
        throw Failure(ExitCode::Rules, "libyara");
    CompileErrors errors;
    yr_compiler_set_callback(compiler, onCompilerMessage, &errors);
    for (const auto& [name, text] : sources) {
        errors.file = name;
        if (yr_compiler_add_string(compiler, text.c_str(), nullptr) != 0) {
            yr_compiler_destroy(compiler);
            throw Failure(ExitCode::Rules, errors.text.empty() ? name : errors.text);
        }
    }
    const int rc = yr_compiler_get_rules(compiler, &m_rules);
    yr_compiler_destroy(compiler);
    if (rc != ERROR_SUCCESS)
        throw Failure(ExitCode::Rules, "libyara could not build the rule set");
}

RuleSet::~RuleSet()
{
    if (m_rules)
        yr_rules_destroy(m_rules);
    yr_finalize();
}
