/*
 * Decides whether PHP text is worth analysing, then tokenises it and runs an Interpreter over the
 * same tokens twice. The first pass only fills the shared per-function Summary records and
 * FileFacts; the second reads them to report findings and records Replacements that spell folded
 * strings as literals. A Value holds a known string, number or array, or taint bits saying where
 * unknown data came from; Frames keep VarState per variable, one frame per function being read.
 * Guards and Fallbacks track tests that make a value clean. analysePhp finally adds file-level
 * findings and builds the normalised text from the replacements.
 */
#include "LanguageAnalysers.h"

#include "Decoder.h"
#include "PhpTokenizer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

// The PHP analysis: tokens in, a normalised text (names and constants folded)
// and source-to-sink findings out. It evaluates the code once in order, like
// a very small interpreter that knows only strings: a variable holds a known
// string, a known array, or an unknown value marked with where it came from
// (request input, an uploaded file, a function parameter). Functions are
// summarised in a first pass (which parameters reach which sink or come back
// out) so that input passed through a wrapper is still followed; closures are
// summarised the same way under a name their value holds. Control flow is
// mostly ignored: both branches of an if count, loops run once; only a test
// that guards a branch, or an if that replaces or leaves on what failed its
// test, makes the tested value clean.
namespace Analysis {

namespace {

using Php::Token;
using Php::TokKind;

// A text against a literal: the length first, then a comparison the compiler
// inlines (std::string == const char* measures the literal and calls out, a
// tenth of the analysis on ordinary code).
template <size_t N> inline bool is(const std::string& s, const char (&literal)[N])
{
    // N counts the literal's terminating NUL, so N - 1 is its length: is(s, "eval") compares four
    // bytes and only when s.size() is 4.
    return s.size() == N - 1 && std::memcmp(s.data(), literal, N - 1) == 0;
}

// Passed to the tokenizer as its cap on the number of tokens.
constexpr size_t kMaxTokens = 2'000'000;
constexpr size_t kMaxKnown = 64 * 1024;          // longest string we keep as known
constexpr size_t kFoldBudget = 16 * 1024 * 1024; // bytes of folded strings per file
constexpr int kMaxDepth = 150;                   // expression nesting we follow
constexpr size_t kMaxArray = 256;                // known array elements kept

// Where an unknown value came from.
enum Taint : std::uint32_t
{
    Input = 1,          // the request: parameters, cookies, headers, body
    Files = 2,          // an uploaded file (name or content)
    Decrypted = 4,      // input run through a cipher or a XOR with a key
    InputHandle = 8,    // a file opened under a name from the request
    Socket = 32,        // a network connection
    Remote = 64,        // data read from a network connection
    Packed = 128,       // a long literal of encoded bytes, and what is decoded from it
    OwnDecoded = 256,   // literals run through the file's own byte decoder (chr/ord)
    Unserialized = 512, // an object's own property read in a magic method: whoever serialised it chose it
    Stored = 1024,      // the session, where the file keeps request data for a later request
    Fetched = 2048,     // downloaded from an address the file names (http://, ftp://)
    // Parameter bits take bits 16 to 23: parameters(), userCall() and func_get_args() stop at the
    // eighth parameter.
    ParamShift = 16,    // bit 16 + i: the function's parameter i
};
// 0xFF shifted by 16 covers exactly the eight parameter bits, so taint & ~kParamMask keeps only
// the origins.
constexpr std::uint32_t kParamMask = 0xFFu << ParamShift;
constexpr std::uint32_t kRequest = Input | Files;
// A one-byte "$" name used as the write target of a variable whose name cannot be worked out.
const std::string kAnyVariable = "$"; // the target of $$name when the name is not known

// One struct for every kind of value: known with str for a literal, isNum with num for a number
// (str then holds its decimal text), arr for array elements, taint and lead for unknown data. arr
// is shared, so copies are cheap and assign() copies the vector before appending when others share
// it. The lvalue fields record where the value was read from, so binary() can write back on '='.
struct Value
{
    bool known = false;
    bool isNum = false;
    bool transformed = false; // built from pieces by an operation
    // concat() keeps it from the left side, or from the right when the left is a known empty
    // string: 'x'.$_GET['a'] is tainted but not lead.
    bool lead = false;        // its text starts with tainted data
    bool object = false;      // new Class(...)
    bool spread = false;      // an argument unpacked with ...
    std::uint32_t taint = 0;
    long long num = 0;
    std::string str;    // the text when known
    // At most 64 bytes, kept by concat(); includeSink() checks it for "data:".
    std::string prefix; // the known start of an unknown text
    std::shared_ptr<std::vector<Value>> arr;
    // Where it can be assigned.
    bool lvalue = false;
    // An element read one level deep keeps its key in lkey; a deeper or appended one gets "*".
    std::string lvar, lkey; // lkey: "" whole variable, "*" unknown element
    std::string superglobal;
};

Value knownString(std::string s, bool transformed)
{
    Value v;
    v.known = true;
    v.str = std::move(s);
    v.transformed = transformed;
    return v;
}

Value numberValue(long long n)
{
    Value v;
    v.known = true;
    v.isNum = true;
    v.num = n;
    // str also holds the decimal text, so string operations see numbers as PHP prints them.
    v.str = std::to_string(n);
    return v;
}

Value tainted(std::uint32_t bits, bool lead = true)
{
    Value v;
    v.taint = bits;
    // lead defaults to true: fresh input is the whole text.
    v.lead = lead;
    return v;
}

// Byte-wise, in the C locale sense of tolower.
std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower((unsigned char)c));
    return s;
}

// e.g. "system" passes, "1a" and "a-b" fail, and so does any name longer than maxLen.
bool isIdentifier(const std::string& s, size_t maxLen = 64)
{
    if (s.empty() || s.size() > maxLen || !(std::isalpha((unsigned char)s[0]) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(std::isalnum((unsigned char)c) || c == '_'))
            return false;
    return true;
}

// Only bytes 0x20 to 0x7E and at most maxLen of them: such a string can be written back between
// single quotes.
bool isPrintable(const std::string& s, size_t maxLen)
{
    if (s.size() > maxLen)
        return false;
    for (unsigned char c : s)
        if (c < 0x20 || c >= 0x7F)
            return false;
    return true;
}

// Functions that run their argument as PHP code, or as a shell command.
bool isCodeSink(const std::string& f)
{
    // create_function's code is its second argument; call() picks arg(1) for it.
    return is(f, "eval") || is(f, "assert") || is(f, "create_function");
}

bool isCommandSink(const std::string& f)
{
    static const std::unordered_set<std::string> kNames = {
        "system", "exec", "passthru", "shell_exec", "popen", "proc_open", "pcntl_exec", "expect_popen"};
    return kNames.count(f) != 0;
}

bool isPackedBlob(const std::string& s);
bool passesThrough(const std::string& f);
int callbackIndex(const std::string& f);

// Names whose folding makes the normalised text worth a scan of its own.
bool isInterestingName(const std::string& name)
{
    // Names over 40 bytes never count; the rest are compared lower-case. Plain glue functions such
    // as implode or sprintf are left out even though passesThrough lists them.
    if (name.size() > 40)
        return false;
    const std::string f = lower(name);
    static const std::unordered_set<std::string> kMore = {"_get",
                                                          "_post",
                                                          "_request",
                                                          "_cookie",
                                                          "_server",
                                                          "_files",
                                                          "globals",
                                                          "file_put_contents",
                                                          "fwrite",
                                                          "fopen",
                                                          "move_uploaded_file",
                                                          "include",
                                                          "require",
                                                          "getenv",
                                                          "getallheaders",
                                                          "php://input"};
    // callbackIndex answers -2 for names it does not know, so any other answer means the function
    // takes a callback.
    return isCodeSink(f) || isCommandSink(f) || callbackIndex(f) != -2 || kMore.count(f) ||
           (passesThrough(f) && !is(f, "implode") && !is(f, "join") && !is(f, "sprintf") &&
            !is(f, "explode") && !is(f, "preg_split"));
}

// Callbacks: the argument holding the callback, -1 for the last one.
int callbackIndex(const std::string& f)
{
    // Index of the callback among the arguments; -1 stands for the last argument, as with the
    // comparators of array_udiff and its kin.
    static const std::unordered_map<std::string, int> kIndex = {
        {"call_user_func", 0},
        {"call_user_func_array", 0},
        {"array_map", 0},
        {"array_filter", 1},
        {"array_walk", 1},
        {"array_walk_recursive", 1},
        {"array_reduce", 1},
        {"usort", 1},
        {"uasort", 1},
        {"uksort", 1},
        {"ob_start", 0},
        {"register_shutdown_function", 0},
        {"register_tick_function", 0},
        {"iterator_apply", 1},
        {"preg_replace_callback", 1},
        {"mb_ereg_replace_callback", 1},
        {"forward_static_call", 0},
        {"forward_static_call_array", 0},
        {"header_register_callback", 0},
        {"set_error_handler", 0},
        {"set_exception_handler", 0},
        {"array_udiff", -1},
        {"array_uintersect", -1},
        {"array_diff_ukey", -1},
        {"array_intersect_ukey", -1},
        {"spl_autoload_register", 0},
    };
    const auto it = kIndex.find(f);
    return it == kIndex.end() ? -2 : it->second;
}

// Functions whose result carries their first argument's data.
bool passesThrough(const std::string& f)
{
    // Membership only: which argument carries the data is chosen in call().
    static const std::unordered_set<std::string> kNames = {
        "trim",
        "ltrim",
        "rtrim",
        "chop",
        "stripslashes",
        "stripcslashes",
        "base64_decode",
        "urldecode",
        "rawurldecode",
        "gzinflate",
        "gzuncompress",
        "gzdecode",
        "str_rot13",
        "strrev",
        "hex2bin",
        "strtolower",
        "strtoupper",
        "ucfirst",
        "lcfirst",
        "html_entity_decode",
        "htmlspecialchars_decode",
        "substr",
        "mb_substr",
        "convert_uudecode",
        "json_decode",
        "unserialize",
        "reset",
        "end",
        "current",
        "next",
        "array_pop",
        "array_shift",
        "array_values",
        "array_slice",
        "array_reverse",
        "explode",
        "preg_split",
        "implode",
        "join",
        "str_split",
        "strval",
        "base64_encode",
        "bin2hex",
        "pack",
        "unpack",
        "array_keys",
        "array_merge",
        "stream_get_contents",
        "fread",
        "fgets",
        "file_get_contents",
        "file",
        "readfile",
        "urlencode",
        "rawurlencode",
        "gzencode",
        "gzdeflate",
        "gzcompress",
        "iconv",
        "mb_convert_encoding",
        "utf8_decode",
        "utf8_encode",
        "sprintf",
        "vsprintf",
        "str_pad",
        "nl2br",
        "array_combine",
        "each",
        "key",
        "array_change_key_case",
        "func_get_args",
        "str_ireplace",
        "str_replace",
        "preg_replace",
        "strtr",
        "substr_replace",
        "array_flip",
    };
    return kNames.count(f) != 0;
}

// Functions whose result no longer carries input in a useful form.
bool isValidator(const std::string& f)
{
    // call() consults this only after folding and the file's own functions were tried, and returns
    // an empty Value for these.
    static const std::unordered_set<std::string> kNames = {
        "escapeshellarg",
        "escapeshellcmd",
        "intval",
        "floatval",
        "boolval",
        "count",
        "strlen",
        "md5",
        "sha1",
        "crc32",
        "hash",
        "is_numeric",
        "in_array",
        "preg_match",
        "basename_valid",
        "realpath",
        "htmlspecialchars",
        "htmlentities",
        "preg_quote",
        "addslashes",
        "ctype_alnum",
        "abs",
        "max",
        "min",
        "round",
        "ceil",
        "floor",
        "mysql_real_escape_string",
        "mysqli_real_escape_string",
        "filter_var",
        "password_hash",
        "crypt",
        "uniqid",
        "mt_rand",
        "rand",
        "time",
        "date",
        "strpos",
        "stripos",
        "strcmp",
        "strcasecmp",
        "array_key_exists",
        "isset",
        "empty",
        "is_file",
        "is_dir",
        "file_exists",
        "ord",
        "settype",
        "gettype",
        "serialize",
        "var_export",
        "print_r",
        "json_encode",
    };
    return kNames.count(f) != 0;
}

// Literal decoders for names of any length (the decoder's own ones skip
// texts too short to be a payload).
bool decodeBase64(const std::string& in, std::string& out)
{
    // Accepts both the standard and the URL-safe alphabet, skips '=' and whitespace anywhere, and
    // fails on any other byte; leftover bits under eight are dropped. "YWI=" gives 24, 22 and 8:
    // after 12 bits the top 8 make 'a', after 18 the next 8 make 'b', and 2 bits remain.
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : in) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+' || c == '-')
            v = 62;
        else if (c == '/' || c == '_')
            v = 63;
        else if (c == '=' || std::isspace(c))
            continue;
        else
            return false;
        // buffer may shift its high bits out; only the low bits still waiting are ever read.
        buffer = (buffer << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xFF);
        }
    }
    return true;
}

// An odd length or any non-hex byte fails: "4142" gives "AB", "414" fails.
bool decodeHex(const std::string& in, std::string& out)
{
    if (in.size() % 2)
        return false;
    for (size_t i = 0; i < in.size(); i += 2) {
        if (!std::isxdigit((unsigned char)in[i]) || !std::isxdigit((unsigned char)in[i + 1]))
            return false;
        out += char(std::stoi(in.substr(i, 2), nullptr, 16));
    }
    return true;
}

// Underscores are dropped first (1_000). "0x" and "0b" prefixes select bases 16 and 2, a '.', 'e'
// or 'E' parses as a double truncated toward zero, a leading 0 selects octal ("017" gives 15), and
// anything else is decimal.
long long parseNumber(const std::string& text)
{
    std::string t;
    for (char c : text)
        if (c != '_')
            t += c;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        return std::strtoll(t.c_str() + 2, nullptr, 16);
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B'))
        return std::strtoll(t.c_str() + 2, nullptr, 2);
    if (t.find_first_of(".eE") != std::string::npos) {
        const double d = std::strtod(t.c_str(), nullptr);
        // Doubles that are infinite, NaN or beyond about 9e18 in magnitude give 0 instead of
        // overflowing the cast.
        return std::isfinite(d) && std::fabs(d) < 9e18 ? (long long)d : 0;
    }
    if (t.size() > 1 && t[0] == '0')
        return std::strtoll(t.c_str() + 1, nullptr, 8);
    return std::strtoll(t.c_str(), nullptr, 10);
}

// An optional '-' and one or more digits, 18 bytes at most, so strtoll stays in range: "-12" gives
// -12, while "1.5", "-" and "" fail.
bool numericText(const std::string& s, long long& n)
{
    if (s.empty() || s.size() > 18)
        return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size())
        return false;
    for (size_t k = i; k < s.size(); ++k)
        if (!std::isdigit((unsigned char)s[k]))
            return false;
    n = std::strtoll(s.c_str(), nullptr, 10);
    return true;
}

// Filled in by both passes from return statements and sink calls inside the function; userCall()
// reads it at each call. Each field holds parameter bits, so a summary says which parameters reach
// what.
struct Summary
{
    std::uint32_t toCode = 0, toCommand = 0, toInclude = 0; // parameter bits reaching each sink
    std::uint32_t toCallee = 0;                             // parameter bits called as a function
    std::uint32_t returns = 0;                              // parameter bits (and taint) coming back
    bool returnsLead = false;
    // userCall() marks the result OwnDecoded when both bits are set and every argument is known.
    int byteMarks = 0; // 1: calls chr, 2: calls ord; both make a byte decoder
};

// elems holds keyed writes such as $a['k'] = ...; values appended with [] go to v.arr instead.
struct VarState
{
    Value v;
    std::unordered_map<std::string, Value> elems;
    // A tainted value replaced inside a block survives past the block's end
    // (the block may not run), not inside it.
    std::uint32_t hiddenTaint = 0;
    bool hiddenLead = false;
    int hiddenBlock = 0;
};

struct Frame
{
    std::string function;
    // The value of m_depth at the function keyword; statement() pops the frame when a '}' brings
    // m_depth back to it.
    int depth = 0;
    std::unordered_map<std::string, VarState> vars;
    bool inputVariables = false; // extract($_POST) and the like ran here
    bool magic = false;          // a method PHP calls by itself (__destruct, __wakeup, ...)
};

// What the first pass learns about the whole file for the second.
struct FileFacts
{
    bool magicSink = false;                      // a magic method runs one of its object's properties
    std::unordered_set<std::string> fromRequest; // properties assigned request input somewhere
    bool sessionInput = false;                   // request data is put in $_SESSION somewhere
};

