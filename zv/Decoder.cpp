#include "Decoder.h"

#include "MemoryBudget.h"
#include "PathText.h"
#include "TextBytes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <zlib.h>

namespace {

constexpr size_t kMinEncoded = 16; // shorter literals hide nothing worth a layer
constexpr size_t kMaxPiece = 16;   // longest piece of a name glued from parts

bool isWordPiece(const std::string& text, size_t from, size_t len)
{
    if (len == 0)
        return false;
    for (size_t i = from; i < from + len; ++i) {
        const unsigned char c = text[i];
        if (!std::isalnum(c) && c != '_' && c != '.')
            return false;
    }
    return true;
}

int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    return -1;
}

using TextBytes::hexValue;

size_t spelledEscapes(const std::string& literal)
{
    size_t n = 0;
    for (size_t i = 0; i + 2 < literal.size(); ++i) {
        if (literal[i] != '\\')
            continue;
        const char c = literal[i + 1];
        if (c == '\\') {
            ++i; // an escaped backslash starts nothing
            continue;
        }
        if (((c == 'x' || c == 'X') && hexValue(literal[i + 2]) >= 0) || (c >= '0' && c <= '7') ||
            (c == 'u' && literal[i + 2] == '0'))
            ++n;
    }
    return n;
}

// True when needle (lower case) occurs, in any case, within the 48 bytes
// before pos: tells which function a literal is handed to.
bool nearBefore(const std::string& text, size_t pos, const char* needle)
{
    const size_t n = std::strlen(needle);
    const size_t from = pos > 48 ? pos - 48 : 0;
    for (size_t i = from; i + n <= pos; ++i) {
        size_t k = 0;
        while (k < n && std::tolower(static_cast<unsigned char>(text[i + k])) == needle[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// True when every byte could belong to base64 or hex data (line breaks and
// their escapes allowed); a blank or punctuation ends the check at once.
bool encodedAlphabet(const char* p, size_t len)
{
    // Encoded data mixes cases and digits; names and message keys such as
    // "apihelp-query-param" do not.
    bool upper = false, lower = false, digit = false;
    for (size_t i = 0; i < len; ++i) {
        const unsigned char c = p[i];
        if (base64Value(c) < 0 && c != '=' && c != '\r' && c != '\n' && c != '\\')
            return false;
        upper = upper || (c >= 'A' && c <= 'Z');
        lower = lower || (c >= 'a' && c <= 'z');
        digit = digit || (c >= '0' && c <= '9');
    }
    const bool hexOnly = !upper || !lower; // hex comes in one case
    return (upper && lower && (digit || len >= 40)) || (hexOnly && digit && len % 2 == 0);
}

bool serverCode(const std::string& text, unsigned options)
{
    if (options & Decoder::DecodedLayer)
        return true;
    return text.find("<?") != std::string::npos || text.find("<%") != std::string::npos ||
           text.find("<jsp:") != std::string::npos;
}

bool affordable(MemoryBudget* budget, size_t bytes)
{
    return !budget || budget->take(bytes);
}

// cutOff: the input is known to end early (a literal the file cuts off), so
// the text inflated so far counts when there is enough of it.
bool inflateWith(const std::string& in, std::string& out, int windowBits, size_t maxOutput,
                 MemoryBudget* budget, bool cutOff = false)
{
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit2(&zs, windowBits) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    out.clear();
    char chunk[16384];
    int rc = Z_OK;
    bool cut = false;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        const size_t produced = sizeof chunk - zs.avail_out;
        if (out.size() + produced > out.capacity()) {
            // The output grows by doubling; the budget pays for what is
            // allocated, before it is.
            const size_t room =
                std::max(out.size() + produced, std::min(out.capacity() * 2, maxOutput + sizeof chunk));
            if (!affordable(budget, room - out.capacity())) {
                cut = true;
                break;
            }
            out.reserve(room);
        }
        out.append(chunk, produced);
        if (out.size() > maxOutput)
            break;
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            break; // truncated input: PHP's gzinflate() fails on it too
    }
    inflateEnd(&zs);
    // A stream cut at the output cap or by the budget still counts: a bomb
    // shows its head.
    constexpr size_t kMinCutOff = 256;
    return !out.empty() && (rc == Z_STREAM_END || out.size() > maxOutput || cut ||
                            (cutOff && rc == Z_OK && out.size() >= kMinCutOff));
}

// The steps of a decoding chain as the evidence names them.
const std::string kInflate = "gzinflate"; // any of raw deflate, zlib and gzip data
const std::string kThen = " → ";

// The layers decoded so far, and where the literal now being decoded starts.
struct Layers
{
    std::vector<Decoder::Layer> items;
    size_t origin = std::string::npos;
    size_t size() const { return items.size(); }
};

void addLayer(Layers& layers, std::string&& layer, const Decoder::Limits& limits, const std::string& how)
{
    if (layers.size() >= limits.maxLayers || layer.size() < 4)
        return;
    if (layer.size() > limits.maxOutput)
        layer.resize(limits.maxOutput);
    layers.items.push_back(Decoder::Layer{std::move(layer), how, layers.origin});
}

// A binary result may still be compressed text; text is kept as it is.
void addDecoded(Layers& layers, std::string&& bytes, const Decoder::Limits& limits, const std::string& how)
{
    if (Decoder::looksLikeText(bytes)) {
        addLayer(layers, std::move(bytes), limits, how);
        return;
    }
    std::string inflated;
    if (Decoder::inflateAny(bytes, inflated, limits.maxOutput, limits.budget))
        addLayer(layers, std::move(inflated), limits, how + kThen + kInflate);
}

// The byte operations a script's own decoder applies to every character:
// chr(ord($s[$i]) - 3), chr(ord($c) ^ 0x1F) and the like, read from its text.
std::vector<Decoder::CharOp> charOpsIn(const std::string& text)
{
    std::vector<Decoder::CharOp> ops;
    for (size_t at = text.find("ord("); at != std::string::npos && ops.size() < 4;
         at = text.find("ord(", at + 4)) {
        if (at >= 4 && text.compare(at - 4, 4, "chr(") != 0 &&
            !(at >= 5 && text.compare(at - 5, 5, "chr( ") == 0))
            continue;
        int depth = 0;
        size_t i = at + 3;
        for (; i < text.size() && i < at + 80; ++i) {
            if (text[i] == '(')
                ++depth;
            else if (text[i] == ')' && --depth == 0)
                break;
        }
        ++i;
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i >= text.size() || (text[i] != '+' && text[i] != '-' && text[i] != '^'))
            continue;
        const char op = text[i++];
        while (i < text.size() && text[i] == ' ')
            ++i;
        int value = -1;
        if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) {
            value = 0;
            for (i += 2; i < text.size() && hexValue(text[i]) >= 0 && value < 256; ++i)
                value = value * 16 + hexValue(text[i]);
        } else if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            value = 0;
            for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 256; ++i)
                value = value * 10 + (text[i] - '0');
        }
        if (value <= 0 || value > 255)
            continue;
        const Decoder::CharOp found{op, value};
        if (std::find(ops.begin(), ops.end(), found) == ops.end())
            ops.push_back(found);
    }
    return ops;
}

