#include "ScriptEncoding.h"

#include "TextBytes.h"

#include <array>
#include <cctype>
#include <cstdint>

namespace Analysis::ScriptEncoding {

namespace {

// What a character becomes under each of the three tables: tab first, then 0x20 to 0x7F.
// '<' and '>' (0) are never substituted, '@' stays '@' and is escaped afterwards.
constexpr unsigned char kEncode[3][97] = {
    {0x37, 0x7E, 0x5A, 0x45, 0x3A, 0x79, 0x59, 0x27, 0x76, 0x63, 0x62, 0x4D, 0x51, 0x53, 0x52, 0x20, 0x26,
     0x54, 0x71, 0x2B, 0x66, 0x2A, 0x58, 0x7F, 0x7B, 0x30, 0x31, 0x6C, 0x49, 0x00, 0x78, 0x00, 0x5F, 0x40,
     0x29, 0x24, 0x2F, 0x39, 0x33, 0x6F, 0x21, 0x75, 0x28, 0x42, 0x46, 0x4A, 0x5C, 0x48, 0x36, 0x4B, 0x7D,
     0x5D, 0x6A, 0x50, 0x69, 0x23, 0x09, 0x70, 0x65, 0x74, 0x2C, 0x77, 0x44, 0x3F, 0x6D, 0x7C, 0x43, 0x38,
     0x5E, 0x5B, 0x6E, 0x57, 0x4C, 0x34, 0x72, 0x25, 0x56, 0x73, 0x68, 0x55, 0x47, 0x32, 0x35, 0x2E, 0x64,
     0x4F, 0x3B, 0x2D, 0x41, 0x61, 0x7A, 0x22, 0x60, 0x6B, 0x4E, 0x3D, 0x67},
    {0x69, 0x2C, 0x65, 0x72, 0x5B, 0x66, 0x75, 0x4C, 0x45, 0x76, 0x2A, 0x43, 0x33, 0x42, 0x20, 0x63, 0x4A,
     0x5A, 0x38, 0x79, 0x32, 0x57, 0x6C, 0x2B, 0x46, 0x52, 0x4F, 0x3D, 0x70, 0x00, 0x7B, 0x00, 0x51, 0x40,
     0x7A, 0x7E, 0x3B, 0x47, 0x41, 0x77, 0x56, 0x5F, 0x26, 0x78, 0x6E, 0x64, 0x74, 0x67, 0x7D, 0x68, 0x35,
     0x22, 0x55, 0x3A, 0x60, 0x6A, 0x71, 0x6F, 0x49, 0x5C, 0x5D, 0x27, 0x59, 0x25, 0x7C, 0x23, 0x6D, 0x28,
     0x31, 0x39, 0x7F, 0x36, 0x54, 0x34, 0x62, 0x4E, 0x30, 0x5E, 0x73, 0x09, 0x4B, 0x61, 0x24, 0x4D, 0x6B,
     0x44, 0x21, 0x37, 0x53, 0x58, 0x48, 0x2E, 0x50, 0x2D, 0x29, 0x3F, 0x2F},
    {0x64, 0x50, 0x22, 0x4A, 0x61, 0x5E, 0x5D, 0x5B, 0x42, 0x60, 0x23, 0x65, 0x5F, 0x7E, 0x4F, 0x52, 0x7A,
     0x21, 0x46, 0x20, 0x26, 0x63, 0x2A, 0x76, 0x47, 0x25, 0x2C, 0x29, 0x69, 0x00, 0x27, 0x00, 0x67, 0x40,
     0x62, 0x41, 0x5A, 0x66, 0x32, 0x73, 0x4D, 0x43, 0x71, 0x39, 0x7C, 0x53, 0x48, 0x31, 0x72, 0x6E, 0x70,
     0x49, 0x3F, 0x4B, 0x6A, 0x2E, 0x7F, 0x28, 0x35, 0x7D, 0x24, 0x2D, 0x54, 0x37, 0x7B, 0x3D, 0x6C, 0x34,
     0x6D, 0x4E, 0x2B, 0x30, 0x6F, 0x74, 0x6B, 0x4C, 0x33, 0x56, 0x3A, 0x78, 0x57, 0x77, 0x3B, 0x44, 0x2F,
     0x59, 0x45, 0x5C, 0x68, 0x36, 0x58, 0x79, 0x09, 0x75, 0x38, 0x55, 0x51},
};

// The table for each position, repeating every 64 characters.
constexpr char kPick[] = "0120121221210212021200122102122100212120200120210212001220012021";

constexpr char kOpen[] = "#@~^";
constexpr char kClose[] = "^#~@";

int slotOf(unsigned char c)
{
    if (c == '\t')
        return 0;
    if (c >= 0x20 && c < 0x80 && c != '<' && c != '>')
        return c - 0x20 + 1;
    return -1;
}

struct Tables
{
    std::array<std::array<unsigned char, 128>, 3> decode{};
    Tables()
    {
        for (int t = 0; t < 3; ++t) {
            for (int c = 0; c < 128; ++c)
                decode[size_t(t)][size_t(c)] = static_cast<unsigned char>(c);
            for (int c = 0; c < 128; ++c) {
                const int slot = slotOf(static_cast<unsigned char>(c));
                if (slot >= 0)
                    decode[size_t(t)][kEncode[t][slot]] = static_cast<unsigned char>(c);
            }
        }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

std::string number(std::uint32_t v)
{
    const char raw[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    return TextBytes::encodeBase64(std::string(raw, 4)); // six characters and "=="
}

bool readNumber(const std::string& text, size_t at, std::uint32_t& v)
{
    if (at + 8 > text.size() || text.compare(at + 6, 2, "==") != 0)
        return false;
    std::string decoded;
    if (!TextBytes::decodeBase64Strict(text.substr(at, 8), decoded) || decoded.size() != 4)
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(decoded.data());
    v = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
        std::uint32_t(b[3]) << 24;
    return true;
}

// A page in UTF-8 keeps every byte of a wide character above 127; in a double-byte code page
// (GBK, Big5, Shift-JIS) the second byte may fall below and is left as it is.

// A page that names a single-byte code page (Western, Turkish, Cyrillic ...) keeps every
// character in one byte.
bool singleByte(const std::string& text)
{
    std::string head = text.substr(0, 8192);
    for (char& c : head)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"charset=windows-125", "charset=iso-8859", "codepage=125", "codepage=\"125",
                             "codepage = 125", "codepage=28591"})
        if (head.find(name) != std::string::npos)
            return true;
    return false;
}

char unescaped(char c)
{
    switch (c) {
    case '&':
        return '\n';
    case '#':
        return '\r';
    case '*':
        return '>';
    case '!':
        return '<';
    case '$':
        return '@';
    default:
        return 0;
    }
}

void decodeBody(const std::string& text, size_t from, size_t to, bool doubleByte, std::string& out)
{
    const auto& dec = tables().decode;
    size_t index = 0;
    for (size_t i = from; i < to; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            out += char(c);
            if (doubleByte && i + 1 < to)
                out += text[++i];
            continue;
        }
        if (c == '@' && i + 1 < to && unescaped(text[i + 1])) {
            out += unescaped(text[++i]);
            ++index;
            continue;
        }
        out += char(dec[size_t(kPick[index % 64] - '0')][c]);
        ++index;
    }
}

} // namespace

std::string decoded(const std::string& text)
{
    size_t open = text.find(kOpen);
    if (open == std::string::npos)
        return text;
    const bool doubleByte = !TextBytes::looksLikeUtf8(text) && !singleByte(text);
    std::string out;
    out.reserve(text.size());
    size_t done = 0;
    size_t close = std::string::npos;
    for (; open != std::string::npos; open = text.find(kOpen, open + 4)) {
        std::uint32_t length = 0;
        const size_t body = open + 4 + 8;
        if (open < done || !readNumber(text, open + 4, length))
            continue;
        // the length says where the body ends; a page edited since keeps its trailer
        size_t end = body + length;
        if (end + 12 > text.size() || text.compare(end + 8, 4, kClose) != 0) {
            if (close == std::string::npos || close < body)
                close = text.find(kClose, body); // kept for the headers before it
            if (close == std::string::npos)
                break; // nor for any later header: one search per page at most
            if (close < body + 8)
                continue;
            end = close - 8;
        }
        out.append(text, done, open - done);
        decodeBody(text, body, end, doubleByte, out);
        done = end + 12;
    }
    out.append(text, std::min(done, text.size()), std::string::npos);
    return out;
}

std::string encoded(const std::string& code, bool doubleByte)
{
    std::string body;
    std::uint32_t sum = 0;
    size_t index = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(code[i]);
        sum += c;
        if (c >= 0x80) {
            body += char(c);
            if (doubleByte && i + 1 < code.size()) {
                sum += static_cast<unsigned char>(code[++i]);
                body += code[i];
            }
            continue;
        }
        const int slot = slotOf(c);
        const unsigned char e = slot < 0 ? c : kEncode[kPick[index % 64] - '0'][slot];
        ++index;
        switch (e) {
        case '\n':
            body += "@&";
            break;
        case '\r':
            body += "@#";
            break;
        case '<':
            body += "@!";
            break;
        case '>':
            body += "@*";
            break;
        case '@':
            body += "@$";
            break;
        default:
            body += char(e);
        }
    }
    return kOpen + number(std::uint32_t(body.size())) + body + number(sum) + kClose;
}

} // namespace Analysis::ScriptEncoding
