/*
 * Creates and fills the results database a scan writes while another process may be reading it.
 * The constructor deletes any old file set, opens a fresh database in WAL mode and creates the two
 * detection tables and the info table in one transaction. It then confirms WAL took effect and
 * prepares one insert statement per detection table. setInfo and add write rows afterwards, and
 * finish checkpoints the log. exec and fail turn each SQLite error into Failure(Database) carrying
 * the path and the library's message.
 */
#include "ResultDb.h"

#include "Failure.h"
#include "ResultsSchema.h"

#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

ResultDb::ResultDb(const std::string& path) : m_path(path)
{
    // The empty suffix removes the main file itself. ENOENT is accepted so a first run passes; any
    // other unlink error stops construction.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string file = path + suffix;
        if (unlink(file.c_str()) != 0 && errno != ENOENT)
            throw Failure(ExitCode::Database, file + " (" + std::strerror(errno) + ")");
    }
    // With NOMUTEX the connection is used without SQLite's per-connection lock, so one thread at a
    // time must use it.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        fail("open");
    sqlite3_busy_timeout(m_db, 10000);
    // The file is rebuilt by every scan, so it needs no protection against a
    // power cut; skipping the syncs keeps a loaded disk from slowing the scan.
    // Readers still see every commit whole (WAL).
    exec("PRAGMA synchronous=OFF");
    exec("PRAGMA journal_mode=WAL");
    const std::string schema = "BEGIN;" +
                               ResultsSchema::createDetectionTable(ResultsSchema::kConfirmedTable) + ";" +
                               ResultsSchema::createDetectionTable(ResultsSchema::kSuspiciousTable) + ";" +
                               ResultsSchema::createInfoTable() + ";COMMIT;";
    // One transaction creates all tables, so a reader sees either every table or none.
    exec(schema.c_str());
    // The mode is checked, not assumed: a reader must never see a locked file.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(m_db, "PRAGMA journal_mode", -1, &st, nullptr);
    const bool wal = st && sqlite3_step(st) == SQLITE_ROW &&
                     std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal") == 0;
    sqlite3_finalize(st);
    if (!wal)
        fail("journal_mode=WAL");
    // Index 0 inserts into the suspicious table and index 1 into the confirmed one, matching add's
    // choice by d.confirmed.
    for (int i = 0; i < 2; ++i)
        if (sqlite3_prepare_v2(m_db, ResultsSchema::insertDetection(ResultsSchema::tableFor(i == 1)).c_str(),
                               -1, &m_insert[i], nullptr) != SQLITE_OK)
            fail("prepare");
}

ResultDb::~ResultDb()
{
    // Finalizing a statement that was never prepared (null) is a no-op.
    for (sqlite3_stmt* st : m_insert)
        sqlite3_finalize(st);
    if (m_db)
        sqlite3_close(m_db);
}

void ResultDb::fail(const std::string& what)
{
    std::string detail = m_path;
    if (m_db)
        detail += " (" + what + ": " + sqlite3_errmsg(m_db) + ")";
    throw Failure(ExitCode::Database, detail);
}

void ResultDb::exec(const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "error";
        sqlite3_free(err);
        // Ends any transaction add left open after a failed statement; when none is open this
        // ROLLBACK just errors, and that error is ignored.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        fail(msg);
    }
}

void ResultDb::setInfo(const std::string& key, const std::string& value)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, ResultsSchema::insertInfo().c_str(), -1, &st, nullptr) != SQLITE_OK)
        fail("prepare");
    sqlite3_bind_text(st, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, value.c_str(), int(value.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        fail("write");
}

void ResultDb::add(const std::vector<Detection>& detections)
{
    // An empty batch returns before BEGIN, so no empty transaction is written.
    if (detections.empty())
        return;
    exec("BEGIN IMMEDIATE");
    for (const Detection& d : detections) {
        sqlite3_stmt* st = m_insert[d.confirmed ? 1 : 0];
        // Reset lets the statement run again; all eight parameters are then rebound for each
        // detection.
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, d.md5.c_str(), int(d.md5.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, d.filepath.c_str(), int(d.filepath.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, d.description.c_str(), int(d.description.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, d.rule.c_str(), int(d.rule.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 5, d.rawPath.data(), int(d.rawPath.size()), SQLITE_TRANSIENT);
        // A line of 0 is stored as NULL, which readReportData reads back as 0.
        if (d.line > 0)
            sqlite3_bind_int64(st, 6, sqlite3_int64(d.line));
        else
            sqlite3_bind_null(st, 6);
        sqlite3_bind_text(st, 7, d.excerpt.c_str(), int(d.excerpt.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 8, d.chain.c_str(), int(d.chain.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE)
            fail("insert");
    }
    exec("COMMIT");
}

void ResultDb::finish()
{
    // A passive checkpoint copies what it can without waiting for readers; its result is not
    // checked.
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}
