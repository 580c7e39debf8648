#pragma once

#include <string>

// The layout of the results file data.db. The engine creates it (ResultDb), the front end reads it
// (WebShellDatabase), and the report is made from it; all of them spell tables and columns only
// through these names.
//
// tbl_b holds confirmed detections, tbl_s suspicious ones, one row per detected file, in the order
// found. tbl_info holds facts of the scan as key and value.
namespace ResultsSchema {

inline constexpr char kConfirmedTable[] = "tbl_b";
inline constexpr char kSuspiciousTable[] = "tbl_s";
inline constexpr char kInfoTable[] = "tbl_info";

// Columns of tbl_b and tbl_s. Results files of older engines hold only id, md5hash, filepath and
// description; a reader checks for every later column.
inline constexpr char kId[] = "id";
inline constexpr char kMd5[] = "md5hash";             // lower-case hex; see TrustList.h for large files
inline constexpr char kFilePath[] = "filepath";       // UTF-8, bytes that are not written as \xNN
inline constexpr char kDescription[] = "description"; // Description.h
inline constexpr char kRule[] = "rule";               // the rule or analysis that decided
inline constexpr char kRawPath[] = "rawpath";         // BLOB, the exact bytes of the file name
// The evidence of a detection (Evidence.h): the line of the match (INTEGER from 1, NULL when the
// match has no place, such as a finding of the code analysis), a short excerpt of the matched text
// (valid UTF-8) and the decoding chain that revealed it (empty for a match in the file as it is).
inline constexpr char kLine[] = "line";
inline constexpr char kExcerpt[] = "excerpt";
inline constexpr char kChain[] = "chain";

// Columns and keys of tbl_info.
inline constexpr char kInfoKey[] = "key";
inline constexpr char kInfoValue[] = "value";
inline constexpr char kStarted[] = "started";       // "yyyy-MM-dd hh:mm:ss", local time
inline constexpr char kFinished[] = "finished";     // the same, written once everything is
inline constexpr char kMode[] = "mode";             // kModeScan or kModeDeepScan
inline constexpr char kTargets[] = "targets";       // the scanned folders, one a line
inline constexpr char kFiles[] = "files";           // files the walk found
inline constexpr char kUnreadable[] = "unreadable"; // folders the walk could not open
inline constexpr char kModeScan[] = "scan";
inline constexpr char kModeDeepScan[] = "deepscan";

// The table of a detection.
inline const char* tableFor(bool confirmed)
{
    return confirmed ? kConfirmedTable : kSuspiciousTable;
}

// CREATE TABLE statements as this engine writes the file.
std::string createDetectionTable(const char* table);
std::string createInfoTable();
// The layout older engines wrote (id, md5hash, filepath, description), for readers' tests and
// benchmarks; "if not exists" so that a fixture may add rows to a file later.
std::string createOlderDetectionTable(const char* table);

// INSERT of one detection binding, in this order: md5hash, filepath, description, rule, rawpath,
// line, excerpt, chain.
std::string insertDetection(const char* table);
// INSERT binding id, md5hash, filepath, description (any file layout).
std::string insertOlderDetection(const char* table);
// INSERT OR REPLACE of one key and value.
std::string insertInfo();
// SELECT of one key's value.
std::string selectInfo();

// Whether a table has a column, as SQL giving 0 or 1 (a file of an older engine lacks later ones).
std::string hasColumn(const char* table, const char* column);
// The names of a table's columns, as SQL giving one a row.
std::string columnNames(const char* table);

} // namespace ResultsSchema
