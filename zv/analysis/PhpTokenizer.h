#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Splits PHP source into tokens: code inside <?php ... ?> and <?= ... ?>
// (or the whole text for a fragment), comments and inline HTML dropped,
// string literals decoded. One pass, linear in the text; it stops after
// maxTokens so a huge file costs bounded memory.
namespace Php {

enum class TokKind : std::uint8_t
{
    Ident,    // a name or keyword, as written
    Var,      // $name (text holds the name without '$')
    Str,      // a string literal; text holds its value
    Num,      // a number literal; text as written
    Op,       // punctuation, casts included ("(int)")
    Backtick, // `...`, a shell command; text holds its value
    End,      // ?> closes a statement like ';'
};

// A piece of an interpolated string: literal text or a variable name.
struct StrPart
{
    bool isVar = false;
    std::string text;
};

struct Token
{
    TokKind kind = TokKind::Op;
    std::uint32_t pos = 0, len = 0; // the token's bytes in the source
    std::string text;
    int parts = -1; // index into Tokens::parts for strings with "$vars"
};

struct Tokens
{
    std::vector<Token> list;
    std::vector<std::vector<StrPart>> parts;
    bool truncated = false;
};

// codeFirst: the text starts in code (a decoded layer or an included
// fragment without its opening tag).
Tokens tokenize(const std::string& text, bool codeFirst, size_t maxTokens);

} // namespace Php
