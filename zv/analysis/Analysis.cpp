/*
 * Decides which script language a file holds and passes its text to that language's analyser.
 * languageOf looks the lowercased extension up in a table first. A PHP name whose content has no
 * real "<?" opening is re-read by content, so a JSP or ASP page kept under a PHP name is analysed
 * as what it holds. Names outside the table are decided by content alone. analyse then dispatches
 * on the language, and Unknown yields an empty Result; namesShell separately tests whether a
 * program path names a command shell.
 */
#include "Analysis.h"

#include "LanguageAnalysers.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Analysis {

namespace {

// Returns the text after the last dot, lowercased, or empty when there is no dot or the last dot
// lies inside a directory name: "a/b.d/file" gives "", "x/Shell.PHP" gives "php", and a name
// ending in a dot also gives "".
std::string lowerExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Byte search for needle within the first limit bytes of text; memmem is used so zero bytes in
// binary content do not end the search. With the default limit the whole text is searched.
bool contains(const std::string& text, const char* needle, size_t limit = std::string::npos)
{
    const size_t n = std::min(limit, text.size());
    return memmem(text.data(), n, needle, std::strlen(needle)) != nullptr;
}

// ASCII case-insensitive search within the first limit bytes. An empty needle always matches, and
// a needle longer than the window never does.
bool containsNoCase(const std::string& text, const char* needle, size_t limit)
{
    const size_t n = std::min(limit, text.size());
    const size_t m = std::strlen(needle);
    if (m > n)
        return false;
    if (m == 0)
        return true;
    // Only where the first byte fits is the whole needle compared: a
    // comparison at every byte made this the costliest step of a deep scan.
    const char* d = text.data();
    const char lower = char(std::tolower((unsigned char)needle[0]));
    const char upper = char(std::toupper((unsigned char)needle[0]));
    // A first byte with no case (such as "<" or a digit) is found by memchr alone. The last
    // possible start is n - m, hence the n - m + 1 window: for "<?php" in a 4096-byte head, only
    // positions holding "<" are compared.
    if (lower == upper) {
        for (auto* p = static_cast<const char*>(std::memchr(d, lower, n - m + 1)); p;
             p = static_cast<const char*>(std::memchr(p + 1, lower, size_t(d + n - m - p)))) {
            if (strncasecmp(p, needle, m) == 0)
                return true;
        }
        return false;
    }
    // A first byte with two cases is matched in either form by a plain loop, and the whole needle
    // is compared only where it fits.
    for (size_t i = 0; i + m <= n; ++i)
        if ((d[i] == lower || d[i] == upper) && strncasecmp(d + i, needle, m) == 0)
            return true;
    return false;
}

// PHP code opens with "<?"; "<?xml" is a declaration any page may print.
bool hasPhpOpening(const std::string& text)
{
    // An opening with fewer than five bytes after it counts. "<?xml" is skipped and the search
    // moves two bytes on, so "<?xml ...?>" followed by "<?=" still finds the second opening.
    for (size_t at = text.find("<?"); at != std::string::npos; at = text.find("<?", at + 2))
        if (text.size() - at < 5 || strncasecmp(text.data() + at + 2, "xml", 3) != 0)
            return true;
    return false;
}

// "<%@ LANGUAGE = "VBScript" %>" and its spellings: the directive of a classic page.
bool hasVbScriptDirective(const std::string& text, size_t limit)
{
    // Only directives that start inside the first limit bytes are read. For each one, the bytes up
    // to the next "%" (at most 77) are gathered lowercased, with blanks and quotes dropped: '<%@
    // Language = "VBScript" %>' becomes "language=vbscript". A JScript directive counts only when
    // its language attribute comes first.
    const size_t n = std::min(limit, text.size());
    for (size_t at = text.find("<%@"); at != std::string::npos && at < n; at = text.find("<%@", at + 3)) {
        std::string words;
        for (size_t i = at + 3; i < text.size() && i < at + 80 && text[i] != '%'; ++i)
            if (!std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '"' && text[i] != '\'')
                words += char(std::tolower(static_cast<unsigned char>(text[i])));
        if (words.find("language=vbscript") != std::string::npos ||
            words.compare(0, 16, "language=jscript") == 0)
            return true;
    }
    return false;
}

// Server code between "<%" and "%>" that only classic ASP writes: the COM
// objects and intrinsic objects of its VBScript.
bool looksClassicAsp(const std::string& text)
{
    // A page needs an opening "<%" and a later "%>". After that, each of the nine signs adds at
    // most one when it occurs in the 64 KiB from the opening. Two different signs are required, so
    // a page whose only sign is "end if" is not taken for ASP.
    constexpr size_t kWindow = 64 << 10;
    const size_t open = text.find("<%");
    if (open == std::string::npos || text.find("%>", open) == std::string::npos)
        return false;
    static const char* const kSigns[] = {"server.createobject",
                                         "scripting.filesystemobject",
                                         "response.write",
                                         "request.servervariables",
                                         "request.form",
                                         "request.querystring",
                                         "end function",
                                         "end sub",
                                         "end if"};
    const std::string window = text.substr(open, kWindow);
    int signs = 0;
    for (const char* sign : kSigns)
        signs += containsNoCase(window, sign, kWindow);
    return signs >= 2;
}

} // namespace

