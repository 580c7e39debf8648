#pragma once

#include "OffsetMap.h"

#include <string>
#include <utility>
#include <vector>

namespace Analysis {

// Perl source with comments, POD and everything after __END__/__DATA__
// removed. kind holds one letter per byte of text, telling what the byte
// belongs to, so that later passes find statements and calls only in code:
//   c  code
//   q  a literal that does not interpolate ('...', q(), qw(), tr///)
//   i  a literal that interpolates variables ("...", qq(), here-documents)
//   r  a regular expression (m//, s///, qr//, /.../)
//   x  a command (`...`, qx())
// Quotes and delimiters belong to their literal.
struct PerlText
{
    std::string text;
    std::string kind;
    // Where the text resumes in the source after each piece removed.
    OffsetMap resumes;
    // The offset in the source of an offset in text.
    size_t sourceOffset(size_t at) const;
};

// Linear in the size of the input; never fails (unclosed literals run to
// the end).
PerlText lexPerl(const std::string& source);

// The text the rules scan again: comments and POD gone, 'a' . "b" joined.
std::string normalisePerl(const std::string& source);

} // namespace Analysis
