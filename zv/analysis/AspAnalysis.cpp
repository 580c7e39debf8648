/*
 * Reads classic ASP and ASP.NET pages as tokens and decides whether their server code behaves like
 * a backdoor. analysePage decodes Script Encoder text, lexes the page, runs Folder twice (the
 * first run only to learn which names ever get a non-literal value) and writes the folded tokens
 * back as text for the rules. Literals that Execute, Eval or a page's own loop decoder would run
 * are lexed and folded again, for up to three rounds. Flow then splits all tokens into statements,
 * repeats its assignment and call passes until taint settles, checks every sink once and reports
 * each finding with the first place that decided it.
 */
#include "AspLexer.h"

#include "LanguageAnalysers.h"
#include "ScriptEncoding.h"
#include "TextBytes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

// Classic ASP (VBScript, JScript) and ASP.NET (C#, VB.NET, JScript.NET): the
// page is cut into tokens of its server code, constant expressions are
// folded (concatenation, Chr, StrReverse, Replace, unescape, String.Concat,
// Base64 literals, variables holding one literal), code handed to Execute or
// Eval as a literal is read as code too, and a flow-insensitive pass follows
// request input through variables, object properties and function
// parameters to the calls that run code, commands or write files.
namespace Analysis {

namespace {

using Tokens = std::vector<AspToken>;

// Taint bits, combined with "|"; kRawValue below takes the next bit so the same int can carry all
// four.
constexpr int kInput = 1;  // a value the client chose
constexpr int kUpload = 2; // an uploaded file's name or bytes
constexpr int kOpaque = 4; // made from a long literal of no visible meaning (encoded code)
// Length from which a literal counts as opaque; looksEncoded and the VBScript long-literal tests
// in eval() and sinks() use it.
constexpr size_t kOpaqueSize = 200;
// A literal made by this many folded calls was hidden on purpose: a quote or
// a line break written as Chr() now and then is not.
constexpr int kHidingFolds = 4;
// Bytes of nested code read over all rounds of one page, and separately the budget for arguments
// decoded by loop decoders.
constexpr size_t kMaxNested = 1 << 20;
constexpr size_t kMaxConstant = 64 << 10;     // a variable grown past this is not copied into every use
constexpr size_t kSubstituteBudget = 8 << 20; // all copies of constants on one page together

// What Flow knows a variable holds, set from the COM ProgID or .NET class that created it.
// receiverKind and sinks use it to decide which calls on a receiver are dangerous.
enum ObjKind
{
    NoKind,
    Shell,
    ShellApp,
    FileSystem,
    Stream,
    TextFile,
    ProcessObj,
    SocketObj,
    DbConn,
    Recordset,
    ScriptControl,
    LoadMethod,
};

// True when the value ends in a script extension with something before it, ignoring case: "x.ASP"
// matches, while ".asp" alone does not.
bool isScriptName(const std::string& value)
{
    static const char* const kExt[] = {".asp",  ".aspx", ".asa", ".cer", ".cdx",
                                       ".ashx", ".asmx", ".php", ".jsp"};
    const std::string low = lowerAscii(value);
    for (const char* ext : kExt) {
        const size_t n = std::strlen(ext);
        if (low.size() > n && low.compare(low.size() - n, n, ext) == 0)
            return true;
    }
    return false;
}

// Base64, hex or percent text of some length: data or code, never prose.
bool looksEncoded(const std::string& text)
{
    // Needs at least kOpaqueSize bytes, at least 98% of them alphanumeric or one of + / = % and
    // backslash. Of 200 bytes, four blanks still pass (196 of 200 is exactly 98%), but five fail,
    // so prose never qualifies.
    if (text.size() < kOpaqueSize)
        return false;
    size_t plain = 0;
    for (unsigned char c : text)
        plain += std::isalnum(c) || c == '+' || c == '/' || c == '=' || c == '%' || c == '\\';
    return plain * 100 >= text.size() * 98;
}

// %uXXXX becomes up to three UTF-8 bytes and %XX becomes one byte; a "%" without valid hex after
// it is copied as it is. "%u0041%42" gives "AB".
std::string percentDecoded(const std::string& s)
{
    auto hex = [](char c) { return TextBytes::hexValue(static_cast<unsigned char>(c)); };
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 5 < s.size() + 0 && (s[i + 1] == 'u' || s[i + 1] == 'U')) {
            int v = 0;
            bool ok = true;
            for (int k = 2; k < 6; ++k)
                ok = ok && hex(s[i + k]) >= 0, v = v * 16 + std::max(0, hex(s[i + k]));
            if (ok) {
                if (v < 0x80) {
                    out += char(v);
                } else if (v < 0x800) {
                    out += char(0xC0 | (v >> 6));
                    out += char(0x80 | (v & 0x3F));
                } else {
                    out += char(0xE0 | (v >> 12));
                    out += char(0x80 | ((v >> 6) & 0x3F));
                    out += char(0x80 | (v & 0x3F));
                }
                i += 5;
                continue;
            }
        }
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += char(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
            continue;
        }
        out += s[i];
    }
    return out;
}

// Codes below 256 stay one byte, read in the page's code page; larger codes become two or three
// UTF-8 bytes. Chr(65) gives "A", while ChrW(20013) gives three bytes.
std::string utf8(long long v)
{
    std::string out;
    if (v < 0x100) {
        out += char(v); // the page's own code page
    } else if (v < 0x800) {
        out += char(0xC0 | (v >> 6));
        out += char(0x80 | (v & 0x3F));
    } else {
        out += char(0xE0 | ((v >> 12) & 0x0F));
        out += char(0x80 | ((v >> 6) & 0x3F));
        out += char(0x80 | (v & 0x3F));
    }
    return out;
}

// Replaces every non-overlapping match from left to right and never rereads inserted text, so
// replacing "a" with "aa" ends. An empty pattern returns the input unchanged.
std::string replacedAll(std::string s, const std::string& from, const std::string& to)
{
    if (from.empty())
        return s;
    std::string out;
    size_t at = 0, hit;
    while ((hit = s.find(from, at)) != std::string::npos) {
        out.append(s, at, hit - at);
        out += to;
        at = hit + from.size();
    }
    out.append(s, at, std::string::npos);
    return out;
}

// A string token with no source position of its own; callers that replace a token copy pos and len
// onto it, so findings still point into the page.
AspToken strToken(std::string value, AspDialect d)
{
    AspToken t;
    t.kind = AspToken::Str;
    t.text = std::move(value);
    t.dialect = d;
    return t;
}

[[maybe_unused]] AspToken numToken(long long v, AspDialect d)
{
    AspToken t;
    t.kind = AspToken::Num;
    t.number = v;
    t.text = t.low = std::to_string(v);
    t.dialect = d;
    return t;
}

// "+" joins strings in every dialect, but "&" only in VBScript, since in C# and JScript it is a
// bitwise and.
bool isConcat(const AspToken& t)
{
    return t.kind == AspToken::Punct &&
           (t.text == "+" || (t.text == "&" && t.dialect == AspDialect::VBScript));
}

// Folds constant expressions as tokens arrive, on a stack, so nested calls
// fold inside out in one pass.
class Folder
{
public:
    // Calls and casts folded into literals, counted over every fold() made on this object.
    int foldedCalls = 0;

    // Walks the tokens once, pushing each one onto a stack and reducing the top after every push.
    // stmt marks where the current statement starts on the stack, so no reduction reaches into an
    // earlier statement. At each statement end, remember() reads the finished statement before the
    // End token is pushed. An identifier that is not a member, an assignment target or a call is
    // replaced by its known constant or, in VBScript, by a built-in constant, and it keeps its
    // source position.
    Tokens fold(const Tokens& in)
    {
        findDecoders(in);
        Tokens st;
        size_t stmt = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            AspToken t = in[i];
            if (t.kind == AspToken::End) {
                remember(st, stmt);
                st.push_back(t);
                stmt = st.size();
                continue;
            }
            if (t.kind == AspToken::Ident) {
                const AspToken* next = i + 1 < in.size() ? &in[i + 1] : nullptr;
                const bool member = st.size() > stmt && st.back().is(".");
                // An identifier followed by =, += or &= is a target when it starts the statement
                // or follows a name or ")", as after Dim; it must keep its name so that remember()
                // sees the assignment.
                const bool target =
                    next && (next->is("=") || next->is("+=") || next->is("&=")) &&
                    (st.size() == stmt || st.back().kind == AspToken::Ident || st.back().is(")"));
                const bool called = next && (next->is("(") || next->is(".") || next->is("["));
                if (!member && !target && !called) {
                    const auto c = m_consts.find(t.low);
                    const char* builtin = t.dialect == AspDialect::VBScript ? vbConstant(t.low) : nullptr;
                    const size_t pos = t.pos, len = t.len;
                    // Substitution stops once kSubstituteBudget bytes have been copied in: a
                    // constant just under 64 KiB can replace about 128 uses, and later uses stay
                    // plain names.
                    if (c != m_consts.end() && m_substituted + c->second.size() <= kSubstituteBudget) {
                        m_substituted += c->second.size();
                        t = strToken(c->second, t.dialect);
                    } else if (builtin)
                        t = strToken(builtin, t.dialect);
                    t.pos = pos;
                    t.len = len;
                }
            }
            st.push_back(std::move(t));
            reduce(st, stmt);
        }
        remember(st, stmt);
        return st;
    }