// strtr($s, 'abc', 'xyz') with two literal tables of one length: a
// substitution alphabet, often a shuffled base64 alphabet.
std::vector<std::pair<std::string, std::string>> charTablesIn(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> tables;
    auto literalAt = [&](size_t& i, std::string& out) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ','))
            ++i;
        if (i >= text.size() || (text[i] != '\'' && text[i] != '"'))
            return false;
        const size_t close = text.find(text[i], i + 1);
        if (close == std::string::npos || close - i > 300)
            return false;
        out = text.substr(i + 1, close - i - 1);
        i = close + 1;
        return out.find('\\') == std::string::npos;
    };
    for (size_t at = text.find("strtr("); at != std::string::npos && tables.size() < 4;
         at = text.find("strtr(", at + 6)) {
        // The first argument ends at the first comma outside parentheses.
        size_t i = at + 6;
        int depth = 0;
        for (; i < text.size() && i < at + 200; ++i) {
            if (text[i] == '(')
                ++depth;
            else if (text[i] == ')')
                --depth;
            else if (text[i] == ',' && depth == 0)
                break;
        }
        std::string from, to;
        if (i < text.size() && literalAt(i, from) && literalAt(i, to) && from.size() == to.size() &&
            from.size() >= 2)
            tables.emplace_back(std::move(from), std::move(to));
    }
    return tables;
}