// Stored at the index of its first token; text stands for the tokens from that index up to end.
struct Replacement
{
    size_t end = 0;
    std::string text;
};

// Advice texts attached to findings, one per kind of finding.
const char* const kAdviceEval = "外部提交的内容经变量传递后被当作代码执行，属于一句话后门，请立即删除该文件";
const char* const kAdviceCommand =
    "外部提交的内容经变量传递后被当作系统命令执行，请立即删除该文件并排查入侵途径";
const char* const kAdviceCallee = "把外部提交的内容当作函数名调用的后门，请立即删除该文件";
const char* const kAdviceCallback = "以回调函数执行外部提交的内容，属于隐藏后门，请立即删除该文件";
const char* const kAdviceName = "用拼接或编码隐藏危险函数名后调用，属于混淆后门，请立即删除该文件";
const char* const kAdviceWrapper = "外部提交的内容经自定义函数转交给代码或命令执行，请立即删除该文件";
const char* const kAdviceFetched = "从远程服务器下载代码后执行的加载器后门，请立即删除该文件";
const char* const kAdviceLoader = "解密外部提交的载荷后执行，属于加密通信的后门工具，请立即删除该文件";
const char* const kAdviceWrite = "按外部提交的文件名写入外部提交的内容，可植入任意脚本，请立即删除该文件";
const char* const kAdviceInclude = "直接包含外部提交的文件路径，可执行任意上传的代码，请人工核查";
const char* const kAdviceIncludeUpload = "直接包含上传的临时文件执行，属于后门，请立即删除该文件";
const char* const kAdvicePreg = "以带 e 修饰符的正则替换执行外部提交的内容，请立即删除该文件";
const char* const kAdviceRemote = "从网络连接读取指令后执行，属于反弹后门，请立即删除该文件并排查入侵途径";
const char* const kAdviceFlood = "按外部提交的目标反复发起网络连接的攻击脚本，请立即删除该文件";
const char* const kAdviceUnserialize =
    "反序列化外部提交的数据，由类的魔术方法执行其中的代码或命令，属于反序列化后门，请立即删除该文件";
const char* const kAdviceMailer =
    "按外部提交的收件人列表批量发送外部提交内容的群发邮件脚本，请立即删除该文件";
const char* const kAdviceMailerOne = "收件人和正文都由外部提交的发信脚本，可被用来群发垃圾邮件，请人工核查";
const char* const kAdviceDatabase =
    "连接外部提交的数据库地址并执行外部提交的语句的数据库后门，请立即删除该文件并修改数据库密码";
const char* const kAdviceStored =
    "把外部提交后存入会话的内容取出当作代码执行，属于分步加载的后门，请立即删除该文件";
const char* const kAdviceObfuscated = "大段高熵编码内容配合动态执行，疑为加密混淆的后门，请人工核查";

// Walks the tokens statement by statement, evaluating expressions into Values. One instance reads
// the file once; m_final decides whether findings and replacements are kept.
class Interpreter
{
public:
    // precedence: binaryPrecedence() of every token, worked out once for both passes.
    Interpreter(const Php::Tokens& tokens, const std::vector<std::int8_t>& precedence,
                std::unordered_map<std::string, Summary>& summaries,
                const std::unordered_set<std::string>& formFields, FileFacts& facts, bool final)
        : t(tokens.list), parts(tokens.parts), m_precedence(precedence), m_summaries(summaries),
          m_formFields(formFields), m_facts(facts), m_final(final)
    {
        // The bottom frame is the file's global scope; statement() only pops while more than one
        // frame is open.
        m_frames.push_back(Frame());
    }

    // A statement that consumes no token is stepped over one token, so malformed input cannot
    // stall the loop.
    void run()
    {
        const size_t n = t.size();
        while (p < n) {
            const size_t before = p;
            statement();
            if (p == before)
                ++p;
        }
    }

    std::vector<Finding> findings;
    std::unordered_set<std::string> assigned; // every variable name written anywhere
    std::vector<Replacement> replacements;    // by token index; end == 0 means none
    size_t replacementCount = 0;
    bool interesting = false;   // a folded name worth scanning the normalised text for
    bool runsCode = false;      // eval, assert, create_function or preg_replace /e
    bool endlessLoop = false;   // while (1), while (true), for (;;)
    bool socketToInput = false; // a connection to a host named by the request

private:
    // checks holds spanText() strings of the tested expressions.
    struct Guard
    {
        int block; // -1: the one statement of a branch without braces
        std::vector<std::string> checks;
    };
    std::vector<Guard> m_guards; // tests that hold where we are
    struct Fallback
    {
        int block;                             // the branch's block, -1 for one statement without braces
        size_t level;                          // m_blocks.size() where its own statements run
        int guarded;                           // m_guarded there
        std::vector<std::string> checks;       // what the condition found invalid
        std::vector<std::string> cleaned = {}; // variables the branch set to a clean value
        bool leaves = false;                   // it exits, returns, throws or ends the loop's turn
    };
    std::vector<Fallback> m_fallbacks;         // the branches of such ifs we are in
    std::vector<std::string> m_negated;        // what this statement's !is_numeric() and the like tested
    std::vector<std::string> m_pendingNegated; // an if's negated tests, for the block that follows

    // Statements ------------------------------------------------------------

    void statement()
    {
        // Every statement starts with empty tests of its own; tests staged by an if survive only
        // until the next statement.
        const Token& tok = t[p];
        m_checked.clear();
        m_negated.clear();
        // A '{' opens a block with a fresh serial. Tests staged by an if with braces attach to
        // this block, as guards or as a fallback, and go when it closes. Each stack holds at most
        // 16 entries.
        if (tok.kind == TokKind::Op && is(tok.text, "{")) {
            ++m_depth;
            m_blocks.push_back(++m_blockSerial);
            if (!m_pendingChecks.empty() && m_guards.size() < 16)
                m_guards.push_back({m_blockSerial, std::move(m_pendingChecks)});
            m_pendingChecks.clear();
            if (!m_pendingNegated.empty() && m_fallbacks.size() < 16)
                m_fallbacks.push_back(
                    {m_blockSerial, m_blocks.size(), m_guarded, std::move(m_pendingNegated)});
            m_pendingNegated.clear();
            ++p;
            return;
        }
        // Any other statement clears the staged tests, so they only reach a '{' that directly
        // follows the condition.
        m_pendingChecks.clear();
        m_pendingNegated.clear();
        // On '}' the block's guards go, a fallback of this block is settled, and a function frame
        // closes once the depth is back where its function started.
        if (tok.kind == TokKind::Op && is(tok.text, "}")) {
            --m_depth;
            if (!m_blocks.empty()) {
                while (!m_guards.empty() && m_guards.back().block == m_blocks.back())
                    m_guards.pop_back();
                const bool fallback = !m_fallbacks.empty() && m_fallbacks.back().block == m_blocks.back();
                m_blocks.pop_back();
                if (fallback) {
                    Fallback fb = std::move(m_fallbacks.back());
                    m_fallbacks.pop_back();
                    settle(fb);
                }
            }
            ++p;
            // For "function f() {" at depth 0 the frame's depth is 0; the '{' raises m_depth to 1
            // and the matching '}' brings it back to 0, which pops the frame.
            if (m_frames.size() > 1 && m_depth <= m_frames.back().depth)
                m_frames.pop_back();
            return;
        }
        if (tok.kind == TokKind::Ident) {
            const std::string& k = tok.text; // lower-case already (analysePhp)
            // Only a leaving statement directly in the fallback's branch, at the same block level
            // and brace-less nesting, marks it as leaving; one nested deeper may not run.
            if (!m_fallbacks.empty() && (is(k, "exit") || is(k, "die") || is(k, "return") || is(k, "throw") ||
                                         is(k, "continue") || is(k, "break"))) {
                Fallback& fb = m_fallbacks.back();
                if (fb.level == m_blocks.size() && fb.guarded == m_guarded)
                    fb.leaves = true;
            }
            // "function" followed by a name, or by '&' and a name, declares a function; "function
            // (" is a closure, which identifier() reads.
            if (is(k, "function") && p + 1 < t.size() &&
                (t[p + 1].kind == TokKind::Ident || (is(t[p + 1].text, "&") && p + 2 < t.size()))) {
                functionDefinition();
                return;
            }
            // Only these token shapes count: while (1), while (true) in any case, and for (;;).
            if ((is(k, "while") && isOp(p + 1, "(") && p + 3 < t.size() && isOp(p + 3, ")") &&
                 (is(t[p + 2].text, "1") || strcasecmp(t[p + 2].text.c_str(), "true") == 0)) ||
                (is(k, "for") && isOp(p + 1, "(") && isOp(p + 2, ";") && isOp(p + 3, ";")))
                endlessLoop = true;
            if (is(k, "foreach") && isOp(p + 1, "(")) {
                foreachHead();
                return;
            }
            // Copies the global scope's state for each listed variable into the function's frame;
            // at the top level there is nothing to copy.
            if (is(k, "global")) {
                ++p;
                while (p < t.size() && t[p].kind == TokKind::Var) {
                    auto& globals = m_frames.front().vars;
                    const auto it = globals.find(t[p].text);
                    if (it != globals.end() && m_frames.size() > 1)
                        m_frames.back().vars[t[p].text] = it->second;
                    ++p;
                    if (isOp(p, ","))
                        ++p;
                }
                return;
            }
            // The returned taint goes into the function's summary, parameter bits included, so
            // callers learn which arguments come back out; at the top level the value is dropped.
            if (is(k, "return")) {
                ++p;
                Value v = expr(0);
                if (m_frames.size() > 1) {
                    Summary& s = m_summaries[m_frames.back().function];
                    s.returns |= v.taint;
                    s.returnsLead = s.returnsLead || v.lead;
                }
                return;
            }
            // A branch without braces: the one statement it guards may not run.
            if ((is(k, "if") || is(k, "elseif") || is(k, "while")) && isOp(p + 1, "(") && m_guarded < 32) {
                ++p;
                const size_t from = p;
                // primary() on the '(' reads the whole condition; calls inside it fill m_checked
                // and m_negated through identifier().
                primary(); // the condition, read for its calls
                // What the condition tested is safe in the branch it guards.
                std::vector<std::string> checks = std::move(m_checked);
                m_checked.clear();
                // What it found invalid, when the branch replaces it or leaves,
                // is valid after it (unless another test had to hold too).
                std::vector<std::string> negated = std::move(m_negated);
                m_negated.clear();
                // A '&&' or 'and' in the condition means the negated test alone did not pick the
                // branch: in if (!is_numeric($x) && $y) ... $x may still fail the test after it.
                for (size_t i = from; i < p && !negated.empty(); ++i)
                    if (isOp(i, "&&") || isIdent(i, "and"))
                        negated.clear();
                // A while re-runs its body, so only if and elseif get a fallback.
                if (!is(k, "if") && !is(k, "elseif"))
                    negated.clear();
                // A branch without braces: its one statement is read right here under the guard,
                // then the fallback is settled. ':' (alternative syntax) and ';' (empty body) get
                // neither.
                if (p < t.size() && !isOp(p, "{") && !isOp(p, ":") && !isOp(p, ";")) {
                    const bool guard = !checks.empty() && m_guards.size() < 16;
                    if (guard)
                        m_guards.push_back({-1, std::move(checks)});
                    const bool fallback = !negated.empty() && m_fallbacks.size() < 16;
                    ++m_guarded;
                    if (fallback)
                        m_fallbacks.push_back({-1, m_blocks.size(), m_guarded, std::move(negated)});
                    statement();
                    --m_guarded;
                    if (guard)
                        m_guards.pop_back();
                    if (fallback) {
                        Fallback fb = std::move(m_fallbacks.back());
                        m_fallbacks.pop_back();
                        settle(fb);
                    }
                } else if (isOp(p, "{")) {
                    m_pendingChecks = std::move(checks);
                    m_pendingNegated = std::move(negated);
                }
                return;
            }
            // The statement of a brace-less else may not run: counting it as guarded makes
            // assign() keep the old taint when it replaces input.
            if (is(k, "else") && p + 1 < t.size() && !isOp(p + 1, "{") && !isOp(p + 1, ":") &&
                !isIdent(p + 1, "if") && m_guarded < 32) {
                ++p;
                ++m_guarded;
                statement();
                --m_guarded;
                return;
            }
            // Keywords that add nothing by themselves are stepped over one token; what follows is
            // read as the next statement, so "echo $a" reads $a as an expression.
            if (is(k, "echo") || is(k, "print") || is(k, "else") || is(k, "do") || is(k, "try") ||
                is(k, "case") || is(k, "default") || is(k, "as") || is(k, "static") || is(k, "public") ||
                is(k, "private") || is(k, "protected") || is(k, "final") || is(k, "abstract") ||
                is(k, "var") || is(k, "const") || is(k, "namespace") || is(k, "use") || is(k, "finally") ||
                is(k, "throw")) {
                ++p;
                return;
            }
            // The head up to '{' or ';' is skipped; the '{' then opens an ordinary block on the
            // next turn.
            if ((is(k, "class") || is(k, "interface") || is(k, "trait")) && p + 1 < t.size()) {
                // Skip the head; the body's methods are read as functions.
                while (p < t.size() && !isOp(p, "{") && !isOp(p, ";"))
                    ++p;
                return;
            }
        }
        expr(0);
    }

    // The name is lower-cased; a declaration without '(' after its name returns with the read
    // position left there.
    void functionDefinition()
    {
        ++p; // function
        if (isOp(p, "&"))
            ++p;
        const std::string name = lower(t[p].text);
        ++p;
        if (!isOp(p, "("))
            return;
        Frame frame;
        frame.function = name;
        frame.depth = m_depth;
        // In these methods member() treats $this->property as chosen by whoever built the object.
        frame.magic = is(name, "__destruct") || is(name, "__wakeup") || is(name, "__tostring") ||
                      is(name, "__unserialize") || is(name, "__call") || is(name, "__get") ||
                      is(name, "__invoke") || is(name, "__set") || is(name, "__callstatic");
        parameters(frame);
        // __unserialize receives the serialised data itself, so its parameters also carry
        // Unserialized.
        if (is(name, "__unserialize")) // its data is the serialised text's
            for (auto& [var, state] : frame.vars)
                state.v.taint |= Unserialized;
        // A return type, then the body or ';' for an abstract method.
        while (p < t.size() && !isOp(p, "{") && !isOp(p, ";") && !isOp(p, "}"))
            ++p;
        // Only a body opens a frame. Creating the summary entry routes later calls of this name to
        // userCall(); in the first pass, calls that come before the definition do not find it.
        if (isOp(p, "{")) {
            m_frames.push_back(std::move(frame));
            m_summaries[name]; // known as ours from now on
        }
    }

    // The parameter list from its '(': each parameter holds its own mark.
    void parameters(Frame& frame)
    {
        // Each of at most eight parameters gets its own bit. A variable counts at paren depth 1
        // after '(', ',', '&', '...', '?' or a type name, so a default value after '=' is not
        // taken: in function f(int $a, &$b), $a gets bit 16 and $b bit 17.
        int params = 0;
        int paren = 0;
        for (; p < t.size(); ++p) {
            if (isOp(p, "(")) {
                ++paren;
            } else if (isOp(p, ")")) {
                if (--paren == 0) {
                    ++p;
                    break;
                }
            } else if (t[p].kind == TokKind::Var && paren == 1 && params < 8 &&
                       (isOp(p - 1, "(") || isOp(p - 1, ",") || isOp(p - 1, "&") || isOp(p - 1, "...") ||
                        t[p - 1].kind == TokKind::Ident || isOp(p - 1, "?"))) {
                VarState& var = frame.vars[t[p].text];
                var.v = tainted(1u << (ParamShift + params));
                ++params;
            }
        }
    }

    // Skips "foreach (", then gives the key and value variables the source's taint; known contents
    // are not carried. A loop over request input sets m_requestLoop for the mail check.
    void foreachHead()
    {
        p += 2;
        const Value source = expr(0);
        if (!(p < t.size() && t[p].kind == TokKind::Ident && is(t[p].text, "as")))
            return;
        ++p;
        Value item = tainted(source.taint, source.lead);
        m_requestLoop = m_requestLoop || (source.taint & Input);
        while (p < t.size() && !isOp(p, ")")) {
            if (isOp(p, "&") || isOp(p, "=>")) {
                ++p;
                continue;
            }
            if (t[p].kind == TokKind::Var) {
                assign(t[p].text, "", item);
                ++p;
                continue;
            }
            break;
        }
        if (isOp(p, ")"))
            ++p;
    }

    // Expressions -----------------------------------------------------------

