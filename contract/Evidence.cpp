#include "Evidence.h"

#include "Utf8.h"

#include <algorithm>
#include <cstring>

namespace Evidence {

namespace {

constexpr char kEllipsis[] = "…";

// One character of the excerpt: the bytes it stands for and how it is written.
struct Unit
{
    size_t start = 0;
    size_t bytes = 0;
    std::string text;
    size_t width = 0; // characters in text
};

std::string hexEscape(unsigned char c)
{
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
}

unsigned codePoint(const char* p, size_t n)
{
    const auto b = [p](size_t k) { return unsigned(static_cast<unsigned char>(p[k])); };
    if (n == 2)
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (n == 3)
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// C1 controls, line and paragraph separators and the marks that reorder text on screen.
bool hiddenControl(unsigned cp)
{
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || (cp >= 0x200E && cp <= 0x200F) ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

Unit unitAt(const char* data, size_t size, size_t i)
{
    Unit u;
    u.start = i;
    const auto c = static_cast<unsigned char>(data[i]);
    if (c >= 0x80) {
        if (const size_t n = Utf8::sequenceLength(data, size, i)) {
            u.bytes = n;
            const unsigned cp = codePoint(data + i, n);
            if (hiddenControl(cp)) {
                static const char kHex[] = "0123456789ABCDEF";
                u.text = "\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    u.text += kHex[(cp >> shift) & 15];
                u.width = u.text.size();
            } else {
                u.text.assign(data + i, n);
                u.width = 1;
            }
            return u;
        }
        u.bytes = 1;
        u.text = hexEscape(c);
    } else if (c == '\t') {
        u.bytes = 1;
        u.text = "\\t";
    } else if (c == '\r') {
        u.bytes = 1;
        u.text = "\\r";
    } else if (c < 0x20 || c == 0x7F) {
        u.bytes = 1;
        u.text = hexEscape(c);
    } else {
        u.bytes = 1;
        u.text.assign(1, char(c));
    }
    u.width = u.text.size();
    return u;
}

} // namespace

size_t lineAt(const char* data, size_t size, size_t offset)
{
    offset = std::min(offset, size);
    return size_t(std::count(data, data + offset, '\n')) + 1;
}

std::string excerpt(const char* data, size_t size, size_t offset, size_t length)
{
    if (size == 0)
        return std::string();
    offset = std::min(offset, size - 1);
    // The match's line, without its line end and the blanks that indent it.
    size_t begin = offset;
    while (begin > 0 && data[begin - 1] != '\n')
        --begin;
    const void* nl = std::memchr(data + offset, '\n', size - offset);
    size_t end = nl ? size_t(static_cast<const char*>(nl) - data) : size;
    if (end > begin && data[end - 1] == '\r' && end - 1 > offset)
        --end;
    while (begin < offset && (data[begin] == ' ' || data[begin] == '\t'))
        ++begin;
    const size_t matchEnd = std::min(end, offset + std::max<size_t>(length, 1));

    // Only the part of a long line that can be shown is cut into characters: the excerpt holds at
    // most kMaxExcerpt of them and one takes at most four bytes.
    const size_t reach = kMaxExcerpt * 4 + 4;
    size_t from = offset > begin + reach ? offset - reach : begin;
    // Start on a character, not inside one.
    while (from > begin && (static_cast<unsigned char>(data[from]) & 0xC0) == 0x80 &&
           offset - from < reach + 4)
        --from;
    const size_t to = std::min(end, std::max(matchEnd, offset + reach));
    std::vector<Unit> units;
    size_t first = 0; // the unit holding the match start
    for (size_t i = from; i < to;) {
        Unit u = unitAt(data, to, i);
        if (u.start <= offset && offset < u.start + u.bytes)
            first = units.size();
        i += u.bytes;
        units.push_back(std::move(u));
    }
    const bool cutBefore = from > begin;
    const bool cutAfter = to < end;
    size_t total = 0;
    for (const Unit& u : units)
        total += u.width;
    size_t lo = 0, hi = units.size();
    if (total > kMaxExcerpt || cutBefore || cutAfter) {
        // Room for the ellipses on both sides, then a little text before the match, the match and
        // what follows, and whatever room is left goes back before the match.
        const size_t room = kMaxExcerpt - 2;
        size_t used = 0;
        lo = first;
        while (lo > 0 && used + units[lo - 1].width <= 40)
            used += units[--lo].width;
        hi = lo;
        used = 0;
        while (hi < units.size() && used + units[hi].width <= room)
            used += units[hi++].width;
        while (lo > 0 && used + units[lo - 1].width <= room)
            used += units[--lo].width;
    }
    std::string out;
    if (lo > 0 || cutBefore)
        out += kEllipsis;
    for (size_t k = lo; k < hi; ++k)
        out += units[k].text;
    if (hi < units.size() || cutAfter)
        out += kEllipsis;
    return out;
}

std::string chain(const std::vector<std::string>& steps)
{
    std::string out;
    for (const std::string& step : steps) {
        if (step.empty())
            continue;
        if (!out.empty())
            out += kChainSeparator;
        out += step;
    }
    return out;
}

} // namespace Evidence
