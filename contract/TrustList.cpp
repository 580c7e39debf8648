/*
 * Reads, writes and edits a list of trusted files: a header comment, then one line per file with
 * MD5, date and escaped path separated by tabs. read and remove parse lines through parseLine,
 * which skips comments, blank lines and malformed lines. write and remove replace the file through
 * replaceFile. Paths go through escapePath on writing and unescapePath on reading. A missing file
 * counts as an empty list.
 */
#include "TrustList.h"

#include "Utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace TrustList {

namespace {

constexpr char kHeader[] = "# qzv trust list: MD5, date and path of each trusted file, tab-separated\n";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// One line of the list as read() takes it; false for comments, blank and malformed lines.
bool parseLine(std::string line, Entry& entry)
{
    // Stripping a trailing carriage return lets lists with CRLF line ends read the same way.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty() || line[0] == '#')
        return false;
    const size_t first = line.find('\t');
    // The path is everything after the second tab; escapePath writes a tab in a path as \x09, so
    // written paths hold no raw tab.
    const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos)
        return false;
    entry = Entry{line.substr(0, first), line.substr(first + 1, second - first - 1),
                  unescapePath(line.substr(second + 1))};
    // entry is filled even when false is returned, so callers use it only on true.
    return isContentHash(entry.md5) && !entry.path.empty();
}

// Writes text through a temporary file renamed over file, so a reader never sees half a list.
bool replaceFile(const std::string& file, const std::string& text, std::string* error)
{
    const std::string temporary = file + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // On failure the temporary file is removed and the old list stays unchanged.
        if (!(out << text) || !out.flush()) {
            setError(error, temporary + ": " + std::strerror(errno));
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The list changes only once the complete text is in the temporary file.
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        setError(error, file + ": " + std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string escapePath(const std::string& bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // A byte of 0x80 or above is kept only when it starts a well-formed UTF-8 sequence;
        // otherwise it falls through to \xNN.
        if (c >= 0x80) {
            if (const size_t n = Utf8::sequenceLength(bytes.data(), bytes.size(), i)) {
                out.append(bytes, i, n);
                i += n;
                continue;
            }
        } else if (c >= 0x20 && c != 0x7F && c != '\\') {
            out += char(c);
            ++i;
            continue;
        }
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
        ++i;
    }
    return out;
}

std::string unescapePath(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs all four characters and two valid hex digits; anything less, such as a
        // trailing "\x4", is copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            const int high = hexValue(text[i + 2]), low = hexValue(text[i + 3]);
            if (high >= 0 && low >= 0) {
                out += char(high * 16 + low);
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Accepts 32 lower-case hex digits, optionally followed by "+" and at least one decimal digit.
bool isContentHash(const std::string& text)
{
    if (text.size() < 32)
        return false;
    for (size_t i = 0; i < 32; ++i)
        if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f')))
            return false;
    if (text.size() == 32)
        return true;
    if (text[32] != '+' || text.size() == 33)
        return false;
    for (size_t i = 33; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

bool read(const std::string& file, std::vector<Entry>& entries, std::string* error)
{
    entries.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (errno == ENOENT)
            return true;
        setError(error, file + ": " + std::strerror(errno));
        return false;
    }
    std::string line;
    Entry entry;
    while (std::getline(in, line))
        if (parseLine(line, entry))
            entries.push_back(std::move(entry));
    // Only bad() counts as an error; eof and fail at the end of the stream mark a normal end.
    if (in.bad()) {
        setError(error, file + ": read error");
        return false;
    }
    return true;
}

bool remove(const std::string& file, const Entry& entry, std::string* error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (errno == ENOENT)
            return true;
        setError(error, file + ": " + std::strerror(errno));
        return false;
    }
    std::string kept, line;
    bool removed = false;
    Entry other;
    // Every line whose parsed entry equals entry is dropped, duplicates included, while comments
    // and malformed lines are kept.
    while (std::getline(in, line)) {
        if (parseLine(line, other) && other == entry) {
            removed = true;
            continue;
        }
        kept += line;
        // A newline goes back after each kept line except a final one that had none, so the file
        // keeps its original ending.
        if (!in.eof())
            kept += '\n';
    }
    if (in.bad()) {
        setError(error, file + ": read error");
        return false;
    }
    // Nothing to take out: the file stays as it is, not even rewritten.
    return !removed || replaceFile(file, kept, error);
}

bool write(const std::string& file, const std::vector<Entry>& entries, std::string* error)
{
    std::ostringstream text;
    // Entries are written in the given order without removing duplicates, each path escaped, after
    // the header.
    text << kHeader;
    for (const Entry& e : entries)
        text << e.md5 << '\t' << e.date << '\t' << escapePath(e.path) << '\n';
    return replaceFile(file, text.str(), error);
}

} // namespace TrustList
