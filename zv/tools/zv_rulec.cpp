// Build-time rule compiler: compiles the given .yar files into one saved
// rule set (libyara's own format), which the engine embeds and loads at start
// instead of compiling its sources on every run.
//   zv_rulec [--optional] [--engine <rule.yar>] <out> <file.yar>...
// The engine's own rule goes into its namespace, as the engine adds it. No
// rule files, or a set that does not compile, leave an empty <out>; the
// latter fails unless --optional (the PHP-only set may lean on another file's
// rules).
#include "EmbeddedRules.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <yara.h>

namespace {

void onMessage(int level, const char* file, int line, const YR_RULE*, const char* message, void*)
{
    if (level == YARA_ERROR_LEVEL_ERROR)
        std::fprintf(stderr, "zv_rulec: %s:%d: %s\n", file ? file : "", line, message);
}

size_t writeToFile(const void* data, size_t size, size_t count, void* user)
{
    return std::fwrite(data, size, count, static_cast<std::FILE*>(user));
}

} // namespace

int main(int argc, char** argv)
{
    bool optional = false;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string engine;
    for (;;) {
        if (!args.empty() && args.front() == "--optional") {
            optional = true;
            args.erase(args.begin());
        } else if (args.size() > 1 && args.front() == "--engine") {
            engine = args[1];
            args.erase(args.begin(), args.begin() + 2);
        } else {
            break;
        }
    }
    if (args.empty()) {
        std::fprintf(stderr, "usage: zv_rulec [--optional] [--engine <rule.yar>] <out> <file.yar>...\n");
        return 2;
    }
    const std::string out = args.front();
    std::ofstream(out, std::ios::binary | std::ios::trunc); // an empty set until it is written
    if (args.size() == 1)
        return 0;
    if (yr_initialize() != ERROR_SUCCESS)
        return 1;
    YR_COMPILER* compiler = nullptr;
    if (yr_compiler_create(&compiler) != ERROR_SUCCESS)
        return 1;
    yr_compiler_set_callback(compiler, onMessage, nullptr);
    auto add = [compiler](const std::string& file, const char* space) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return in && yr_compiler_add_string(compiler, text.str().c_str(), space) == 0;
    };
    bool ok = engine.empty() || add(engine, kEngineNamespace);
    for (size_t i = 1; i < args.size() && ok; ++i)
        ok = add(args[i], nullptr);
    YR_RULES* rules = nullptr;
    ok = ok && yr_compiler_get_rules(compiler, &rules) == ERROR_SUCCESS;
    yr_compiler_destroy(compiler);
    if (ok) {
        std::FILE* f = std::fopen(out.c_str(), "wb");
        YR_STREAM stream{};
        stream.user_data = f;
        stream.write = writeToFile;
        ok = f && yr_rules_save_stream(rules, &stream) == ERROR_SUCCESS;
        if (f && std::fclose(f) != 0)
            ok = false;
        yr_rules_destroy(rules);
        if (!ok)
            std::ofstream(out, std::ios::binary | std::ios::trunc);
    }
    yr_finalize();
    return ok || optional ? 0 : 1;
}
