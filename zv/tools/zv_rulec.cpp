// Build-time rule compiler: compiles the given .yar files into one saved
// rule set (libyara's own format), which the engine embeds and loads at start
// instead of compiling its sources on every run.
//   zv_rulec <out> <file.yar>...
// A set that does not compile leaves an empty <out> and fails only with
// --optional (the PHP-only set may lean on another file's rules).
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
    if (!args.empty() && args.front() == "--optional") {
        optional = true;
        args.erase(args.begin());
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: zv_rulec [--optional] <out> <file.yar>...\n");
        return 2;
    }
    const std::string out = args.front();
    std::ofstream(out, std::ios::binary | std::ios::trunc); // an empty set until it is written
    if (yr_initialize() != ERROR_SUCCESS)
        return 1;
    YR_COMPILER* compiler = nullptr;
    if (yr_compiler_create(&compiler) != ERROR_SUCCESS)
        return 1;
    yr_compiler_set_callback(compiler, onMessage, nullptr);
    bool ok = true;
    for (size_t i = 1; i < args.size() && ok; ++i) {
        std::ifstream in(args[i], std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        ok = in && yr_compiler_add_string(compiler, text.str().c_str(), nullptr) == 0;
    }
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
