#pragma once

#include <cstddef>

namespace Utf8 {

// Length of the well-formed UTF-8 sequence of two or more bytes at data[i], 0 when there is none
// (an ASCII byte, a stray continuation byte, an overlong form, a surrogate or a cut sequence).
inline size_t sequenceLength(const char* data, size_t size, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(data[k]); };
    const unsigned char c = byte(i);
    size_t n = 0;
    unsigned low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            low = 0xA0;
        if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            low = 0x90;
        if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + n > size)
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return n;
}

} // namespace Utf8