private:
    // The VBScript line-break and tab constants by lowercased name; any other name gives null.
    static const char* vbConstant(const std::string& name)
    {
        if (name == "vbcrlf" || name == "vbnewline")
            return "\r\n";
        if (name == "vblf")
            return "\n";
        if (name == "vbcr")
            return "\r";
        if (name == "vbtab")
            return "\t";
        return nullptr;
    }

    // VBScript functions made only of string operations on their
    // parameters ("s = Replace(s, "#x", "e")" ... "f = s"): a call with
    // literal arguments folds by folding the body.
    struct Decoder
    {
        std::vector<std::string> params;
        Tokens body;
    };

    // Records VBScript functions whose body, within 400 tokens before "End Function", uses only
    // its parameters, its own name, locals assigned at a statement start and the allowed string
    // functions. A header whose parameter list holds anything but names, ByVal and commas is
    // skipped. Because the body is stored without its header, folding it with the parameters bound
    // leaves the return value as the constant held by the function's name. The scan resumes after
    // each accepted function.
    void findDecoders(const Tokens& in)
    {
        static const char* const kAllowed[] = {"replace", "strreverse", "chr",   "chrw",     "lcase",
                                               "ucase",   "trim",       "cstr",  "vbcrlf",   "vbnewline",
                                               "vblf",    "vbcr",       "vbtab", "unescape", "dim"};
        for (size_t i = 0; i + 4 < in.size(); ++i) {
            if (!in[i].is("function") || in[i + 1].kind != AspToken::Ident || !in[i + 2].is("(") ||
                in[i].dialect != AspDialect::VBScript || (i > 0 && in[i - 1].is("end")))
                continue;
            Decoder d;
            size_t k = i + 3;
            for (; k < in.size() && !in[k].is(")"); ++k)
                if (in[k].kind == AspToken::Ident && !in[k].is("byval"))
                    d.params.push_back(in[k].low);
                else if (!in[k].is(","))
                    break;
            if (k >= in.size() || !in[k].is(")"))
                continue;
            std::unordered_set<std::string> names(d.params.begin(), d.params.end());
            names.insert(in[i + 1].low);
            size_t end = k + 1;
            bool simple = true;
            // The body ends at "end function"; a body longer than 400 tokens rejects the function.
            for (; end + 1 < in.size() && !(in[end].is("end") && in[end + 1].is("function")); ++end) {
                const AspToken& t = in[end];
                if (end - k > 400) {
                    simple = false;
                    break;
                }
                if (t.kind != AspToken::Ident)
                    continue;
                if (in[end - 1].kind == AspToken::End && end + 1 < in.size() && in[end + 1].is("="))
                    names.insert(t.low); // a local
                bool allowed = names.count(t.low) > 0;
                for (const char* w : kAllowed)
                    allowed = allowed || t.low == w;
                if (!allowed) {
                    simple = false;
                    break;
                }
            }
            if (!simple || end + 1 >= in.size())
                continue;
            d.body.assign(in.begin() + long(k + 1), in.begin() + long(end));
            m_decoders[in[i + 1].low] = std::move(d);
            i = end;
        }
    }

    // Folds the recorded body in a fresh Folder whose constants are the literal arguments (numbers
    // as their text); the value is whatever constant the function's name holds at the end. The
    // arity must match, and no call is made from a Folder already three levels deep, so decoders
    // that call decoders stop. A body that never assigns the name gives no value.
    bool runDecoder(const std::string& name, const std::vector<const AspToken*>& args, std::string& value)
    {
        const auto d = m_decoders.find(name);
        if (d == m_decoders.end() || d->second.params.size() != args.size() || m_depth > 2)
            return false;
        Folder inner;
        inner.m_depth = m_depth + 1;
        for (size_t k = 0; k < args.size(); ++k)
            inner.m_consts[d->second.params[k]] =
                args[k]->kind == AspToken::Str ? args[k]->text : args[k]->low;
        inner.fold(d->second.body);
        const auto result = inner.m_consts.find(name);
        if (result == inner.m_consts.end())
            return false;
        value = result->second;
        return true;
    }

    // "x = <literal>" makes x a constant until it is given anything else.
    void remember(const Tokens& st, size_t from)
    {
        size_t j = from;
        while (j < st.size() && st[j].kind == AspToken::Ident &&
               (st[j].is("dim") || st[j].is("set") || st[j].is("const") || st[j].is("var") ||
                st[j].is("string") || st[j].is("private") || st[j].is("public") || st[j].is("static")))
            ++j;
        if (j + 1 >= st.size() || st[j].kind != AspToken::Ident)
            return;
        const AspToken& op = st[j + 1];
        if (!op.is("=") && !op.is("+=") && !op.is("&="))
            return;
        const std::string& name = st[j].low;
        const bool literal = j + 3 == st.size() && st[j + 2].kind == AspToken::Str;
        if (literal && op.is("=")) {
            if (!m_poisoned.count(name) && st[j + 2].text.size() < kMaxConstant)
                m_consts[name] = st[j + 2].text;
            return;
        }
        if (!literal)
            m_poisoned.insert(name);
        const auto c = m_consts.find(name);
        if (literal && c != m_consts.end() && c->second.size() < kMaxConstant) {
            c->second += st[j + 2].text;
            return;
        }
        if (c != m_consts.end())
            m_consts.erase(c);
    }

    // Accepts only literal, comma, literal ... between the parentheses and collects pointers to
    // the literals; "()" gives no arguments, while "(1,)" and "(a)" fail.
    static bool allLiteralArgs(const Tokens& st, size_t open, size_t close,
                               std::vector<const AspToken*>& args)
    {
        for (size_t k = open + 1; k < close; ++k) {
            if ((k - open) % 2 == 1) {
                if (st[k].kind != AspToken::Str && st[k].kind != AspToken::Num)
                    return false;
                args.push_back(&st[k]);
            } else if (!st[k].is(",")) {
                return false;
            }
        }
        return close == open + 1 || (close - open) % 2 == 0;
    }

    // Rewrites the top of the stack while a rule applies, never below floor: two literals joined
    // by concatenation, a number sum or product directly inside "(", a (char) cast, grouping
    // parentheses around one literal, and a named call whose arguments are all literals. Each rule
    // shrinks the stack, so the loop ends.
    void reduce(Tokens& st, size_t floor)
    {
        for (;;) {
            const size_t n = st.size();
            if (n < floor + 3)
                return;
            AspToken& a = st[n - 3];
            const AspToken& op = st[n - 2];
            const AspToken& b = st[n - 1];
            // literal + literal
            if (a.kind == AspToken::Str && b.kind == AspToken::Str && isConcat(op) &&
                !(n >= floor + 4 && (st[n - 4].is(".") || st[n - 4].is("*") || st[n - 4].is("/")))) {
                // The left literal is not joined when ".", "*" or "/" stands before it, because it
                // belongs to that operator first. folds adds up, so the result remembers how many
                // calls built both halves.
                a.text += b.text;
                a.folds += b.folds;
                st.resize(n - 2);
                continue;
            }
            // (1 + 2) inside parentheses: character codes written as sums
            if (a.kind == AspToken::Num && b.kind == AspToken::Num && n >= floor + 4 && st[n - 4].is("(") &&
                (op.is("+") || op.is("-") || op.is("*"))) {
                // Chr(99 + 1) becomes Chr(100) here, and then the call rule below folds it to "d"
                // once the ")" arrives.
                a.number = op.is("+")   ? a.number + b.number
                           : op.is("-") ? a.number - b.number
                                        : a.number * b.number;
                a.text = a.low = std::to_string(a.number);
                st.resize(n - 2);
                continue;
            }
            // (char)99
            if (b.kind == AspToken::Num && n >= floor + 4 && st[n - 4].is("(") && a.is("char") &&
                op.is(")")) {
                // C# (char)65: the four stack tokens "(", "char", ")" and 65 become the
                // one-character literal "A".
                AspToken s = strToken(std::string(1, char(b.number)), b.dialect);
                s.folds = 1;
                st.resize(n - 4);
                st.push_back(s);
                ++foldedCalls;
                continue;
            }
            if (!b.is(")"))
                return;
            // find the call's "(" over literal arguments only
            size_t open = n - 2;
            while (open > floor && !st[open].is("(") && n - open < 200)
                --open;
            if (!st[open].is("("))
                return;
            std::vector<const AspToken*> args;
            if (!allLiteralArgs(st, open, n - 1, args))
                return;
            // A name before the "(" makes it a call. Without one, a single literal loses its
            // parentheses, unless a ")" or "]" before them shows they are another call's or
            // index's argument list.
            const bool named = open > floor && st[open - 1].kind == AspToken::Ident;
            if (!named) {
                // grouping parentheses around one literal
                if (args.size() == 1 && (open == floor || (!st[open - 1].is(")") && !st[open - 1].is("]")))) {
                    const AspToken v = *args[0];
                    st.resize(open);
                    st.push_back(v);
                    continue;
                }
                return;
            }
            const std::string& fn = st[open - 1].low;
            // For a member call such as "abc".Replace("a", "b"), receiver is the token before the
            // dot, and from moves back to it so that the receiver is replaced together with the
            // call.
            const bool member = open >= floor + 2 && st[open - 2].is(".");
            const AspToken* receiver = member && open >= floor + 3 ? &st[open - 3] : nullptr;
            const AspDialect d = st[open - 1].dialect;
            std::string value;
            bool folded = true;
            size_t from = open - 1; // where the folded expression starts
            auto str = [&](size_t k) {
                return args[k]->kind == AspToken::Str ? args[k]->text : args[k]->low;
            };
            if ((fn == "chr" || fn == "chrw" || fn == "chrb") && args.size() == 1 &&
                args[0]->kind == AspToken::Num) {
                const long long v = args[0]->number;
                // Chr, ChrW and ChrB accept codes from 0 to 65535; a code outside that range stops
                // reducing at this point.
                if (v < 0 || v > 0xFFFF)
                    return;
                value = utf8(v);
            } else if (fn == "fromcharcode" && !args.empty()) {
                // Each argument's number is cut to one byte.
                for (const AspToken* t : args)
                    value += char(t->number);
            } else if (fn == "strreverse" && args.size() == 1) {
                const std::string forward = str(0);
                value.assign(forward.rbegin(), forward.rend());
            } else if (fn == "replace" && !member && args.size() >= 3) {
                // Replace as a plain function needs at least three arguments; further arguments
                // are not read.
                value = replacedAll(str(0), str(1), str(2));
            } else if (fn == "replace" && receiver && receiver->kind == AspToken::Str && args.size() == 2) {
                value = replacedAll(receiver->text, str(0), str(1));
                from = open - 3;
            } else if ((fn == "unescape" || fn == "urldecode" || fn == "decodeuricomponent" ||
                        fn == "decodeuri") &&
                       args.size() == 1) {
                value = percentDecoded(str(0));
            } else if (fn == "concat" && receiver && (receiver->low == "string") && !args.empty()) {
                for (size_t k = 0; k < args.size(); ++k)
                    value += str(k);
                from = open - 3;
            } else if ((fn == "lcase" || fn == "ucase" || fn == "trim" || fn == "cstr" || fn == "ltrim" ||
                        fn == "rtrim") &&
                       args.size() == 1) {
                value = str(0);
                if (fn == "lcase")
                    value = lowerAscii(value);
            } else if ((fn == "tolower" || fn == "toupper" || fn == "trim" || fn == "tostring") && receiver &&
                       receiver->kind == AspToken::Str && args.empty()) {
                value = fn == "tolower" ? lowerAscii(receiver->text) : receiver->text;
                from = open - 3;
            } else if (fn == "frombase64string" && args.size() == 1) {
                std::string decoded;
                if (!TextBytes::decodeBase64Strict(str(0), decoded))
                    return;
                value = std::move(decoded);
                if (receiver && receiver->low == "convert")
                    from = open - 3;
            } else if (fn == "getstring" && args.size() == 1 && args[0]->kind == AspToken::Str) {
                // GetString of a literal, such as a FromBase64String folded just before, returns
                // it unchanged and swallows the whole receiver chain, so that
                // Encoding.UTF8.GetString(...) becomes one literal.
                value = str(0);
                // Encoding.UTF8.GetString: drop the receiver chain too
                while (from >= floor + 2 && st[from - 1].is(".") && st[from - 2].kind == AspToken::Ident)
                    from -= 2;
            } else if (!member && runDecoder(fn, args, value)) {
                // a decoding function of the page itself
            } else {
                folded = false;
            }
            if (!folded)
                return;
            // The new literal's folds is one plus those of its arguments and receiver: Chr(101) &
            // Chr(118) has 2, and StrReverse of that has 3; kHidingFolds needs 4.
            int foldsIn = 0;
            for (const AspToken* a : args)
                foldsIn += a->folds;
            if (receiver && from < open - 1)
                foldsIn += receiver->folds;
            ++foldedCalls;
            // The new literal takes the position of the first token it replaces.
            const size_t pos = st[from].pos;
            st.resize(from);
            st.push_back(strToken(std::move(value), d));
            st.back().folds = 1 + foldsIn;
            st.back().pos = pos;
        }
    }

    // Lowercased name to the current literal value, substituted into later uses of the name.
    std::unordered_map<std::string, std::string> m_consts;
    // Page functions accepted by findDecoders, by lowercased name.
    std::unordered_map<std::string, Decoder> m_decoders;
    // How many runDecoder calls enclose this Folder.
    int m_depth = 0;
    size_t m_substituted = 0; // bytes of constants copied into uses so far

