#pragma once

#include <string>
#include <vector>

class MemoryBudget;

// Finds payloads that scripts hide in encoding layers and decodes one layer of
// each: base64, hex and escaped string literals, gzinflate/gzuncompress/gzdecode
// data inside them, str_rot13 and strrev arguments, and string concatenation
// with chr() pieces joined into one text. The scanner feeds every layer back
// through the rules and through this decoder again, a few layers deep.
namespace Decoder {

struct Limits
{
    size_t maxLayers = 64;              // decoded texts returned per call
    size_t maxOutput = 8 * 1024 * 1024; // bytes of one decoded text
    // Charged before every decoded text is made; once it is spent, decoding
    // stops and the layers made so far are returned.
    MemoryBudget* budget = nullptr;
};

// DecodedLayer: the text came out of a decoded layer, not straight from a
// file, so it may be server-side code without its <? or <% opening.
enum Option : unsigned
{
    FileText = 0,
    DecodedLayer = 1
};

// One decoded text, with how it was made ("base64 → gzinflate") and where the literal it came
// from starts in the text decoded (npos when the whole text was transformed, such as pieces
// joined), for the evidence of a detection.
struct Layer
{
    std::string text;
    std::string how;
    size_t origin = std::string::npos;
};

std::vector<Layer> decode(const std::string& text, const Limits& limits = Limits(),
                          unsigned options = FileText);
// The texts of decode alone.
std::vector<std::string> decodeOnce(const std::string& text, const Limits& limits = Limits(),
                                    unsigned options = FileText);

// One layer helpers, exposed for the tests.
bool base64(const std::string& in, std::string& out);
bool hex(const std::string& in, std::string& out);
bool inflateAny(const std::string& in, std::string& out, size_t maxOutput, MemoryBudget* budget = nullptr);
// As inflateAny, but the output may be any bytes (a script's own decoder may
// still turn them into text); with cutOff the input is known to end early and
// what inflates up to its end counts (from 256 bytes on).
bool inflateHead(const std::string& in, std::string& out, size_t maxOutput, bool cutOff,
                 MemoryBudget* budget = nullptr);
std::string rot13(const std::string& in);
std::string unescapeLiteral(const std::string& in);
std::string joinConcatenation(const std::string& text);
std::string unescapeUnicode(const std::string& text);
bool looksLikeText(const std::string& bytes);

// One operation a script's own decoder applies to every byte: '+', '-' or
// '^' with value.
struct CharOp
{
    char op = '^';
    int value = 0;
    bool operator==(const CharOp& other) const { return op == other.op && value == other.value; }
};
std::string applyCharOp(const std::string& in, CharOp op);
// %XX and %uXXXX (as UTF-8), as JavaScript's unescape() reads them.
std::string percentDecode(const std::string& in);

} // namespace Decoder
