#pragma once

#include "CppSQLite3Exception.h"
#include "CppSQLite3Query.h"

#include <string>

struct sqlite3;

// A connection to one SQLite file. Every failure throws CppSQLite3Exception.
class CppSQLite3DB
{
public:
    // How long a statement that meets another process's lock keeps retrying before SQLITE_BUSY.
    static constexpr int kBusyTimeoutMs = 60000;

    CppSQLite3DB();
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;
    // Closes the connection if still open; never throws.
    virtual ~CppSQLite3DB();

    // Opens (creating when missing) the UTF-8 file name read-write and applies the busy timeout.
    // A connection that is already open is closed first.
    void open(const char* path);
    // Closes an open connection; throws when SQLite refuses (for example while a cursor is live).
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs one or more statements that return no rows; the number of rows changed.
    int execute(const char* sql);
    // Runs one statement that returns no rows with param bound, byte for byte, as text to its first
    // parameter (?); the number of rows changed. The value never becomes part of the SQL text.
    int execute(const char* sql, const std::string& param);
    // Prepares one statement and steps it once: a cursor on the first row, or at end.
    CppSQLite3Query query(const char* sql);
    // Column 0 of the first row as an integer, nullValue when it is NULL.
    int queryInt(const char* sql, int nullValue = 0);
    bool hasTable(const char* name);

    int busyTimeoutMs() const { return m_busyTimeoutMs; }

private:
    void checkDB() const;

    sqlite3* m_db = nullptr;
    int m_busyTimeoutMs = kBusyTimeoutMs;
};