public:
    // Names given something other than a literal somewhere: a literal they
    // get elsewhere is a default or a branch, not their value.
    std::unordered_set<std::string> m_poisoned;
};

// What Flow knows of one lowercased name, merged over every assignment, argument and return: the
// taint bits it ever got, the object kind last created into it, and for files and streams the path
// they were opened on and what was written into them.
struct Var
{
    int taint = 0;
    bool notRaw = false; // some tainted value it was given is not a bare request value
    int kind = NoKind;
    bool pathRaw = false;    // a file object opened on a path the request gives
    bool pathScript = false; // ... or on a literal script name
    int content = 0;         // a stream: the taint of what was written into it
    bool contentRaw = false;
};

// withRaw ORs this bit in for a raw Expr, so connection and SQL taint can tell text that came
// wholly from the request.
constexpr int kRawValue = 8; // with the taint of SQL text: the request gave all of it

struct Expr;
int withRaw(const Expr& e);

// What eval() reports for a token range: taint from request inputs, server controls, Session,
// Application and tainted variables, plus kOpaque for long encoded literals.
struct Expr
{
    int taint = 0;
    bool raw = false;    // the request's value as it came, no literal text around it
    bool script = false; // names a script file
    // The range holds no identifier, only literals and punctuation.
    bool literalOnly = false;
};

int withRaw(const Expr& e)
{
    return e.taint | (e.raw ? kRawValue : 0);
}

using Statement = std::vector<AspToken>;

// Parameter names in order, so that calls() can merge each argument into the matching parameter's
// Var.
struct Function
{
    std::vector<std::string> params;
};

// A place in the analysed text, for the evidence of a finding.
// Code found in a literal, and the call in the page that hands it over: what the code does is
// shown there.
struct NestedCode
{
    std::string code;
    AspDialect dialect;
    Place at;
    NestedCode(std::string c, AspDialect d, Place p = Place()) : code(std::move(c)), dialect(d), at(p) {}
};

// The call at k: from its receiver to its closing parenthesis, within the tokens that came from
// there (folded or substituted ones may stand elsewhere).
Place placeOf(const std::vector<AspToken>& s, size_t k, size_t end)
{
    Place p;
    if (k >= s.size())
        return p;
    const size_t first = k >= 2 && s[k - 1].is(".") && s[k - 2].pos != std::string::npos ? k - 2 : k;
    if (s[first].pos == std::string::npos)
        return p;
    p.offset = s[first].pos;
    size_t last = p.offset + s[first].len;
    for (size_t i = first + 1; i < end && i < s.size(); ++i)
        if (s[i].pos != std::string::npos && s[i].pos >= last)
            last = s[i].pos + s[i].len;
    p.length = last - p.offset;
    return p;
}

class Flow
{
public:
    // m_controls refers to the control names held in src, so src must outlive this Flow.
    Flow(const AspSource& src, bool dotNet) : m_controls(src.controls), m_dotNet(dotNet) {}

    void run(Tokens&& folded);
    std::vector<Finding> findings;
    bool foldedExecute = false; // Execute of text the folding had to assemble or decode
    bool opaqueExecute = false; // code decoded at run time from a long literal
    int opaqueArguments = 0;
    Place obfuscatedAt; // the first call that ran or decoded hidden code

private:
    void functions();
    bool assignments(const Statement& s);
    bool calls(const Statement& s);
    void sinks(const Statement& s);
    Expr eval(const Statement& s, size_t a, size_t b);
    int requestTaint(const Statement& s, size_t k);
    std::vector<std::pair<size_t, size_t>> argsOf(const Statement& s, size_t k, size_t* end = nullptr) const;
    int receiverKind(const Statement& s, size_t k, std::string* name = nullptr) const;
    int kindCreatedBy(const Statement& s, size_t a, size_t b, Var* into);
    void add(bool confirmed, int score, const char* type, const char* advice, const char* rule,
             Place at = Place());
    bool merge(Var& v, const Expr& e);
    void connGets(int taint, const Place& at);
    void sqlGets(int taint, const Place& at);

    const std::unordered_set<std::string>& m_controls;
    bool m_dotNet;
    // Statements split at End tokens in page order; run() fills it before any pass reads it.
    std::vector<Statement> m_stmts;
    std::vector<std::string> m_funcOf; // the function each statement is in
    std::unordered_map<std::string, Function> m_funcs;
    std::unordered_map<std::string, Var> m_vars;
    // Taint bits, kRawValue included, of any connection string and of any SQL text the page runs.
    int m_connTaint = 0, m_sqlTaint = 0;
    // Whether a folder is listed, and whether a listing or a file operation took a raw request
    // path.
    bool m_listing = false, m_listingRaw = false, m_touchRaw = false;
    // Where each flag that decides a finding after the sinks was first set.
    Place m_connInputAt, m_connRawAt, m_sqlInputAt, m_listingRawAt, m_touchRawAt;
    Place m_call; // the call sinks() is reading
};

// Index of the bracket that closes the "(" or "[" at open, counting punctuation tokens only;
// s.size() when it is unbalanced, which callers test.
size_t matching(const Statement& s, size_t open)
{
    const std::string o = s[open].text;
    const std::string c = o == "(" ? ")" : "]";
    int depth = 0;
    for (size_t k = open; k < s.size(); ++k) {
        if (s[k].kind != AspToken::Punct)
            continue;
        if (s[k].text == o)
            ++depth;
        else if (s[k].text == c && --depth == 0)
            return k;
    }
    return s.size();
}

// The backward counterpart: the "(" or "[" that opens the bracket at close, or s.size() when none
// does.
size_t matchingBack(const Statement& s, size_t close)
{
    const std::string c = s[close].text;
    const std::string o = c == ")" ? "(" : "[";
    int depth = 0;
    for (size_t k = close + 1; k-- > 0;) {
        if (s[k].kind != AspToken::Punct)
            continue;
        if (s[k].text == c)
            ++depth;
        else if (s[k].text == o && --depth == 0)
            return k;
    }
    return s.size();
}

// Keeps one finding per rule and confirmation: a second confirmed zv_asp_flow_write is dropped, so
// its place is the first sink that met the condition, while a suspicious and a confirmed finding
// of one rule can both stand.
void Flow::add(bool confirmed, int score, const char* type, const char* advice, const char* rule, Place at)
{
    for (const Finding& f : findings)
        if (f.rule == rule && f.confirmed == confirmed)
            return;
    findings.push_back(Finding{confirmed, score, type, advice, rule, at.offset, at.length});
}

// ORs the taint into the connection taint and keeps the first place that brought request input or
// a raw value; later places leave both unchanged.
void Flow::connGets(int taint, const Place& at)
{
    m_connTaint |= taint;
    if (taint & kInput)
        m_connInputAt.setOnce(at);
    if (taint & kRawValue)
        m_connRawAt.setOnce(at);
}

// Same as connGets for SQL text, keeping only the first place of request input.
void Flow::sqlGets(int taint, const Place& at)
{
    m_sqlTaint |= taint;
    if (taint & kInput)
        m_sqlInputAt.setOnce(at);
}

// ORs the expression's taint into the variable and sets notRaw once input reaches it wrapped in
// other text. It returns true when either changed, which keeps run()'s passes going; taint is
// never removed.
bool Flow::merge(Var& v, const Expr& e)
{
    const Var before = v;
    v.taint |= e.taint;
    if ((e.taint & kInput) && !e.raw)
        v.notRaw = true;
    return v.taint != before.taint || v.notRaw != before.notRaw;
}

// Argument ranges of the call at k, as half-open token ranges split at top-level commas. With "("
// after k the list ends at the matching ")". A VBScript call without parentheses takes the rest of
// the statement, so "ws.Run cmd, 0" gives [cmd] and [0]. end receives the index after the call;
// when neither form applies there are no arguments and end is k + 1.
std::vector<std::pair<size_t, size_t>> Flow::argsOf(const Statement& s, size_t k, size_t* end) const
{
    std::vector<std::pair<size_t, size_t>> args;
    size_t a, b;
    if (k + 1 < s.size() && s[k + 1].is("(")) {
        a = k + 2;
        b = matching(s, k + 1);
    } else if (k + 1 < s.size() && s[k].dialect == AspDialect::VBScript &&
               (s[k + 1].kind != AspToken::Punct || s[k + 1].is("(") || s[k + 1].is("-"))) {
        // VBScript calls without parentheses: obj.Method a, b
        a = k + 1;
        b = s.size();
    } else {
        if (end)
            *end = k + 1;
        return args;
    }
    if (end)
        *end = std::min(b + 1, s.size());
    int depth = 0;
    size_t from = a;
    for (size_t i = a; i < b && i < s.size(); ++i) {
        if (s[i].is("(") || s[i].is("[") || s[i].is("{"))
            ++depth;
        else if (s[i].is(")") || s[i].is("]") || s[i].is("}"))
            --depth;
        else if (depth == 0 && s[i].is(",")) {
            args.emplace_back(from, i);
            from = i + 1;
        }
    }
    if (from < std::min(b, s.size()))
        args.emplace_back(from, std::min(b, s.size()));
    return args;
}