    template <size_t N> bool isOp(size_t i, const char (&op)[N]) const
    {
        return i < t.size() && t[i].kind == TokKind::Op && is(t[i].text, op);
    }

    // Takes the operator at run time, for callers that receive the closing bracket as a parameter.
    bool isOpText(size_t i, const char* op) const
    {
        return i < t.size() && t[i].kind == TokKind::Op && t[i].text == op;
    }

    // Case-insensitive, so it also matches identifiers that were not lower-cased.
    bool isIdent(size_t i, const char* name) const
    {
        return i < t.size() && t[i].kind == TokKind::Ident && strcasecmp(t[i].text.c_str(), name) == 0;
    }

public:
    // Public and static, so analysePhp can work it out once per token for both passes. Higher
    // binds tighter; 2 marks assignments, which binary() treats apart, and -1 anything that is not
    // a binary operator. The first-byte test rejects most tokens before the map lookup.
    static int binaryPrecedence(const Token& tok)
    {
        if (tok.kind == TokKind::Ident) {
            const std::string& k = tok.text;
            if (is(k, "or") || is(k, "xor") || is(k, "and"))
                return 1;
            if (is(k, "instanceof"))
                return 16;
            return -1;
        }
        if (tok.kind != TokKind::Op || !std::strchr("=.+-*/%^|&?<>!", tok.text[0]))
            return -1;
        static const std::unordered_map<std::string, int> kPrec = {
            {"=", 2},    {".=", 2},  {"+=", 2},   {"-=", 2},  {"*=", 2},  {"/=", 2},  {"%=", 2},  {"^=", 2},
            {"|=", 2},   {"&=", 2},  {"?\?=", 2}, {"<<=", 2}, {">>=", 2}, {"**=", 2}, {"?", 3},   {"??", 4},
            {"||", 5},   {"&&", 6},  {"|", 7},    {"^", 8},   {"&", 9},   {"==", 10}, {"!=", 10}, {"===", 10},
            {"!==", 10}, {"<>", 10}, {"<=>", 10}, {"<", 11},  {"<=", 11}, {">", 11},  {">=", 11}, {".", 12},
            {"<<", 13},  {">>", 13}, {"+", 14},   {"-", 14},  {"*", 15},  {"/", 15},  {"%", 15},  {"**", 17},
        };
        const auto it = kPrec.find(tok.text);
        return it == kPrec.end() ? -1 : it->second;
    }

private:
    // m_nesting counts recursion. Past kMaxDepth an empty Value comes back without consuming
    // anything, and the callers' progress checks move on; the decrement here pairs with the one at
    // the end of binary().
    Value expr(int minPrec)
    {
        if (++m_nesting > kMaxDepth || p >= t.size()) {
            --m_nesting;
            return Value();
        }
        return binary(minPrec);
    }

    // The rest of expr. Its one return lets the value be built in place (a Value is large).
    Value binary(int minPrec)
    {
        // Precedence climbing: a unary operand, then operators of at least minPrec, each right
        // operand read with a higher minimum.
        const size_t start = p;
        Value left = unary();
        while (p < t.size()) {
            const Token& op = t[p];
            const int prec = m_precedence[p];
            if (prec < 0 || prec < minPrec)
                break;
            const std::string& o = op.text;
            // An assignment only binds to an lvalue: after a literal, '=' ends the expression. The
            // right side is read at precedence 2, so $a = $b = $c groups to the right.
            if (prec == 2) {
                if (!left.lvalue)
                    break;
                ++p;
                if (isOp(p, "&"))
                    ++p; // =& reference
                Value rhs = expr(2);
                Value result;
                if (is(o, "="))
                    result = std::move(rhs);
                else if (is(o, ".="))
                    result = concat(current(left), rhs);
                else if (is(o, "^=") || is(o, "|=") || is(o, "&="))
                    result = bitwise(o[0], current(left), rhs);
                else if (is(o, "?\?="))
                    result = merge(current(left), rhs);
                else
                    result = tainted(current(left).taint | rhs.taint, false);
                // The result goes to the variable or element left pointed at, then stops being an
                // lvalue itself.
                assign(left.lvar, left.lkey, result);
                result.lvalue = false;
                left = std::move(result);
                continue;
            }
            // In the short form "?:" the left value is the then-value. Either branch may run, so
            // both are merged; the else side is read at precedence 4, above the ternary.
            if (is(o, "?")) {
                ++p;
                Value a = left;
                if (!isOp(p, ":"))
                    a = expr(0);
                if (isOp(p, ":"))
                    ++p;
                Value b = expr(4);
                left = merge(a, b);
                continue;
            }
            ++p;
            const bool rightAssoc = is(o, "??") || is(o, "**");
            Value right = expr(rightAssoc ? prec : prec + 1);
            if (is(o, "."))
                left = concat(left, right);
            else if (is(o, "^") || is(o, "|") || is(o, "&"))
                left = bitwise(o[0], left, right);
            else if (is(o, "??"))
                left = merge(left, right);
            else if (is(o, "+") || is(o, "-") || is(o, "*") || is(o, "/") || is(o, "%") || is(o, "<<") ||
                     is(o, ">>"))
                left = arithmetic(o, left, right);
            else
                left = Value(); // comparisons and logic give a boolean
            // A fold over the whole span from start replaces the folds of its parts (replace()
            // keeps the longest).
            noteFolded(start, left);
        }
        --m_nesting;
        return left;
    }

    // A test that lets only digits, names or listed values through: the
    // tested expression, spelt as its tokens, is safe to use in the branch.
    void noteChecked(const std::string& f, const std::vector<Value>& args,
                     const std::vector<std::pair<size_t, size_t>>& spans, std::vector<std::string>& into)
    {
        // preg_match needs a known pattern of at least four bytes with '^' right after the
        // delimiter and a '$' somewhere; the tested text is then its second argument. '/^[a-z]+$/'
        // qualifies, '/[a-z]+/' does not. in_array and filter_var need two arguments.
        size_t i = 0;
        if (is(f, "preg_match")) {
            // Only an anchored pattern checks the whole text: /^[a-z]+$/.
            if (args.empty())
                return;
            const Value& pat = args[0];
            if (!pat.known || pat.str.size() < 4 || pat.str[1] != '^' ||
                pat.str.find('$') == std::string::npos)
                return;
            i = 1;
        } else if (!is(f, "is_numeric") && !is(f, "is_int") && !is(f, "is_integer") && !is(f, "is_float") &&
                   !is(f, "ctype_digit") && !is(f, "ctype_alnum") && !is(f, "ctype_alpha") &&
                   !is(f, "ctype_xdigit") && !is(f, "in_array") && !is(f, "filter_var")) {
            return;
        } else if ((is(f, "in_array") || is(f, "filter_var")) && args.size() < 2) {
            return;
        }
        // arguments() records at most four spans, and at most eight tests are kept.
        if (i < spans.size() && into.size() < 8)
            into.push_back(spanText(spans[i].first, spans[i].second));
    }

    // Past an if that replaced what failed its test, or left: the test holds.
    void settle(const Fallback& fb)
    {
        // A test of one token (a bare variable) is plain: its variable is cleaned when the branch
        // left or assigned it a clean value. if (!is_numeric($id)) exit; and if (!is_numeric($id))
        // $id = 0; both leave $id clean afterwards.
        for (const std::string& text : fb.checks) {
            const bool plain = text.size() > 1 && text.find('\x1f') == text.size() - 1;
            const std::string name = plain ? text.substr(0, text.size() - 1) : std::string();
            const bool replaced =
                plain && std::find(fb.cleaned.begin(), fb.cleaned.end(), name) != fb.cleaned.end();
            // A branch that neither leaves nor reassigns the variable proves nothing about it.
            if (!fb.leaves && !replaced)
                continue;
            if (VarState* state = plain ? findVar(name) : nullptr) {
                state->v.taint = 0;
                state->v.lead = false;
                state->v.known = false;
                state->hiddenTaint = 0;
                state->hiddenLead = false;
            } else if (fb.leaves && !plain && m_guarded == 0 && m_guards.size() < 16) {
                m_guards.push_back({m_blocks.empty() ? 0 : m_blocks.back(), {text}});
            }
        }
    }

    // A variable written after its test holds something untested.
    void forgetChecks(const std::string& name)
    {
        // Drops every test whose text starts with this variable's token, such as "$x" or "$x[0]"
        // spelt as tokens.
        const std::string head = name + '\x1f';
        auto stale = [&](const std::string& text) { return text.compare(0, head.size(), head) == 0; };
        m_checked.erase(std::remove_if(m_checked.begin(), m_checked.end(), stale), m_checked.end());
        for (Guard& g : m_guards)
            g.checks.erase(std::remove_if(g.checks.begin(), g.checks.end(), stale), g.checks.end());
    }

    // Compares the expression's token text with this statement's tests and with every active
    // guard.
    bool checked(size_t from, size_t to) const
    {
        const std::string text = spanText(from, to);
        if (std::find(m_checked.begin(), m_checked.end(), text) != m_checked.end())
            return true;
        for (const Guard& g : m_guards)
            if (std::find(g.checks.begin(), g.checks.end(), text) != g.checks.end())
                return true;
        return false;
    }

    // Each token is followed by a 0x1F separator; the text stops growing past 256 bytes, so long
    // expressions compare by their start.
    std::string spanText(size_t from, size_t to) const
    {
        std::string s;
        for (size_t i = from; i < to && i < t.size() && s.size() < 256; ++i) {
            s += t[i].text;
            s += '\x1f';
        }
        return s;
    }

