#pragma once

#include "FileNames.h"

#include <cstdint>
#include <string>
#include <vector>

// The trust list: files an administrator has declared to be their own code. Trust is bound to
// content: the engine skips a file whose MD5 is listed, so a trusted file that is changed later
// is scanned again. One UTF-8 text file, one entry a line:
//
//   <md5hash as the engine writes it> TAB <date "yyyy-MM-dd hh:mm:ss"> TAB <path>
//
// The md5hash is 32 lower-case hex characters, or for a file larger than the engine hashes,
// that head's MD5 followed by "+" and the file's size in bytes.
//
// The path is the file's exact bytes with backslash, control characters, DEL and every byte that
// is not part of well-formed UTF-8 written as \xNN (upper-case hex), so a line is always valid
// UTF-8 and a tab or line feed in a name cannot break it. Lines starting with "#" are comments.
namespace TrustList {

inline constexpr const auto& kFileName = FileNames::kTrustList;

struct Entry
{
    std::string md5;
    std::string date;
    std::string path; // exact bytes

    bool operator==(const Entry& other) const
    {
        return md5 == other.md5 && date == other.date && path == other.path;
    }
};

std::string escapePath(const std::string& bytes);
// The reverse of escapePath; other backslashes are kept as they are.
std::string unescapePath(const std::string& text);

// How much of a file its md5hash covers: the MD5 of a larger file's head of this size, followed by
// "+<size in bytes>". The engine and the front end hash alike, so that trust finds the file.
inline constexpr std::uint64_t kHashMaxSize = 64ull * 1024 * 1024;

// Whether text has the form of an md5hash: 32 lower-case hex characters, optionally followed by
// "+" and a decimal size.
bool isContentHash(const std::string& text);

// Reads the list. A missing file is an empty list (true); an unreadable file is false with error
// set. Malformed lines are skipped.
bool read(const std::string& file, std::vector<Entry>& entries, std::string* error = nullptr);
// Takes out every line that reads as entry; every other line, comments included, stays byte for
// byte. A missing file or an entry no longer listed is no error (the file is then not rewritten).
bool remove(const std::string& file, const Entry& entry, std::string* error = nullptr);
// Writes the whole list through a temporary file renamed over the old one, so a reader never
// sees half a list.
bool write(const std::string& file, const std::vector<Entry>& entries, std::string* error = nullptr);

} // namespace TrustList