int Flow::requestTaint(const Statement& s, size_t k)
{
    // Request("x") and Request["x"] are input, most collections are input, and Files is an upload.
    // ServerVariables with a literal key is input only for HTTP_ headers, QUERY_STRING and ALL_
    // variables, and with any other key form it counts as input. A bare Request gives nothing.
    if (k + 1 >= s.size())
        return 0;
    if (s[k + 1].is("(") || s[k + 1].is("["))
        return kInput;
    if (!s[k + 1].is(".") || k + 2 >= s.size())
        return 0;
    static const char* const kInputs[] = {"form",
                                          "querystring",
                                          "item",
                                          "cookies",
                                          "params",
                                          "headers",
                                          "inputstream",
                                          "binaryread",
                                          "rawurl",
                                          "url",
                                          "getbufferlessinputstream",
                                          "unvalidated",
                                          "form_",
                                          "filter"};
    const std::string& m = s[k + 2].low;
    for (const char* name : kInputs)
        if (m == name)
            return kInput;
    if (m == "files")
        return kUpload;
    if (m == "servervariables") {
        if (k + 4 < s.size() && (s[k + 3].is("(") || s[k + 3].is("[")) && s[k + 4].kind == AspToken::Str) {
            const std::string v = lowerAscii(s[k + 4].text);
            return v.compare(0, 5, "http_") == 0 || v == "query_string" || v.compare(0, 4, "all_") == 0
                       ? kInput
                       : 0;
        }
        return kInput;
    }
    return 0;
}

Expr Flow::eval(const Statement& s, size_t a, size_t b)
{
    // Walks the range once and ORs the taint of every identifier that reads the request, a
    // control's text or file member, Session or Application, or a tainted variable; names after a
    // dot are not looked up. The result is raw only when input is present, no literal other than
    // slashes and backslashes is concatenated on, and no contributing variable is notRaw:
    // Request("p") is raw, "c:" & Request("p") is not.
    Expr e;
    bool literalAround = false, notRawVar = false, anyNonLiteral = false;
    b = std::min(b, s.size());
    for (size_t k = a; k < b; ++k) {
        const AspToken& t = s[k];
        if (t.kind == AspToken::Str) {
            const bool glued = (k > a && isConcat(s[k - 1])) || (k + 1 < b && isConcat(s[k + 1]));
            if (glued && t.text.find_first_not_of("\\/") != std::string::npos)
                literalAround = true;
            if (isScriptName(t.text))
                e.script = true;
            // VBScript pages run no code made from long literals, unless the
            // literal is the code itself in a form only the page can read
            if (looksEncoded(t.text) || (t.dialect == AspDialect::VBScript && t.text.size() >= kOpaqueSize))
                e.taint |= kOpaque;
            continue;
        }
        if (t.kind != AspToken::Ident)
            continue;
        anyNonLiteral = true;
        const bool member = k > 0 && s[k - 1].is(".");
        int taint = 0;
        if (t.low == "request") {
            taint = requestTaint(s, k);
        } else if (m_controls.count(t.low) && k + 2 < s.size() && s[k + 1].is(".")) {
            const std::string& m = s[k + 2].low;
            if (m == "text" || m == "value" || m == "selectedvalue" || m == "innertext" || m == "innerhtml")
                taint = kInput;
            else if (m == "postedfile" || m == "filename" || m == "filebytes" || m == "filecontent")
                taint = kUpload;
        } else if ((t.low == "session" || t.low == "application") && k + 1 < s.size() &&
                   (s[k + 1].is("(") || s[k + 1].is("["))) {
            // Indexed Session or Application reads take the taint stored under the name session,
            // which an assignment to Session(...) fills.
            const Var& v = m_vars["session"];
            taint = v.taint;
            notRawVar = notRawVar || v.notRaw;
        } else if (!member) {
            const auto v = m_vars.find(t.low);
            if (v != m_vars.end() && v->second.taint) {
                taint = v->second.taint;
                notRawVar = notRawVar || v->second.notRaw;
            }
        }
        e.taint |= taint;
    }
    e.raw = (e.taint & kInput) && !literalAround && !notRawVar;
    e.literalOnly = !anyNonLiteral;
    return e;
}

// The kind of object the receiver of the member at k is.
int Flow::receiverKind(const Statement& s, size_t k, std::string* name) const
{
    // The token before the dot decides. A variable gives its recorded kind, and a closing
    // parenthesis gives a kind from the expression it closes, as in
    // CreateObject("WScript.Shell").Run, or LoadMethod for GetMethod("Load"). name receives the
    // receiver token's lowercased text.
    if (k < 2 || !s[k - 1].is("."))
        return NoKind;
    const AspToken& r = s[k - 2];
    if (name)
        *name = r.low;
    if (r.kind == AspToken::Ident) {
        const auto v = m_vars.find(r.low);
        return v == m_vars.end() ? NoKind : v->second.kind;
    }
    if (r.is(")")) {
        const size_t open = matchingBack(s, k - 2);
        if (open >= 1 && open < s.size() && s[open - 1].low == "getmethod" && open + 1 < s.size() &&
            s[open + 1].kind == AspToken::Str && lowerAscii(s[open + 1].text) == "load")
            return LoadMethod; // typeof(Assembly).GetMethod("Load").Invoke(...)
        for (size_t i = open; i < k - 2 && i < s.size(); ++i)
            if (s[i].kind == AspToken::Str) {
                const std::string id = lowerAscii(s[i].text);
                if (id == "wscript.shell")
                    return Shell;
                if (id == "shell.application")
                    return ShellApp;
                if (id == "adodb.stream")
                    return Stream;
                if (id == "msscriptcontrol.scriptcontrol")
                    return ScriptControl;
            }
    }
    return NoKind;
}

// What an expression creates: a COM object by its name, a .NET object by
// its class, a file handle by the call that opens it.
int Flow::kindCreatedBy(const Statement& s, size_t a, size_t b, Var* into)
{
    // The last creator in the range decides the kind: a ProgID literal, or a new or member call to
    // one of kCreators. Creating a connection, command or adapter also feeds its first argument to
    // connGets or sqlGets, and commands and adapters leave the kind unchanged. For a file writer,
    // into learns whether the path was raw input or a script name.
    int kind = NoKind;
    for (size_t k = a; k < b && k < s.size(); ++k) {
        const AspToken& t = s[k];
        if (t.kind == AspToken::Str) {
            const std::string id = lowerAscii(t.text);
            if (id == "wscript.shell")
                kind = Shell;
            else if (id == "shell.application")
                kind = ShellApp;
            else if (id == "scripting.filesystemobject")
                kind = FileSystem;
            else if (id == "adodb.stream")
                kind = Stream;
            else if (id == "adodb.connection")
                kind = DbConn;
            else if (id == "adodb.recordset")
                kind = Recordset;
            else if (id == "msscriptcontrol.scriptcontrol")
                kind = ScriptControl;
            else if (id == "load" && k >= 2 && s[k - 1].is("(") && s[k - 2].low == "getmethod")
                kind = LoadMethod;
            continue;
        }
        if (t.kind != AspToken::Ident)
            continue;
        // Only a class after new, or a method after a dot, followed by "(" counts: "File.Create("
        // qualifies, "Create(" alone does not.
        const bool created = k > 0 && (s[k - 1].is("new") || s[k - 1].is("."));
        if (!created || k + 1 >= s.size() || !s[k + 1].is("("))
            continue;
        const std::string& c = t.low;
        static const std::unordered_set<std::string> kCreators = {
            "processstartinfo", "process",         "socket",         "tcpclient",       "udpclient",
            "sqlconnection",    "oledbconnection", "odbcconnection", "mysqlconnection", "sqlcommand",
            "oledbcommand",     "odbccommand",     "mysqlcommand",   "sqldataadapter",  "oledbdataadapter",
            "mysqldataadapter", "streamwriter",    "filestream",     "binarywriter",    "createtextfile",
            "opentextfile",     "createtext",      "appendtext",     "openwrite",       "create"};
        if (!kCreators.count(c))
            continue;
        size_t end = k + 1;
        const auto args = argsOf(s, k, &end);
        // New Process and any ProcessStartInfo make a process object; Start is judged in sinks().
        if (c == "processstartinfo" || (c == "process" && s[k - 1].is("new"))) {
            kind = ProcessObj;
        } else if (c == "socket" || c == "tcpclient" || c == "udpclient") {
            kind = SocketObj;
        } else if (c == "sqlconnection" || c == "oledbconnection" || c == "odbcconnection" ||
                   c == "mysqlconnection") {
            kind = DbConn;
            if (!args.empty())
                connGets(withRaw(eval(s, args[0].first, args[0].second)), placeOf(s, k, end));
        } else if (c == "sqlcommand" || c == "oledbcommand" || c == "odbccommand" || c == "mysqlcommand" ||
                   c == "sqldataadapter" || c == "oledbdataadapter" || c == "mysqldataadapter") {
            if (!args.empty())
                sqlGets(withRaw(eval(s, args[0].first, args[0].second)), placeOf(s, k, end));
        } else if (c == "streamwriter" || c == "filestream" || c == "binarywriter" || c == "createtextfile" ||
                   c == "opentextfile" || c == "createtext" || c == "appendtext" || c == "openwrite" ||
                   (c == "create" && k >= 2 && s[k - 2].low == "file")) {
            kind = TextFile;
            if (into && !args.empty()) {
                const Expr path = eval(s, args[0].first, args[0].second);
                into->pathRaw = into->pathRaw || path.raw;
                into->pathScript = into->pathScript || path.script;
            } else if (into && k >= 2 && s[k - 1].is(".") && s[k - 2].kind == AspToken::Ident) {
                // new FileInfo(path).CreateText(): the path the file object was made for
                const auto file = m_vars.find(s[k - 2].low);
                if (file != m_vars.end() && (file->second.taint & kInput) && !file->second.notRaw)
                    into->pathRaw = true;
            }
        }
    }
    return kind;
}

