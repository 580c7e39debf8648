/*
 * Writes and reads the engine's percentage lines. parse cuts a chunk at its first "%", takes the
 * last blank-separated piece, trims it, allows one sign and accepts only decimal digits. For
 * "12%\n13%\n" it gives 12, and for "done" it gives 0.
 */
#include "ProgressLine.h"

#include <cctype>
#include <climits>

namespace ProgressLine {

std::string write(int percent)
{
    return std::to_string(percent) + "%\n";
}

int parse(const std::string& chunk, int previous)
{
    const std::string before = chunk.substr(0, chunk.find('%'));
    const size_t blank = before.rfind(' ');
    const std::string word = blank == std::string::npos ? before : before.substr(blank + 1);
    // An empty piece, as in "%" or "abc %", keeps the previous value.
    if (word.empty())
        return previous;
    size_t begin = 0, end = word.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(word[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(word[end - 1])))
        --end;
    bool negative = false;
    if (begin < end && (word[begin] == '+' || word[begin] == '-')) {
        negative = word[begin] == '-';
        ++begin;
    }
    if (begin == end)
        return 0;
    long long value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (word[i] < '0' || word[i] > '9')
            return 0;
        value = value * 10 + (word[i] - '0');
        // The check allows INT_MAX + 1 so that "-2147483648" still parses, and it stops before
        // value can overflow.
        if (value > INT_MAX + 1LL)
            return 0;
    }
    value = negative ? -value : value;
    return value > INT_MAX || value < INT_MIN ? 0 : int(value);
}

} // namespace ProgressLine
