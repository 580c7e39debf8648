#pragma once

#include "Report.h"

#include <string>

// The reports are drawn with Qt's painting and PDF code, whose libraries took a good part of
// every scan's start when zv was linked with them. So they live in a module beside zv that
// only `zv report` loads.
namespace ReportModule {

inline constexpr char kFileName[] = "zv_report.so";
// The module's one entry point (see ReportEntry.cpp).
inline constexpr char kEntry[] = "zv_write_report";
using Entry = int (*)(const char* databasePath, int format, const char* name, std::string* result);

// Reads the results file and writes the report through the module in zv's own folder; returns
// the file name written. Throws what readReportData and writeReport throw, and
// Failure(ReportOutput) when the module cannot be loaded.
std::string write(const std::string& databasePath, ReportFormat format, const std::string& name);

} // namespace ReportModule
