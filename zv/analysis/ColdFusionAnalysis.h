#pragma once

#include <string>

namespace Analysis {

// A ColdFusion page as the rules scan it again: <!--- ---> comments (nested
// too) and comments inside <cfscript> gone, "a" & 'b' joined into one
// literal.
std::string normaliseColdFusion(const std::string& source);

} // namespace Analysis
