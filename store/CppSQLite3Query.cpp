/*
 * Wraps one prepared SQLite statement as a forward-only cursor. The creator does the first step,
 * next() advances until SQLITE_DONE sets m_atEnd, and each accessor checks the statement and
 * column index before reading the current row. Moves hand the statement over and leave the source
 * null and at end. Only an owning cursor finalises it, in finish() or on destruction.
 */
#include "CppSQLite3Query.h"

#include "CppSQLite3Exception.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

CppSQLite3Query::CppSQLite3Query() = default;

// The column count is read once here; checkIndex and columnIndex rely on it, and a null statement
// gives 0.
CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* stmt, bool atEnd, bool ownsStatement)
    : m_db(db), m_stmt(stmt), m_atEnd(atEnd), m_columnCount(stmt ? sqlite3_column_count(stmt) : 0),
      m_ownsStatement(ownsStatement)
{
}

// The source is left null and at end, so its destructor finalises nothing; m_db is only copied
// because it is borrowed.
CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
    : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_atEnd(std::exchange(other.m_atEnd, true)), m_columnCount(std::exchange(other.m_columnCount, 0)),
      m_ownsStatement(std::exchange(other.m_ownsStatement, false))
{
}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other)
{
    if (this != &other) {
        // Our own statement goes first; a failure to finalise it is of no use to anyone here.
        try {
            finish();
        } catch (const CppSQLite3Exception&) {
        }
        m_db = other.m_db;
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_atEnd = std::exchange(other.m_atEnd, true);
        m_columnCount = std::exchange(other.m_columnCount, 0);
        m_ownsStatement = std::exchange(other.m_ownsStatement, false);
    }
    return *this;
}

CppSQLite3Query::~CppSQLite3Query()
{
    try {
        // Errors are swallowed so destruction never propagates an exception; a non-owned statement
        // is left untouched by finish().
        finish();
    } catch (const CppSQLite3Exception&) {
    }
}

void CppSQLite3Query::next()
{
    checkStatement();
    if (m_atEnd) {
        // Stepping a finished statement again would run it anew from its first row.
        return;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return;
    }
    if (rc == SQLITE_DONE) {
        m_atEnd = true;
        return;
    }
    // A failing step finalises at once and clears m_stmt, so later accessors throw "Null Virtual
    // Machine pointer" instead of using a freed statement.
    const int code = sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_atEnd = true;
    throw CppSQLite3Exception(code, sqlite3_errmsg(m_db));
}

void CppSQLite3Query::finish()
{
    // A borrowed statement is neither finalised nor cleared, so the cursor can still read it.
    if (m_stmt && m_ownsStatement) {
        const int rc = sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_atEnd = true;
        // The statement is released before the throw, so a second finish() does nothing.
        if (rc != SQLITE_OK) {
            throw CppSQLite3Exception(rc, sqlite3_errmsg(m_db));
        }
    }
}

int CppSQLite3Query::numFields() const
{
    checkStatement();
    return m_columnCount;
}

int CppSQLite3Query::columnIndex(const char* name) const
{
    checkStatement();
    if (name) {
        for (int i = 0; i < m_columnCount; ++i) {
            const char* column = sqlite3_column_name(m_stmt, i);
            // The match is case-sensitive and the first one wins, so a later column with the same
            // name cannot be reached by name.
            if (column && std::strcmp(name, column) == 0) {
                return i;
            }
        }
    }
    throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Invalid field name requested");
}

int CppSQLite3Query::columnType(int index) const
{
    checkStatement();
    checkIndex(index);
    return sqlite3_column_type(m_stmt, index);
}

int CppSQLite3Query::intField(const char* name, int nullValue) const
{
    return intField(columnIndex(name), nullValue);
}

int CppSQLite3Query::intField(int index, int nullValue) const
{
    // NULL is tested first because sqlite3_column_int reads NULL as 0, which could not be told
    // apart from a stored zero.
    if (columnType(index) == SQLITE_NULL) {
        return nullValue;
    }
    return sqlite3_column_int(m_stmt, index);
}

const char* CppSQLite3Query::textField(const char* name, const char* nullValue) const
{
    return textField(columnIndex(name), nullValue);
}

const char* CppSQLite3Query::textField(int index, const char* nullValue) const
{
    if (columnType(index) == SQLITE_NULL) {
        return nullValue;
    }
    const unsigned char* text = sqlite3_column_text(m_stmt, index);
    if (!text) {
        // Only when SQLite could not allocate the converted text.
        throw CppSQLite3Exception(SQLITE_NOMEM, sqlite3_errmsg(m_db));
    }
    return reinterpret_cast<const char*>(text);
}

int CppSQLite3Query::fieldBytes(int index) const
{
    checkStatement();
    checkIndex(index);
    return sqlite3_column_bytes(m_stmt, index);
}

void CppSQLite3Query::checkStatement() const
{
    if (!m_stmt) {
        throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Null Virtual Machine pointer");
    }
}

void CppSQLite3Query::checkIndex(int index) const
{
    // Valid indices run from 0 to m_columnCount-1; with 3 columns, both 3 and -1 throw.
    if (index < 0 || index > m_columnCount - 1) {
        throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Invalid field index requested");
    }
}