void Flow::functions()
{
    std::string current;
    int depth = 0, currentDepth = -1;
    bool nextIsWebMethod = false;
    m_funcOf.assign(m_stmts.size(), std::string());
    for (size_t i = 0; i < m_stmts.size(); ++i) {
        const Statement& s = m_stmts[i];
        if (s.empty())
            continue;
        size_t j = 0;
        while (j < s.size() &&
               (s[j].is("public") || s[j].is("private") || s[j].is("protected") || s[j].is("friend") ||
                s[j].is("shared") || s[j].is("static") || s[j].is("overrides") || s[j].is("default")))
            ++j;
        const bool vb = s[0].dialect == AspDialect::VBScript;
        std::string name;
        size_t open = s.size();
        if (vb && j + 2 < s.size() && (s[j].is("sub") || s[j].is("function")) &&
            s[j + 1].kind == AspToken::Ident) {
            name = s[j + 1].low;
            open = j + 2;
        } else if (vb && s[0].is("end") && s.size() > 1 && (s[1].is("sub") || s[1].is("function"))) {
            current.clear();
        } else if (!vb && s.back().is("{") && s.size() >= 4 && s[s.size() - 2].is(")")) {
            const size_t o = matchingBack(s, s.size() - 2);
            if (o < s.size() && o >= 1 && s[o - 1].kind == AspToken::Ident) {
                static const char* const kNot[] = {"if",    "while", "for",   "foreach", "switch", "catch",
                                                   "using", "lock",  "fixed", "new",     "else"};
                bool keyword = false;
                for (const char* w : kNot)
                    keyword = keyword || s[o - 1].low == w;
                if (!keyword &&
                    (o == 1 || s[o - 2].kind == AspToken::Ident || s[o - 2].is("]") || s[o - 2].is(">"))) {
                    name = s[o - 1].low;
                    open = o;
                }
            }
        }
        bool webMethod = nextIsWebMethod;
        nextIsWebMethod = false;
        for (const AspToken& t : s)
            if (t.low == "webmethod")
                webMethod = true;
        if (!name.empty() && open < s.size() && s[open].is("(")) {
            Function& f = m_funcs[name];
            const size_t close = matching(s, open);
            size_t from = open + 1;
            // Each parameter's name is the last identifier before = or As, skipping ByVal, ByRef
            // and Optional: "ByVal cmd As String" and "string cmd" both give cmd.
            for (size_t k = open + 1; k <= close && k < s.size(); ++k) {
                if (k == close || (s[k].is(",") && k > from)) {
                    std::string param;
                    for (size_t p = from; p < k; ++p) {
                        if (s[p].is("=") || s[p].is("as"))
                            break;
                        if (s[p].kind == AspToken::Ident && !s[p].is("byval") && !s[p].is("byref") &&
                            !s[p].is("optional"))
                            param = s[p].low;
                    }
                    if (!param.empty()) {
                        f.params.push_back(param);
                        if (webMethod)
                            m_vars[param].taint |= kInput;
                    }
                    from = k + 1;
                }
            }
            current = name;
            currentDepth = depth;
        } else if (webMethod && !vb) {
            nextIsWebMethod = true; // the attribute on a line of its own
        }
        // C# brace depth is counted over every statement, so a function ends at the "}" that
        // brings the depth back to where its header stood.
        if (!vb) {
            for (const AspToken& t : s) {
                if (t.is("{"))
                    ++depth;
                else if (t.is("}") && --depth <= currentDepth) {
                    current.clear();
                    currentDepth = -1;
                }
            }
        }
        m_funcOf[i] = current;
    }
}

bool Flow::assignments(const Statement& s)
{
    if (s.empty())
        return false;
    const AspToken& first = s[0];
    if (first.is("if") || first.is("elseif") || first.is("while") || first.is("until") || first.is("case") ||
        first.is("select") || first.is("do") || first.is("loop"))
        return false;
    bool changed = false;
    // For Each x In <expr>
    if (first.is("for") && s.size() > 3 && s[1].is("each") && s[2].kind == AspToken::Ident) {
        for (size_t k = 3; k < s.size(); ++k)
            if (s[k].is("in"))
                return merge(m_vars[s[2].low], eval(s, k + 1, s.size()));
        return false;
    }
    if (first.is("foreach") && s.size() > 4) {
        for (size_t k = 2; k + 1 < s.size(); ++k)
            if (s[k].is("in") && s[k - 1].kind == AspToken::Ident)
                return merge(m_vars[s[k - 1].low], eval(s, k + 1, s.size()));
    }
    int depth = 0;
    size_t eq = s.size();
    // using (var c = new SqlConnection(...)): the declaration inside
    const int level = first.is("using") && s.size() > 1 && s[1].is("(") ? 1 : 0;
    for (size_t k = 0; k < s.size(); ++k) {
        if (s[k].is("(") || s[k].is("["))
            ++depth;
        else if (s[k].is(")") || s[k].is("]"))
            --depth;
        else if (depth == level && (s[k].is("=") || s[k].is("+=") || s[k].is("&="))) {
            eq = k;
            break;
        }
    }
    size_t rhs = eq + 1;
    std::string base, member;
    if (eq == s.size()) {
        // VB.NET: Dim x As New T(...)
        if (s.size() > 4 && s[0].is("dim") && s[1].kind == AspToken::Ident && s[2].is("as") &&
            s[3].is("new")) {
            base = s[1].low;
            rhs = 3;
        } else {
            // new SqlCommand(...).ExecuteReader() and the like, kept nowhere
            const int conn = m_connTaint, sql = m_sqlTaint;
            kindCreatedBy(s, 0, s.size(), nullptr);
            // Returns whether the connection or SQL taint grew, so a pass that only sees such
            // statements still counts as a change.
            return conn != m_connTaint || sql != m_sqlTaint;
        }
    } else if (eq == 0) {
        return false;
    } else {
        // The target's last name: in "Dim x As T = ..." it is x, and an indexed target such as
        // Session("k") steps back over the brackets to the name before them.
        size_t last = eq - 1;
        for (size_t k = 1; k < eq; ++k)
            if (s[k].is("as") && s[k - 1].kind == AspToken::Ident && s[k].dialect == AspDialect::VBScript)
                last = k - 1; // Dim x As String = ...
        if (s[last].is(")") || s[last].is("]")) {
            last = matchingBack(s, last);
            if (last == 0 || last >= s.size())
                return false;
            --last;
        }
        if (s[last].kind != AspToken::Ident)
            return false;
        size_t k = last;
        // Walks back over a.b.c to the first name and skips this, Me or Page: for Me.cmd.Text = v
        // the base is cmd and member is text, the last name before the "=".
        while (k >= 2 && s[k - 1].is(".") && s[k - 2].kind == AspToken::Ident)
            k -= 2;
        if ((s[k].is("this") || s[k].is("me") || s[k].is("page")) && k + 2 <= last)
            k += 2;
        base = s[k].low;
        if (k != last)
            member = s[eq - 1].low;
    }
    Var& v = m_vars[base];
    const Expr e = eval(s, rhs, s.size());
    changed = merge(v, e) || changed;
    const Var before = v;
    const int kind = kindCreatedBy(s, rhs, s.size(), &v);
    if (kind != NoKind)
        v.kind = kind;
    else if (rhs + 1 == s.size() && s[rhs].kind == AspToken::Ident && v.kind == NoKind) {
        const auto other = m_vars.find(s[rhs].low);
        if (other != m_vars.end())
            v.kind = other->second.kind;
    }
    // Assigning ConnectionString or CommandText feeds the connection or SQL taint, and assigning
    // StartInfo makes the base a process object.
    if (member == "connectionstring")
        connGets(withRaw(e), placeOf(s, 0, s.size()));
    else if (member == "commandtext")
        sqlGets(withRaw(e), placeOf(s, 0, s.size()));
    else if (member == "startinfo")
        v.kind = ProcessObj;
    return changed || v.kind != before.kind || v.pathRaw != before.pathRaw ||
           v.pathScript != before.pathScript;
}

bool Flow::calls(const Statement& s)
{
    bool changed = false;
    for (size_t k = 0; k < s.size(); ++k) {
        const AspToken& t = s[k];
        if (t.kind != AspToken::Ident)
            continue;
        const bool self = k > 1 && s[k - 1].is(".") && (s[k - 2].is("this") || s[k - 2].is("me"));
        const bool member = k > 0 && s[k - 1].is(".") && !self;
        // A VBScript statement call "Foo a, b" or "Call Foo(a)" has its name first or right after
        // Call.
        const bool vbStatementCall = k == 0 || (k == 1 && s[0].is("call"));
        if (!member && ((k + 1 < s.size() && s[k + 1].is("(")) || vbStatementCall)) {
            const auto f = m_funcs.find(t.low);
            if (f != m_funcs.end()) {
                const auto args = argsOf(s, k);
                for (size_t i = 0; i < args.size() && i < f->second.params.size(); ++i)
                    changed =
                        merge(m_vars[f->second.params[i]], eval(s, args[i].first, args[i].second)) || changed;
            }
            continue;
        }
        if (!member || (t.low != "write" && t.low != "writetext" && t.low != "open" && t.low != "execute"))
            continue;
        std::string receiver;
        const int kind = receiverKind(s, k, &receiver);
        if (kind == Stream && (t.low == "write" || t.low == "writetext")) {
            Var& v = m_vars[receiver];
            for (const auto& a : argsOf(s, k)) {
                const Expr e = eval(s, a.first, a.second);
                const int before = v.content;
                const bool raw = v.contentRaw;
                v.content |= e.taint;
                v.contentRaw = v.contentRaw || e.raw;
                changed = changed || before != v.content || raw != v.contentRaw;
                // Only the first argument of Write is read.
                break;
            }
        } else if (kind == DbConn && (t.low == "open" || t.low == "execute")) {
            size_t end = k + 1;
            const auto args = argsOf(s, k, &end);
            if (args.empty())
                continue;
            const int taint = withRaw(eval(s, args[0].first, args[0].second));
            if (t.low == "open")
                connGets(taint, placeOf(s, k, end));
            else
                sqlGets(taint, placeOf(s, k, end));
        } else if (kind == Recordset && t.low == "open") {
            size_t end = k + 1;
            const auto args = argsOf(s, k, &end);
            if (!args.empty())
                sqlGets(withRaw(eval(s, args[0].first, args[0].second)), placeOf(s, k, end));
        }
    }
    return changed;
}

