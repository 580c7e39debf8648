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
};

struct ReportData
{
    std::vector<ReportRow> rows; // confirmed ones first, each table in id order
    std::string started;         // scan start from tbl_info, may be empty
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

// Splits a stored description into its type name and advice text, the way
// the front end reads it: "疑似" removed, type before the first "-".
void splitDescription(const std::string& description, std::string& type, std::string& advice);

std::string reportCsv(const ReportData& data);
std::string reportHtml(const ReportData& data, bool forWord);

// Writes <name>.pdf, <name>.doc or <name>.csv. Throws Failure(ReportOutput)
// when the file cannot be written; returns the file name written.
std::string writeReport(const ReportData& data, ReportFormat format, const std::string& name);
