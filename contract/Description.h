#pragma once

#include <string>

// The description column of a detection, the text the results table shows in its advice cell:
//
//   ["疑似"]<type>-<advice>，详见 <advice link>
//
// "疑似" (suspected) marks a row of tbl_s. The type is the rule's type name, which holds no dash;
// the advice is Chinese free text that may hold anything, dashes and blanks included. Readers
// take the type as the text before the first dash, with every "疑似" in it removed; the rest is
// the advice. Results files of older engines may lack the link.
namespace Description {

inline constexpr char kSuspectMarker[] = "疑似";
// Advice texts may end with this address; the results table draws it as a link.
inline constexpr char kAdviceLink[] = "https://www.zorvel.example/advice";
// What comes between the advice proper and the link.
inline constexpr char kLinkLead[] = "，详见 ";
// Shown for a detection stored without a description.
inline constexpr char kMissing[] = "尽快删除";

std::string write(bool confirmed, const std::string& type, const std::string& advice);

struct Parts
{
    std::string type;
    std::string advice; // as stored, the link included
};

Parts parse(const std::string& description);

// The advice without the link at its end (a report names the link once), and without the
// punctuation and words that led to it.
std::string adviceWithoutLink(const std::string& advice);

} // namespace Description