// Every name sinks() looks at; the rest of a long statement costs nothing.
const std::unordered_set<std::string>& sinkNames()
{
    // Lowercased method names that sinks() examines; any other name only gets the opaque-argument
    // test.
    static const std::unordered_set<std::string> names = {"execute",
                                                          "executeglobal",
                                                          "eval",
                                                          "jscriptevaluate",
                                                          "executestatement",
                                                          "addcode",
                                                          "run",
                                                          "exec",
                                                          "shellexecute",
                                                          "start",
                                                          "load",
                                                          "invoke",
                                                          "compileassemblyfromsource",
                                                          "compileassemblyfromdom",
                                                          "compileassemblyfromfile",
                                                          "write",
                                                          "writeline",
                                                          "savetofile",
                                                          "writealltext",
                                                          "writeallbytes",
                                                          "appendalltext",
                                                          "writealllines",
                                                          "saveas",
                                                          "connect",
                                                          "getfolder",
                                                          "getfiles",
                                                          "shell",
                                                          "addscript",
                                                          "addcommand",
                                                          "invokemember",
                                                          "getdirectories",
                                                          "enumeratefiles",
                                                          "getfilesysteminfos",
                                                          "directoryinfo",
                                                          "deletefile",
                                                          "deletefolder",
                                                          "movefile",
                                                          "movefolder",
                                                          "copyfile",
                                                          "copyfolder",
                                                          "opentextfile",
                                                          "createtextfile",
                                                          "loadfromfile",
                                                          "writefile",
                                                          "transmitfile",
                                                          "readalltext",
                                                          "readallbytes",
                                                          "openread",
                                                          "delete",
                                                          "move",
                                                          "copy"};
    return names;
}

void Flow::sinks(const Statement& s)
{
    static const char* kEvalAdvice = "一句话后门，会执行外部提交的任意脚本，请立即删除该文件并排查入侵途径";
    for (size_t k = 0; k < s.size(); ++k) {
        const AspToken& t = s[k];
        if (t.kind != AspToken::Ident)
            continue;
        const std::string& n = t.low;
        // long opaque literals handed to an object: a decoding component
        if (k > 0 && s[k - 1].is(".") && k + 2 < s.size() && s[k + 1].is("(") &&
            s[k + 2].kind == AspToken::Str && t.dialect == AspDialect::VBScript &&
            looksEncoded(s[k + 2].text)) {
            ++opaqueArguments;
            obfuscatedAt.setOnce(placeOf(s, k, matching(s, k + 1) + 1));
        }
        if (!sinkNames().count(n))
            continue; // only the calls below need their arguments read
        const bool member = k > 0 && s[k - 1].is(".");
        std::string receiver;
        const int kind = member ? receiverKind(s, k, &receiver) : NoKind;
        auto args = [&] { return argsOf(s, k); };
        auto here = [&] {
            size_t end = k + 1;
            argsOf(s, k, &end);
            return placeOf(s, k, end);
        };
        auto argTaint = [&](size_t from = 0) {
            int taint = 0;
            const auto a = args();
            for (size_t i = from; i < a.size(); ++i)
                taint |= eval(s, a[i].first, a[i].second).taint;
            return taint;
        };
        auto arg = [&](size_t i) {
            const auto a = args();
            return i < a.size() ? eval(s, a[i].first, a[i].second) : Expr();
        };
        // script evaluation: VBScript Execute, JScript eval (JScript.NET too)
        const bool scriptEval = !member && ((n == "execute" || n == "executeglobal") &&
                                            t.dialect == AspDialect::VBScript && !m_dotNet);
        const bool jsEval =
            n == "eval" && !member &&
            ((t.dialect == AspDialect::VBScript && !m_dotNet) || t.dialect == AspDialect::JScript);
        if (scriptEval || jsEval || n == "jscriptevaluate" ||
            (kind == ScriptControl &&
             (n == "executestatement" || n == "addcode" || n == "eval" || n == "run"))) {
            const int taint = argTaint();
            if (taint & (kInput | kUpload))
                add(true, 90, "ASPEvalBackdoor", kEvalAdvice, "zv_asp_flow_eval", here());
            for (const auto& a : args())
                for (size_t i = a.first; i < a.second; ++i)
                    if (s[i].kind == AspToken::Str && s[i].folds >= kHidingFolds) {
                        foldedExecute = true;
                        obfuscatedAt.setOnce(here());
                    }
            if (taint & kOpaque) {
                opaqueExecute = true;
                obfuscatedAt.setOnce(here());
            }
            // Execute(Decode("<long literal>")): code kept in a form only the page can read
            for (const auto& a : args())
                for (size_t i = a.first; i < a.second && a.first + 1 < a.second; ++i)
                    if (s[i].kind == AspToken::Str && s[i].text.size() >= kOpaqueSize) {
                        opaqueExecute = true;
                        obfuscatedAt.setOnce(here());
                    }
            continue;
        }
        // VB.NET Shell("cmd /c " & x): Microsoft.VisualBasic runs the command line
        if (n == "shell" && t.dialect == AspDialect::VBScript && m_dotNet &&
            (!member || receiver == "interaction") && (argTaint() & kInput)) {
            add(true, 92, "ASPXProcessShell", "启动外部提交命令的ASPX木马，请立即删除该文件并排查入侵途径",
                "zv_aspx_flow_process", here());
            continue;
        }
        // Everything below is a method called on some receiver.
        if (!member)
            continue;
        // PowerShell from .NET, and COM objects driven by reflection
        const bool script = n == "addscript" || n == "addcommand";
        bool comCall = false;
        // InvokeMember counts when its first argument is the literal name Run, Exec or
        // ShellExecute.
        if (n == "invokemember") {
            const auto a = args();
            if (!a.empty() && s[a[0].first].kind == AspToken::Str) {
                const std::string method = lowerAscii(s[a[0].first].text);
                comCall = method == "run" || method == "exec" || method == "shellexecute";
            }
        }
        if ((script || comCall) && (argTaint() & kInput)) {
            add(true, 92, "ASPXProcessShell", "启动外部提交命令的ASPX木马，请立即删除该文件并排查入侵途径",
                "zv_aspx_flow_process", here());
            continue;
        }

        if (((kind == Shell && (n == "run" || n == "exec")) || (kind == ShellApp && n == "shellexecute")) &&
            (argTaint() & kInput)) {
            add(true, 92, "ASPCmdShell", "执行外部提交的系统命令的ASP木马，请立即删除该文件并排查入侵途径",
                "zv_asp_flow_exec", here());
        } else if (n == "start" &&
                   (receiver == "process" || (kind == ProcessObj && m_vars[receiver].taint)) &&
                   ((argTaint() & kInput) || (m_vars[receiver].taint & kInput))) {
            add(true, 92, "ASPXProcessShell", "启动外部提交命令的ASPX木马，请立即删除该文件并排查入侵途径",
                "zv_aspx_flow_process", here());
        } else if (((n == "load" && (receiver == "assembly" || receiver == "currentdomain")) ||
                    (n == "invoke" && kind == LoadMethod)) &&
                   (argTaint() & (kInput | kUpload))) {
            add(true, 93, "ASPXReflectionLoader",
                "接收程序集并在内存中加载执行的ASPX后门（冰蝎、哥斯拉一类），请立即删除该文件",
                "zv_aspx_flow_loader", here());
        } else if (n.compare(0, 19, "compileassemblyfrom") == 0 && (argTaint() & kInput)) {
            add(true, 88, "ASPXCompilerBackdoor", "把外部提交的源码现场编译执行的ASPX后门，请立即删除该文件",
                "zv_aspx_flow_compiler", here());
        } else if (kind == TextFile && (n == "write" || n == "writeline")) {
            const Var& v = m_vars[receiver];
            const Expr content = arg(0);
            if (((content.taint & kInput) && v.pathRaw) || (content.raw && v.pathScript))
                add(true, 80, "ASPUploadBackdoor",
                    "把外部提交内容直接保存为服务器文件的ASP后门，请立即删除该文件", "zv_asp_flow_write",
                    here());
        } else if (kind == Stream && n == "savetofile") {
            const Var& v = m_vars[receiver];
            const Expr path = arg(0);
            if ((path.raw && (v.content & (kInput | kUpload))) || (path.script && v.contentRaw))
                add(true, 80, "ASPUploadBackdoor",
                    "把外部提交内容直接保存为服务器文件的ASP后门，请立即删除该文件", "zv_asp_flow_write",
                    here());
        } else if (receiver == "file" && (n == "writealltext" || n == "writeallbytes" ||
                                          n == "appendalltext" || n == "writealllines")) {
            const Expr path = arg(0), content = arg(1);
            if ((path.raw && (content.taint & kInput)) || (path.script && content.raw))
                add(true, 80, "ASPUploadBackdoor",
                    "把外部提交内容直接保存为服务器文件的ASP后门，请立即删除该文件", "zv_asp_flow_write",
                    here());
            // A raw path alone still counts as a file operation for the file manager test in
            // run().
            if (path.raw) {
                m_touchRaw = true;
                m_touchRawAt.setOnce(here());
            }
        } else if (n == "saveas" && arg(0).raw) {
            add(true, 78, "ASPUploadBackdoor", "把上传文件保存到外部指定路径的ASP后门，请立即删除该文件",
                "zv_asp_flow_write", here());
        } else if (n == "connect" && kind == SocketObj && (argTaint() & kInput)) {
            add(true, 86, "ASPXSocketTunnel", "按外部指令连接内网主机并转发数据的隧道脚本，请立即删除该文件",
                "zv_aspx_flow_tunnel", here());
        }
        // file managers: a folder listed and files touched where the request says
        if (n == "getfolder" || n == "getfiles" || n == "getdirectories" || n == "enumeratefiles" ||
            n == "getfilesysteminfos" || n == "directoryinfo") {
            m_listing = true;
            if (arg(0).raw) {
                m_listingRaw = true;
                m_listingRawAt.setOnce(here());
            }
        } else if (n == "deletefile" || n == "deletefolder" || n == "movefile" || n == "movefolder" ||
                   n == "copyfile" || n == "copyfolder" || n == "opentextfile" || n == "createtextfile" ||
                   n == "loadfromfile" || n == "writefile" || n == "transmitfile" || n == "readalltext" ||
                   n == "readallbytes" || n == "openread" ||
                   ((receiver == "file" || receiver == "directory") &&
                    (n == "delete" || n == "move" || n == "copy"))) {
            if (arg(0).raw) {
                m_touchRaw = true;
                m_touchRawAt.setOnce(here());
            }
        }
    }
    // "new DirectoryInfo(path)" and "new StreamReader(path)" in C#
    for (size_t k = 1; k + 1 < s.size(); ++k) {
        if (!s[k - 1].is("new") || s[k].kind != AspToken::Ident)
            continue;
        const std::string& c = s[k].low;
        if (c != "directoryinfo" && c != "streamreader" && c != "filestream" && c != "streamwriter")
            continue;
        size_t end = k + 1;
        const auto a = argsOf(s, k, &end);
        if (a.empty())
            continue;
        // Only a raw path counts, and its place is recorded only then.
        const bool raw = eval(s, a[0].first, a[0].second).raw;
        // "new" starts the call
        const Place at = raw ? placeOf(s, k - 1, end) : Place();
        if (s[k].low == "directoryinfo") {
            m_listing = true;
            m_listingRaw = m_listingRaw || raw;
            if (raw)
                m_listingRawAt.setOnce(at);
        } else if (s[k].low == "streamreader" || s[k].low == "filestream" || s[k].low == "streamwriter") {
            m_touchRaw = m_touchRaw || raw;
            if (raw)
                m_touchRawAt.setOnce(at);
        }
    }
}

