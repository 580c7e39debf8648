// The rule sets zv_rulec compiled at build time, carried in the binary as
// they are (an empty set when they did not compile).
#include "EmbeddedRules.h"

// .incbin keeps the bytes out of the C++ front end: a megabyte of array
// initialisers would cost more to build than the rules save at run time.
asm(".section .rodata\n"
    ".balign 16\n"
    ".global zv_compiled_all_begin, zv_compiled_all_end\n"
    ".hidden zv_compiled_all_begin, zv_compiled_all_end\n"
    "zv_compiled_all_begin:\n"
    ".incbin \"" ZV_COMPILED_ALL "\"\n"
    "zv_compiled_all_end:\n"
    ".balign 16\n"
    ".global zv_compiled_php_begin, zv_compiled_php_end\n"
    ".hidden zv_compiled_php_begin, zv_compiled_php_end\n"
    "zv_compiled_php_begin:\n"
    ".incbin \"" ZV_COMPILED_PHP "\"\n"
    "zv_compiled_php_end:\n"
    ".previous\n");

extern "C" {
__attribute__((visibility("hidden"))) extern const unsigned char zv_compiled_all_begin[],
    zv_compiled_all_end[];
__attribute__((visibility("hidden"))) extern const unsigned char zv_compiled_php_begin[],
    zv_compiled_php_end[];
}

std::string_view embeddedCompiledRules(bool phpOnly)
{
    const unsigned char* begin = phpOnly ? zv_compiled_php_begin : zv_compiled_all_begin;
    const unsigned char* end = phpOnly ? zv_compiled_php_end : zv_compiled_all_end;
    return {reinterpret_cast<const char*>(begin), size_t(end - begin)};
}
