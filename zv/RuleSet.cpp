#include "RuleSet.h"

#include "EmbeddedRules.h"
#include "Failure.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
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

namespace {

std::string baseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compiles the sources the filter keeps, and the engine's own rule; throws on
// the first error.
YR_RULES* compile(const std::vector<std::pair<std::string, std::string>>& sources,
                  const std::function<bool(const std::string&)>& keep)
{
    YR_COMPILER* compiler = nullptr;
    if (yr_compiler_create(&compiler) != ERROR_SUCCESS)
        throw Failure(ExitCode::Rules, "libyara");
    CompileErrors errors;
    yr_compiler_set_callback(compiler, onCompilerMessage, &errors);
    errors.file = "php_marks.yar";
    if (yr_compiler_add_string(compiler, engineRuleSource(), kEngineNamespace) != 0) {
        yr_compiler_destroy(compiler);
        throw Failure(ExitCode::Rules, errors.text.empty() ? errors.file : errors.text);
    }
    for (const auto& [name, text] : sources) {
        if (!keep(name))
            continue;
        errors.file = name;
        if (yr_compiler_add_string(compiler, text.c_str(), nullptr) != 0) {
            yr_compiler_destroy(compiler);
            throw Failure(ExitCode::Rules, errors.text.empty() ? name : errors.text);
        }
    }
    YR_RULES* rules = nullptr;
    const int rc = yr_compiler_get_rules(compiler, &rules);
    yr_compiler_destroy(compiler);
    if (rc != ERROR_SUCCESS)
        throw Failure(ExitCode::Rules, "libyara could not build the rule set");
    return rules;
}

struct MemoryStream
{
    std::string_view bytes;
    size_t at = 0;
};

size_t readMemory(void* out, size_t size, size_t count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    if (size == 0)
        return 0;
    const size_t n = std::min(count, (stream->bytes.size() - stream->at) / size);
    std::memcpy(out, stream->bytes.data() + stream->at, n * size);
    stream->at += n * size;
    return n;
}

// A rule set saved at build time; null when there is none or this libyara
// cannot read it (another version at run time), so the sources are compiled.
YR_RULES* load(std::string_view saved)
{
    if (saved.empty())
        return nullptr;
    MemoryStream memory{saved};
    YR_STREAM stream{};
    stream.user_data = &memory;
    stream.read = readMemory;
    YR_RULES* rules = nullptr;
    if (yr_rules_load_stream(&stream, &rules) != ERROR_SUCCESS)
        return nullptr;
    return rules;
}

} // namespace

RuleSet::RuleSet()
{
    if (yr_initialize() != ERROR_SUCCESS)
        throw Failure(ExitCode::Rules, "libyara");
    const char* dir = std::getenv("ZV_RULES");
    if (!dir || !*dir) {
        // Loading the built-in rules costs a tenth of compiling them, which
        // was the largest part of a small scan.
        m_rules = load(embeddedCompiledRules(false));
        if (m_rules) {
            m_phpRules = load(embeddedCompiledRules(true));
            return;
        }
    }
    const auto sources = ruleSources();
    m_rules = compile(sources, [](const std::string&) { return true; });
    // The rules of the other languages cost a quarter of the scan of a PHP
    // page and cannot match plain PHP code: a PHP page gets php.yar and the
    // helper rules alone (Scan decides which pages are plain PHP).
    const bool hasPhp = std::any_of(sources.begin(), sources.end(),
                                    [](const auto& source) { return baseName(source.first) == "php.yar"; });
    if (hasPhp) {
        try {
            m_phpRules = compile(sources, [](const std::string& name) {
                const std::string base = baseName(name);
                return base == "php.yar" || base == "00_hints.yar";
            });
        } catch (const Failure&) {
            m_phpRules = nullptr; // php.yar leans on another file: every page gets every rule
        }
    }
}

RuleSet::~RuleSet()
{
    if (m_phpRules)
        yr_rules_destroy(m_phpRules);
    if (m_rules)
        yr_rules_destroy(m_rules);
    yr_finalize();
}
