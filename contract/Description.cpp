#include "Description.h"

namespace Description {

namespace {

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

std::string write(bool confirmed, const std::string& type, const std::string& advice)
{
    return std::string(confirmed ? "" : kSuspectMarker) + type + "-" + advice + kLinkLead + kAdviceLink;
}

Parts parse(const std::string& description)
{
    // The marker holds no dash, so the first dash is the same with or without it; the advice keeps
    // its own words.
    Parts parts;
    const size_t dash = description.find('-');
    parts.type = description.substr(0, dash);
    if (dash != std::string::npos)
        parts.advice = description.substr(dash + 1);
    const std::string marker = kSuspectMarker;
    for (size_t at; (at = parts.type.find(marker)) != std::string::npos;)
        parts.type.erase(at, marker.size());
    return parts;
}

std::string adviceWithoutLink(const std::string& advice)
{
    std::string text = advice;
    if (!endsWith(text, kAdviceLink))
        return text;
    text.erase(text.size() - std::string(kAdviceLink).size());
    // Older engines wrote other leads than ours.
    for (const char* tail : {" ", "，详见", "详见", "，"})
        if (endsWith(text, tail))
            text.erase(text.size() - std::string(tail).size());
    return text;
}

} // namespace Description
