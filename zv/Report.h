#pragma once

#include <string>
#include <vector>

// One row of the results file as a report shows it.
struct ReportRow
{
    std::string path;
    std::string type;
    std::string advice;
    std::string md5;
    bool confirmed = false;
    // The evidence, empty (line 0) in results of older engines.
    std::string rule{};
    size_t line = 0;
    std::string excerpt{};
    std::string chain{};
};

struct ReportData
{
    std::vector<ReportRow> rows; // confirmed ones first, each table in id order
    std::string started;         // scan start from the info table, may be empty
    std::string mode;
    std::string targets;
};

enum class ReportFormat
{
    Pdf,
    Doc,
    Csv
};

// Reads data.db. Throws Failure(ReportInput) when it is missing, unreadable or
// holds no results tables.
ReportData readReportData(const std::string& databasePath);

// The evidence of one row as one line of text: rule, line, excerpt and chain,
// each where known.
std::string evidenceText(const ReportRow& row);

std::string reportCsv(const ReportData& data);
std::string reportHtml(const ReportData& data, bool forWord);

// Writes <name>.pdf, <name>.doc or <name>.csv. Throws Failure(ReportOutput)
// when the file cannot be written; returns the file name written.
std::string writeReport(const ReportData& data, ReportFormat format, const std::string& name);
