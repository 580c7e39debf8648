#pragma once

#include <cstdint>
#include <string>

// Picks the first match of a pattern out of a text, byte for byte. Backed by
// PCRE2's backtracking matcher working on 8-bit code units, so greedy and lazy
// quantifiers behave as in Perl.
class RegexExtractor
{
public:
    // Compile options handed to PCRE2 (PCRE2_CASELESS, PCRE2_DOTALL, ...);
    // 0 keeps its defaults: case-sensitive, "." stops at a line feed, "^" and
    // "$" anchor at the ends of the whole text.
    RegexExtractor& setFlags(int32_t flags);
    int32_t flags() const { return m_flags; }

    // The whole matched text (group 0), or an empty string when the pattern
    // does not match or does not compile. With exact set the pattern must match
    // the whole text; otherwise the leftmost match wins.
    std::string extract(const char* pattern, const char* text, bool exact = false) const;
    std::string extract(const std::string& pattern, const std::string& text, bool exact = false) const;

private:
    int32_t m_flags = 0;
};