std::string translate(const std::string& in, const std::pair<std::string, std::string>& table)
{
    unsigned char map[256];
    for (int c = 0; c < 256; ++c)
        map[c] = static_cast<unsigned char>(c);
    for (size_t k = 0; k < table.first.size(); ++k)
        map[static_cast<unsigned char>(table.first[k])] = static_cast<unsigned char>(table.second[k]);
    std::string out = in;
    for (char& c : out)
        c = char(map[static_cast<unsigned char>(c)]);
    return out;
}

// A decoded literal put through the script's own character operations,
// after inflating it when it is compressed.
void addShifted(Layers& layers, const std::string& bytes, const std::vector<Decoder::CharOp>& ops,
                const Decoder::Limits& limits, const std::string& how)
{
    std::string plain;
    const bool wasCompressed = Decoder::inflateHead(bytes, plain, limits.maxOutput, false, limits.budget);
    if (!wasCompressed)
        plain = bytes;
    for (const Decoder::CharOp& op : ops) {
        std::string out = Decoder::applyCharOp(plain, op);
        if (Decoder::looksLikeText(out) && out != plain) {
            addLayer(layers, std::move(out), limits,
                     how + (wasCompressed ? kThen + kInflate : "") + kThen + "chr(ord)");
            continue;
        }
        // The other order: the operation first, then the compressed data.
        std::string inflated;
        if (Decoder::inflateAny(Decoder::applyCharOp(bytes, op), inflated, limits.maxOutput, limits.budget))
            addLayer(layers, std::move(inflated), limits, how + kThen + "chr(ord)" + kThen + kInflate);
    }
}

} // namespace

namespace Decoder {

std::string applyCharOp(const std::string& in, CharOp op)
{
    std::string out = in;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (op.op == '+')
            c = char((u + op.value) & 0xFF);
        else if (op.op == '-')
            c = char((u - op.value) & 0xFF);
        else
            c = char(u ^ op.value);
    }
    return out;
}

std::string percentDecode(const std::string& in)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 5 < in.size() && (in[i + 1] == 'u' || in[i + 1] == 'U') &&
            hexValue(in[i + 2]) >= 0 && hexValue(in[i + 3]) >= 0 && hexValue(in[i + 4]) >= 0 &&
            hexValue(in[i + 5]) >= 0) {
            const unsigned cp = unsigned(hexValue(in[i + 2]) << 12 | hexValue(in[i + 3]) << 8 |
                                         hexValue(in[i + 4]) << 4 | hexValue(in[i + 5]));
            // UTF-8, as the page's text would be.
            if (cp < 0x80) {
                out += char(cp);
            } else if (cp < 0x800) {
                out += char(0xC0 | (cp >> 6));
                out += char(0x80 | (cp & 0x3F));
            } else {
                out += char(0xE0 | (cp >> 12));
                out += char(0x80 | ((cp >> 6) & 0x3F));
                out += char(0x80 | (cp & 0x3F));
            }
            i += 5;
        } else if (in[i] == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 &&
                   hexValue(in[i + 2]) >= 0) {
            out += char(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

bool base64(const std::string& in, std::string& out)
{
    out.clear();
    out.reserve(in.size() * 3 / 4);
    unsigned buffer = 0;
    int bits = 0;
    size_t symbols = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const unsigned char c = in[i];
        if (c == '\\' && i + 1 < in.size() && (in[i + 1] == 'n' || in[i + 1] == 'r')) {
            ++i; // an escaped line break inside a quoted literal
            continue;
        }
        if (c == '=' || c == '\r' || c == '\n')
            continue; // padding and line breaks
        const int v = base64Value(c);
        if (v < 0)
            return false;
        ++symbols;
        buffer = (buffer << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xFF);
        }
    }
    return symbols >= kMinEncoded;
}