void Flow::run(Tokens&& folded)
{
    Statement cur;
    for (AspToken& t : folded) {
        if (t.kind == AspToken::End) {
            if (!cur.empty())
                m_stmts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur.push_back(std::move(t));
        }
    }
    if (!cur.empty())
        m_stmts.push_back(std::move(cur));
    functions();
    for (int pass = 0; pass < 6; ++pass) {
        bool changed = false;
        for (size_t i = 0; i < m_stmts.size(); ++i) {
            const Statement& s = m_stmts[i];
            changed = assignments(s) || changed;
            changed = calls(s) || changed;
            if (!s.empty() && s[0].is("return") && !m_funcOf[i].empty())
                changed = merge(m_vars[m_funcOf[i]], eval(s, 1, s.size())) || changed;
        }
        if (!changed)
            break;
    }
    // Sinks are read once, after the passes, so a sink written above the statement that taints its
    // argument is still found.
    for (const Statement& s : m_stmts)
        sinks(s);
    // an installer builds its connection from form fields too, but runs
    // only its own statements; a whole connection string from the request
    // alone is a console pointed anywhere
    // the SQL run decides a console; the first of the file operations a manager
    if ((m_connTaint & kInput) && (m_sqlTaint & kInput))
        add(true, 65, "ASPSqlManager", "用外部提交的连接串执行任意SQL的数据库管理木马，请人工核查后删除",
            "zv_asp_flow_sql", m_sqlInputAt.known() ? m_sqlInputAt : m_connInputAt);
    else if (m_connTaint & kRawValue)
        add(false, 45, "ASPSqlManager", "连接外部指定数据库的ASP页面，可能是数据库管理木马，请人工核查",
            "zv_asp_flow_sql", m_connRawAt);
    // Raw paths for both a listing and a file operation confirm a file manager, placed at the
    // earlier of the two; a raw listing alone is suspicious.
    if (m_listingRaw && m_touchRaw)
        add(true, 60, "ASPFileManager", "按外部指定路径浏览和读写服务器文件的ASP管理木马，请立即删除该文件",
            "zv_asp_flow_filemanager",
            m_touchRawAt.offset < m_listingRawAt.offset ? m_touchRawAt : m_listingRawAt);
    else if (m_listingRaw)
        add(false, 45, "ASPFileManager", "按外部指定路径列出服务器目录的ASP页面，请人工核查",
            "zv_asp_flow_filemanager", m_listingRawAt);
}

// The folded code as text again, for the rules: one statement a line.
void appendCode(const Tokens& tokens, std::string& out)
{
    // Each call appends one complete block between "<%" and "%>" lines, with one statement a line
    // and a blank only between two word tokens. Literals are requoted, VBScript ones by doubling
    // quotes and the others with backslash escapes, so the rules see folded values written as the
    // source language would write them.
    out += "<%\n";
    bool lastWord = false;
    for (const AspToken& t : tokens) {
        if (t.kind == AspToken::End) {
            out += '\n';
            lastWord = false;
            continue;
        }
        const bool word = t.kind != AspToken::Punct;
        if (word && lastWord)
            out += ' ';
        if (t.kind == AspToken::Str) {
            out += '"';
            if (t.dialect == AspDialect::VBScript) {
                out += replacedAll(t.text, "\"", "\"\"");
            } else {
                for (char c : t.text) {
                    if (c == '"' || c == '\\')
                        out += '\\';
                    out += c;
                }
            }
            out += '"';
        } else {
            out += t.text;
        }
        lastWord = word;
    }
    out += "\n%>\n";
}

// The characters of a VBScript string as the page's code page cuts them: UTF-8 sequences, or a
// lead byte above 127 with the byte after it.
std::vector<std::string> charactersOf(const std::string& s, bool utf8Page)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = 1;
        if (c >= 0x80)
            n = !utf8Page ? 2 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        n = std::min(n, s.size() - i);
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// VBScript functions that decode their argument one character at a time: a loop over
// Mid(s, i, 1), each character looked up in one table (InStr) and replaced by the one at the
// same place in another (an Array or a string), the result built forwards or backwards, one
// marker character standing for a line break, and Replace calls on the text before and after
// the loop. What the page hands such a function as a long literal is decoded the same way and
// read as code; only what that code does can confirm the page.
class LoopDecoders
{
public:
    // Holds a reference to the tokens, which must outlive it. constants() runs first so that
    // functions() can resolve tables kept in variables.
    LoopDecoders(const Tokens& t, bool utf8Page) : m_t(t), m_utf8(utf8Page)
    {
        constants();
        functions();
    }

    // The long literals given to a decoding function, decoded.
    void decodedCalls(std::vector<NestedCode>& code) const
    {
        if (m_decoders.empty())
            return;
        // text decoded for display is no code: only a page that runs code is read this way
        bool runsCode = false;
        for (size_t k = 0; k < m_t.size() && !runsCode; ++k)
            runsCode = (m_t[k].is("execute") || m_t[k].is("executeglobal") || m_t[k].is("eval")) &&
                       (k == 0 || !m_t[k - 1].is("."));
        if (!runsCode)
            return;
        size_t budget = kMaxNested;
        for (size_t k = 0; k + 3 < m_t.size(); ++k) {
            const auto d = m_decoders.find(m_t[k].low);
            if (m_t[k].kind != AspToken::Ident || d == m_decoders.end() || !m_t[k + 1].is("(") ||
                !m_t[k + 3].is(")") || (k > 0 && m_t[k - 1].is("function")))
                continue;
            std::string arg;
            if (m_t[k + 2].kind == AspToken::Str)
                arg = m_t[k + 2].text;
            else if (m_t[k + 2].kind == AspToken::Ident && m_strings.count(m_t[k + 2].low))
                arg = m_strings.at(m_t[k + 2].low);
            if (arg.size() < 64 || arg.size() > budget)
                continue;
            budget -= arg.size();
            code.emplace_back(run(d->second, arg), AspDialect::VBScript, placeOf(m_t, k, k + 4));
        }
    }

private:
    struct Decoder
    {
        std::vector<std::pair<std::string, std::string>> before, after; // Replace calls
        std::vector<std::string> from, to;                              // substitution tables
        std::string marker;                                             // a character for a line break
        bool backwards = false;
    };

    std::string run(const Decoder& d, std::string s) const
    {
        for (const auto& [a, b] : d.before)
            s = replacedAll(s, a, b);
        std::vector<std::string> chars = charactersOf(s, m_utf8);
        std::unordered_map<std::string, size_t> index;
        for (size_t i = 0; i < d.from.size(); ++i)
            index.emplace(d.from[i], i);
        for (std::string& c : chars) {
            if (!d.marker.empty() && c == d.marker) {
                c = "\r\n";
                continue;
            }
            const auto at = index.find(c);
            if (at != index.end() && at->second < d.to.size())
                c = d.to[at->second];
        }
        if (d.backwards)
            std::reverse(chars.begin(), chars.end());
        std::string out;
        for (const std::string& c : chars)
            out += c;
        for (const auto& [a, b] : d.after)
            out = replacedAll(out, a, b);
        return out;
    }

    // name = "literal" and name = Array("a", "b", ...), each name given one such value only
    void constants()
    {
        std::unordered_set<std::string> twice;
        for (size_t k = 0; k + 2 < m_t.size(); ++k) {
            if (m_t[k].kind != AspToken::Ident || !m_t[k + 1].is("=") ||
                (k > 0 && m_t[k - 1].kind != AspToken::End && !m_t[k - 1].is("const")))
                continue;
            const std::string& name = m_t[k].low;
            if (m_t[k + 2].kind == AspToken::Str && k + 3 < m_t.size() && m_t[k + 3].kind == AspToken::End) {
                if (m_strings.count(name))
                    twice.insert(name); // a literal given twice: which one a call sees is unknown
                m_strings[name] = m_t[k + 2].text;
            } else if (m_t[k + 2].is("array") && k + 3 < m_t.size() && m_t[k + 3].is("(")) {
                std::vector<std::string> items;
                size_t j = k + 4;
                for (; j + 1 < m_t.size() && m_t[j].kind == AspToken::Str; j += 2) {
                    items.push_back(m_t[j].text);
                    if (!m_t[j + 1].is(","))
                        break;
                }
                // Array("a", "b") qualifies only when every item is a literal and the list closes
                // right after the last one.
                if (j < m_t.size() && m_t[j].kind == AspToken::Str && j + 1 < m_t.size() &&
                    m_t[j + 1].is(")"))
                    m_arrays[name] = std::move(items);
            }
        }
        for (const std::string& name : twice) {
            m_strings.erase(name);
            m_arrays.erase(name);
        }
    }

    // a literal, Chr(n), vbCrLf and their concatenation
    bool literal(size_t& k, size_t end, std::string& value) const
    {
        value.clear();
        for (;;) {
            if (k < end && m_t[k].kind == AspToken::Str) {
                value += m_t[k++].text;
            } else if (k < end && (m_t[k].is("vbcrlf") || m_t[k].is("vbnewline"))) {
                value += "\r\n";
                ++k;
            } else if (k + 3 < end && (m_t[k].is("chr") || m_t[k].is("chrw")) && m_t[k + 1].is("(") &&
                       m_t[k + 2].kind == AspToken::Num && m_t[k + 3].is(")")) {
                value += char(m_t[k + 2].number);
                k += 4;
            } else {
                return false;
            }
            if (k >= end || !m_t[k].is("&"))
                return true;
            ++k;
        }
    }

