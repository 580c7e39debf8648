#pragma once

// The one exception type of the SQLite layer: an SQLite result code (or 1000 for errors found by the
// layer itself) and the message "<code name>[<code>]: <detail>".
class CppSQLite3Exception
{
public:
    // Code for errors detected by this layer rather than by SQLite.
    static constexpr int kLayerError = 1000;

    // detail may be null. When ownsDetail is true the detail was allocated by SQLite (the error text
    // of sqlite3_exec) and is released with sqlite3_free once the message is formatted.
    CppSQLite3Exception(int code, const char* detail, bool ownsDetail = false);
    CppSQLite3Exception(const CppSQLite3Exception& other);
    CppSQLite3Exception& operator=(const CppSQLite3Exception& other);
    virtual ~CppSQLite3Exception();

    int code() const { return m_code; }
    // Never null unless SQLite ran out of memory while formatting.
    const char* message() const { return m_message; }

    // "SQLITE_OK" ... "SQLITE_DONE", "CPPSQLITE_ERROR" for 1000, "UNKNOWN_ERROR" for anything else.
    static const char* codeName(int code);

private:
    int m_code;
    char* m_message; // owned, allocated with sqlite3_mprintf
};