    // A folded string where the code had an expression: the normalised
    // text spells it as a literal.
    void noteFolded(size_t start, const Value& v)
    {
        // Only in the final pass, and only for strings built by an operation that are printable
        // and at most 200 bytes: 'sys'.'tem' is replaced by 'system'.
        if (!m_final || !v.known || v.isNum || !v.transformed || !isPrintable(v.str, 200))
            return;
        std::string quoted = "'";
        for (char c : v.str) {
            // Quotes and backslashes are escaped so the literal reads back as the same string.
            if (c == '\'' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        quoted += '\'';
        interesting = interesting || isInterestingName(v.str);
        replace(start, p, std::move(quoted));
    }

    // Grows to one slot per token on first use. When two replacements start at the same token the
    // longer span wins: for 'a'.'b'.'c' the fold of the first three tokens is overwritten by the
    // fold of all five.
    void replace(size_t begin, size_t end, std::string text)
    {
        if (begin >= end)
            return;
        if (replacements.size() < t.size())
            replacements.resize(t.size());
        Replacement& r = replacements[begin];
        if (end >= r.end) {
            // replacementCount counts slots filled for the first time.
            if (r.end == 0)
                ++replacementCount;
            r.end = end;
            r.text = std::move(text);
        }
    }

    Value unary()
    {
        if (p >= t.size())
            return Value();
        const Token& tok = t[p];
        if (tok.kind == TokKind::Op) {
            const std::string& o = tok.text;
            // '@', '&' and '...' only mark their operand; arguments() notes '...' itself.
            if (is(o, "@") || is(o, "&") || is(o, "...")) {
                ++p;
                return unary();
            }
            // A negation gives a clean boolean; its operand is still read for the tests and sinks
            // it holds.
            if (is(o, "!")) {
                ++p;
                unary();
                return Value();
            }
            if (is(o, "-") || is(o, "+")) {
                ++p;
                Value v = unary();
                if (v.known && v.isNum)
                    return numberValue(is(o, "-") ? -v.num : v.num);
                // An unknown operand keeps its taint but loses lead.
                return tainted(v.taint, false);
            }
            // '~' flips every byte of a known string, giving a transformed known string that is
            // folded in place.
            if (is(o, "~")) {
                const size_t start = p++;
                Value v = unary();
                if (v.known && v.isNum)
                    return numberValue(~v.num);
                if (v.known) {
                    std::string s = v.str;
                    for (char& c : s)
                        c = char(~(unsigned char)c);
                    Value r = knownString(std::move(s), true);
                    noteFolded(start, r);
                    return r;
                }
                return tainted(v.taint, false);
            }
            if (is(o, "++") || is(o, "--")) {
                ++p;
                unary();
                return Value();
            }
            // A cast arrives as one token such as "(string)". Casts to string, array or object
            // keep the value; numeric and boolean casts make it clean.
            if (o.size() > 2 && o[0] == '(' && o.back() == ')') { // a cast
                ++p;
                Value v = unary();
                if (is(o, "(string)") || is(o, "(binary)") || is(o, "(array)") || is(o, "(object)")) {
                    v.lvalue = false;
                    return v;
                }
                return Value();
            }
        }
        return postfixed();
    }

    // A primary expression with what follows it; one return, so the value is built in place.
    Value postfixed()
    {
        // When the whole expression's token text has passed an active test, its value turns clean
        // but keeps its target, so an assignment to it still works.
        const size_t start = p;
        Value v = primary();
        postfix(v, start);
        if (v.taint && (!m_checked.empty() || !m_guards.empty()) && checked(start, p)) {
            const Value lv = v;
            v = Value();
            v.lvalue = lv.lvalue;
            v.lvar = lv.lvar;
            v.lkey = lv.lkey;
        }
        return v;
    }

    Value primary()
    {
        const Token& tok = t[p];
        switch (tok.kind) {
        case TokKind::Str: {
            ++p;
            // parts < 0 marks a plain string; otherwise it indexes the interpolation pieces.
            if (tok.parts < 0)
                return knownString(tok.text, false);
            return interpolate(parts[size_t(tok.parts)], p - 1);
        }
        case TokKind::Num:
            ++p;
            return numberValue(parseNumber(tok.text));
        case TokKind::Backtick: {
            ++p;
            Value v =
                tok.parts < 0 ? knownString(tok.text, false) : interpolate(parts[size_t(tok.parts)], p - 1);
            // Backticks run a shell command: the text goes to the command sink and the result is
            // unknown.
            commandSink(v, "zv_php_flow_command");
            return Value();
        }
        case TokKind::Var:
            ++p;
            return readVariable(tok.text, p - 1);
        case TokKind::End:
            return Value();
        case TokKind::Ident:
            return identifier();
        case TokKind::Op:
            break;
        }
        const std::string& o = tok.text;
        // ${expr}: the expression names a variable. A known identifier reads that variable, and in
        // the final pass a name built by an operation is spelt "$name".
        if (is(o, "$") && isOp(p + 1, "{")) {
            const size_t start = p;
            p += 2;
            Value name = expr(0);
            if (isOp(p, "}"))
                ++p;
            if (name.known && isIdentifier(name.str)) {
                if (name.transformed && m_final)
                    replace(start, p, "$" + name.str);
                interesting = interesting || (m_final && name.transformed && isInterestingName(name.str));
                return readVariable(name.str, start);
            }
            return tainted(name.taint, false);
        }
        if (is(o, "$") && p + 1 < t.size() && (t[p + 1].kind == TokKind::Var || isOp(p + 1, "$"))) {
            // $$name: the variable $name names ($$f(...) calls through it).
            const size_t start = p++;
            Value name = primary();
            // A name that cannot be worked out: reading gives nothing, and assign() turns a write
            // of request data to it into register_globals.
            if (!name.known || !isIdentifier(name.str)) {
                // A variable named at run time: written, it may be any of them.
                Value any;
                any.lvalue = true;
                any.lvar = kAnyVariable;
                return any;
            }
            Value source;
            // A name that resolves to a superglobal is spelt out and always makes the text
            // interesting.
            if (m_final && sourceOf(name.str, source)) {
                replace(start, p, "$" + name.str);
                interesting = true;
            }
            // spell is off, so the read variable is not spelt as its value.
            return readVariable(name.str, p, false);
        }
        if (is(o, "(")) {
            ++p;
            Value v = expr(0);
            // Anything after the first expression before the ')' is read and discarded; the loop
            // stops at ';' or braces so it never runs into the next statement.
            while (p < t.size() && !isOp(p, ")") && !isOp(p, ";") && !isOp(p, "{") && !isOp(p, "}")) {
                const size_t before = p;
                expr(0);
                if (p == before)
                    ++p;
            }
            if (isOp(p, ")"))
                ++p;
            v.lvalue = false;
            return v;
        }
        if (is(o, "[")) {
            ++p;
            return arrayLiteral("]");
        }
        return Value();
    }

    Value interpolate(const std::vector<Php::StrPart>& pieces, size_t at)
    {
        Value v = knownString("", false);
        bool first = true;
        for (const Php::StrPart& piece : pieces) {
            Value part;
            if (!piece.isVar) {
                part = knownString(piece.text, false);
            } else if (piece.text.size() > 2 && piece.text.compare(piece.text.size() - 2, 2, "[]") == 0) {
                // A piece ending in "[]" stands for an element of the named array; an element of a
                // superglobal is request input, or Files for $_FILES.
                Value base = readVariable(piece.text.substr(0, piece.text.size() - 2), at);
                part = tainted(base.taint, base.lead);
                if (!base.superglobal.empty())
                    part = tainted(is(base.superglobal, "_FILES") ? Files : Input);
            } else {
                part = readVariable(piece.text, at);
            }
            // Pieces are joined with concat(), so budgets and lead work as for '.'.
            v = first ? part : concat(v, part);
            first = false;
        }
        v.lvalue = false;
        // A fully known result counts as transformed, so "sys{$x}" with a known $x can be folded.
        v.transformed = v.known;
        return v;
    }

    // Elements are kept up to kMaxArray, and the array's taint is the union of all of them.
    Value arrayLiteral(const char* close)
    {
        Value v;
        v.known = false;
        auto elems = std::make_shared<std::vector<Value>>();
        while (p < t.size() && !isOpText(p, close)) {
            const size_t before = p;
            Value e = expr(0);
            if (isOp(p, "=>")) {
                ++p;
                const Value key = std::move(e);
                e = expr(0);
                // An empty key is stored as one NUL byte, because an empty lkey means an element
                // without a key.
                if (key.known) // kept with the element: ['a' => 'sys'] is read by its key
                    e.lkey = key.str.empty() ? std::string(1, '\0') : key.str;
            }
            v.taint |= e.taint;
            v.lead = v.lead || e.lead;
            if (elems->size() < kMaxArray)
                elems->push_back(std::move(e));
            if (isOp(p, ","))
                ++p;
            else if (p == before || !isOpText(p, close))
                ++p;
        }
        if (p < t.size())
            ++p;
        v.arr = std::move(elems);
        return v;
    }

    // A named argument "name:" is skipped, but not "name::". Spans cover only the first four
    // arguments and at most 64 values are kept. A missing ')' ends the list at ';' or '}'.
    std::vector<Value> arguments(std::vector<std::pair<size_t, size_t>>* spans = nullptr)
    {
        std::vector<Value> args;
        while (p < t.size() && !isOp(p, ")")) {
            const size_t before = p;
            if (t[p].kind == TokKind::Ident && isOp(p + 1, ":") && !isOp(p + 2, ":"))
                p += 2; // a named argument
            const size_t from = p;
            Value v = expr(0);
            v.spread = isOp(from, "...");
            if (spans && spans->size() < 4)
                spans->emplace_back(from, p);
            v.lvalue = false;
            // Long known strings that look like an encoded blob are marked Packed; packed() bounds
            // how many are examined.
            if (v.known && !v.isNum && !(v.taint & Packed) && packed(v.str))
                v.taint |= Packed;
            if (args.size() < 64)
                args.push_back(std::move(v));
            if (isOp(p, ","))
                ++p;
            else if (p == before || (!isOp(p, ")") && (isOp(p, ";") || isOp(p, "}"))))
                break;
            else if (!isOp(p, ")"))
                ++p;
        }
        if (isOp(p, ")"))
            ++p;
        return args;
    }

    Value identifier()
    {
        const Token& tok = t[p];
        const std::string& k = tok.text;
        if ((is(k, "array") || is(k, "list")) && isOp(p + 1, "(")) {
            p += 2;
            return arrayLiteral(")");
        }
        // An object whose lower-cased class name sits in str with known left false. mysqli or PDO
        // built from a tainted first argument connects to a server the request names.
        if (is(k, "new")) {
            ++p;
            Value v;
            v.object = true;
            if (p < t.size() && (t[p].kind == TokKind::Ident || t[p].kind == TokKind::Var)) {
                v.str = lower(t[p].text);
                ++p;
            }
            if (isOp(p, "(")) {
                ++p;
                std::vector<Value> args = arguments();
                if ((is(v.str, "mysqli") || is(v.str, "pdo")) && !args.empty() && (args[0].taint & Input)) {
                    v.taint = Input; // a connection to a server of the request's choosing
                    m_requestServer = true;
                }
                // A reflection of a named function: the name, its class kept in prefix.
                const bool method = is(v.str, "reflectionmethod");
                if ((is(v.str, "reflectionfunction") || method) && !args.empty() && args[0].known) {
                    std::string name =
                        lower(method && args.size() > 1 && args[1].known ? args[1].str : args[0].str);
                    // "C::m" or "ns\fn" keep only the part after the last ':' or '\'.
                    const size_t cut = name.find_last_of(":\\");
                    if (cut != std::string::npos)
                        name.erase(0, cut + 1);
                    if (isIdentifier(name)) {
                        v.prefix = v.str;
                        v.str = name;
                        v.known = true;
                    }
                }
            }
            return v;
        }
        if (is(k, "function") || is(k, "fn")) {
            // A closure. Its body is read where it stands; one with a body in
            // braces is summarised like a function, under a name of its own
            // that its value holds, so a call through a variable follows it.
            const bool arrow = is(k, "fn");
            Frame frame;
            // Named after its token index, which both passes share, so the summary from the first
            // pass matches the closure in the second.
            frame.function = "{closure}" + std::to_string(p);
            frame.depth = m_depth;
            ++p;
            if (isOp(p, "&"))
                ++p;
            if (arrow)
                skipParens();
            else
                parameters(frame);
            if (isIdent(p, "use") && isOp(p + 1, "(")) {
                // Variables it takes along keep what they hold.
                ++p;
                const size_t open = p;
                skipParens();
                // Each variable in use (...) brings its current state into the closure, unless a
                // parameter already has that name; arrow functions skip this.
                for (size_t i = open; i < p && !arrow; ++i)
                    if (t[i].kind == TokKind::Var)
                        if (const VarState* outer = findVar(t[i].text))
                            if (!frame.vars.count(t[i].text))
                                frame.vars[t[i].text] = *outer;
            }
            while (p < t.size() && !isOp(p, "{") && !isOp(p, "=>") && !isOp(p, ";") && !isOp(p, ")"))
                ++p;
            // An arrow body is one expression read at assignment level; its value is not tracked.
            if (isOp(p, "=>")) {
                ++p;
                expr(2);
                return Value();
            }
            if (arrow || !isOp(p, "{"))
                return Value();
            m_summaries[frame.function];
            // The closure's value is its name as a known plain string, so dynamicCall() sends
            // $f(...) to userCall().
            Value v = knownString(frame.function, false);
            // The body now, in its frame, which its closing brace ends; the
            // tests of the statement around it still hold after it.
            std::vector<std::string> checked = std::move(m_checked), negated = std::move(m_negated);
            const size_t frames = m_frames.size();
            m_frames.push_back(std::move(frame));
            // Statements are read until the closure's own '}' pops its frame.
            while (p < t.size() && m_frames.size() > frames) {
                const size_t before = p;
                statement();
                if (p == before)
                    ++p;
            }
            m_checked = std::move(checked);
            m_negated = std::move(negated);
            return v;
        }
        if (is(k, "include") || is(k, "include_once") || is(k, "require") || is(k, "require_once")) {
            ++p;
            // Read at precedence 3, so include $a . $b takes the whole path but stops before a
            // following "or die".
            Value v = expr(3);
            includeSink(v);
            return Value();
        }
        if (is(k, "print") || is(k, "clone") || is(k, "yield") || is(k, "echo") || is(k, "return") ||
            is(k, "throw")) {
            ++p;
            expr(3);
            return Value();
        }
        if (isOp(p + 1, "::")) {
            p += 2;
            return member(nullptr);
        }
        if (isOp(p + 1, "(")) {
            const size_t start = p;
            p += 2;
            std::vector<std::pair<size_t, size_t>> spans;
            std::vector<Value> args = arguments(&spans);
            // !is_numeric($x) and is_numeric($x) == false test the other way.
            const bool compared = isOp(p, "==") || isOp(p, "===") || isOp(p, "!=") || isOp(p, "!==");
            // The test's direction: is_numeric($x) alone is a positive test, !is_numeric($x) or
            // is_numeric($x) === false a negated one. !is_numeric($x) == false satisfies both
            // sides of the inequality and records nothing; is_numeric($x) == true records nothing
            // either.
            if (!isOp(start - 1, "!") && !compared)
                noteChecked(k, args, spans, m_checked);
            else if (isOp(start - 1, "!") != (compared && isIdent(p + 1, "false")))
                noteChecked(k, args, spans, m_negated);
            // Findings reported while this call is read start their span at the function name.
            m_callAt = start;
            Value r = call(k, args, false, false);
            noteFolded(start, r);
            return r;
        }
        // A bare name: a constant or a keyword, stepped over with a clean value.
        ++p;
        return Value(); // a constant or keyword
    }

    // From a '(' to its matching ')'; does nothing when not at a '('.
    void skipParens()
    {
        if (!isOp(p, "("))
            return;
        int depth = 0;
        for (; p < t.size(); ++p) {
            if (isOp(p, "("))
                ++depth;
            else if (isOp(p, ")") && --depth == 0) {
                ++p;
                return;
            }
        }
    }

    // After -> or ::, a property or a method call.
    Value member(const Value* base)
    {
        if (p >= t.size())
            return Value();
        std::string name;
        const size_t nameAt = p;
        // ->name, ->$var (a name known only at run time) or ->{expr}; anything else ends the
        // member.
        if (t[p].kind == TokKind::Ident) {
            name = t[p].text;
            ++p;
        } else if (t[p].kind == TokKind::Var) {
            ++p;
        } else if (isOp(p, "{")) {
            ++p;
            expr(0);
            if (isOp(p, "}"))
                ++p;
        } else {
            return Value();
        }
        if (isOp(p, "(")) {
            ++p;
            std::vector<Value> args = arguments();
            m_callAt = nameAt;
            // Only a reflection object has a prefix, so invoke() or invokeArgs() on it is a call
            // of the reflected name.
            if (base && base->object && base->known && !base->prefix.empty() &&
                (is(name, "invoke") || is(name, "invokeargs"))) {
                // A reflected function run: the call itself. A method takes its object first.
                const size_t skip = is(base->prefix, "reflectionmethod") ? 1 : 0;
                std::vector<Value> rest;
                if (is(name, "invokeargs")) {
                    // invokeArgs' array gives its known elements; an unknown one stands for four
                    // arguments with its taint.
                    const Value& list = skip < args.size() ? args[skip] : Value();
                    if (list.arr)
                        rest = *list.arr;
                    else
                        rest.assign(4, tainted(list.taint, list.lead));
                } else if (args.size() > skip) {
                    rest.assign(args.begin() + long(skip), args.end());
                }
                return call(base->str, rest, true, false);
            }
            if (is(name, "fromcallable") && !args.empty()) // Closure::fromCallable('f') calls f
                return args[0];
            // Registering a code or command function as an SQL function lets any query run it.
            if ((is(name, "createfunction") || is(name, "sqlitecreatefunction")) && args.size() > 1 &&
                args[1].known && !args[1].isNum) {
                // SQL that calls a shell or eval: the query runs it.
                const std::string fn = lower(args[1].str);
                if (isCodeSink(fn) || isCommandSink(fn))
                    report(true, 64, "PHPCallbackBackdoor", kAdviceCallback, "zv_php_flow_callback");
            }
            // A query sent on a connection opened to a host taken from request input.
            if (base && base->object && (base->taint & Input) && !args.empty() &&
                (is(name, "query") || is(name, "exec") || is(name, "multi_query") || is(name, "prepare") ||
                 is(name, "real_query")))
                databaseQuery(*base, args[0], Value());
            // The file's functions are looked up by bare name, so a method of any class with that
            // name follows its summary.
            if (!name.empty() && m_summaries.count(name))
                return userCall(name, args);
            return Value();
        }
        if (name.empty())
            return Value();
        // Properties are one namespace for the whole file.
        Value v;
        // Properties are keyed by name alone, whatever object they belong to.
        const auto it = m_properties.find(name);
        if (it != m_properties.end())
            v = it->second;
        // In a magic method, $this->property that is read rather than assigned with '=' ('=='
        // still counts as a read) is Unserialized and lead, and Input too when request data is
        // assigned to a property of that name anywhere in the file.
        if (base && is(base->lvar, "this") && m_frames.back().magic && !(isOp(p, "=") && !isOp(p + 1, "="))) {
            // Run by PHP itself on an object that may come from a serialised text.
            v.taint |= Unserialized;
            if (m_facts.fromRequest.count(name))
                v.taint |= Input;
            v.lead = true;
            v.known = false;
        }
        v.lvalue = true;
        // The "->" prefix tells assign(), current() and pathKey() this is a property, not a
        // variable.
        v.lvar = "->" + name;
        v.lkey.clear();
        return v;
    }

    void postfix(Value& v, size_t start)
    {
        for (;;) {
            if (p >= t.size())
                return;
            const Token& tok = t[p];
            if (tok.kind != TokKind::Op)
                return;
            const std::string& o = tok.text;
            // '{' counts as an offset only after a variable or ']', as in $s{0}; elsewhere it
            // belongs to the next statement.
            if (is(o, "[") ||
                (is(o, "{") && v.lvalue && p > 0 && (t[p - 1].kind == TokKind::Var || isOp(p - 1, "]")))) {
                const char* close = is(o, "[") ? "]" : "}";
                ++p;
                Value key = isOpText(p, close) ? Value() : expr(0);
                // An append when nothing stands between the brackets: the token before the read
                // position is still the '['.
                const bool append = p > 0 && isOp(p - 1, "[");
                if (isOpText(p, close))
                    ++p;
                v = element(v, key, append);
                continue;
            }
            if (is(o, "->") || is(o, "?->") || is(o, "::")) {
                ++p;
                v = member(&v);
                continue;
            }
            if (is(o, "(")) {
                const size_t calleeEnd = p;
                ++p;
                std::vector<Value> args = arguments();
                m_callAt = start;
                v = dynamicCall(v, args, start, calleeEnd);
                continue;
            }
            // ++ and -- end the chain with a clean value.
            if (is(o, "++") || is(o, "--")) {
                ++p;
                v = Value();
                return;
            }
            return;
        }
    }

    Value element(const Value& base, const Value& key, bool append)
    {
        Value r;
        if (!base.superglobal.empty()) {
            // $GLOBALS['x'] reads the global $x; an unknown key, or a key that is itself a
            // superglobal name, gives what sourceOf left in r.
            if (is(base.superglobal, "GLOBALS")) {
                // $GLOBALS['x'] is the global $x.
                if (!key.known || !isIdentifier(key.str) || sourceOf(key.str, r))
                    return r;
                if (m_frames.size() == 1)
                    return readVariable(key.str, p, false);
                const auto it = m_frames.front().vars.find(key.str);
                return it == m_frames.front().vars.end() ? Value() : it->second.v;
            }
            // Only HTTP_* headers and QUERY_STRING count as input; other $_SERVER keys are clean.
            if (is(base.superglobal, "_SERVER")) {
                if (key.known && (key.str.compare(0, 5, "HTTP_") == 0 || is(key.str, "QUERY_STRING")))
                    return tainted(Input);
                return Value();
            }
            // Any element of another superglobal is request input, whatever its key.
            r = tainted(is(base.superglobal, "_FILES") || is(base.superglobal, "HTTP_POST_FILES") ? Files
                                                                                                  : Input);
            return r;
        }
        const std::string keyText = append ? "*" : (key.known ? key.str : "*");
        // An element written by key earlier in VarState::elems comes first.
        if (base.lvalue && key.known && !append && !base.lvar.empty()) {
            const VarState* state = findVar(base.lvar);
            if (state) {
                const auto it = state->elems.find(key.str);
                if (it != state->elems.end())
                    r = it->second;
            }
        }
        bool keyed = false;
        // Elements with keys are looked up by key, and once any element has one, positional lookup
        // is skipped: with $a = ['x' => 'sys'], $a['x'] gives 'sys'.
        if (!r.known && !r.taint && base.arr && key.known && !append && !key.str.empty())
            for (const Value& e : *base.arr) {
                if (e.lkey.empty())
                    continue;
                keyed = true;
                if (e.lkey == key.str) {
                    r = e;
                    break;
                }
            }
        // A number indexes an array by position or a known string by byte: 'abc'[1] gives 'b',
        // marked transformed so it can fold.
        if (!r.known && !r.taint && !keyed && base.arr && key.known && key.isNum && key.num >= 0 &&
            size_t(key.num) < base.arr->size())
            r = (*base.arr)[size_t(key.num)];
        else if (!r.known && !r.taint && base.known && !base.isNum && key.known && key.isNum &&
                 key.num >= 0 && size_t(key.num) < base.str.size())
            r = knownString(std::string(1, base.str[size_t(key.num)]), true);
        else if (!r.known && !r.taint)
            r = tainted(base.taint, base.lead);
        r.lvalue = base.lvalue;
        r.lvar = base.lvar;
        // One level of key is kept exactly; deeper elements such as $a['k']['j'] get "*".
        r.lkey = base.lkey.empty() ? keyText : "*";
        r.superglobal.clear();
        return r;
    }

    bool sourceOf(const std::string& name, Value& out)
    {
        static const std::unordered_set<std::string> kInput = {
            "_GET", "_POST", "_REQUEST", "_COOKIE", "HTTP_GET_VARS", "HTTP_POST_VARS", "HTTP_COOKIE_VARS"};
        if (kInput.count(name) || is(name, "_FILES") || is(name, "HTTP_POST_FILES") || is(name, "_SERVER") ||
            is(name, "GLOBALS")) {
            out = Value();
            out.superglobal = name;
            // $_SERVER and $GLOBALS carry no taint themselves: element() decides per key.
            out.taint = is(name, "_SERVER") || is(name, "GLOBALS")
                            ? 0u
                            : (is(name, "_FILES") || is(name, "HTTP_POST_FILES") ? std::uint32_t(Files)
                                                                                 : std::uint32_t(Input));
            out.lead = out.taint != 0;
            return true;
        }
        if (is(name, "HTTP_RAW_POST_DATA")) {
            out = tainted(Input);
            return true;
        }
        return false;
    }

    VarState* findVar(const std::string& name)
    {
        // Properties are kept apart in m_properties; only the current frame's variables are
        // searched.
        if (name.compare(0, 2, "->") == 0)
            return nullptr;
        auto& vars = m_frames.back().vars;
        const auto it = vars.find(name);
        if (it == vars.end())
            return nullptr;
        reveal(it->second);
        return &it->second;
    }

    // Past the end of the block that replaced it, the old input may be back.
    void reveal(VarState& state)
    {
        // Once the block that replaced the input has closed, the old taint comes back: after if
        // (!$c) { $c = 'id'; } the value of $c is tainted again.
        if (state.hiddenTaint && !blockOpen(state.hiddenBlock)) {
            state.v = tainted(state.v.taint | state.hiddenTaint, state.v.lead || state.hiddenLead);
            state.hiddenTaint = 0;
            state.hiddenLead = false;
        }
    }

    bool blockOpen(int serial) const
    {
        return std::find(m_blocks.rbegin(), m_blocks.rend(), serial) != m_blocks.rend();
    }

    Value readVariable(const std::string& name, size_t at, bool spell = true)
    {
        Value v;
        if (sourceOf(name, v))
            return v;
        if (is(name, "this")) {
            v.lvar = "this"; // not assignable: only member() reads it
            return v;
        }
        if (VarState* state = findVar(name)) {
            // Long known texts count against the budget each time they are
            // read, so a loop of reads cannot copy without end.
            if (state->v.known && state->v.str.size() > 4096 && !spend(state->v.str.size())) {
                v = tainted(state->v.taint, state->v.lead);
                v.arr = state->v.arr;
            } else {
                v = state->v;
            }
        } else if (m_frames.back().inputVariables || (m_frames.size() == 1 && m_formFields.count(name))) {
            // Never set in this file, but named by its own form or pulled
            // in by extract(): under register_globals it is the request.
            v = tainted(Input);
        }
        // Once request data is stored in $_SESSION anywhere in the file, every read of $_SESSION
        // is Stored and lead.
        if (m_facts.sessionInput && is(name, "_SESSION")) {
            v.taint |= Stored;
            v.lead = true;
        }
        v.lvalue = true;
        v.lvar = name;
        v.lkey.clear();
        v.superglobal.clear();
        // A variable holding a folded name is spelt as that literal.
        if (spell && m_final && v.known && v.transformed && !v.isNum && isIdentifier(v.str) &&
            !(at + 1 < t.size() && m_precedence[at + 1] == 2)) {
            replace(at, at + 1, "'" + v.str + "'");
            interesting = interesting || isInterestingName(v.str);
        }
        return v;
    }

    // The old value for a compound assignment: a property, a whole variable, or an element by key,
    // falling back to the variable's taint for unknown keys.
    Value current(const Value& lv)
    {
        if (lv.lvar.compare(0, 2, "->") == 0) {
            const auto it = m_properties.find(lv.lvar.substr(2));
            return it == m_properties.end() ? Value() : it->second;
        }
        const VarState* state = findVar(lv.lvar);
        if (!state) // "$cmd .= ..." on a field of the page's own form
            return m_frames.back().inputVariables || (m_frames.size() == 1 && m_formFields.count(lv.lvar))
                       ? tainted(Input)
                       : Value();
        if (lv.lkey.empty())
            return state->v;
        const auto it = state->elems.find(lv.lkey);
        return it == state->elems.end() ? tainted(state->v.taint, state->v.lead) : it->second;
    }

    void assign(const std::string& name, const std::string& key, Value value)
    {
        if (name.empty())
            return;
        // Request data written through an unknown variable name turns on register_globals for this
        // frame, like extract().
        if (name == kAnyVariable) {
            // foreach ($names as $n) $$n = $_POST[$n]: register_globals by hand, like extract().
            if (value.taint & kRequest)
                m_frames.back().inputVariables = true;
            return;
        }
        value.lvalue = false;
        value.lvar.clear();
        value.lkey.clear();
        value.superglobal.clear();
        // Known strings over kMaxKnown turn unknown, keeping a Packed mark when they look like an
        // encoded blob.
        if (value.known && value.str.size() > kMaxKnown) {
            if (packed(value.str))
                value.taint |= Packed;
            value.known = false;
            value.str.clear();
        }
        if (name.compare(0, 2, "->") == 0) {
            // Property names holding request input are recorded for magic methods, up to 256
            // names; a keyed write only adds taint.
            if ((value.taint & kRequest) && m_facts.fromRequest.size() < 256)
                m_facts.fromRequest.insert(name.substr(2));
            Value& prop = m_properties[name.substr(2)];
            if (key.empty())
                prop = value;
            else
                prop = tainted(prop.taint | value.taint, prop.lead || value.lead);
            return;
        }
        // Tainted data written to a variable voids the tests made on it earlier.
        if (value.taint && (!m_checked.empty() || !m_guards.empty()))
            forgetChecks(name);
        if ((value.taint & kRequest) && is(name, "_SESSION"))
            m_facts.sessionInput = true;
        // A clean whole-variable write directly in a fallback's branch is noted, so settle() can
        // clean that variable afterwards.
        if (key.empty() && !m_fallbacks.empty() && !(value.taint & (kRequest | Remote | Decrypted))) {
            Fallback& fb = m_fallbacks.back();
            if (fb.level == m_blocks.size() && fb.guarded == m_guarded && fb.cleaned.size() < 8)
                fb.cleaned.push_back(name);
        }
        VarState& state = m_frames.back().vars[name];
        reveal(state);
        if (key.empty()) {
            // Inside a block the old value may survive: its origin stays.
            const int base = m_frames.size() > 1 ? m_frames.back().depth + 1 : 0;
            // Input, socket data or a download being replaced by something not from the request.
            const bool replacesInput =
                (state.v.taint & (kRequest | Remote | Fetched)) && !(value.taint & kRequest);
            // In a brace-less branch the write may not happen, so the old taint is added and the
            // value turns unknown.
            if (replacesInput && m_guarded > 0) {
                value.taint |= state.v.taint;
                value.lead = value.lead || state.v.lead;
                value.known = false;
                value.str.clear();
            } else if (replacesInput && m_depth > base && !m_blocks.empty()) {
                // if (!$cmd) { $cmd = 'id'; ... }: the input is back after the '}'.
                state.hiddenTaint |= state.v.taint;
                state.hiddenLead = state.hiddenLead || state.v.lead;
                state.hiddenBlock = m_blocks.back();
            } else if (m_depth <= base) {
                state.hiddenTaint = 0;
                state.hiddenLead = false;
            }
            state.v = std::move(value);
            state.elems.clear();
            return;
        }
        // A keyed write makes the whole variable unknown, adding the element's taint.
        state.v.known = false;
        state.v.taint |= value.taint;
        state.v.lead = state.v.lead || value.lead;
        // Appends share nothing with earlier copies: a shared vector is copied before the push.
        if (is(key, "*")) {
            if (!state.v.arr)
                state.v.arr = std::make_shared<std::vector<Value>>();
            else if (state.v.arr.use_count() > 1)
                state.v.arr = std::make_shared<std::vector<Value>>(*state.v.arr);
            if (state.v.arr->size() < kMaxArray)
                state.v.arr->push_back(value);
            return;
        }
        if (state.elems.size() < kMaxArray)
            state.elems[key] = std::move(value);
    }

    // Operators on values -------------------------------------------------

    bool spend(size_t bytes)
    {
        if (m_folded + bytes > kFoldBudget)
            return false;
        m_folded += bytes;
        return true;
    }

    bool packed(const std::string& s)
    {
        // Only strings of 2000 bytes or more, and at most 64 examined per Interpreter; the comma
        // expression counts the check before running it.
        return s.size() >= 2000 && m_blobChecks < 64 && (++m_blobChecks, isPackedBlob(s));
    }

    Value concat(const Value& a, const Value& b)
    {
        // Two known strings within budget fold into one; a result over kMaxKnown turns unknown,
        // Packed when it looks encoded.
        if (a.known && b.known && spend(a.str.size() + b.str.size())) {
            Value r = knownString(a.str + b.str, true);
            if (r.str.size() > kMaxKnown)
                return tainted(packed(r.str) ? std::uint32_t(Packed) : 0, false);
            return r;
        }
        Value r = tainted(a.taint | b.taint, a.known ? (a.str.empty() && b.lead) : a.lead);
        if (a.known && b.known && packed(a.str)) // past the folding budget: a blob glued from many lines
            r.taint |= Packed;
        // The known start is kept up to 64 bytes: 'data:'.$x gives the prefix "data:", which
        // includeSink() checks.
        if (a.known)
            r.prefix = (a.str + (b.known ? b.str : b.prefix)).substr(0, 64);
        else
            r.prefix = a.prefix;
        return r;
    }

    // Either side may be the result, so only two equal known strings stay known; otherwise the
    // taints join.
    Value merge(const Value& a, const Value& b)
    {
        if (a.known && b.known && a.str == b.str)
            return a;
        Value r = tainted(a.taint | b.taint, a.lead || b.lead);
        return r;
    }

    Value bitwise(char op, const Value& a, const Value& b)
    {
        long long x, y;
        if (a.known && b.known) {
            // Numbers or numeric strings combine as integers: "12" | 3 gives 15.
            if ((a.isNum || numericText(a.str, x)) && (b.isNum || numericText(b.str, y))) {
                x = a.isNum ? a.num : x;
                y = b.isNum ? b.num : y;
                return numberValue(op == '^' ? (x ^ y) : op == '|' ? (x | y) : (x & y));
            }
            // Two strings combine byte by byte: '|' pads the shorter with zero bytes up to the
            // longer length, '^' and '&' stop at the shorter. "ab" ^ "  " gives "AB".
            if (!a.isNum && !b.isNum && spend(a.str.size() + b.str.size())) {
                std::string s;
                const size_t n =
                    op == '|' ? std::max(a.str.size(), b.str.size()) : std::min(a.str.size(), b.str.size());
                s.resize(n);
                for (size_t i = 0; i < n; ++i) {
                    const unsigned char ca = i < a.str.size() ? a.str[i] : 0;
                    const unsigned char cb = i < b.str.size() ? b.str[i] : 0;
                    s[i] = char(op == '^' ? (ca ^ cb) : op == '|' ? (ca | cb) : (ca & cb));
                }
                return knownString(std::move(s), true);
            }
            return Value();
        }
        Value r = tainted(a.taint | b.taint, a.lead || b.lead);
        // Input XORed with a key: the usual way tool kits hide their payload.
        if (op == '^' && (r.taint & Input) &&
            (a.known || b.known || !(a.taint & Input) || !(b.taint & Input)))
            r.taint |= Decrypted;
        return r;
    }

    Value arithmetic(const std::string& op, const Value& a, const Value& b)
    {
        long long x = 0, y = 0;
        // Only numbers or numeric strings on both sides give a result: "3" * 4 gives 12, while
        // division or remainder by zero and shifts outside 0 to 62 give an unknown clean value.
        const bool na = a.known && (a.isNum || numericText(a.str, x));
        const bool nb = b.known && (b.isNum || numericText(b.str, y));
        if (na && nb) {
            x = a.isNum ? a.num : x;
            y = b.isNum ? b.num : y;
            if (is(op, "+"))
                return numberValue(x + y);
            if (is(op, "-"))
                return numberValue(x - y);
            if (is(op, "*"))
                return numberValue(x * y);
            if (is(op, "/") && y != 0)
                return numberValue(x / y);
            if (is(op, "%") && y != 0)
                return numberValue(x % y);
            if (is(op, "<<") && y >= 0 && y < 63)
                return numberValue(x << y);
            if (is(op, ">>") && y >= 0 && y < 63)
                return numberValue(x >> y);
        }
        return Value();
    }

    // Calls -----------------------------------------------------------------

    static std::string stringOf(const Value& v) { return v.known ? v.str : std::string(); }

    // True when at least n arguments exist and the first n are known.
    bool allKnown(const std::vector<Value>& args, size_t n) const
    {
        if (args.size() < n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (!args[i].known)
                return false;
        return true;
    }

    // Folds a call of a string function on known arguments.
    bool fold(const std::string& f, const std::vector<Value>& args, Value& out)
    {
        if (args.empty())
            return false;
        const Value& a = args[0];
        auto done = [&](std::string s) {
            if (s.size() > kMaxKnown || !spend(s.size()))
                return false;
            out = knownString(std::move(s), true);
            return true;
        };
        if (is(f, "chr") && a.known) {
            long long n = a.isNum ? a.num : 0;
            if (!a.isNum && !numericText(a.str, n))
                return false;
            // The byte is the number modulo 256 made non-negative: chr(321) gives 'A', chr(-1)
            // gives byte 255.
            return done(std::string(1, char(((n % 256) + 256) % 256)));
        }
        if (is(f, "ord") && a.known && !a.str.empty() && !a.isNum) {
            out = numberValue((unsigned char)a.str[0]);
            return true;
        }
        // One argument is the list; with two, whichever argument is an array is the list and the
        // other the glue, as PHP accepts both orders.
        if ((is(f, "implode") || is(f, "join"))) {
            const Value* glue = nullptr;
            const Value* list = nullptr;
            if (args.size() == 1)
                list = &a;
            else if (args[0].arr)
                list = &args[0], glue = &args[1];
            else
                glue = &args[0], list = &args[1];
            if (!list->arr || (glue && !glue->known))
                return false;
            std::string s;
            for (size_t i = 0; i < list->arr->size(); ++i) {
                const Value& e = (*list->arr)[i];
                if (!e.known)
                    return false;
                if (i && glue)
                    s += glue->str;
                s += e.str;
                if (s.size() > kMaxKnown)
                    return false;
            }
            return done(std::move(s));
        }
        if (!a.known)
            return false;
        const std::string& s = a.str;
        if (is(f, "strrev"))
            return done(std::string(s.rbegin(), s.rend()));
        if (is(f, "str_rot13"))
            return done(Decoder::rot13(s));
        if (is(f, "strtolower") || is(f, "strtoupper")) {
            std::string r = s;
            for (char& c : r)
                c = char(is(f, "strtolower") ? std::tolower((unsigned char)c)
                                             : std::toupper((unsigned char)c));
            return done(std::move(r));
        }
        if (is(f, "ucfirst") && !s.empty()) {
            std::string r = s;
            r[0] = char(std::toupper((unsigned char)r[0]));
            return done(std::move(r));
        }
        // Only the one-argument form, which trims whitespace.
        if ((is(f, "trim") || is(f, "ltrim") || is(f, "rtrim")) && args.size() == 1) {
            size_t b = 0, e = s.size();
            if (!is(f, "rtrim"))
                while (b < e && std::isspace((unsigned char)s[b]))
                    ++b;
            if (!is(f, "ltrim"))
                while (e > b && std::isspace((unsigned char)s[e - 1]))
                    --e;
            return done(s.substr(b, e - b));
        }
        if (is(f, "base64_decode")) {
            std::string r;
            return decodeBase64(s, r) && done(std::move(r));
        }
        if (is(f, "hex2bin")) {
            std::string r;
            return decodeHex(s, r) && done(std::move(r));
        }
        if (is(f, "urldecode") || is(f, "rawurldecode")) {
            std::string r;
            for (size_t i = 0; i < s.size(); ++i) {
                if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1]) &&
                    std::isxdigit((unsigned char)s[i + 2])) {
                    r += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    // '+' becomes a space only for urldecode.
                    r += is(f, "urldecode") && s[i] == '+' ? ' ' : s[i];
                }
            }
            return done(std::move(r));
        }
        if (is(f, "gzinflate") || is(f, "gzuncompress") || is(f, "gzdecode")) {
            std::string r;
            return Decoder::inflateAny(s, r, kMaxKnown) && done(std::move(r));
        }
        // An 'H' format decodes its hex argument; 'C*' or 'c*' packs known numbers as bytes; any
        // other format is not folded.
        if (is(f, "pack") && args.size() >= 2) {
            if ((is(s, "H*") || (s.size() > 1 && s[0] == 'H')) && args[1].known) {
                std::string r;
                return decodeHex(args[1].str, r) && done(std::move(r));
            }
            if (is(s, "C*") || is(s, "c*")) {
                std::string r;
                for (size_t i = 1; i < args.size(); ++i) {
                    if (!args[i].known || !args[i].isNum)
                        return false;
                    r += char(args[i].num & 0xFF);
                }
                return done(std::move(r));
            }
            return false;
        }
        // A negative start counts from the end and a negative length stops that many bytes before
        // it: substr('abcdef', -3, 2) starts at 3 with length 2 and gives "de".
        if (is(f, "substr") && args.size() >= 2 && args[1].known && args[1].isNum) {
            long long start = args[1].num;
            const long long size = (long long)s.size();
            if (start < 0)
                start = std::max(0LL, size + start);
            if (start > size)
                return done("");
            long long len = size - start;
            if (args.size() >= 3) {
                if (!args[2].known || !args[2].isNum)
                    return false;
                len =
                    args[2].num < 0 ? std::max(0LL, size - start + args[2].num) : std::min(len, args[2].num);
            }
            return done(s.substr(size_t(start), size_t(len)));
        }
        // Search and replacement may be strings or arrays of known strings; needles are replaced
        // in order, a single replacement string serves every needle, missing ones count as empty,
        // and empty needles are skipped.
        if ((is(f, "str_replace") || is(f, "str_ireplace")) && args.size() >= 3 && args[2].known) {
            std::vector<std::string> from, to;
            auto collect = [](const Value& v, std::vector<std::string>& out) {
                if (v.known) {
                    out.push_back(v.str);
                    return true;
                }
                if (!v.arr)
                    return false;
                for (const Value& e : *v.arr) {
                    if (!e.known)
                        return false;
                    out.push_back(e.str);
                }
                return true;
            };
            if (!collect(args[0], from) || !collect(args[1], to))
                return false;
            std::string r = args[2].str;
            for (size_t i = 0; i < from.size(); ++i) {
                const std::string& needle = from[i];
                const std::string with =
                    args[1].known ? args[1].str : (i < to.size() ? to[i] : std::string());
                if (needle.empty())
                    continue;
                std::string next;
                size_t pos = 0, hit;
                while ((hit = r.find(needle, pos)) != std::string::npos) {
                    next.append(r, pos, hit - pos);
                    next += with;
                    pos = hit + needle.size();
                    if (next.size() > kMaxKnown)
                        return false;
                }
                next.append(r, pos, std::string::npos);
                r = std::move(next);
            }
            return done(std::move(r));
        }
        // Each byte is mapped through the first matching byte of from, over the shorter of the two
        // tables: strtr('abc', 'ab', 'xy') gives "xyc".
        if (is(f, "strtr") && args.size() == 3 && args[1].known && args[2].known) {
            std::string r = s;
            const std::string& from = args[1].str;
            const std::string& to = args[2].str;
            const size_t n = std::min(from.size(), to.size());
            for (char& c : r) {
                for (size_t i = 0; i < n; ++i) {
                    if (c == from[i]) {
                        c = to[i];
                        break;
                    }
                }
            }
            return done(std::move(r));
        }
        // Only %%, %s and %c are folded; any other conversion, or a missing or unknown argument,
        // gives up.
        if (is(f, "sprintf") && s.size() < 256) {
            std::string r;
            size_t next = 1;
            for (size_t i = 0; i < s.size(); ++i) {
                if (s[i] != '%') {
                    r += s[i];
                    continue;
                }
                if (i + 1 < s.size() && s[i + 1] == '%') {
                    r += '%';
                    ++i;
                    continue;
                }
                if (i + 1 < s.size() && (s[i + 1] == 's' || s[i + 1] == 'c') && next < args.size() &&
                    args[next].known) {
                    const Value& v = args[next++];
                    r += s[i + 1] == 'c' ? std::string(1, char(v.isNum ? v.num : 0)) : v.str;
                    ++i;
                    continue;
                }
                return false;
            }
            return done(std::move(r));
        }
        // At most 4096 bytes: str_repeat('ab', 3) gives "ababab".
        if (is(f, "str_repeat") && args.size() == 2 && args[1].known && args[1].isNum && args[1].num >= 0 &&
            size_t(args[1].num) * s.size() <= 4096) {
            std::string r;
            for (long long i = 0; i < args[1].num; ++i)
                r += s;
            return done(std::move(r));
        }
        return false;
    }