bool hex(const std::string& in, std::string& out)
{
    out.clear();
    if (in.size() < kMinEncoded || in.size() % 2 != 0)
        return false;
    out.reserve(in.size() / 2);
    for (size_t i = 0; i < in.size(); i += 2) {
        const int hi = hexValue(in[i]), lo = hexValue(in[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += char(hi * 16 + lo);
    }
    return true;
}

bool inflateAny(const std::string& in, std::string& out, size_t maxOutput, MemoryBudget* budget)
{
    if (inflateHead(in, out, maxOutput, false, budget) && looksLikeText(out))
        return true;
    out.clear();
    return false;
}

bool inflateHead(const std::string& in, std::string& out, size_t maxOutput, bool cutOff, MemoryBudget* budget)
{
    if (in.size() < 8)
        return false;
    // gzuncompress (zlib), gzdecode (gzip) and gzinflate (raw deflate); the
    // first two announce themselves in their header, raw deflate cannot start
    // with block type 3.
    const unsigned char b0 = in[0], b1 = in[1];
    int windowBits = 0;
    if ((b0 & 0x0F) == 8 && (b0 >> 4) <= 7 && ((b0 << 8) | b1) % 31 == 0)
        windowBits = 15;
    else if (b0 == 0x1F && b1 == 0x8B)
        windowBits = 31;
    else if (((b0 >> 1) & 3) != 3)
        windowBits = -15;
    if (windowBits != 0 && inflateWith(in, out, windowBits, maxOutput, budget, cutOff))
        return true;
    out.clear();
    return false;
}

std::string rot13(const std::string& in)
{
    std::string out = in;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = char('a' + (c - 'a' + 13) % 26);
        else if (c >= 'A' && c <= 'Z')
            c = char('A' + (c - 'A' + 13) % 26);
    }
    return out;
}

std::string unescapeLiteral(const std::string& in)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 >= in.size()) {
            out += in[i];
            continue;
        }
        const char n = in[i + 1];
        if ((n == 'x' || n == 'X') && i + 2 < in.size() && hexValue(in[i + 2]) >= 0) {
            int v = hexValue(in[i + 2]);
            size_t used = 3;
            if (i + 3 < in.size() && hexValue(in[i + 3]) >= 0) {
                v = v * 16 + hexValue(in[i + 3]);
                used = 4;
            }
            out += char(v);
            i += used - 1;
        } else if (n >= '0' && n <= '7') {
            int v = 0;
            size_t used = 1;
            while (used <= 3 && i + used < in.size() && in[i + used] >= '0' && in[i + used] <= '7') {
                v = v * 8 + (in[i + used] - '0');
                ++used;
            }
            out += char(v & 0xFF);
            i += used - 1;
        } else if (n == 'u' && i + 5 < in.size() && hexValue(in[i + 2]) >= 0 && hexValue(in[i + 3]) >= 0 &&
                   hexValue(in[i + 4]) >= 0 && hexValue(in[i + 5]) >= 0) {
            const int v = hexValue(in[i + 4]) * 16 + hexValue(in[i + 5]);
            if (hexValue(in[i + 2]) == 0 && hexValue(in[i + 3]) == 0)
                out += char(v);
            else
                out += '?';
            i += 5;
        } else if (n == 'n') {
            out += '\n';
            ++i;
        } else if (n == 't') {
            out += '\t';
            ++i;
        } else {
            out += n;
            ++i;
        }
    }
    return out;
}

