/*
 * Maps each exit code to a short Chinese reason, and writes and reads the one-line failure message
 * "<reason>: <detail>". write builds the line from reasonFor and flattens line breaks in the
 * detail. reason recovers the text before the first colon from the last line of the engine's
 * output.
 */
#include "ExitCode.h"

const char* reasonFor(ExitCode code)
{
    switch (code) {
    case ExitCode::Ok:
        return "完成";
    case ExitCode::BadCommandLine:
        return "参数错误";
    case ExitCode::NoTarget:
        return "路径不存在";
    case ExitCode::Database:
        return "结果数据库无法写入";
    case ExitCode::Rules:
        return "规则加载失败";
    case ExitCode::ReportInput:
        return "扫描结果无法读取";
    case ExitCode::ReportOutput:
        return "报告无法写入";
    case ExitCode::Busy:
        return "另一个扫描正在进行";
    case ExitCode::Internal:
        // Internal leaves the switch so that it shares the fallback text with any value no case
        // names.
        break;
    }
    return "引擎内部错误";
}

namespace FailureLine {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string trimmed(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

std::string write(ExitCode code, const std::string& detail)
{
    std::string line = std::string(reasonFor(code)) + ": " + detail;
    // The message must stay one line because reason reads only the last line of the output.
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    return line;
}

std::string reason(const std::string& output)
{
    const std::string text = trimmed(output);
    // Trimming first drops trailing line ends, so the last line is non-empty; "50%\nX: gone\n"
    // gives "X", and output without a colon gives its whole trimmed last line.
    const size_t lineStart = text.rfind('\n');
    const std::string last = lineStart == std::string::npos ? text : text.substr(lineStart + 1);
    return trimmed(last.substr(0, last.find(':')));
}

} // namespace FailureLine
