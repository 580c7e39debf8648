#include "Failure.h"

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
        break;
    }
    return "引擎内部错误";
}