    // Findings only come from the final pass, and only one per rule.
    void report(bool confirmed, int score, const char* type, const char* advice, const char* rule)
    {
        if (!m_final)
            return;
        for (const Finding& f : findings)
            if (f.rule == rule)
                return;
        Finding f;
        f.confirmed = confirmed;
        f.score = score;
        f.type = type;
        f.advice = advice;
        f.rule = rule;
        // The span runs from the call's first token to the last token read, when a call is being
        // read.
        if (m_callAt < t.size() && p > m_callAt && p <= t.size()) {
            f.offset = t[m_callAt].pos;
            f.length = t[p - 1].pos + t[p - 1].len - t[m_callAt].pos;
        }
        findings.push_back(std::move(f));
    }

    // Null at the top level, where there is no function to summarise.
    Summary* currentSummary()
    {
        if (m_frames.size() < 2)
            return nullptr;
        return &m_summaries[m_frames.back().function];
    }

    // Decrypted input wins over plain request input, and an unpacked blob counts only when neither
    // is present and the code is not known.
    void codeSink(const Value& v, const char* rule)
    {
        if ((v.taint & Stored) && v.lead)
            report(true, 64, "PHPEvalBackdoor", kAdviceStored, "zv_php_flow_stored");
        if (v.taint & Unserialized)
            m_facts.magicSink = true;
        if (v.taint & Remote)
            report(true, 65, "PHPReverseShell", kAdviceRemote, "zv_php_flow_remote");
        if (v.taint & Fetched)
            report(true, 64, "PHPRemoteLoader", kAdviceFetched, "zv_php_flow_fetched");
        if (v.taint & Decrypted)
            report(true, 68, "PHPEncryptedLoader", kAdviceLoader, "zv_php_flow_loader");
        else if (v.taint & kRequest)
            report(true, 66, "PHPEvalBackdoor", kAdviceEval, rule);
        else if ((v.taint & Packed) && !v.known)
            // Code unpacked at run time from a blob the file carries.
            report(true, 62, "PHPEncryptedLoader", kAdviceLoader, "zv_php_flow_unpacked");
        // Parameters that reach the sink are recorded, so a caller passing input through this
        // function is reported.
        if (Summary* s = currentSummary())
            s->toCode |= v.taint & kParamMask;
    }

