#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Analysis {

// A ColdFusion page as the rules scan it again: <!--- ---> comments (nested
// too) and comments inside <cfscript> gone, "a" & 'b' joined into one
// literal.
std::string normaliseColdFusion(const std::string& source);

// Where a text made from another resumes after each piece it left out: (offset in the text made,
// offset in the text read), rising; offsets between map along.
class Resumes
{
public:
    void mark(size_t out, size_t in)
    {
        if (!m_at.empty() && m_at.back().first == out)
            m_at.back().second = in;
        else
            m_at.emplace_back(out, in);
    }
    size_t map(size_t out) const;

private:
    std::vector<std::pair<size_t, size_t>> m_at;
};

// The same, with where the normalised text came from: joined maps it into the text without
// comments, uncommented maps that into the source.
std::string normaliseColdFusion(const std::string& source, Resumes& joined, Resumes& uncommented);

} // namespace Analysis
