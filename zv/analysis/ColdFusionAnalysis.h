#pragma once

#include "OffsetMap.h"

#include <string>
#include <utility>
#include <vector>

namespace Analysis {

// A ColdFusion page as the rules scan it again: <!--- ---> comments (nested
// too) and comments inside <cfscript> gone, "a" & 'b' joined into one
// literal.
std::string normaliseColdFusion(const std::string& source);

// Where the text resumes after each piece left out; the head before the first is copied as it is.
using Resumes = OffsetMap;

// The same, with where the normalised text came from: joined maps it into the text without
// comments, uncommented maps that into the source.
std::string normaliseColdFusion(const std::string& source, Resumes& joined, Resumes& uncommented);

} // namespace Analysis