    void commandSink(const Value& v, const char* rule)
    {
        if (v.taint & Unserialized)
            m_facts.magicSink = true;
        if (v.taint & Remote)
            report(true, 65, "PHPReverseShell", kAdviceRemote, "zv_php_flow_remote");
        if (v.taint & kRequest)
            report(true, 65, "PHPCommandShell", kAdviceCommand, rule);
        if (Summary* s = currentSummary())
            s->toCommand |= v.taint & kParamMask;
    }

    // How a path is spelt: the variable holding it or its known text.
    static std::string pathKey(const Value& v)
    {
        if (!v.lvar.empty() && v.lkey.empty() && v.lvar.compare(0, 2, "->") != 0 && !is(v.lvar, "this") &&
            v.lvar != kAnyVariable)
            return "$" + v.lvar;
        if (v.known && !v.isNum && !v.str.empty())
            return "'" + v.str;
        return std::string();
    }

    // A query of request text on a connection to a server the request named.
    void databaseQuery(const Value& link, const Value& sql, const Value& other)
    {
        // The connection counts as request-chosen from either link argument or from any earlier
        // mysqli or PDO object built from input.
        const bool requestLink = (link.object && (link.taint & Input)) ||
                                 (other.object && (other.taint & Input)) || m_requestServer;
        if (requestLink && (sql.taint & Input) && sql.lead)
            report(true, 66, "PHPDatabaseTool", kAdviceDatabase, "zv_php_flow_database");
    }

    void includeSink(const Value& v)
    {
        if (!m_written.empty() && m_written.count(pathKey(v)))
            report(true, 60, "PHPFileInclude", kAdviceIncludeUpload, "zv_php_flow_include_upload");
        if (!m_fetched.empty() && m_fetched.count(pathKey(v)))
            report(true, 64, "PHPRemoteLoader", kAdviceFetched, "zv_php_flow_fetched");
        // A stream wrapper of the file's own whose reads serve request data.
        if (!m_wrappers.empty() && v.known) {
            const auto read = m_summaries.find("stream_read");
            const std::string path = lower(v.str);
            if (read != m_summaries.end() && (read->second.returns & kRequest))
                for (const std::string& scheme : m_wrappers)
                    if (path.compare(0, scheme.size(), scheme) == 0)
                        report(true, 60, "PHPFileInclude", kAdviceIncludeUpload,
                               "zv_php_flow_include_upload");
        }
        // An uploaded file wins over a path from the request, which only counts when it leads the
        // path.
        if (v.taint & Files)
            report(true, 60, "PHPFileInclude", kAdviceIncludeUpload, "zv_php_flow_include_upload");
        else if ((v.taint & Input) && v.lead)
            report(false, 46, "PHPFileInclude", kAdviceInclude, "zv_php_flow_include");
        else if (v.known ? (v.str.compare(0, 11, "php://input") == 0 || v.str.compare(0, 5, "data:") == 0)
                         : ((v.taint & Input) && v.prefix.compare(0, 5, "data:") == 0))
            report(true, 60, "PHPFileInclude", kAdviceIncludeUpload, "zv_php_flow_include_upload");
        // Only parameters that lead the path are recorded.
        if (Summary* s = currentSummary())
            if (v.lead)
                s->toInclude |= v.taint & kParamMask;
    }

    // A path the request chooses: named by its input, or that starts with an
    // uploaded file's own name. An upload kept under its name in the
    // application's own folder is ordinary.
    static bool chosenPath(const Value& path)
    {
        return (path.taint & Input) || ((path.taint & Files) && path.lead);
    }

    Value userCall(const std::string& f, const std::vector<Value>& args)
    {
        const auto it = m_summaries.find(f);
        if (it == m_summaries.end())
            return Value();
        const Summary sum = it->second; // a copy: the map may grow below
        // The return taint without parameter bits, then each returned parameter adds its argument:
        // for function w($a) { return $a; }, w($_GET['x']) comes back tainted by Input.
        Value r = tainted(sum.returns & ~kParamMask, sum.returnsLead);
        if (sum.byteMarks == 3 && !args.empty() &&
            std::all_of(args.begin(), args.end(), [](const Value& a) { return a.known; }))
            r.taint |= OwnDecoded;
        for (size_t i = 0; i < args.size() && i < 8; ++i) {
            const std::uint32_t bit = 1u << (ParamShift + i);
            const Value& a = args[i];
            // A parameter that reaches code or commands makes its argument a sink here, and the
            // caller's own parameters in it are recorded in the caller's summary.
            if ((sum.toCode & bit) || (sum.toCommand & bit)) {
                if (a.taint & Unserialized)
                    m_facts.magicSink = true;
                if ((sum.toCode & bit) && (a.taint & Stored) && a.lead)
                    report(true, 64, "PHPEvalBackdoor", kAdviceStored, "zv_php_flow_stored");
                if (a.taint & Decrypted)
                    report(true, 68, "PHPEncryptedLoader", kAdviceLoader, "zv_php_flow_loader");
                else if (a.taint & kRequest)
                    report(true, 63, "PHPTaintedExecution", kAdviceWrapper, "zv_php_flow_wrapper");
                if (Summary* s = currentSummary()) {
                    if (sum.toCode & bit)
                        s->toCode |= a.taint & kParamMask;
                    if (sum.toCommand & bit)
                        s->toCommand |= a.taint & kParamMask;
                }
            }
            // Include and callee bits only count for arguments that lead their text.
            if ((sum.toInclude & bit) && a.lead)
                includeSink(a);
            if ((sum.toCallee & bit) && a.lead) {
                if (a.taint & kRequest)
                    report(true, 64, "PHPVariableFunction", kAdviceCallee, "zv_php_flow_callee");
                if (Summary* s = currentSummary())
                    s->toCallee |= a.taint & kParamMask;
            }
            if (sum.returns & bit) {
                r.taint |= a.taint;
                r.lead = r.lead || a.lead;
            }
        }
        return r;
    }

    // A call through a value: $f(...), $_GET['a'](...), ('as'.'sert')(...).
    Value dynamicCall(const Value& callee, const std::vector<Value>& args, size_t calleeStart,
                      size_t calleeEnd)
    {
        // A callee named by the request, unless the value is an object.
        if ((callee.taint & kRequest) && callee.lead && !callee.object)
            report(true, 64, "PHPVariableFunction", kAdviceCallee, "zv_php_flow_callee");
        if ((callee.taint & Unserialized) && callee.lead && !callee.object && !args.empty())
            m_facts.magicSink = true;
        // A name the file decodes from its own literals at run time.
        if (!callee.known && (callee.taint & OwnDecoded) && !callee.object)
            report(true, 58, "PHPObfuscatedName", kAdviceName, "zv_php_flow_hidden_name");
        // A parameter called with arguments: the caller chooses the function.
        if (!callee.known && (callee.taint & kParamMask) && callee.lead && !callee.object && !args.empty())
            if (Summary* s = currentSummary())
                s->toCallee |= callee.taint & kParamMask;
        // An object called like a function runs __invoke, whatever its class.
        if (callee.object && m_summaries.count("__invoke"))
            return userCall("__invoke", args);
        if (callee.known && callee.str.compare(0, 9, "{closure}") == 0)
            return userCall(callee.str, args);
        // Only a known identifier of at most 40 bytes is called by name.
        if (!callee.known || callee.isNum || !isIdentifier(callee.str, 40))
            return Value();
        const std::string name = lower(callee.str);
        // Spell the call with its name so the rules read it too.
        if (m_final)
            replace(calleeStart, calleeEnd, name);
        interesting = interesting || isInterestingName(name);
        return call(name, args, true, callee.transformed);
    }

