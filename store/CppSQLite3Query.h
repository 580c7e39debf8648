#pragma once

struct sqlite3;
struct sqlite3_stmt;

// Forward-only cursor over the rows of one prepared statement. A cursor made by CppSQLite3DB::query
// owns its statement and finalises it in finish() or in its destructor. Cursors move, they do not copy.
class CppSQLite3Query
{
public:
    CppSQLite3Query();
    // db is borrowed and used only for error texts. atEnd tells whether the first step reported no row.
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* stmt, bool atEnd, bool ownsStatement = true);
    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query& operator=(CppSQLite3Query&& other);
    CppSQLite3Query(const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;
    // Finalises the statement; never throws.
    virtual ~CppSQLite3Query();

    bool atEnd() const { return m_atEnd; }
    // Moves to the next row, or to the end. A failing step finalises the statement and throws.
    void next();
    // Finalises an owned statement; throws when finalisation reports an error.
    void finish();

    int numFields() const;
    // Index of the first result column with exactly this name.
    int columnIndex(const char* name) const;
    // Storage class (SQLITE_INTEGER ... SQLITE_NULL) of the column in the current row.
    int columnType(int index) const;

    int intField(const char* name, int nullValue = 0) const;
    int intField(int index, int nullValue = 0) const;
    // UTF-8 text of the column, or exactly nullValue when the column is NULL. Valid until the next
    // next() or finish(): copy it at once.
    const char* textField(const char* name, const char* nullValue = nullptr) const;
    const char* textField(int index, const char* nullValue = nullptr) const;
    // Length in bytes of the text textField(index) returned for the current row (0 for NULL); the text
    // may hold NUL bytes of its own.
    int fieldBytes(int index) const;

private:
    void checkStatement() const;
    void checkIndex(int index) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_atEnd = true;
    int m_columnCount = 0;
    bool m_ownsStatement = false;
};
