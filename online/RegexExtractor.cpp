#include "RegexExtractor.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>
#include <memory>

namespace {

struct CodeDeleter
{
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter
{
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

} // namespace

RegexExtractor& RegexExtractor::setFlags(int32_t flags)
{
    m_flags = flags;
    return *this;
}

std::string RegexExtractor::extract(const char* pattern, const char* text, bool exact) const
{
    if (!pattern || !text)
        return {};
    return extract(std::string(pattern), std::string(text), exact);
}

std::string RegexExtractor::extract(const std::string& pattern, const std::string& text, bool exact) const
{
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    std::unique_ptr<pcre2_code, CodeDeleter> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                      static_cast<uint32_t>(m_flags), &errorCode, &errorOffset, nullptr));
    if (!code)
        return {};

    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    if (!data)
        return {};

    const uint32_t options = exact ? (PCRE2_ANCHORED | PCRE2_ENDANCHORED) : 0;
    const int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, options,
                               data.get(), nullptr);
    if (rc <= 0)
        return {};

    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    const PCRE2_SIZE start = ovector[0];
    const PCRE2_SIZE end = ovector[1];
    // \K in a lookbehind can leave the start after the end; such a match has no text.
    if (start == PCRE2_UNSET || end == PCRE2_UNSET || start > end || end > text.size())
        return {};
    return text.substr(start, end - start);
}
