#pragma once

// A small data.db as the engine writes it: confirmed (deletable) and suspicious detections.
#include "ResultsSchema.h"

#include <QList>
#include <QString>

#include <sqlite3.h>

struct ResultRow
{
    const char* table; // ResultsSchema::kConfirmedTable or kSuspiciousTable
    int id;
    QString md5hash;
    QString filepath;
    QString description;
};

inline bool writeResults(const QString& dbFile, const QList<ResultRow>& rows)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(dbFile.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    // The page under test may be reading the file at this moment, as it polls during a scan.
    sqlite3_busy_timeout(db, 30000);
    bool ok = true;
    for (const char* table : {ResultsSchema::kConfirmedTable, ResultsSchema::kSuspiciousTable}) {
        ok = ok && sqlite3_exec(db, ResultsSchema::createOlderDetectionTable(table).c_str(), nullptr, nullptr,
                                nullptr) == SQLITE_OK;
    }
    for (const ResultRow& row : rows) {
        const std::string insert = ResultsSchema::insertOlderDetection(row.table);
        sqlite3_stmt* stmt = nullptr;
        ok = ok && sqlite3_prepare_v2(db, insert.c_str(), -1, &stmt, nullptr) == SQLITE_OK;
        if (!ok)
            break;
        const QByteArray md5 = row.md5hash.toUtf8(), path = row.filepath.toUtf8(),
                         description = row.description.toUtf8();
        sqlite3_bind_int(stmt, 1, row.id);
        sqlite3_bind_text(stmt, 2, md5.constData(), md5.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, path.constData(), path.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, description.constData(), description.size(), SQLITE_TRANSIENT);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return ok;
}
