#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Analysis {

// Where a text one step made (stripped of comments, joined, extracted from a
// page) came from, so that a finding in it points into the step's input:
// (offset in the text made, offset in the text read) at each place the two
// part, rising; offsets between two marks map along.
class OffsetMap
{
public:
    void mark(size_t out, size_t in)
    {
        if (!m_at.empty() && m_at.back().first == out)
            m_at.back().second = in;
        else
            m_at.emplace_back(out, in);
    }

    // An offset before the first mark has no source of its own: the caller
    // says what it maps to (itself when the step copies its head as it is).
    size_t map(size_t out, size_t beforeFirst = std::string::npos) const
    {
        auto it = std::upper_bound(m_at.begin(), m_at.end(), out,
                                   [](size_t o, const std::pair<size_t, size_t>& r) { return o < r.first; });
        if (it == m_at.begin())
            return beforeFirst;
        --it;
        return it->second + (out - it->first);
    }

private:
    std::vector<std::pair<size_t, size_t>> m_at;
};

} // namespace Analysis
