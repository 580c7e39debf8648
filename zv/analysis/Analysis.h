#pragma once

#include <string>
#include <vector>

// The analysis step in front of the rules. For a file of a script language it
// builds a normalised text (comments gone, literals joined, constant
// expressions folded, simple assignments followed) that the rules scan as one
// more layer, and it runs a light source-to-sink check whose findings count
// like a rule's. Everything here is linear in the size of the text.
namespace Analysis {

enum class Language
{
    Unknown,
    Php,
    Jsp,        // JSP and JSPX (Java)
    Asp,        // classic ASP (VBScript or JScript)
    AspNet,     // ASPX, ASHX, ASMX and the like (C# or VB.NET)
    Perl,       // Perl and CGI scripts
    ColdFusion, // CFM, CFML, CFC
};

// The language of a file, by its name first and then by its content (a deep
// scan reads files of any name). Unknown: the analysis does not run.
Language languageOf(const std::string& path, const std::string& content);

// One conclusion of the analysis, ranked like a rule's metadata: the type
// name (no blank, no dash), the Chinese advice (no dash), confirmed or only
// suspicious, and the score among the findings on one file. rule names the
// analysis that decided, as a rule identifier would ("zv_php_taint_exec").
struct Finding
{
    bool confirmed = false;
    int score = 0;
    std::string type;
    std::string advice;
    std::string rule;
    // The call that the finding is about, in the analysed text; npos when
    // the finding has no one place.
    size_t offset = std::string::npos;
    size_t length = 0;
};

// Where a finding's sink stands in the analysed text.
struct Place
{
    size_t offset = std::string::npos;
    size_t length = 0;
    bool known() const { return offset != std::string::npos; }
    // Keeps the first place a flag was set at.
    void setOnce(const Place& p)
    {
        if (!known())
            *this = p;
    }
};

// Of several calls that decide a finding together, the first in the text.
inline const Place& firstOf(const Place& a, const Place& b)
{
    return a.offset <= b.offset ? a : b;
}

struct Result
{
    // Empty when normalising changed nothing worth scanning again.
    std::string normalised;
    std::vector<Finding> findings;
};

// What the rules' pass over the same text found of the marks that make it
// worth analysing (the engine's rule zv_php_analysis_marks): Unknown when the
// rules did not look (or gave up), so the analysis looks for itself.
enum class Marks
{
    Unknown,
    Found,
    Absent,
};

// fromDecoding: the text came out of a decoded layer (deepscan), so it may be
// code without its opening tag.
Result analyse(Language language, const std::string& text, bool fromDecoding = false,
               Marks marks = Marks::Unknown);

} // namespace Analysis