std::string unescapeUnicode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 5 < text.size() && text[i + 1] == 'u') {
            size_t j = i + 1;
            while (j < text.size() && text[j] == 'u')
                ++j; // Java allows \uuuu0041
            if (j + 3 < text.size() && hexValue(text[j]) == 0 && hexValue(text[j + 1]) == 0 &&
                hexValue(text[j + 2]) >= 0 && hexValue(text[j + 3]) >= 0) {
                out += char(hexValue(text[j + 2]) * 16 + hexValue(text[j + 3]));
                i = j + 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string joinConcatenation(const std::string& text)
{
    // First chr(101) / chr(0x65) / Chr(101) pieces become quoted characters.
    std::string s;
    s.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if ((text[i] == 'c' || text[i] == 'C') && text.compare(i + 1, 3, "hr(") == 0) {
            size_t j = i + 4;
            while (j < text.size() && text[j] == ' ')
                ++j;
            int v = -1;
            if (j + 1 < text.size() && text[j] == '0' && (text[j + 1] == 'x' || text[j + 1] == 'X')) {
                j += 2;
                v = 0;
                while (j < text.size() && hexValue(text[j]) >= 0 && v < 4096)
                    v = v * 16 + hexValue(text[j++]);
            } else if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
                v = 0;
                while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) && v < 4096)
                    v = v * 10 + (text[j++] - '0');
            }
            while (j < text.size() && text[j] == ' ')
                ++j;
            if (v >= 0 && j < text.size() && text[j] == ')') {
                const char c = char(v & 0xFF);
                s += '\'';
                if (c == '\'' || c == '\\')
                    s += '\\';
                s += c;
                s += '\'';
                i = j + 1;
                continue;
            }
        }
        s += text[i++];
    }
    // Then a closing quote, a "." or "+" and an opening quote are dropped, so
    // 'as'.'se'.'rt' reads 'assert'.
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '\'' || s[i] == '"') {
            size_t j = i + 1;
            while (j < s.size() && (s[j] == ' ' || s[j] == '\t' || s[j] == '\n' || s[j] == '\r'))
                ++j;
            if (j < s.size() && (s[j] == '.' || s[j] == '+')) {
                size_t k = j + 1;
                while (k < s.size() && (s[k] == ' ' || s[k] == '\t' || s[k] == '\n' || s[k] == '\r'))
                    ++k;
                if (k < s.size() && (s[k] == '\'' || s[k] == '"')) {
                    i = k + 1;
                    continue;
                }
            }
        }
        out += s[i++];
    }
    return out;
}

bool looksLikeText(const std::string& bytes)
{
    // Script text: few control characters, and high bytes only inside
    // well-formed UTF-8. Compressed or random data fails both quickly.
    if (bytes.empty())
        return false;
    const size_t n = std::min<size_t>(bytes.size(), 4096);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t bad = 0;
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7F)
                ++bad;
            ++i;
            continue;
        }
        const size_t len = PathText::utf8SequenceLength(p + i, bytes.size() - i);
        if (len == 0) {
            ++bad;
            ++i;
        } else {
            i += len;
        }
    }
    return bad * 100 <= n * 2;
}

std::vector<std::string> decodeOnce(const std::string& text, const Limits& limits, unsigned options)
{
    std::vector<std::string> texts;
    for (Layer& layer : decode(text, limits, options))
        texts.push_back(std::move(layer.text));
    return texts;
}

