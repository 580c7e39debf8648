#include "WebShellDatabase.h"

#include "AppDir.h"
#include "Description.h"
#include "FileNames.h"
#include "ResultsSchema.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace ResultsSchema;

QString databaseFile(const QString& appDir)
{
    return appDir + QLatin1Char('/') + QLatin1String(FileNames::kDatabase);
}

// The text of a column as stored, NUL bytes included; nullValue when it is NULL.
void assignText(const CppSQLite3Query& q, int column, const char* nullValue, std::string& out)
{
    const char* text = q.textField(column, nullptr);
    if (text) {
        out.assign(text, size_t(q.fieldBytes(column)));
    } else {
        out.assign(nullValue);
    }
}

// Whether the table has a column that older engines did not write.
bool hasColumn(CppSQLite3DB& db, const char* table, const char* column)
{
    return db.queryInt(ResultsSchema::hasColumn(table, column).c_str()) > 0;
}

// Appends every row of one results table to the list.
void readTable(CppSQLite3DB& db, const char* table, bool deletable, TWebShellList& list)
{
    // The evidence is not read here: the list is read again every 300 ms while a scan runs, and
    // the evidence is wanted only for the one row under the mouse (evidence()).
    const bool raw = hasColumn(db, table, kRawPath);
    const std::string sql = std::string("select ") + kId + "," + kMd5 + "," + kFilePath + "," + kDescription +
                            (raw ? std::string(",") + kRawPath : std::string()) + " from " + table;
    CppSQLite3Query q = db.query(sql.c_str());
    // Column positions are fixed by the select; look them up once rather than per row.
    const int idColumn = q.columnIndex(kId);
    const int pathColumn = q.columnIndex(kFilePath);
    const int descriptionColumn = q.columnIndex(kDescription);
    const int rawColumn = raw ? q.columnIndex(kRawPath) : -1;
    while (!q.atEnd()) {
        TWebShellItem& item = list.emplace_back();
        item.id = q.intField(idColumn, 0);
        assignText(q, pathColumn, "", item.filepath);
        assignText(q, descriptionColumn, Description::kMissing, item.description);
        if (rawColumn >= 0) {
            // The blob's bytes as they are; for the usual name that reads the same as filepath
            // nothing is kept (fileName() gives filepath), which spares a copy per row and poll.
            const char* raw = q.textField(rawColumn, nullptr);
            const size_t rawSize = raw ? size_t(q.fieldBytes(rawColumn)) : 0;
            if (raw &&
                (rawSize != item.filepath.size() || std::memcmp(raw, item.filepath.data(), rawSize) != 0))
                item.rawpath.assign(raw, rawSize);
        }
        item.deletable = deletable;
        q.next();
    }
    q.finish();
}

} // namespace

WebShellDatabase::WebShellDatabase() : WebShellDatabase(AppDir::path()) {}

WebShellDatabase::WebShellDatabase(const QString& appDir)
    : m_dbPath(databaseFile(appDir)), m_pathBytes(m_dbPath.toUtf8().toStdString())
{
}

WebShellDatabase::~WebShellDatabase() = default;

QString WebShellDatabase::dbPath() const
{
    return m_dbPath;
}