    void functions()
    {
        for (size_t i = 0; i + 4 < m_t.size(); ++i) {
            if (!m_t[i].is("function") || m_t[i + 1].kind != AspToken::Ident || !m_t[i + 2].is("(") ||
                m_t[i].dialect != AspDialect::VBScript || (i > 0 && m_t[i - 1].is("end")))
                continue;
            size_t end = i + 3;
            while (end + 1 < m_t.size() && end < i + 600 &&
                   !(m_t[end].is("end") && m_t[end + 1].is("function")))
                ++end;
            if (end + 1 >= m_t.size() || !m_t[end].is("end"))
                continue;
            Decoder d;
            if (shape(i + 3, end, d))
                m_decoders[m_t[i + 1].low] = std::move(d);
            i = end;
        }
    }

    bool shape(size_t from, size_t end, Decoder& d) const
    {
        size_t loop = end, next = end;
        bool mid = false;
        std::string acc;
        for (size_t k = from; k < end; ++k) {
            const AspToken& t = m_t[k];
            if (t.is("for") && loop == end && k + 1 < end && m_t[k + 1].kind == AspToken::Ident)
                loop = k;
            else if (t.is("next") && loop < k && next == end)
                next = k;
            else if (t.is("mid") && loop < k && k + 7 < end && m_t[k + 6].kind == AspToken::Num &&
                     m_t[k + 6].number == 1 && m_t[k + 7].is(")"))
                mid = true;
            // acc = <x> & acc: built backwards
            if (t.kind == AspToken::Ident && loop < k && k + 3 < end && m_t[k - 1].kind == AspToken::End &&
                m_t[k + 1].is("=")) {
                for (size_t j = k + 2; j + 1 < end && m_t[j].kind != AspToken::End; ++j)
                    if (m_t[j].is("&") && m_t[j + 1].low == t.low &&
                        (j + 2 >= end || m_t[j + 2].kind == AspToken::End))
                        d.backwards = true, acc = t.low;
            }
            // InStr(table, c) ... other(k - 1) or Mid(other, k, 1)
            if (t.is("instr") && k + 2 < end && m_t[k + 1].is("(")) {
                size_t a = k + 2;
                // InStr(start, table, c) puts a start number first, so the table stands two tokens
                // further on.
                if (m_t[a].kind == AspToken::Num)
                    a += 2;
                const std::string* table = m_t[a].kind == AspToken::Str  ? &m_t[a].text
                                           : m_strings.count(m_t[a].low) ? &m_strings.at(m_t[a].low)
                                                                         : nullptr;
                if (table)
                    d.from = charactersOf(*table, m_utf8);
            }
            // The index k - 1 maps InStr's positions, which start at one, onto Array items, which
            // start at zero.
            if (t.kind == AspToken::Ident && m_arrays.count(t.low) && k + 5 < end && m_t[k + 1].is("(") &&
                m_t[k + 3].is("-") && m_t[k + 4].kind == AspToken::Num && m_t[k + 4].number == 1)
                d.to = m_arrays.at(t.low);
            if (t.is("mid") && k + 3 < end && m_t[k + 2].kind == AspToken::Ident &&
                m_strings.count(m_t[k + 2].low))
                d.to = charactersOf(m_strings.at(m_t[k + 2].low), m_utf8);
            // If Mid(s, i, 1) <> "x" Then ... Else acc = vbCrLf & acc
            if (t.is("<>") && loop < k && k + 1 < end && m_t[k + 1].kind == AspToken::Str) {
                for (size_t j = k + 2; j < end && j < k + 40; ++j)
                    if (m_t[j].is("else") && j + 3 < end && m_t[j + 3].is("vbcrlf"))
                        d.marker = m_t[k + 1].text;
            }
            // x = Replace(x, a, b) before or after the loop
            if (t.is("replace") && k + 3 < end && m_t[k + 1].is("(") && m_t[k + 2].kind == AspToken::Ident &&
                m_t[k + 3].is(",")) {
                size_t j = k + 4;
                std::string a, b;
                if (literal(j, end, a) && j < end && m_t[j].is(",") && literal(++j, end, b) && j < end &&
                    m_t[j].is(")") && !a.empty())
                    (loop == end ? d.before : d.after).emplace_back(a, b);
            }
        }
        if (loop == end || next == end || !mid)
            return false;
        // a decoder changes the text: a table, a direction or a marker
        return (!d.from.empty() && !d.to.empty()) || d.backwards;
    }

    const Tokens& m_t;
    bool m_utf8;
    std::unordered_map<std::string, std::string> m_strings;
    std::unordered_map<std::string, std::vector<std::string>> m_arrays;
    std::unordered_map<std::string, Decoder> m_decoders;
};

// Literal code given to Execute or Eval, and literal pages written out. at: the first call that
// runs code the folding assembled.
void nestedCode(const Tokens& folded, std::vector<NestedCode>& code, bool dotNet, int& fromFolding, Place& at)
{
    for (size_t k = 0; k + 1 < folded.size(); ++k) {
        const AspToken& t = folded[k];
        if (t.kind == AspToken::Str && t.text.size() >= 16 && t.text.find("<%") != std::string::npos) {
            code.emplace_back(t.text, AspDialect::CSharp,
                              placeOf(folded, k, k + 1)); // a page, with its markup
            continue;
        }
        if (t.kind != AspToken::Ident || (k > 0 && folded[k - 1].is(".")))
            continue;
        const bool vbExec = (t.low == "execute" || t.low == "executeglobal" || t.low == "eval") &&
                            t.dialect == AspDialect::VBScript && !dotNet;
        const bool jsEval = t.low == "eval" && t.dialect == AspDialect::JScript;
        if (!vbExec && !jsEval)
            continue;
        size_t a = k + 1;
        // The parentheses are optional: Execute "code" and Execute("code") both reach the literal.
        if (folded[a].is("("))
            ++a;
        if (a < folded.size() && folded[a].kind == AspToken::Str) {
            const Place call = placeOf(folded, k, a + 1);
            code.emplace_back(folded[a].text, jsEval ? AspDialect::JScript : AspDialect::VBScript, call);
            if (folded[a].folds >= kHidingFolds) {
                ++fromFolding;
                at.setOnce(call);
            }
        }
    }
}

Result analysePage(const std::string& input, bool fromDecoding, bool dotNet)
{
    // code run through the Script Encoder is read as the engine reads it
    const std::string text = ScriptEncoding::decoded(AspLexer::narrowed(input));
    AspSource src;
    AspLexer lexer(dotNet, fromDecoding);
    lexer.page(text, src);
    Folder folder;
    {
        // The first Folder only learns which names ever get a non-literal value. The second starts
        // with those names poisoned, so an early literal is not substituted for a name that a
        // later statement reassigns.
        Folder first;
        first.fold(src.tokens);
        folder.m_poisoned = std::move(first.m_poisoned);
    }
    Tokens folded = folder.fold(src.tokens);
    std::vector<NestedCode> pending;
    if (!dotNet)
        LoopDecoders(src.tokens, TextBytes::looksLikeUtf8(text)).decodedCalls(pending);
    const bool loopDecoded = !pending.empty();
    Place obfuscatedAt = loopDecoded ? pending.front().at : Place();
    Tokens().swap(src.tokens); // only the folded tokens are needed from here on
    std::string normalised;
    appendCode(folded, normalised);

    // code hidden in literals runs too: read it as code, up to three layers
    size_t nestedSize = 0;
    // Any loop-decoded code counts once as code that was hidden.
    int nestedFolded = loopDecoded ? 1 : 0;
    nestedCode(folded, pending, dotNet, nestedFolded, obfuscatedAt);
    // Each round lexes and folds the pending code with the same Folder, so the page's constants
    // apply inside it, and appends the result; what its own Execute calls hand on waits for the
    // next round. Every nested token takes the place of the call that handed the code over. Once
    // kMaxNested bytes have been read, the rest of the round is skipped.
    for (int round = 0; round < 3 && !pending.empty(); ++round) {
        std::vector<NestedCode> next;
        for (const auto& [code, dialect, at] : pending) {
            nestedSize += code.size();
            if (nestedSize > kMaxNested)
                break;
            AspSource inner;
            if (code.find("<%") != std::string::npos)
                lexer.page(code, inner);
            else
                lexer.code(code, dialect, inner);
            // Server controls declared in nested pages join the set that Flow reads.
            for (const std::string& c : inner.controls)
                src.controls.insert(c);
            for (AspToken& t : inner.tokens) {
                t.pos = at.offset;
                t.len = at.length;
            }
            Tokens more = folder.fold(inner.tokens);
            appendCode(more, normalised);
            nestedCode(more, next, dotNet, nestedFolded, obfuscatedAt);
            folded.insert(folded.end(), more.begin(), more.end());
        }
        pending.swap(next);
    }

    // Flow reads the page's tokens and all nested ones as one program.
    Flow flow(src, dotNet);
    flow.run(std::move(folded));
    Result result;
    result.findings = std::move(flow.findings);
    // hiding code in folded literals and running it is not how pages are written
    if (nestedFolded > 0 || flow.foldedExecute || flow.opaqueExecute || flow.opaqueArguments >= 3) {
        obfuscatedAt.setOnce(flow.obfuscatedAt);
        result.findings.push_back(
            Finding{false, 45, "ASPObfuscated", "用字符拼接或编码隐藏并执行代码的ASP页面，请人工核查",
                    "zv_asp_flow_obfuscated", obfuscatedAt.offset, obfuscatedAt.length});
    }
    // The places are in the text as lexed: a page read in another encoding has none in the file.
    if (text.size() != input.size() || text != input)
        for (Finding& f : result.findings)
            f.offset = std::string::npos;
    // Rules meant for tiny pages test the size: the code of a large page,
    // once its markup is gone, must not pass for one.
    const size_t floor = std::min<size_t>(input.size(), 4096);
    if (normalised.size() < floor)
        normalised.append(floor - normalised.size(), '\n');
    result.normalised = std::move(normalised);
    return result;
}

} // namespace

Result analyseAsp(const std::string& input, bool fromDecoding, bool dotNet)
{
    // A page the analysis cannot take apart is left to the rules: a scan
    // must never stop at one odd file.
    try {
        return analysePage(input, fromDecoding, dotNet);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace Analysis
