#pragma once

#include "OffsetMap.h"

#include <string>
#include <vector>

// The Java inside a JSP or JSPX page, as tokens: scriptlet bodies pulled out
// of the template, \uXXXX escapes decoded, comments dropped, and constant
// strings folded (joined literals, byte and char arrays, short Base64
// literals, variables assigned one constant) so that a name built from pieces
// reads as one literal. Every step is linear in the size of the page.
namespace Analysis::Jsp {

struct Token
{
    enum Kind
    {
        Ident,
        String, // text holds the decoded value
        Char,   // text holds the character (UTF-8)
        Number,
        Punct,
    };
    Kind kind = Punct;
    std::string text;
    // Where the token stands in the lexed code (npos: made by the folding).
    size_t pos = std::string::npos;
    size_t len = 0;

    bool is(Kind k, const char* t) const { return kind == k && text == t; }
};

// Where the text a step made came from; an offset before the first piece has none.
using Pieces = OffsetMap;

// The scriptlet, declaration and expression bodies of a page (JSP syntax and
// the JSPX elements), expressions turned into out.print(...) statements.
// Without any of them the page holds no Java, unless the text came out of a
// decoded layer, which may be bare code. from: where the code stands in the page.
std::string extractCode(const std::string& page, bool fromDecoding, Pieces* from = nullptr);

// Java's own first step: \uXXXX (any number of u) outside an escaped
// backslash becomes the character, written as UTF-8.
std::string decodeUnicodeEscapes(const std::string& code, Pieces* from = nullptr);

// Comments and blanks are dropped; string and char literals are decoded.
std::vector<Token> lex(const std::string& code);

// Constant strings folded and single-assigned request inputs followed into
// their uses.
std::vector<Token> fold(const std::vector<Token>& tokens);

// Tokens back to text the rules can read, wrapped in a scriptlet.
std::string render(const std::vector<Token>& tokens);

} // namespace Analysis::Jsp
