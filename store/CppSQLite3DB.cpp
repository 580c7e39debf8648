#include "CppSQLite3DB.h"

#include <sqlite3.h>

CppSQLite3DB::CppSQLite3DB() = default;

CppSQLite3DB::~CppSQLite3DB()
{
    if (m_db) {
        // A cursor still alive elsewhere keeps the connection busy; close_v2 then frees it once the
        // last statement is finalised instead of leaking it or throwing from here.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void CppSQLite3DB::open(const char* path)
{
    if (m_db) {
        close();
    }
    sqlite3* db = nullptr;
    // Read-write, created when missing. A connection is never shared between threads (each store
    // makes its own), so it needs no mutex of its own: that saves a lock per column read.
    const int rc = sqlite3_open_v2(path ? path : "", &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const CppSQLite3Exception error(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // A failed open still hands back a handle that must be released.
        sqlite3_close(db);
        throw error;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

void CppSQLite3DB::close()
{
    if (!m_db) {
        return;
    }
    if (sqlite3_close(m_db) != SQLITE_OK) {
        throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Unable to close database");
    }
    m_db = nullptr;
}

int CppSQLite3DB::execute(const char* sql)
{
    checkDB();
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        throw CppSQLite3Exception(rc, error, true);
    }
    return sqlite3_changes(m_db);
}

int CppSQLite3DB::execute(const char* sql, const std::string& param)
{
    checkDB();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        throw CppSQLite3Exception(rc, sqlite3_errmsg(m_db));
    }
    if (!stmt) {
        throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Null Virtual Machine pointer");
    }
    rc = sqlite3_bind_text(stmt, 1, param.data(), static_cast<int>(param.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
    }
    if (rc != SQLITE_DONE) {
        // Take the error text before finalising, which may replace it.
        const CppSQLite3Exception error(rc, sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        throw error;
    }
    sqlite3_finalize(stmt);
    return sqlite3_changes(m_db);
}

CppSQLite3Query CppSQLite3DB::query(const char* sql)
{
    checkDB();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        throw CppSQLite3Exception(rc, sqlite3_errmsg(m_db));
    }
    if (!stmt) {
        // Text without a statement (empty, blanks or only a comment) prepares to nothing.
        throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Null Virtual Machine pointer");
    }
    const int step = sqlite3_step(stmt);
    if (step == SQLITE_ROW) {
        return CppSQLite3Query(m_db, stmt, false, true);
    }
    if (step == SQLITE_DONE) {
        return CppSQLite3Query(m_db, stmt, true, true);
    }
    const int code = sqlite3_finalize(stmt);
    throw CppSQLite3Exception(code, sqlite3_errmsg(m_db));
}

int CppSQLite3DB::queryInt(const char* sql, int nullValue)
{
    CppSQLite3Query q = query(sql);
    if (q.atEnd() || q.numFields() < 1) {
        throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Invalid scalar query");
    }
    const int value = q.intField(0, nullValue);
    q.finish();
    return value;
}

bool CppSQLite3DB::hasTable(const char* name)
{
    // %q doubles any quote, so no name can end the literal early; the text has no length limit.
    char* sql = sqlite3_mprintf("select count(*) from sqlite_master where type='table' and name='%q'",
                                name ? name : "");
    if (!sql) {
        throw CppSQLite3Exception(SQLITE_NOMEM, "out of memory");
    }
    int count = 0;
    try {
        count = queryInt(sql, 0);
    } catch (...) {
        sqlite3_free(sql);
        throw;
    }
    sqlite3_free(sql);
    return count > 0;
}

void CppSQLite3DB::checkDB() const
{
    if (!m_db) {
        throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Database not open");
    }
}