std::vector<Layer> decode(const std::string& text, const Limits& limits, unsigned options)
{
    Layers layers;
    bool concatenated = false;
    int shortJoins = 0;
    const bool hasRot13 = text.find("rot13") != std::string::npos || text.find("ROT13") != std::string::npos;
    const bool hasStrrev =
        text.find("strrev") != std::string::npos || text.find("STRREV") != std::string::npos;
    const std::vector<CharOp> charOps = charOpsIn(text);
    const std::vector<std::pair<std::string, std::string>> charTables = charTablesIn(text);
    const bool hasUnescape =
        text.find("nescape") != std::string::npos || text.find("urldecode") != std::string::npos;
    for (size_t i = 0; i < text.size() && layers.size() < limits.maxLayers; ++i) {
        const char quote = text[i];
        if (quote != '\'' && quote != '"')
            continue;
        // Find the end of the literal, honouring backslash escapes.
        size_t j = i + 1;
        bool escaped = false;
        while (j < text.size() && text[j] != quote) {
            if (text[j] == '\\') {
                escaped = true;
                ++j;
            }
            ++j;
        }
        // A literal the file cuts off (a shell copied short) still holds
        // its head: long encoded data to the end is decoded as far as it goes.
        bool cutOff = false;
        if (j >= text.size()) {
            constexpr size_t kMinCutOffLiteral = 512;
            j = text.size();
            while (j > i + 1 && std::isspace(static_cast<unsigned char>(text[j - 1])))
                --j;
            if (j - i - 1 < kMinCutOffLiteral || !encodedAlphabet(text.data() + i + 1, j - i - 1))
                break;
            cutOff = true;
        }
        const size_t len = j - i - 1;
        layers.origin = i;
        if (len == 0) {
            i = j;
            continue;
        }
        // Short pieces glued together ('as' . 'sert') hide names; ordinary
        // code joins long texts. Two such joins make the file worth joining.
        // Encoded data broken over lines ("aGVs" .\n "bG8=") decodes only
        // once joined.
        if (!concatenated && len >= kMinEncoded && encodedAlphabet(text.data() + i + 1, len)) {
            size_t k = j + 1;
            while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k])))
                ++k;
            if (k < text.size() && (text[k] == '.' || text[k] == '+')) {
                ++k;
                while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k])))
                    ++k;
                concatenated = k < text.size() && text[k] == quote;
            }
        }
        if (!concatenated && len <= kMaxPiece) {
            size_t k = j + 1;
            while (k < text.size() && text[k] == ' ')
                ++k;
            if (k < text.size() && (text[k] == '.' || text[k] == '+')) {
                ++k;
                while (k < text.size() && text[k] == ' ')
                    ++k;
                if (k < text.size() && (text[k] == '\'' || text[k] == '"')) {
                    const size_t close = text.find(text[k], k + 1);
                    if (close != std::string::npos && close - k - 1 <= kMaxPiece &&
                        isWordPiece(text, i + 1, len) && isWordPiece(text, k + 1, close - k - 1))
                        concatenated = ++shortJoins >= 2;
                } else if (text.compare(k, 4, "chr(") == 0 || text.compare(k, 4, "Chr(") == 0) {
                    concatenated = true;
                }
            }
        }
        if (len >= kMinEncoded) {
            // Cheap checks on the text in place first: most literals are
            // words and sentences that decode to nothing.
            const char* lit = text.data() + i + 1;
            const bool spelled = escaped && quote == '"' && spelledEscapes(text.substr(i + 1, len)) >= 3;
            // data://text/plain;base64,... handed to include or fopen
            const size_t dataAt =
                text.compare(i + 1, 5, "data:") == 0 ? text.find(";base64,", i + 1) : std::string::npos;
            if (dataAt != std::string::npos && dataAt < j) {
                if (!affordable(limits.budget, 2 * len))
                    break;
                std::string decoded;
                if (base64(text.substr(dataAt + 8, j - dataAt - 8), decoded))
                    addDecoded(layers, std::move(decoded), limits, "base64");
            }
            // unescape("%u0065%76...") in JScript and VBScript pages,
            // urldecode() in PHP
            if (hasUnescape && std::memchr(lit, '%', len) &&
                (nearBefore(text, i, "unescape") || nearBefore(text, i, "urldecode"))) {
                // In place, so the layer keeps the page's markers and what
                // the decoded text is handed to.
                const std::string plain = percentDecode(text.substr(i + 1, len));
                if (plain.size() + 8 <= len)
                    addLayer(layers, text.substr(0, i + 1) + plain + text.substr(j), limits, "urldecode");
            }
            const bool rot = hasRot13 && nearBefore(text, i, "rot13");
            const bool rev = hasStrrev && nearBefore(text, i, "strrev");
            if (spelled || rot || rev || encodedAlphabet(lit, len)) {
                // The copy, its decoded form and each reading of it.
                if (!affordable(limits.budget, len * (2 + (spelled ? 1 : 0) + (rot ? 1 : 0) + (rev ? 1 : 0))))
                    break;
                std::string literal = text.substr(i + 1, len);
                std::string how; // what the literal went through before the decoding below
                if (spelled) {
                    std::string plain = unescapeLiteral(literal);
                    addLayer(layers, std::string(plain), limits, "escapes");
                    literal = std::move(plain);
                    how = "escapes" + kThen;
                }
                std::string decoded;
                if (rot)
                    addLayer(layers, rot13(literal), limits, how + "str_rot13");
                if (rev)
                    addLayer(layers, std::string(literal.rbegin(), literal.rend()), limits, how + "strrev");
                if (cutOff && (literal.size() & 3) != 0)
                    literal.resize(literal.size() & ~size_t(3)); // whole base64 quads only
                // A substitution table first (a shuffled base64 alphabet),
                // or on what base64 gives.
                for (const auto& table : charTables) {
                    std::string mapped;
                    if (base64(translate(literal, table), mapped))
                        addDecoded(layers, std::move(mapped), limits, how + "strtr" + kThen + "base64");
                }
                bool isHex = false;
                if ((isHex = hex(literal, decoded)) || base64(literal, decoded)) {
                    how += isHex ? "hex" : "base64";
                    for (const auto& table : charTables) {
                        std::string plain;
                        if (!inflateAny(decoded, plain, limits.maxOutput, limits.budget))
                            plain = decoded;
                        std::string mapped = translate(plain, table);
                        if (mapped != plain && looksLikeText(mapped))
                            addLayer(layers, std::move(mapped), limits,
                                     how + (plain != decoded ? kThen + kInflate : "") + kThen + "strtr");
                    }
                    std::string head;
                    if (cutOff && !looksLikeText(decoded) &&
                        inflateHead(decoded, head, limits.maxOutput, true, limits.budget) &&
                        (looksLikeText(head) || !charOps.empty())) {
                        decoded = std::move(head);
                        how += kThen + kInflate;
                    }
                    if (!charOps.empty())
                        addShifted(layers, decoded, charOps, limits, how);
                    addDecoded(layers, std::move(decoded), limits, how);
                }
            }
        }
        i = j;
    }
    // Joining pieces and Java's \uXXXX escapes only matter in server-side
    // code: a page with <? or <%, or a layer already decoded from one.
    layers.origin = std::string::npos; // from here on the whole text is transformed
    if (!serverCode(text, options))
        return std::move(layers.items);
    // Java reads \uXXXX escapes anywhere in the source, code included.
    if (layers.size() < limits.maxLayers && text.find("\\u00") != std::string::npos &&
        affordable(limits.budget, text.size())) {
        std::string plain = unescapeUnicode(text);
        if (plain.size() + 20 < text.size())
            addLayer(layers, std::move(plain), limits, "\\u escapes");
    }
    if ((concatenated || text.find("chr(") != std::string::npos || text.find("Chr(") != std::string::npos) &&
        affordable(limits.budget, 2 * text.size())) {
        std::string joined = joinConcatenation(text);
        if (joined != text)
            addLayer(layers, std::move(joined), limits, "concatenation");
    }
    return std::move(layers.items);
}

} // namespace Decoder
