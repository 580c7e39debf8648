#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One detected file as the engine stores it.
struct Detection
{
    bool confirmed = false;  // the confirmed table when true, the suspicious one when false
    std::string md5;         // lower-case hex
    std::string filepath;    // UTF-8, forward slashes (PathText::display)
    std::string rawPath;     // the exact bytes of the name
    std::string description; // Description::write
    std::string rule;        // name of the rule that decided
    // Evidence.h: where the rule matched (0: no place), what it matched and how it was decoded.
    size_t line = 0;
    std::string excerpt;
    std::string chain;
};

// The results file data.db (ResultsSchema.h), written while the front end
// reads it: WAL mode, confirmed and suspicious detections, and facts of the
// scan for the report. Throws Failure(Database) when it cannot be created
// or written.
class ResultDb
{
public:
    // Removes an old data.db with its -wal, -shm and -journal files (an old
    // WAL replayed into a new file would bring back ghost detections) and
    // creates a fresh one.
    explicit ResultDb(const std::string& path);
    ~ResultDb();
    ResultDb(const ResultDb&) = delete;
    ResultDb& operator=(const ResultDb&) = delete;

    void setInfo(const std::string& key, const std::string& value);
    // Writes the detections in one transaction.
    void add(const std::vector<Detection>& detections);
    // Folds the WAL into the main file so data.db alone holds everything.
    void finish();

private:
    void exec(const char* sql);
    [[noreturn]] void fail(const std::string& what);

    std::string m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert[2] = {nullptr, nullptr};
};
