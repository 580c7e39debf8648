#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Why the engine reported a file, stored with each detection (ResultsSchema.h: line, excerpt,
// chain) and shown to the user in the advice tool tip and the reports.
namespace Evidence {

// An excerpt holds at most this many characters (Unicode code points).
inline constexpr size_t kMaxExcerpt = 160;
// Between the steps of a decoding chain: "base64 → gzinflate".
inline constexpr char kChainSeparator[] = " → ";
// Ends a chain whose line counts within the last decoded text rather than in the file.
inline constexpr char kLineInLayer[] = "(line in decoded text)";

// The line, counted from 1, that holds the byte at offset (or the end of the data).
size_t lineAt(const char* data, size_t size, size_t offset);

// The matched text [offset, offset + length) with what surrounds it on its line, for reading: at
// most kMaxExcerpt characters, "…" where the line is cut, blanks at the line's start left out.
// Always valid UTF-8 whatever the data: control characters are written as \t, \r or \xNN (and as
// \uNNNN for the Unicode ones that would reorder or break the text), bytes that are not
// well-formed UTF-8 as \xNN. Backslashes stay as they are, so an excerpt cannot be turned back
// into bytes.
std::string excerpt(const char* data, size_t size, size_t offset, size_t length);

// The steps joined with kChainSeparator.
std::string chain(const std::vector<std::string>& steps);

} // namespace Evidence