bool WebShellDatabase::readAll(TWebShellList& list)
{
    list.clear();
    try {
        m_db.open(m_pathBytes.c_str());
        if (m_db.hasTable(kConfirmedTable)) {
            readTable(m_db, kConfirmedTable, true, list);
        }
        if (m_db.hasTable(kSuspiciousTable)) {
            readTable(m_db, kSuspiciousTable, false, list);
        }
        m_db.close();
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    return true;
}

bool WebShellDatabase::countByType(QMap<QString, int>& counts)
{
    counts.clear();
    try {
        m_db.open(m_pathBytes.c_str());
        const bool hasB = m_db.hasTable(kConfirmedTable);
        const bool hasS = m_db.hasTable(kSuspiciousTable);
        // Each distinct (md5hash, description) pair counts once: the same content found at several
        // paths, or in both tables with the same text, is one detection.
        const std::string pair = std::string(kMd5) + ", " + kDescription;
        std::string sql;
        if (hasB && hasS) {
            sql = "select " + pair + " from " + kConfirmedTable + " union select " + pair + " from " +
                  kSuspiciousTable;
        } else if (hasB || hasS) {
            sql = "select distinct " + pair + " from " + (hasB ? kConfirmedTable : kSuspiciousTable);
        }
        if (!sql.empty()) {
            CppSQLite3Query q = m_db.query(sql.c_str());
            const int descriptionColumn = q.columnIndex(kDescription);
            while (!q.atEnd()) {
                const char* text = q.textField(descriptionColumn, nullptr);
                const QString description =
                    text ? QString::fromUtf8(text, q.fieldBytes(descriptionColumn)) : QString();
                ++counts[WebShellDatabase::typeName(description)];
                q.next();
            }
            q.finish();
        }
        m_db.close();
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    qDebug() << "countByType:" << counts;
    return true;
}

bool WebShellDatabase::removeFile(const std::string& filepath)
{
    try {
        m_db.open(m_pathBytes.c_str());
        bool anyTable = false;
        // The path is bound, never pasted into the SQL: quotes in it, or a path that spells a column
        // name, must match only rows holding exactly those bytes. Where the engine kept the name's
        // exact bytes, they decide: the escaped filepath of an undecodable name may equal the real
        // name of another file.
        for (const char* table : {kSuspiciousTable, kConfirmedTable}) {
            if (!m_db.hasTable(table)) {
                continue;
            }
            anyTable = true;
            const std::string raw = kRawPath, path = kFilePath;
            const std::string sql =
                std::string("delete from ") + table +
                (hasColumn(m_db, table, kRawPath)
                     ? " where case when " + raw + " is null or length(" + raw + ")=0 then " + path +
                           "=?1 else cast(" + raw + " as blob)=cast(?1 as blob) end"
                     : " where " + path + "=?1");
            qDebug().noquote() << QString::fromStdString(sql) << "<-"
                               << QString::fromUtf8(filepath.data(), int(filepath.size()));
            m_db.execute(sql.c_str(), filepath);
        }
        m_db.close();
        return anyTable;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool WebShellDatabase::evidence(const TWebShellItem& item, TWebShellEvidence& evidence)
{
    evidence = TWebShellEvidence();
    // Never made by asking: opening a missing file would create it.
    if (!QFileInfo::exists(m_dbPath))
        return false;
    bool found = false;
    try {
        m_db.open(m_pathBytes.c_str());
        const char* table = item.deletable ? kConfirmedTable : kSuspiciousTable;
        if (m_db.hasTable(table)) {
            // Results of older engines lack some or all of these columns; they read as empty.
            std::string sql = std::string("select ") + kFilePath;
            for (const char* column : {kRule, kLine, kExcerpt, kChain})
                sql += std::string(",") + (hasColumn(m_db, table, column) ? column : "null");
            sql += std::string(" from ") + table + " where " + kId + "=" + std::to_string(item.id);
            CppSQLite3Query q = m_db.query(sql.c_str());
            // The path must match too: the list may be older than the file.
            for (std::string path; !q.atEnd() && !found; q.next()) {
                assignText(q, 0, "", path);
                if (path != item.filepath)
                    continue;
                assignText(q, 1, "", evidence.rule);
                evidence.line = std::max(0, q.intField(2, 0));
                assignText(q, 3, "", evidence.excerpt);
                assignText(q, 4, "", evidence.chain);
                found = true;
            }
            q.finish();
        }
        m_db.close();
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    return found;
}

int WebShellDatabase::unreadableFolders()
{
    int count = 0;
    try {
        m_db.open(m_pathBytes.c_str());
        if (m_db.hasTable(kInfoTable)) {
            const std::string sql = std::string("select ") + kInfoValue + " from " + kInfoTable + " where " +
                                    kInfoKey + "='" + kUnreadable + "'";
            CppSQLite3Query q = m_db.query(sql.c_str());
            if (!q.atEnd())
                count = std::max(0, QString::fromUtf8(q.textField(0, "0")).toInt());
            q.finish();
        }
        m_db.close();
    } catch (const CppSQLite3Exception&) {
        return 0;
    }
    return count;
}

QString WebShellDatabase::typeName(const QString& description)
{
    return QString::fromStdString(Description::parse(description.toStdString()).type);
}