    Value call(const std::string& f, const std::vector<Value>& args, bool dynamic, bool hiddenName)
    {
        // A missing argument gives a shared empty Value.
        auto arg = [&](size_t i) -> const Value& {
            static const Value kNone;
            return i < args.size() ? args[i] : kNone;
        };

        // Calls of chr and ord mark the enclosing function; both together mark it as a byte
        // decoder.
        if (is(f, "chr") || is(f, "ord"))
            if (Summary* s = currentSummary())
                s->byteMarks |= is(f, "chr") ? 1 : 2;
        if (isCodeSink(f)) {
            runsCode = true;
            codeSink(is(f, "create_function") ? arg(1) : arg(0), "zv_php_flow_eval");
            if (hiddenName)
                report(true, 58, "PHPObfuscatedName", kAdviceName, "zv_php_flow_hidden_name");
            return Value();
        }
        if (isCommandSink(f)) {
            commandSink(arg(0), "zv_php_flow_command");
            if (is(f, "pcntl_exec"))
                commandSink(arg(1), "zv_php_flow_command");
            if (hiddenName)
                report(true, 58, "PHPObfuscatedName", kAdviceName, "zv_php_flow_hidden_name");
            return Value();
        }
        if (is(f, "preg_replace") || is(f, "mb_ereg_replace") || is(f, "mb_eregi_replace")) {
            const Value& pat = arg(0);
            bool evalFlag = false;
            // The /e modifier is looked for after the last closing delimiter: '/a/e' has '/' at 0
            // and 2, and an 'e' after 2. The mb_ functions take their options in the fourth
            // argument.
            if (pat.known && is(f, "preg_replace") && pat.str.size() > 2) {
                const char delim = pat.str[0];
                const char close = delim == '(' ? ')' : delim == '{' ? '}' : delim == '[' ? ']' : delim;
                const size_t end = pat.str.rfind(close);
                if (end != std::string::npos && end > 0)
                    evalFlag = pat.str.find('e', end + 1) != std::string::npos;
            } else if (!is(f, "preg_replace") && arg(3).known) {
                evalFlag = arg(3).str.find('e') != std::string::npos;
            }
            if ((evalFlag && ((arg(1).taint | arg(2).taint) & kRequest)) ||
                ((pat.taint & kRequest) && pat.lead))
                report(true, 62, "PHPPregReplaceExec", kAdvicePreg, "zv_php_flow_preg_eval");
            // A replacement that is itself a call of eval or assert: code a
            // match only hides (a real /e replacement formats the match).
            if (evalFlag && arg(1).known && !arg(1).isNum) {
                const std::string code = lower(arg(1).str);
                size_t i = code.find_first_not_of(" \t\r\n@");
                if (i != std::string::npos &&
                    (code.compare(i, 5, "eval(") == 0 || code.compare(i, 7, "assert(") == 0))
                    report(true, 62, "PHPPregReplaceExec", kAdvicePreg, "zv_php_flow_preg_eval");
            }
            if (evalFlag)
                runsCode = true;
            return tainted(arg(2).taint, arg(2).lead);
        }
        // Functions that take a callback: callbackIndex gives its position, -1 meaning the last
        // argument.
        const int cb = callbackIndex(f);
        if (cb != -2 && !args.empty()) {
            const size_t ci = cb < 0 ? args.size() - 1 : size_t(cb);
            const Value& callback = arg(ci);
            bool otherInput = false;
            for (size_t i = 0; i < args.size(); ++i)
                if (i != ci)
                    otherInput = otherInput || (args[i].taint & kRequest);
            // [$object, 'method'] names its method itself: whatever the object, no
            // function of the request's choosing runs.
            const bool namedMethod = callback.arr && callback.arr->size() == 2 && (*callback.arr)[1].known;
            if ((callback.taint & kRequest) && callback.lead && !namedMethod)
                report(true, 64, "PHPCallbackBackdoor", kAdviceCallback, "zv_php_flow_callback");
            // usort(...$_GET): the request fills every argument, the callback too.
            for (const Value& a : args)
                if (a.spread && (a.taint & kRequest) && a.lead)
                    report(true, 64, "PHPCallbackBackdoor", kAdviceCallback, "zv_php_flow_callback");
            if (callback.arr ? callback.arr->size() == 2 && ((*callback.arr)[1].taint & Unserialized)
                             : (callback.taint & Unserialized) && callback.lead)
                m_facts.magicSink = true;
            if (callback.known && !callback.isNum) {
                const std::string name = lower(callback.str);
                if (isCodeSink(name) || isCommandSink(name)) {
                    if (otherInput)
                        report(true, 64, "PHPCallbackBackdoor", kAdviceCallback, "zv_php_flow_callback");
                    if (callback.transformed)
                        report(true, 58, "PHPObfuscatedName", kAdviceName, "zv_php_flow_hidden_name");
                }
            }
            // A string function mapped over known texts gives a known list, unless any element
            // fails to fold.
            if (is(f, "array_map") && args.size() == 2 && callback.known && args[1].arr) {
                // A string function mapped over known texts: the mapped list is known too.
                static const std::unordered_set<std::string> kPure = {
                    "chr",       "strrev",        "strtolower", "strtoupper", "ucfirst",     "trim",
                    "str_rot13", "base64_decode", "hex2bin",    "urldecode",  "rawurldecode"};
                const std::string name = lower(callback.str);
                if (kPure.count(name)) {
                    Value list;
                    list.arr = std::make_shared<std::vector<Value>>();
                    for (const Value& e : *args[1].arr) {
                        Value r;
                        if (!fold(name, std::vector<Value>{e}, r))
                            break;
                        list.arr->push_back(std::move(r));
                    }
                    if (list.arr->size() == args[1].arr->size())
                        return list;
                }
            }
            if ((callback.taint & kParamMask) && callback.lead && !namedMethod)
                if (Summary* s = currentSummary())
                    s->toCallee |= callback.taint & kParamMask;
            if (callback.object && is(f, "call_user_func") && m_summaries.count("__invoke")) {
                std::vector<Value> rest(args.begin() + 1, args.end());
                return userCall("__invoke", rest);
            }
            // A function or method of this file, by name: followed like a direct call.
            std::string target;
            // "Class::method" or "ns\fn" keep only their last part.
            if (callback.known && !callback.isNum && callback.str.size() < 128) {
                target = lower(callback.str);
                const size_t cut = target.find_last_of(":\\");
                if (cut != std::string::npos)
                    target.erase(0, cut + 1);
            } else if (namedMethod && !(*callback.arr)[1].isNum) {
                target = lower((*callback.arr)[1].str);
            }
            if (!target.empty() && m_summaries.count(target) && !isCodeSink(target) &&
                !isCommandSink(target)) {
                std::vector<Value> rest;
                // The array forms pass the elements of their second argument; an unknown array
                // stands for four arguments.
                if (is(f, "call_user_func_array") || is(f, "forward_static_call_array")) {
                    if (arg(1).arr)
                        rest = *arg(1).arr;
                    else
                        rest.assign(4, tainted(arg(1).taint, arg(1).lead));
                } else {
                    // Direct arguments, or the elements of the arrays it walks.
                    const bool direct = is(f, "call_user_func") || is(f, "forward_static_call") ||
                                        is(f, "register_shutdown_function") ||
                                        is(f, "register_tick_function");
                    for (size_t i = 0; i < args.size() && rest.size() < 8; ++i)
                        if (i != ci)
                            rest.push_back(direct ? args[i] : tainted(args[i].taint, args[i].lead));
                    // usort and its kin call the comparator with two elements, so the first
                    // argument is passed twice.
                    if (f[0] == 'u' && !rest.empty()) // usort and kin compare two elements
                        rest.push_back(rest[0]);
                }
                // Remembered so that a later trigger_error() or user_error() runs the handler.
                if (is(f, "set_error_handler"))
                    m_errorHandler = target;
                Value r = userCall(target, rest);
                if (is(f, "call_user_func") || is(f, "call_user_func_array"))
                    return r;
            }
            if (is(f, "call_user_func") || is(f, "call_user_func_array"))
                return Value();
        }
        // Writing request content under a request-chosen name is reported; the path is also
        // remembered so a later include of it is caught.
        if (is(f, "file_put_contents")) {
            if (chosenPath(arg(0)) && (arg(1).taint & kRequest))
                report(true, 60, "PHPUploadBackdoor", kAdviceWrite, "zv_php_flow_write");
            // A file of the request's content: included later, it runs like an upload.
            const std::string path = pathKey(arg(0));
            if ((arg(1).taint & kRequest) && !path.empty() && m_written.size() < 64)
                m_written.insert(path);
            if ((arg(1).taint & Fetched) && !path.empty() && m_fetched.size() < 64)
                m_fetched.insert(path);
            return Value();
        }
        if (is(f, "fopen")) {
            if (arg(0).known && lower(arg(0).str).compare(0, 11, "php://input") == 0)
                return tainted(Input);
            Value h;
            // A handle opened for writing (w, a, x or +) on a request-chosen path; fwrite() then
            // checks what goes into it.
            if (chosenPath(arg(0)) && arg(1).known && arg(1).str.find_first_of("wax+") != std::string::npos)
                h.taint = InputHandle;
            return h;
        }
        if (is(f, "fwrite") || is(f, "fputs")) {
            if ((arg(0).taint & InputHandle) && (arg(1).taint & kRequest))
                report(true, 60, "PHPUploadBackdoor", kAdviceWrite, "zv_php_flow_write");
            return Value();
        }
        if (is(f, "move_uploaded_file") || is(f, "copy") || is(f, "rename")) {
            // copy() and move_uploaded_file() of a request source to a request-chosen lead
            // destination; rename() is read but never reported.
            if ((arg(0).taint & kRequest) && (arg(1).taint & kRequest) && arg(1).lead && !is(f, "rename"))
                report(true, 60, "PHPUploadBackdoor", kAdviceWrite, "zv_php_flow_write");
            return Value();
        }
        if ((is(f, "parse_str") || is(f, "mb_parse_str")) && args.size() == 2) {
            // The fields of the query land in the second argument.
            if (arg(0).taint)
                assign(arg(1).lvar, arg(1).lkey, tainted(arg(0).taint, arg(0).lead));
            return Value();
        }
        if (is(f, "extract") || is(f, "import_request_variables") ||
            ((is(f, "parse_str") || is(f, "mb_parse_str")) && args.size() == 1)) {
            // Any request data, or a superglobal array, pulled into local variables.
            if (is(f, "import_request_variables") || (arg(0).taint & Input) || !arg(0).superglobal.empty())
                m_frames.back().inputVariables = true;
            return Value();
        }
        if (is(f, "getenv")) {
            // Only HTTP_* names read request headers.
            if (arg(0).known && arg(0).str.compare(0, 5, "HTTP_") == 0)
                return tainted(Input);
            return Value();
        }
        // Sockets to a request-named host, with an endless loop, make the flood finding in
        // analysePhp.
        if ((is(f, "fsockopen") || is(f, "pfsockopen") || is(f, "stream_socket_client")) &&
            (arg(0).taint & Input))
            socketToInput = true;
        if (is(f, "fsockopen") || is(f, "pfsockopen") || is(f, "stream_socket_client") ||
            is(f, "socket_create") || is(f, "socket_accept") || is(f, "stream_socket_accept"))
            return tainted(Socket, false);
        if ((is(f, "fgets") || is(f, "fread") || is(f, "fgetc") || is(f, "socket_read") ||
             is(f, "stream_get_line") || is(f, "stream_get_contents") || is(f, "fgetss")) &&
            (arg(0).taint & Socket))
            return tainted(Remote);
        if (is(f, "getallheaders") || is(f, "apache_request_headers"))
            return tainted(Input);
        if (is(f, "exif_read_data") || is(f, "read_exif_data") || is(f, "iptcparse") ||
            is(f, "getimagesize") || is(f, "getimagesizefromstring")) {
            // An image's metadata is whatever its author wrote.
            if (args.size() > 1 && !arg(1).lvar.empty() &&
                (is(f, "getimagesize") || is(f, "getimagesizefromstring")))
                assign(arg(1).lvar, arg(1).lkey, tainted(Input));
            return tainted(Input);
        }
        // Recipient and body from the request; m_requestLoop decides between many recipients and
        // one.
        if (is(f, "mail") && (arg(0).taint & Input) && (arg(2).taint & Input)) {
            // Recipient and text both from the request; over a list of them, spam.
            if (m_requestLoop)
                report(true, 64, "PHPMassMailer", kAdviceMailer, "zv_php_flow_mailer");
            else
                report(false, 40, "PHPMassMailer", kAdviceMailerOne, "zv_php_flow_mailer");
        }
        // A link value with class "mysqli", so member() checks its queries too;
        // mysqli_real_connect takes the link first, so its host is the second argument.
        if (is(f, "mysqli_connect") || is(f, "mysql_connect") || is(f, "mysql_pconnect") ||
            is(f, "pg_connect") || is(f, "mysqli_real_connect")) {
            Value link;
            link.object = true;
            link.str = "mysqli";
            link.taint = (arg(0).taint | arg(1).taint) & Input;
            if (is(f, "mysqli_real_connect"))
                link.taint = (arg(1).taint | arg(2).taint) & Input;
            return link;
        }
        // mysql_query takes the query first and the link second; the others take the link first.
        if (is(f, "mysqli_query") || is(f, "mysql_query") || is(f, "pg_query") || is(f, "mysqli_multi_query"))
            databaseQuery(arg(0), is(f, "mysql_query") ? arg(0) : arg(1),
                          is(f, "mysql_query") ? arg(1) : arg(0));
        if (is(f, "file_get_contents") && arg(0).known &&
            lower(arg(0).str).compare(0, 11, "php://input") == 0)
            return tainted(Input);
        // Code kept on another server: the file is only its loader.
        if ((is(f, "file_get_contents") || is(f, "file") || is(f, "curl_init")) && arg(0).known &&
            !arg(0).isNum) {
            const std::string url = lower(arg(0).str);
            if (url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0 ||
                url.compare(0, 6, "ftp://") == 0)
                return tainted(Fetched);
        }
        if (is(f, "curl_exec"))
            return tainted(arg(0).taint & Fetched);
        if (is(f, "openssl_decrypt") || is(f, "mcrypt_decrypt") || is(f, "sodium_crypto_secretbox_open")) {
            // mcrypt_decrypt takes its data third; the others take it first.
            const Value& data = is(f, "mcrypt_decrypt") ? arg(2) : arg(0);
            if (data.taint & Input)
                return tainted(Input | Decrypted);
            return Value();
        }

        if ((is(f, "trigger_error") || is(f, "user_error")) && !m_errorHandler.empty())
            // The handler gets the message as its second argument.
            userCall(m_errorHandler, std::vector<Value>{numberValue(1024), arg(0)});
        if (is(f, "stream_wrapper_register") && arg(0).known && m_wrappers.size() < 8)
            m_wrappers.push_back(lower(arg(0).str) + "://");
        if (is(f, "unserialize") && (arg(0).taint & (kRequest | Decrypted)) && m_facts.magicSink)
            // Input rebuilt into objects of this file's classes, one of which
            // runs its own properties when PHP wakes, prints or destroys it.
            report(true, 62, "PHPUnserializeBackdoor", kAdviceUnserialize, "zv_php_flow_unserialize");
        // Inside a function, its own parameters: one bit for func_get_arg with a known index under
        // 8, all eight otherwise.
        if ((is(f, "func_get_args") || is(f, "func_get_arg")) && m_frames.size() > 1) {
            // The function's own parameters, as a list or one of them.
            if (is(f, "func_get_arg"))
                return arg(0).isNum && arg(0).num >= 0 && arg(0).num < 8
                           ? tainted(1u << (ParamShift + unsigned(arg(0).num)))
                           : tainted(kParamMask);
            Value list = tainted(kParamMask);
            list.arr = std::make_shared<std::vector<Value>>();
            for (unsigned i = 0; i < 8; ++i)
                list.arr->push_back(tainted(1u << (ParamShift + i)));
            return list;
        }
        // Folding comes after the special cases and before the file's own functions, validators
        // and pass-through.
        Value folded;
        if (fold(f, args, folded))
            return folded;
        if (m_summaries.count(f))
            return userCall(f, args);
        (void)dynamic;
        if (isValidator(f))
            return Value();
        if (passesThrough(f)) {
            // The data argument: the subject of a replacement, else the first.
            size_t di = 0;
            // The data argument: the subject of a replacement, the second argument of implode,
            // explode, pack or preg_split when there are two, else the first.
            if (is(f, "str_replace") || is(f, "str_ireplace") || is(f, "preg_replace"))
                di = 2;
            else if (is(f, "implode") || is(f, "join") || is(f, "explode") || is(f, "pack") ||
                     is(f, "preg_split"))
                di = args.size() > 1 ? 1 : 0;
            // File handles and sockets do not pass through as data.
            Value r = tainted(arg(di).taint & ~(InputHandle | Socket), arg(di).lead);
            // These combine every argument, so all taints join.
            if (is(f, "implode") || is(f, "join") || is(f, "sprintf") || is(f, "vsprintf") ||
                is(f, "array_merge"))
                for (const Value& a : args)
                    r.taint |= a.taint & ~InputHandle;
            // Reading a file gives its content: only an uploaded file's taint carries, not a
            // request-chosen path.
            if (is(f, "file_get_contents") || is(f, "file") || is(f, "readfile"))
                r = tainted(arg(0).taint & Files, true); // reading an uploaded file yields its content
            if (is(f, "array_values") || is(f, "array_slice") || is(f, "array_reverse") || is(f, "reset") ||
                is(f, "end") || is(f, "current"))
                r.arr = arg(0).arr;
            // These were not folded, so their results are never known here.
            if (is(f, "strrev") || is(f, "str_rot13") || is(f, "base64_decode"))
                r.known = false;
            return r;
        }
        return Value();
    }

