#pragma once

// Shared by the zv tests: runs the real engine binary and reads what it wrote.

#include "Description.h"
#include "ExitCode.h"
#include "FileNames.h"
#include "ResultsSchema.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

// The engine's reason for an exit code, as the front end shows it.
inline QString reasonText(ExitCode code)
{
    return QString::fromUtf8(reasonFor(code));
}

struct ZvRun
{
    int code = -1;
    bool finished = false;
    QByteArray out;
    QByteArray err;

    QList<QByteArray> outLines() const
    {
        QList<QByteArray> lines = out.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    QByteArray lastLine() const
    {
        const auto lines = outLines();
        return lines.isEmpty() ? QByteArray() : lines.last();
    }
};

// Runs zv in workDir. With asNobody (only possible as root) the engine runs
// as the unprivileged user, so that file permissions apply to it.
inline ZvRun runZv(const QStringList& args, const QString& workDir, bool asNobody = false,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                   int timeoutMs = 180000, const QString& program = ZV_BINARY)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessEnvironment(env);
    if (asNobody)
        p.start("setpriv",
                QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", program} + args);
    else
        p.start(program, args);
    ZvRun r;
    if (!p.waitForStarted(10000))
        return r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

inline bool runningAsRoot()
{
    return geteuid() == 0;
}

struct ZvRow
{
    QByteArray md5;
    QByteArray filepath;
    QByteArray description;
    QByteArray rule;
    QByteArray rawpath;
    int line = 0; // 0 for NULL
    QByteArray excerpt;
    QByteArray chain;
};

// Every row of one table of a results file, in id order.
inline std::vector<ZvRow> readRows(const QString& dbPath, const char* table)
{
    std::vector<ZvRow> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    using namespace ResultsSchema;
    std::string sql = "SELECT ";
    for (const char* column : {kMd5, kFilePath, kDescription, kRule, kRawPath, kLine, kExcerpt})
        sql += std::string(column) + ", ";
    sql += std::string(kChain) + " FROM " + table + " ORDER BY " + kId;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        auto col = [&](int i) {
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                              sqlite3_column_bytes(st, i));
        };
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.push_back(
                {col(0), col(1), col(2), col(3), col(4), sqlite3_column_int(st, 5), col(6), col(7)});
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// One value of the info table, empty when the key is missing.
inline QByteArray readInfo(const QString& dbPath, const char* key)
{
    QByteArray value;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, ResultsSchema::selectInfo().c_str(), -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                value = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                                   sqlite3_column_bytes(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(data) == data.size();
}

// The type name as the front end takes it from a description.
inline QString typeOf(const QByteArray& description)
{
    return QString::fromStdString(Description::parse(description.toStdString()).type);
}