namespace {

// The language an unmistakable opening names, Unknown without one. The head is enough for every
// language but PHP, which hides in images.
Language languageByContent(const std::string& content)
{
    // "<?php" is searched case-sensitively over the whole text, because it can sit after image
    // bytes, and case-insensitively in the head; every other test reads only the first 4096 bytes.
    // The order sets precedence: a file with both "<?php" and a JSP directive is PHP.
    constexpr size_t kHead = 4096;
    if (contains(content, "<?php") || containsNoCase(content, "<?php", kHead))
        return Language::Php;
    // A shebang whose first 128 bytes mention perl.
    if (content.compare(0, 2, "#!") == 0 && contains(content, "perl", 128))
        return Language::Perl;
    // A page directive alone decides nothing. It must name Java or carry import= for JSP, or name
    // C# or VB for ASP.NET; otherwise the tests below still run.
    if (containsNoCase(content, "<%@ page", kHead) || containsNoCase(content, "<%@page", kHead)) {
        if (containsNoCase(content, "language=\"java\"", kHead) || contains(content, "import=", kHead))
            return Language::Jsp;
        if (containsNoCase(content, "language=\"c#\"", kHead) ||
            containsNoCase(content, "language=\"vb\"", kHead))
            return Language::AspNet;
    }
    if (hasVbScriptDirective(content, kHead))
        return Language::Asp;
    if (containsNoCase(content, "<jsp:", kHead))
        return Language::Jsp;
    if (containsNoCase(content, "<cfscript", kHead) || containsNoCase(content, "<cfexecute", kHead))
        return Language::ColdFusion;
    return Language::Unknown;
}

} // namespace

Language languageOf(const std::string& path, const std::string& content)
{
    static const struct
    {
        const char* ext;
        Language language;
    } kByExtension[] = {
        {"php", Language::Php},        {"php2", Language::Php},        {"php3", Language::Php},
        {"php4", Language::Php},       {"php5", Language::Php},        {"php6", Language::Php},
        {"php7", Language::Php},       {"php8", Language::Php},        {"pht", Language::Php},
        {"phtm", Language::Php},       {"phtml", Language::Php},       {"phps", Language::Php},
        {"phar", Language::Php},       {"inc", Language::Php},         {"module", Language::Php},
        {"jsp", Language::Jsp},        {"jspx", Language::Jsp},        {"jspf", Language::Jsp},
        {"jsw", Language::Jsp},        {"jsv", Language::Jsp},         {"jhtml", Language::Jsp},
        {"asp", Language::Asp},        {"asa", Language::Asp},         {"cer", Language::Asp},
        {"cdx", Language::Asp},        {"aspx", Language::AspNet},     {"ascx", Language::AspNet},
        {"ashx", Language::AspNet},    {"asmx", Language::AspNet},     {"asax", Language::AspNet},
        {"axd", Language::AspNet},     {"cshtml", Language::AspNet},   {"vbhtml", Language::AspNet},
        {"soap", Language::AspNet},    {"pl", Language::Perl},         {"cgi", Language::Perl},
        {"cfm", Language::ColdFusion}, {"cfml", Language::ColdFusion}, {"cfc", Language::ColdFusion},
    };
    // The match is exact on the lowercased extension: "Shell.PHP5" matches "php5", while
    // "x.php.bak" gives "bak" and falls through to content.
    const std::string ext = lowerExtension(path);
    for (const auto& known : kByExtension) {
        if (ext != known.ext)
            continue;
        // A page of another language saved under a PHP name (uploaded past a filter, or kept
        // beside the PHP shells of a kit) is read as what it holds: PHP code always opens with
        // "<?", a fragment without it is taken as PHP unless another language says otherwise.
        if (known.language == Language::Php && !hasPhpOpening(content)) {
            const Language held = languageByContent(content);
            if (held != Language::Unknown)
                return held;
            // looksClassicAsp is tried only after the content tests find nothing, for ASP code
            // with no directive that would name it.
            if (looksClassicAsp(content))
                return Language::Asp;
        }
        return known.language;
    }
    // Any other name (deepscan): only an unmistakable opening counts.
    return languageByContent(content);
}

// Drops any directory part up to the last slash or backslash, lowercases the rest and compares
// whole names only. "/bin/bash" and a Windows path ending in "CMD.EXE" match; "bash5" does not.
bool namesShell(std::string program)
{
    const size_t slash = program.find_last_of("/\\");
    if (slash != std::string::npos)
        program.erase(0, slash + 1);
    for (char& c : program)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* shell : {"cmd", "cmd.exe", "sh", "bash", "zsh", "ksh", "dash", "csh", "powershell",
                              "powershell.exe", "pwsh", "pwsh.exe"})
        if (program == shell)
            return true;
    return false;
}

Result analyse(Language language, const std::string& text, bool fromDecoding, Marks marks)
{
    // Classic ASP and ASP.NET share one analyser, told apart by its last argument, and only PHP
    // receives marks. Unknown returns an empty Result with no normalised text and no findings.
    switch (language) {
    case Language::Php:
        return analysePhp(text, fromDecoding, marks);
    case Language::Jsp:
        return analyseJsp(text, fromDecoding);
    case Language::Asp:
        return analyseAsp(text, fromDecoding, false);
    case Language::AspNet:
        return analyseAsp(text, fromDecoding, true);
    case Language::Perl:
        return analysePerl(text, fromDecoding);
    case Language::ColdFusion:
        return analyseColdFusion(text, fromDecoding);
    case Language::Unknown:
        break;
    }
    return {};
}

} // namespace Analysis
