#include "WebShellDatabase.h"

#include "AppDir.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>

namespace {

const char kDefaultDescription[] = "尽快删除"; // shown for a detection stored without a description
const QString kSuspectedMarker = QStringLiteral("疑似");

QString databaseFile(const QString& appDir)
{
    return appDir + QStringLiteral("/data.db");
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

// Whether the table has the engine's rawpath column (results files of older engines do not).
bool hasRawPath(CppSQLite3DB& db, const char* table)
{
    const QByteArray sql =
        QByteArray("select count(*) from pragma_table_info('") + table + "') where name='rawpath'";
    return db.queryInt(sql.constData()) > 0;
}

// Appends every row of one results table to the list.
void readTable(CppSQLite3DB& db, const char* table, bool deletable, TWebShellList& list)
{
    const bool raw = hasRawPath(db, table);
    const QByteArray sql =
        QByteArray("select id,md5hash,filepath,description") + (raw ? ",rawpath" : "") + " from " + table;
    CppSQLite3Query q = db.query(sql.constData());
    // Column positions are fixed by the select; look them up once rather than per row.
    const int idColumn = q.columnIndex("id");
    const int pathColumn = q.columnIndex("filepath");
    const int descriptionColumn = q.columnIndex("description");
    const int rawColumn = raw ? q.columnIndex("rawpath") : -1;
    while (!q.atEnd()) {
        TWebShellItem& item = list.emplace_back();
        item.id = q.intField(idColumn, 0);
        assignText(q, pathColumn, "", item.filepath);
        assignText(q, descriptionColumn, kDefaultDescription, item.description);
        if (rawColumn >= 0)
            assignText(q, rawColumn, "", item.rawpath); // the blob's bytes as they are
        item.deletable = deletable;
        q.next();
    }
    q.finish();
}

// "<optional leading text and one blank><type name>-<advice>"; the type name is group 4. Matched
// against the whole description: '.' takes any character and '\s' any Unicode blank (an ideographic
// space included), as the descriptions are free text. One per thread: stores run on the scan thread
// and on the user-interface thread.
const QRegularExpression& typeExpression()
{
    thread_local const QRegularExpression expression(
        QRegularExpression::anchoredPattern(
            QStringLiteral("(疑似)?((.+)\\s)?((ASP|JSP|PHP)?([^-]+))\\-(.+)$")),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::UseUnicodePropertiesOption);
    return expression;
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
        if (m_db.hasTable("tbl_b")) {
            readTable(m_db, "tbl_b", true, list);
        }
        if (m_db.hasTable("tbl_s")) {
            readTable(m_db, "tbl_s", false, list);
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
        const bool hasB = m_db.hasTable("tbl_b");
        const bool hasS = m_db.hasTable("tbl_s");
        // Each distinct (md5hash, description) pair counts once: the same content found at several
        // paths, or in both tables with the same text, is one detection.
        const char* sql = nullptr;
        if (hasB && hasS) {
            sql = "select md5hash, description from tbl_b union select md5hash,description from tbl_s";
        } else if (hasB) {
            sql = "select distinct md5hash, description from tbl_b";
        } else if (hasS) {
            sql = "select distinct md5hash, description from tbl_s";
        }
        if (sql) {
            CppSQLite3Query q = m_db.query(sql);
            const int descriptionColumn = q.columnIndex("description");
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
        for (const char* table : {"tbl_s", "tbl_b"}) {
            if (!m_db.hasTable(table)) {
                continue;
            }
            anyTable = true;
            const QByteArray sql =
                QByteArray("delete from ") + table +
                (hasRawPath(m_db, table) ? " where case when rawpath is null or length(rawpath)=0"
                                           " then filepath=?1 else cast(rawpath as blob)=cast(?1 as blob) end"
                                         : " where filepath=?1");
            qDebug().noquote() << sql << "<-" << QString::fromUtf8(filepath.data(), int(filepath.size()));
            m_db.execute(sql.constData(), filepath);
        }
        m_db.close();
        return anyTable;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

int WebShellDatabase::unreadableFolders()
{
    int count = 0;
    try {
        m_db.open(m_pathBytes.c_str());
        if (m_db.hasTable("tbl_info")) {
            CppSQLite3Query q = m_db.query("select value from tbl_info where key='unreadable'");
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
    QString text = description;
    text.remove(kSuspectedMarker);
    // Up to the first dash, or the whole text when there is none.
    QString name = text.section(QLatin1Char('-'), 0, 0);
    const QRegularExpressionMatch match = typeExpression().match(text);
    if (match.hasMatch()) {
        name = match.captured(4);
    }
    return name;
}
