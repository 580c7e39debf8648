#include "PathText.h"

#include <limits.h>
#include <unistd.h>

namespace {

// Length of the well-formed UTF-8 sequence starting at p, 0 when it is not one.
size_t sequenceLength(const unsigned char* p, size_t left)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (left < n)
        return 0;
    if (p[1] < lo || p[1] > hi)
        return 0;
    for (size_t i = 2; i < n; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return n;
}

} // namespace

namespace PathText {

size_t utf8SequenceLength(const unsigned char* p, size_t left)
{
    return sequenceLength(p, left);
}

bool isValidUtf8(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t n = sequenceLength(p + i, bytes.size() - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string display(const std::string& bytes)
{
    if (isValidUtf8(bytes))
        return bytes;
    static const char hex[] = "0123456789ABCDEF";
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string out;
    out.reserve(bytes.size() + 16);
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t n = sequenceLength(p + i, bytes.size() - i);
        if (n == 0) {
            out += "\\x";
            out += hex[p[i] >> 4];
            out += hex[p[i] & 15];
            ++i;
        } else {
            out.append(bytes, i, n);
            i += n;
        }
    }
    return out;
}

std::string absoluteTarget(const std::string& target)
{
    std::string path = target;
    if (path.empty() || path[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd))
            path = std::string(cwd) + "/" + path;
    }
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    // Drop "." components, which a relative target such as "." brings in.
    std::string cleaned;
    size_t i = 0;
    while (i < out.size()) {
        size_t j = out.find('/', i + 1);
        if (j == std::string::npos)
            j = out.size();
        const std::string part = out.substr(i, j - i);
        if (part != "/." && part != ".")
            cleaned += part;
        i = j;
    }
    if (cleaned.empty())
        cleaned = "/";
    while (cleaned.size() > 1 && cleaned.back() == '/')
        cleaned.pop_back();
    return cleaned;
}

std::string join(const std::string& dir, const std::string& name)
{
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

} // namespace PathText