    const std::vector<Token>& t;
    const std::vector<std::vector<Php::StrPart>>& parts;
    const std::vector<std::int8_t>& m_precedence;
    std::unordered_map<std::string, Summary>& m_summaries;
    const std::unordered_set<std::string>& m_formFields;
    FileFacts& m_facts;
    const bool m_final;

public:
private:
    std::vector<Frame> m_frames;
    std::unordered_map<std::string, Value> m_properties;
    std::unordered_set<std::string> m_written; // paths (pathKey) written with request content
    std::unordered_set<std::string> m_fetched; // paths (pathKey) written with downloaded content
    std::string m_errorHandler;                // the file's own function set_error_handler() named
    std::vector<std::string> m_wrappers;       // schemes of stream wrappers the file registers
    bool m_requestLoop = false;                // a foreach over a list from the request ran
    bool m_requestServer = false;              // a database connection to a server the request named
    // The current token index.
    size_t p = 0;
    int m_depth = 0;
    int m_guarded = 0;            // inside the statement of a branch without braces
    size_t m_callAt = size_t(-1); // the first token of the call being evaluated
    std::vector<int> m_blocks;    // the open blocks, innermost last
    int m_blockSerial = 0;
    std::vector<std::string> m_checked; // expressions this statement tested with is_numeric() and the like
    std::vector<std::string> m_pendingChecks; // an if's tests, for the block that follows
    // Current recursion depth of expr(), capped by kMaxDepth.
    int m_nesting = 0;
    // Bytes spent on folded strings so far; see spend().
    size_t m_folded = 0;
    int m_blobChecks = 0; // long literals read for encoded data, bounded per file
};

// The names of the fields a page's own forms send ("name=cmd").
std::unordered_set<std::string> formFields(const std::string& text)
{
    std::unordered_set<std::string> names;
    const size_t n = text.size();
    for (size_t i = 1; i + 5 < n && names.size() < 512; ++i) {
        if ((text[i] != 'n' && text[i] != 'N') || strncasecmp(text.data() + i, "name", 4) != 0 ||
            std::isalnum((unsigned char)text[i - 1]) || text[i - 1] == '_' || text[i - 1] == '$')
            continue;
        size_t j = i + 4;
        while (j < n && text[j] == ' ')
            ++j;
        if (j >= n || text[j] != '=')
            continue;
        ++j;
        while (j < n && (text[j] == ' ' || text[j] == '"' || text[j] == '\'' || text[j] == '\\'))
            ++j;
        const size_t b = j;
        while (j < n && j - b < 40 && (std::isalnum((unsigned char)text[j]) || text[j] == '_'))
            ++j;
        if (j > b && !std::isdigit((unsigned char)text[b]))
            names.insert(text.substr(b, j - b));
        // The scan resumes after the name just read.
        i = j;
    }
    return names;
}

// Shannon entropy in bits per byte, from 0 for one repeated byte up to 8.
double entropy(const std::string& s)
{
    size_t counts[256] = {};
    for (unsigned char c : s)
        ++counts[c];
    double h = 0;
    for (size_t c : counts) {
        if (!c)
            continue;
        const double q = double(c) / double(s.size());
        h -= q * std::log2(q);
    }
    return h;
}

// A long literal of encoded text (base64 or hex) with high entropy.
bool isPackedBlob(const std::string& s)
{
    // At least 2000 bytes, at least 97 percent of them base64 characters or line breaks, and
    // entropy of the first 64 KiB of at least 5.3.
    if (s.size() < 2000)
        return false;
    size_t encoded = 0;
    for (unsigned char c : s)
        if (std::isalnum(c) || c == '+' || c == '/' || c == '=' || c == '\n' || c == '\r')
            ++encoded;
    return encoded * 100 >= s.size() * 97 && entropy(s.substr(0, 65536)) >= 5.3;
}

// Starts with "<?php" and a newline. A replacement stands for tokens from its index up to its end,
// End tokens become ';', a space separates two pieces that would otherwise join into one word, and
// ';', '{' and '}' end a line.
std::string normalisedText(const Php::Tokens& tokens, const std::string& text,
                           const std::vector<Replacement>& replacements)
{
    std::string out = "<?php\n";
    out.reserve(text.size() / 2);
    auto wordChar = [](char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '$'; };
    const auto& list = tokens.list;
    for (size_t i = 0; i < list.size();) {
        std::string piece;
        if (i < replacements.size() && replacements[i].end > i) {
            piece = replacements[i].text;
            i = replacements[i].end;
        } else {
            const Token& tok = list[i];
            piece = tok.kind == TokKind::End ? std::string(";") : text.substr(tok.pos, tok.len);
            ++i;
        }
        if (piece.empty())
            continue;
        if (!out.empty() && wordChar(out.back()) && wordChar(piece[0]))
            out += ' ';
        out += piece;
        if (is(piece, ";") || is(piece, "{") || is(piece, "}"))
            out += '\n';
    }
    return out;
}

// Bytes of encoded data in one stretch that make a text worth analysing.
constexpr size_t kEncodedRun = 2000;

// A stretch of kEncodedRun letters, digits, '+' or '/' that only quotes, dots
// and line breaks cut (a blob cut into glued lines). Such a stretch spans at
// least kEncodedRun bytes without any other byte, so one byte in every
// kEncodedRun is probed and only the stretch around a probe that could lie in
// one is counted: on code the probes almost always land on a blank or a
// bracket.
bool hasEncodedRun(const std::string& text)
{
    static const auto kClass = [] {
        std::array<char, 256> c{}; // 0 breaks a stretch, 1 encoded, 2 glue
        for (int b = 0; b < 256; ++b)
            c[b] = std::isalnum(b) || b == '+' || b == '/' ? 1 : 0;
        for (char b : {'\'', '"', '.', '\r', '\n'})
            c[(unsigned char)b] = 2;
        return c;
    }();
    const char* d = text.data();
    const size_t n = text.size();
    auto breaks = [&](size_t i) { return kClass[(unsigned char)d[i]] == 0; };
    size_t from = 0; // a stretch cannot start before this
    // The first probe sits at byte kEncodedRun - 1. A breaking byte at a probe means no run covers
    // it, so a run must start after it and the next probe can be kEncodedRun further on.
    for (size_t probe = kEncodedRun - 1; probe < n;) {
        if (breaks(probe)) {
            from = probe + 1;
            probe += kEncodedRun;
            continue;
        }
        size_t at = probe;
        // Walks back to the start of the stretch around the probe, never before from.
        while (at > from && !breaks(at - 1))
            --at;
        size_t run = 0;
        // Counts only encoded bytes; glue bytes continue the stretch without adding to it.
        for (; at < n && !breaks(at); ++at)
            if (kClass[(unsigned char)d[at]] == 1 && ++run >= kEncodedRun)
                return true;
        from = at + 1;
        // The next stretch must start after this one ended, so the next probe skips a run's length
        // past it.
        probe = at + kEncodedRun;
    }
    return false;
}

// Code that never touches the request, a socket or a run-time variable name
// has no flow to follow: most of a framework is skipped after one quick pass
// over its bytes.
bool worthAnalysing(const std::string& text, Marks marks)
{
    // The rules' pass has looked for every mark below already: only the
    // encoded stretch is left to find.
    if (marks == Marks::Found)
        return true;
    // The rules' pass already looked for the marks, so only the encoded stretch is left to find.
    if (marks == Marks::Absent)
        return hasEncodedRun(text);

    struct Mark
    {
        const char* text;
        bool anyCase; // a function name (PHP ignores its case)
    };
    // Enough alone: request input, sockets, names built at run time.
    static const Mark kSources[] = {
        {"$_GET", false},
        {"$_POST", false},
        {"$_REQUEST", false},
        {"$_COOKIE", false},
        {"$_FILES", false},
        {"${", false},
        {"$$", false},
        {"HTTP_", false},
        {"GLOBALS", false},
        {"php://input", true},
        {"getallheaders", true},
        {"apache_request_headers", true},
        {"getenv", true},
        {"exif_read_data", true},
        {"read_exif_data", true},
        {"iptcparse", true},
        {"fsockopen", true},
        {"socket_create", true},
        {"stream_socket_client", true},
        {"extract($_", true},
        {"extract ($_", true},
        {"parse_str", true},
        {"import_request_variables", true},
        {"strrev", true},
        {"str_rot13", true},
        {"'H*'", false},
        {"chr(ord(", true}, // a byte decoder of the file's own
    };
    // A page of its own form read through register_globals needs a sink.
    static const char* const kSinks[] = {"system",
                                         "exec",
                                         "passthru",
                                         "popen",
                                         "eval",
                                         "assert",
                                         "fwrite",
                                         "fputs",
                                         "file_put_contents",
                                         "move_uploaded_file",
                                         "copy"};
    // Positions of eval and assert in kSinks; sawEval depends on them.
    constexpr int kEvalSink = 4, kAssertSink = 5; // their places above
    // Pieces glued end to end, chr() chains and \x runs: the last position
    // of each and how many came close together.
    struct Dense
    {
        // gap is the most bytes allowed between two hits, count how many close hits are enough,
        // last and run the scan's state: three "chr(" each within 28 bytes of the previous give
        // true.
        const char* text;
        size_t gap, count, last = std::string::npos, run = 0;
    } dense[] = {{"'.'", 10, 2}, {"\".\"", 10, 2}, {"' . '", 12, 2}, {"chr(", 24, 3}, {"\\x", 6, 3}};
    static const char* const kDenseMarks[] = {"'.'", "\".\"", "' . '", "chr(", "\\x"};

    // Which marks can start at a byte, so most bytes cost one lookup.
    struct Tables
    {
        bool encoded[256] = {};
        // The same glue set that hasEncodedRun uses.
        bool glue[256] = {};                      // what joins the lines of a blob cut up: '...'.\n'...'
        bool inWord[256] = {};                    // inside a word, no mark can start here
        // For each byte, the marks that can start with it: kind 0 source, 1 dense, 2 sink, 3
        // "name=", 4 "file_get_contents", with the index in its list.
        std::vector<std::pair<int, int>> at[256]; // (0 source, 1 dense, 2 sink, 3 name), index
    };
    static const Tables tables = [] {
        Tables tb;
        auto add = [&tb](char first, bool anyCase, int kind, int index) {
            if (anyCase) {
                tb.at[(unsigned char)std::tolower((unsigned char)first)].push_back({kind, index});
                tb.at[(unsigned char)std::toupper((unsigned char)first)].push_back({kind, index});
            } else {
                tb.at[(unsigned char)first].push_back({kind, index});
            }
        };
        for (int c = 0; c < 256; ++c)
            tb.encoded[c] = std::isalnum(c) || c == '+' || c == '/';
        for (char c : {'\'', '"', '.', '\r', '\n'})
            tb.glue[(unsigned char)c] = true;
        for (size_t k = 0; k < sizeof kSources / sizeof *kSources; ++k)
            add(kSources[k].text[0], kSources[k].anyCase, 0, int(k));
        for (int k = 0; k < 5; ++k)
            add(kDenseMarks[k][0], false, 1, k);
        for (size_t k = 0; k < sizeof kSinks / sizeof *kSinks; ++k)
            add(kSinks[k][0], true, 2, int(k));
        // A backtick is a sink with index -1: it has no text to match.
        add('`', false, 2, -1);
        add('n', true, 3, 0);
        add('f', true, 4, 0);
        for (int c = 0; c < 256; ++c)
            tb.inWord[c] = tb.encoded[c] && (std::isalpha(c) || tb.at[c].empty());
        return tb;
    }();

    const size_t n = text.size();
    const char* d = text.data();
    bool sawName = false, sawSink = false, sawFetch = false, sawEval = false;
    size_t run = 0;
    // The second byte is compared first to reject most bytes cheaply; for marks in any case,
    // OR-ing 32 lower-cases an ASCII letter to match the lower-case needle.
    auto matches = [&](size_t i, const char* needle, bool anyCase) {
        if (i + 1 >= n || (anyCase ? (d[i + 1] | 32) != needle[1] : d[i + 1] != needle[1]))
            return false;
        const size_t len = std::strlen(needle);
        return n - i >= len &&
               (anyCase ? strncasecmp(d + i, needle, len) : std::strncmp(d + i, needle, len)) == 0;
    };
    size_t next = 0; // where the word that starts at i ends
    // After a word, i jumps to its end, so each word costs one pass.
    for (size_t i = 0; i < n; i = std::max(i + 1, next)) {
        const unsigned char c = d[i];
        if (tables.encoded[c]) {
            // Names only start a word: past its first byte only a mark that
            // starts with a digit, '+' or '/' could match, so the word is
            // skipped up to such a byte or its end.
            next = i + 1;
            while (next < n && tables.inWord[(unsigned char)d[next]])
                ++next;
            // Encoded bytes add to the stretch, glue keeps it, any other byte resets it.
            run += next - i;
            if (run >= kEncodedRun)
                return true;
        } else if (!tables.glue[c]) {
            run = 0;
        }
        for (const auto& [kind, k] : tables.at[c]) {
            if (kind == 0) {
                if (matches(i, kSources[k].text, kSources[k].anyCase))
                    return true;
            } else if (kind == 1) {
                Dense& m = dense[k];
                if (!matches(i, m.text, false))
                    continue;
                m.run = (m.last != std::string::npos && i - m.last <= m.gap + std::strlen(m.text)) ? m.run + 1
                                                                                                   : 1;
                if (m.run >= m.count)
                    return true;
                m.last = i;
            } else if (kind == 2) {
                const bool sink = k < 0 || matches(i, kSinks[k], true);
                sawSink = sawSink || sink;
                sawEval = sawEval || (sink && (k == kEvalSink || k == kAssertSink));
            } else if (kind == 4) {
                sawFetch = sawFetch || matches(i, "file_get_contents", true);
            } else {
                sawName = sawName || matches(i, "name=", true);
            }
        }
    }
    // Without a direct source, a form field with a sink, or a download with eval or assert, is
    // still worth analysing.
    return (sawName && sawSink) || (sawFetch && sawEval);
}

} // namespace

Result analysePhp(const std::string& text, bool fromDecoding, Marks marks)
{
    Result result;
    if (!worthAnalysing(text, marks))
        return result;
    // Tokenising starts in code when the text came from decoding, or when it has no PHP tag but
    // uses '$'.
    const bool hasTag = text.find("<?") != std::string::npos;
    const bool codeFirst = fromDecoding || (!hasTag && text.find('$') != std::string::npos);
    Php::Tokens tokens = Php::tokenize(text, codeFirst, kMaxTokens);
    if (tokens.list.empty())
        return result;
    const std::unordered_set<std::string> fields = formFields(text);

    // First pass: what each function does with its parameters, and which
    // variables are written anywhere. Second pass: the findings.
    std::unordered_map<std::string, Summary> summaries;
    // PHP's names and keywords ignore case: both passes read them lower-case, and each token's
    // weight as an operator is looked up once.
    std::vector<std::int8_t> precedence(tokens.list.size());
    // Identifiers are lower-cased in place, so both passes compare keywords and function names
    // lower-case.
    for (size_t i = 0; i < tokens.list.size(); ++i) {
        Token& tok = tokens.list[i];
        if (tok.kind == TokKind::Ident)
            for (char& c : tok.text)
                c = char(std::tolower((unsigned char)c));
        precedence[i] = std::int8_t(Interpreter::binaryPrecedence(tok));
    }
    FileFacts facts;
    // Both passes share summaries and facts: the second starts with everything the first learnt
    // about the whole file.
    Interpreter first(tokens, precedence, summaries, fields, facts, false);
    first.run();
    Interpreter second(tokens, precedence, summaries, fields, facts, true);
    second.run();
    result.findings = std::move(second.findings);

    // Connections to a host the request names, opened in an endless loop:
    // a page that floods whatever target it is given.
    if (second.socketToInput && second.endlessLoop) {
        Finding f;
        f.confirmed = true;
        f.score = 60;
        f.type = "PHPFloodTool";
        f.advice = kAdviceFlood;
        f.rule = "zv_php_flow_flood";
        result.findings.push_back(std::move(f));
    }
    // Only files that run code are checked for a packed blob.
    if (second.runsCode) {
        // A blob is often cut into lines glued with '.': read the pieces of
        // one such chain as one literal.
        const auto& list = tokens.list;
        std::string joined;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].kind != TokKind::Str)
                continue;
            joined = list[i].text;
            // Each chain of literals joined by '.' is read as one string, up to 256 KiB; the first
            // one that looks packed gives one finding.
            while (i + 2 < list.size() && joined.size() < 262144 && list[i + 1].kind == TokKind::Op &&
                   is(list[i + 1].text, ".") && list[i + 2].kind == TokKind::Str) {
                joined += list[i + 2].text;
                i += 2;
            }
            if (isPackedBlob(joined)) {
                Finding f;
                f.confirmed = false;
                f.score = 33;
                f.type = "PHPObfuscatedCode";
                f.advice = kAdviceObfuscated;
                f.rule = "zv_php_flow_packed";
                result.findings.push_back(std::move(f));
                break;
            }
        }
    }
    // The normalised text is only built when something was replaced and a folded name was worth a
    // scan.
    if (second.replacementCount > 0 && second.interesting) {
        result.normalised = normalisedText(tokens, text, second.replacements);
        // Padded to the file's size, so the rules' size limits read the same.
        if (result.normalised.size() < text.size())
            result.normalised.append(text.size() - result.normalised.size(), ' ');
    }
    return result;
}

} // namespace Analysis
