// The results store against real results files in temporary application directories.

#include "AppDir.h"
#include "ResultsFile.h"
#include "WebShellDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Text = ResultsFile::Text;

// One row to insert into a results table. The optional id and the Text fields let a test write SQL
// NULL (std::nullopt) into any column.
struct Row
{
    // Table name passed unchanged to ResultsFile::insert.
    const char* table;
    std::optional<int> id;
    Text md5;
    Text path;
    Text description;
};
using Rows = std::vector<Row>;
using Counts = QMap<QString, int>;

// Formats an item as "id|filepath|description|b or s". The expectations below use b for rows from
// the confirmed table and s for rows from the suspicious one, through the deletable flag.
QString show(const TWebShellItem& item)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(item.id)
        .arg(QString::fromStdString(item.filepath), QString::fromStdString(item.description),
             item.deletable ? QStringLiteral("b") : QStringLiteral("s"));
}

// Keeps readAll's order, so every comparison also checks row order.
QStringList show(const TWebShellList& list)
{
    QStringList out;
    for (const TWebShellItem& item : list) {
        out << show(item);
    }
    return out;
}

} // namespace

// Lets a QTest data column carry Rows through QFETCH.
Q_DECLARE_METATYPE(Rows)

class TestWebShellDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pathIsApplicationDirectoryPlusDataDb();
    void deepApplicationDirectoryKeepsWholePath();
    void missingFileReadsEmptyAndCreatesIt();
    void readAllListsTblBBeforeTblS();
    void readAllReadsNulls();
    void readAllWithOnlyTblS();
    void readAllFailureKeepsRowsRead();
    void evidenceWhereStored();

    void typeName_data();
    void typeName();
    void countByType_data();
    void countByType();
    void countByTypeFailureGivesFalse();

    void removeFile_data();
    void removeFile();
    void removeFileWithoutTables();
    void pathsKeepEveryByte();
    void removeFileThenReadAllOnOneStore();
    void exactNameBytes_data();
    void exactNameBytes();

private:
    // The file that a store built on m_dir's path is expected to use.
    QString dataDb() const { return m_dir->filePath(QStringLiteral("data.db")); }
    // Creates each named table, then inserts the rows in the given order. Passing an empty table
    // list only adds rows to tables that already exist.
    void fill(const Rows& rows,
              const QStringList& tables = {ResultsSchema::kConfirmedTable, ResultsSchema::kSuspiciousTable});

    // A new temporary directory for each test function, created in init.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWebShellDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestWebShellDatabase::cleanup()
{
    // Clears the application directory override, so a test that set it cannot change dbPath for
    // the tests that follow.
    AppDir::setPathForTesting(QString());
}

void TestWebShellDatabase::fill(const Rows& rows, const QStringList& tables)
{
    ResultsFile file(dataDb());
    for (const QString& table : tables) {
        file.createTable(table.toLatin1().constData());
    }
    for (const Row& row : rows) {
        file.insert(row.table, row.id, row.md5, row.path, row.description);
    }
}

void TestWebShellDatabase::pathIsApplicationDirectoryPlusDataDb()
{
    // With no override, dbPath is applicationDirPath plus "/data.db". With an override, it uses
    // the override's path, and an explicit directory passed to the constructor is used as given.
    QCOMPARE(WebShellDatabase().dbPath(), QCoreApplication::applicationDirPath() + "/data.db");
    AppDir::setPathForTesting(m_dir->path());
    QCOMPARE(WebShellDatabase().dbPath(), dataDb());
    QCOMPARE(WebShellDatabase(QStringLiteral("/some/where")).dbPath(), QStringLiteral("/some/where/data.db"));

    // The default store really reads the application directory's file.
    fill({{ResultsSchema::kConfirmedTable, 1, "m", "/w/a.php", "PHPSpy-删除"}});
    TWebShellList list;
    QVERIFY(WebShellDatabase().readAll(list));
    QCOMPARE(show(list), QStringList({"1|/w/a.php|PHPSpy-删除|b"}));
}

// Each level adds one slash, 30 three-byte characters and the level number, about 92 bytes. Four
// levels take the full path past 300 bytes; twelve take it far past SQLite's limit.
void TestWebShellDatabase::deepApplicationDirectoryKeepsWholePath()
{
    // Levels of 30 Chinese characters (90 bytes of UTF-8) each.
    auto deepDir = [&](int levels) {
        QString dir = m_dir->path();
        for (int level = 0; level < levels; ++level) {
            dir += QLatin1Char('/') + QString(30, QChar(0x76EE)) + QString::number(level);
        }
        return dir;
    };

    // Well past 260 bytes, within what SQLite itself accepts (512 bytes on this platform).
    const QString deep = deepDir(4);
    QVERIFY(QDir().mkpath(deep));
    QVERIFY((deep + "/data.db").toUtf8().size() > 300);
    QVERIFY((deep + "/data.db").toUtf8().size() < 512);
    WebShellDatabase store(deep);
    QCOMPARE(store.dbPath(), deep + "/data.db");
    // The list starts with one default item, so the empty result shows that readAll clears the
    // list before reading. The file did not exist and is created.
    TWebShellList list{TWebShellItem{}};
    QVERIFY(store.readAll(list));
    QVERIFY(list.empty());
    QVERIFY(QFile::exists(deep + "/data.db"));
    {
        ResultsFile file(deep + "/data.db");
        file.createTable(ResultsSchema::kConfirmedTable);
        file.insert(ResultsSchema::kConfirmedTable, 1, "h", "/w/a.php", "A-x");
    }
    QVERIFY(store.readAll(list));
    QCOMPARE(show(list), QStringList({"1|/w/a.php|A-x|b"}));
    // Removal on the deep path works the same as anywhere else, and the list is empty afterwards.
    QVERIFY(store.removeFile("/w/a.php"));
    QVERIFY(store.readAll(list));
    QVERIFY(list.empty());

    // Deeper than SQLite can open: a clean failure, and no file appears at a cut-off path.
    const QString deeper = deepDir(12);
    QVERIFY(QDir().mkpath(deeper));
    WebShellDatabase tooDeep(deeper);
    QCOMPARE(tooDeep.dbPath(), deeper + "/data.db");
    // The failed open also clears the list, which still held the earlier row.
    QVERIFY(!tooDeep.readAll(list));
    QVERIFY(list.empty());
    QVERIFY(!QFile::exists(deeper + "/data.db"));
    // Searches the whole temporary tree for any file whose name starts with data.db, which also
    // catches journal files. It proves the only file created is the one at the shallow deep path,
    // not a shortened copy of the deeper one.
    QDirIterator it(m_dir->path(), {"data.db*"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList created;
    while (it.hasNext()) {
        created << it.next();
    }
    QCOMPARE(created, QStringList({deep + "/data.db"}));
}

// A missing file reads as success with no rows, and readAll creates it. countByType on that file,
// which has no tables, also succeeds and clears the stale entry.
void TestWebShellDatabase::missingFileReadsEmptyAndCreatesIt()
{
    QVERIFY(!QFile::exists(dataDb()));
    TWebShellList list{TWebShellItem{7, "stale", "stale", true}};
    WebShellDatabase store(m_dir->path());
    QVERIFY(store.readAll(list));
    QVERIFY(list.empty());
    QVERIFY(QFile::exists(dataDb()));

    Counts counts{{"stale", 1}};
    QVERIFY(store.countByType(counts));
    QVERIFY(counts.isEmpty());
}

// The tables are created suspicious-first and the rows are interleaved. The expected order
// therefore comes from readAll reading the confirmed table first and then the suspicious one, each
// in the order its rows were inserted.
void TestWebShellDatabase::readAllListsTblBBeforeTblS()
{
    // Rows inserted interleaved; tbl_s first on disk.
    ResultsFile file(dataDb());
    file.createTable(ResultsSchema::kSuspiciousTable);
    file.createTable(ResultsSchema::kConfirmedTable);
    file.insert(ResultsSchema::kSuspiciousTable, 10, "m1", "C:/web/s1.asp", "ASP一句话-建议删除");
    file.insert(ResultsSchema::kConfirmedTable, 1, "m2", "C:/web/b1.php", "疑似PHPSpy-尽快删除");
    file.insert(ResultsSchema::kSuspiciousTable, 11, "m3", "C:/web/目录/s2.jsp", "JSPCmd-建议删除");
    file.insert(ResultsSchema::kConfirmedTable, 2, "m4", "C:/web/b2.php", "PHP大马-删除");

    TWebShellList list;
    QVERIFY(WebShellDatabase(m_dir->path()).readAll(list));
    QCOMPARE(
        show(list),
        QStringList({"1|C:/web/b1.php|疑似PHPSpy-尽快删除|b", "2|C:/web/b2.php|PHP大马-删除|b",
                     "10|C:/web/s1.asp|ASP一句话-建议删除|s", "11|C:/web/目录/s2.jsp|JSPCmd-建议删除|s"}));
}

void TestWebShellDatabase::readAllReadsNulls()
{
    // The all-NULL first row reads as id 0 with an empty path. The third row keeps id 3 and an
    // empty path.
    fill({{ResultsSchema::kConfirmedTable, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
          {ResultsSchema::kSuspiciousTable, std::nullopt, "m", "/w/x.php", std::nullopt},
          {ResultsSchema::kSuspiciousTable, 3, "m", std::nullopt, ""}});
    TWebShellList list;
    QVERIFY(WebShellDatabase(m_dir->path()).readAll(list));
    // A NULL description reads as the default advice; an empty one stays empty.
    QCOMPARE(show(list), QStringList({"0||尽快删除|b", "0|/w/x.php|尽快删除|s", "3|||s"}));
}

// With only the suspicious table present, readAll still succeeds, so a missing confirmed table is
// not an error.
void TestWebShellDatabase::readAllWithOnlyTblS()
{
    fill({{ResultsSchema::kSuspiciousTable, 1, "m", "/a", "X-y"},
          {ResultsSchema::kSuspiciousTable, 2, "m", "/b", "Y-z"}},
         {ResultsSchema::kSuspiciousTable});
    TWebShellList list;
    QVERIFY(WebShellDatabase(m_dir->path()).readAll(list));
    QCOMPARE(show(list), QStringList({"1|/a|X-y|s", "2|/b|Y-z|s"}));
}

void TestWebShellDatabase::readAllFailureKeepsRowsRead()
{
    // Only the confirmed table is filled. The second table is made by hand so that the select on
    // it fails.
    fill({{ResultsSchema::kConfirmedTable, 1, "m", "/a", "X-y"}}, {ResultsSchema::kConfirmedTable});
    {
        ResultsFile file(dataDb());
        file.exec("create table tbl_s(id integer, filepath text)"); // no md5hash, no description
    }
    TWebShellList list{TWebShellItem{99, "old", "old", false}};
    WebShellDatabase store(m_dir->path());
    QVERIFY(!store.readAll(list));
    // The failure comes after the confirmed table was read, so the list holds those rows, not the
    // stale item 99 and not an empty list.
    QCOMPARE(show(list), QStringList({"1|/a|X-y|b"}));
    // The same store works again once the file is sound.
    {
        ResultsFile file(dataDb());
        file.exec("drop table tbl_s");
    }
    QVERIFY(store.readAll(list));
    QCOMPARE(show(list), QStringList({"1|/a|X-y|b"}));
}

// Asking for evidence before any file exists returns false and resets the fields, but unlike
// readAll it does not create the file.
void TestWebShellDatabase::evidenceWhereStored()
{
    WebShellDatabase store(m_dir->path());
    TWebShellEvidence evidence;
    evidence.rule = "stale";
    QVERIFY(!store.evidence(TWebShellItem{1, "/w/a.php", "PHPSpy-删除", true}, evidence));
    QCOMPARE(evidence.rule, std::string()); // cleared
    QVERIFY(!QFile::exists(dataDb()));      // and not created by asking
    // This engine's layout in one table, an older engine's in the other (a file is never mixed,
    // but each table is checked on its own).
    {
        ResultsFile file(dataDb());
        file.createEngineTable(ResultsSchema::kConfirmedTable);
        file.createTable(ResultsSchema::kSuspiciousTable);
        // The engine rows carry a rule, a line, an excerpt and a chain. The second row has a NULL
        // line and empty text.
        file.insertEngineRow(
            ResultsSchema::kConfirmedTable, "m1", "/w/a.php", "PHPSpy-删除",
            {"zv_php_eval_request", 12, "@eval($_POST['k']); // 后门", "base64 → gzinflate"});
        file.insertEngineRow(ResultsSchema::kConfirmedTable, "m2", "/w/b.php", "PHPSpy-删除",
                             {"zv_php_taint_exec", std::nullopt, "", ""});
        file.insert(ResultsSchema::kSuspiciousTable, 3, "m3", "/w/c.php", "疑似JSPCmd-查");
    }
    TWebShellList list;
    QVERIFY(store.readAll(list));
    QCOMPARE(show(list), QStringList({"1|/w/a.php|PHPSpy-删除|b", "2|/w/b.php|PHPSpy-删除|b",
                                      "3|/w/c.php|疑似JSPCmd-查|s"}));
    QCOMPARE(list[0].fileName(), std::string("/w/a.php"));
    // Returns the found flag and every evidence field, so a miss also shows that each field was
    // reset to empty or 0.
    auto read = [&](const TWebShellItem& item) {
        TWebShellEvidence e;
        const bool found = store.evidence(item, e);
        return QStringList{found ? "found" : "none", QString::fromStdString(e.rule), QString::number(e.line),
                           QString::fromStdString(e.excerpt), QString::fromStdString(e.chain)};
    };
    QCOMPARE(read(list[0]), QStringList({"found", "zv_php_eval_request", "12", "@eval($_POST['k']); // 后门",
                                         "base64 → gzinflate"}));
    QCOMPARE(read(list[1]), QStringList({"found", "zv_php_taint_exec", "0", "", ""})); // no place: NULL line
    QCOMPARE(read(list[2]), QStringList({"found", "", "0", "", ""}));                  // an older engine
    // A list older than the file: the same id now names another file.
    TWebShellItem stale = list[0];
    stale.filepath = "/w/gone.php";
    QCOMPARE(read(stale), QStringList({"none", "", "0", "", ""}));
    stale = list[0];
    stale.deletable = false; // the other table
    QCOMPARE(read(stale), QStringList({"none", "", "0", "", ""}));
}

// The type is the text before the first dash, with every "疑似" marker removed wherever it appears.
// For example, "疑似疑似ASP小马-advice" loses both markers and gives "ASP小马".
void TestWebShellDatabase::typeName_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("type");
    QTest::newRow("plain") << "PHPSpy-advice"
                           << "PHPSpy";
    QTest::newRow("suspected") << "疑似JSPCmd-advice"
                               << "JSPCmd";
    QTest::newRow("suspected inside") << "PHP疑似Spy-advice"
                                      << "PHPSpy";
    QTest::newRow("suspected twice") << "疑似疑似ASP小马-advice"
                                     << "ASP小马";
    QTest::newRow("no dash") << "NoDash"
                             << "NoDash";
    // A trailing dash still gives the name before it, while a leading dash leaves an empty type.
    QTest::newRow("ends in dash") << "Name-"
                                  << "Name";
    QTest::newRow("starts with dash") << "-advice"
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
    // The engine writes the type first and never a blank in it: text before the first dash is the
    // type, blanks and all (an expression that split off "leading words" once moved the type into
    // the advice, see below).
    QTest::newRow("leading word") << "后门 PHPSpy-请删除"
                                  << "后门 PHPSpy";
    QTest::newRow("leading words") << "一句话 木马 ASP小马-删除"
                                   << "一句话 木马 ASP小马";
    QTest::newRow("ideographic space")
        << QString("木马") + QChar(0x3000) + "PHPSpy-删除" << QString("木马") + QChar(0x3000) + "PHPSpy";
    QTest::newRow("tab") << "木马\tPHPSpy-删除"
                         << "木马\tPHPSpy";
    // Blanks are never trimmed: the space before the dash stays in the type.
    QTest::newRow("blank before dash") << "PHPSpy -删除"
                                       << "PHPSpy ";
    // The marker is removed even when it follows a leading word.
    QTest::newRow("leading word, suspected") << "后门 疑似PHPSpy-删除"
                                             << "后门 PHPSpy";
    QTest::newRow("advice with dashes") << "JSPCmd-a-b c"
                                        << "JSPCmd";
    // A blank and a dash inside the advice leave the type where it is.
    QTest::newRow("leading word, blank and dash in advice") << "x y-a b-c"
                                                            << "x y";
    QTest::newRow("engine's advice with a blank and a dash") << "PHPEvalBackdoor-请删除，详见 https://x/a-b"
                                                             << "PHPEvalBackdoor";
    QTest::newRow("leading blank") << " PHPSpy-x"
                                   << " PHPSpy";
    // Only the first dash counts, even when the advice runs onto a second line.
    QTest::newRow("advice on two lines") << "后门 PHPSpy-line\nline"
                                         << "后门 PHPSpy";
    QTest::newRow("no dash, blank") << "Some Name"
                                    << "Some Name";
    // A description that is only the marker reduces to an empty type.
    QTest::newRow("only marker") << "疑似"
                                 << "";
}

void TestWebShellDatabase::typeName()
{
    QFETCH(QString, description);
    QFETCH(QString, type);
    // typeName is static, so it is tested without any file.
    QCOMPARE(WebShellDatabase::typeName(description), type);
}

// Counting goes by distinct (md5hash, description) pairs across both tables, and each pair adds
// one to the type typeName gives its description. In "pairs differing", four distinct pairs all
// reduce to PHPSpy, which gives 4.
void TestWebShellDatabase::countByType_data()
{
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Counts>("counts");
    const QStringList both{ResultsSchema::kConfirmedTable, ResultsSchema::kSuspiciousTable};

    QTest::newRow("no tables") << QStringList() << Rows{} << Counts{};
    QTest::newRow("empty tables") << both << Rows{} << Counts{};
    QTest::newRow("same pair in both tables counts once")
        << both
        << Rows{{ResultsSchema::kConfirmedTable, 1, "h1", "/a.php", "PHPSpy-x"},
                {ResultsSchema::kSuspiciousTable, 2, "h1", "/b.php", "PHPSpy-x"},
                {ResultsSchema::kConfirmedTable, 3, "h2", "/c.php", "JSPCmd-y"}}
        << Counts{{"PHPSpy", 1}, {"JSPCmd", 1}};
    QTest::newRow("same pair twice in one table counts once")
        << both
        << Rows{{ResultsSchema::kConfirmedTable, 1, "h1", "/a.php", "PHPSpy-x"},
                {ResultsSchema::kConfirmedTable, 2, "h1", "/copy/a.php", "PHPSpy-x"}}
        << Counts{{"PHPSpy", 1}};
    QTest::newRow("pairs differing in either column count twice")
        << both
        << Rows{{ResultsSchema::kConfirmedTable, 1, "h1", "/a", "PHPSpy-x"},
                {ResultsSchema::kConfirmedTable, 2, "h2", "/b", "PHPSpy-x"},
                {ResultsSchema::kSuspiciousTable, 3, "h1", "/c", "PHPSpy-other advice"},
                {ResultsSchema::kSuspiciousTable, 4, "h1", "/d", "疑似PHPSpy-x"}}
        << Counts{{"PHPSpy", 4}};
    // NULL descriptions count under the empty type, not under the default advice readAll shows.
    // The pairs (NULL, NULL) twice and (h, NULL) once make two distinct pairs, so the count is 2.
    QTest::newRow("null description and null hash")
        << both
        << Rows{{ResultsSchema::kConfirmedTable, 1, std::nullopt, "/a", std::nullopt},
                {ResultsSchema::kSuspiciousTable, 2, std::nullopt, "/b", std::nullopt},
                {ResultsSchema::kSuspiciousTable, 3, "h", "/c", std::nullopt}}
        << Counts{{"", 2}};
    QTest::newRow("only confirmed table")
        << QStringList{ResultsSchema::kConfirmedTable}
        << Rows{{ResultsSchema::kConfirmedTable, 1, "h1", "/a", "PHPSpy-x"},
                {ResultsSchema::kConfirmedTable, 2, "h1", "/b", "PHPSpy-x"},
                {ResultsSchema::kConfirmedTable, 3, "h2", "/c", "后门 ASP小马-y"}}
        << Counts{{"PHPSpy", 1}, {"后门 ASP小马", 1}};
    // With no dash, the whole description is the type; the two rows share one pair and count once.
    QTest::newRow("only suspicious table") << QStringList{ResultsSchema::kSuspiciousTable}
                                           << Rows{{ResultsSchema::kSuspiciousTable, 1, "h1", "/a", "NoDash"},
                                                   {ResultsSchema::kSuspiciousTable, 2, "h1", "/b", "NoDash"}}
                                           << Counts{{"NoDash", 1}};
}

void TestWebShellDatabase::countByType()
{
    QFETCH(QStringList, tables);
    QFETCH(Rows, rows);
    QFETCH(Counts, counts);
    fill(rows, tables);
    // The map starts with a stale entry, so the comparison proves countByType replaces its
    // contents rather than adding to them.
    Counts result{{"stale", 5}};
    QVERIFY(WebShellDatabase(m_dir->path()).countByType(result));
    QCOMPARE(result, counts);
}

void TestWebShellDatabase::countByTypeFailureGivesFalse()
{
    {
        ResultsFile file(dataDb());
        file.createTable(ResultsSchema::kConfirmedTable);
        // Without md5hash the counting query fails, so countByType returns false and the map is
        // left empty.
        file.exec("create table tbl_s(id integer, filepath text, description text)"); // no md5hash
    }
    Counts counts{{"stale", 5}};
    QVERIFY(!WebShellDatabase(m_dir->path()).countByType(counts));
    QVERIFY(counts.isEmpty());
}

// Removal matches the path exactly, byte for byte and case-sensitive, in both tables. A path that
// no row holds still returns true.
void TestWebShellDatabase::removeFile_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QStringList>("remaining");
    const QStringList all{
        "1|/w/a.php|A-x|b",    "2|/w/q\"uote.php|A-x|b",  "3|/w/it's.php|A-x|b",  "4|/w/a,b.php|A-x|b",
        "5|/w/木马.php|A-x|b", "6|filepath|A-x|b",        "7|id|A-x|b",           "8|/w/A.PHP|A-x|b",
        "11|/w/a.php|A-x|s",   "12|/w/q\"uote.php|A-x|s", "13|/w/木马.php|A-x|s", "14|filepath|A-x|s"};
    // Removes expected rows by their "id|" prefix, so "1" removes row 1 but not row 11.
    auto without = [&](std::initializer_list<const char*> ids) {
        QStringList rest = all;
        for (const char* id : ids) {
            rest.removeIf([&](const QString& row) { return row.startsWith(QLatin1String(id) + '|'); });
        }
        return rest;
    };
    QTest::newRow("plain, both tables") << QByteArray("/w/a.php") << without({"1", "11"});
    QTest::newRow("double quote") << QByteArray("/w/q\"uote.php") << without({"2", "12"});
    QTest::newRow("single quote") << QByteArray("/w/it's.php") << without({"3"});
    QTest::newRow("comma") << QByteArray("/w/a,b.php") << without({"4"});
    QTest::newRow("chinese") << QByteArray("/w/木马.php") << without({"5", "13"});
    QTest::newRow("named like a column: filepath") << QByteArray("filepath") << without({"6", "14"});
    QTest::newRow("named like a column: id") << QByteArray("id") << without({"7"});
    // A path spelled like a column name removes only rows whose path is that text; here no row's
    // path is "description".
    QTest::newRow("named like a column: description") << QByteArray("description") << all;
    QTest::newRow("not held") << QByteArray("/w/none.php") << all;
    QTest::newRow("other letter case") << QByteArray("/w/a.PHP") << all;
    // Quote-laden text is treated as a plain value: it matches no path, so nothing is removed.
    QTest::newRow("injection") << QByteArray("x\" or \"1\"=\"1") << all;
    QTest::newRow("injection, single quotes") << QByteArray("x' or '1'='1") << all;
    QTest::newRow("empty") << QByteArray("") << all;
    // No row holds this 2000-byte path, so nothing goes, and the end of removeFile also checks a
    // held path this long.
    QTest::newRow("longer than 988 bytes") << QByteArray(2000, 'p') << all;
}

void TestWebShellDatabase::removeFile()
{
    QFETCH(QByteArray, path);
    QFETCH(QStringList, remaining);
    Rows rows;
    const char* bPaths[] = {"/w/a.php",    "/w/q\"uote.php", "/w/it's.php", "/w/a,b.php",
                            "/w/木马.php", "filepath",       "id",          "/w/A.PHP"};
    // Confirmed rows get ids 1 to 8 and suspicious rows ids 11 to 14, matching the strings in
    // removeFile_data.
    for (int i = 0; i < 8; ++i) {
        rows.push_back({ResultsSchema::kConfirmedTable, i + 1, "h", bPaths[i], "A-x"});
    }
    const char* sPaths[] = {"/w/a.php", "/w/q\"uote.php", "/w/木马.php", "filepath"};
    for (int i = 0; i < 4; ++i) {
        rows.push_back({ResultsSchema::kSuspiciousTable, i + 11, "h", sPaths[i], "A-x"});
    }
    fill(rows);

    // Each call uses a new store, so removeFile must open the file by itself.
    QVERIFY(WebShellDatabase(m_dir->path()).removeFile(path.toStdString()));
    TWebShellList list;
    QVERIFY(WebShellDatabase(m_dir->path()).readAll(list));
    QCOMPARE(show(list), remaining);

    // A long path held by the file goes as well.
    if (path.size() > 988) {
        // The empty table list reuses the tables from the first fill. Row 50 holds the long path,
        // and removing it leaves the same remaining rows.
        fill({{ResultsSchema::kConfirmedTable, 50, "h", path.toStdString(), "A-x"}}, {});
        QVERIFY(WebShellDatabase(m_dir->path()).removeFile(path.toStdString()));
        QVERIFY(WebShellDatabase(m_dir->path()).readAll(list));
        QCOMPARE(show(list), remaining);
    }
}

void TestWebShellDatabase::removeFileWithoutTables()
{
    WebShellDatabase store(m_dir->path());
    // With no tables at all, removeFile returns false. Once only the suspicious table exists,
    // removal succeeds and affects that table alone.
    QVERIFY(!store.removeFile("/w/a.php"));
    fill({{ResultsSchema::kSuspiciousTable, 1, "h", "/w/a.php", "A-x"},
          {ResultsSchema::kSuspiciousTable, 2, "h", "/w/b.php", "A-x"}},
         {ResultsSchema::kSuspiciousTable});
    QVERIFY(store.removeFile("/w/a.php"));
    TWebShellList list;
    QVERIFY(store.readAll(list));
    QCOMPARE(show(list), QStringList({"2|/w/b.php|A-x|s"}));
}

void TestWebShellDatabase::removeFileThenReadAllOnOneStore()
{
    fill({{ResultsSchema::kConfirmedTable, 1, "h", "/w/a.php", "A-x"},
          {ResultsSchema::kConfirmedTable, 2, "h", "/w/b.php", std::nullopt}});
    // A single store is used for both calls, so the read sees the removal. Row 2's NULL
    // description shows as the default advice.
    WebShellDatabase store(m_dir->path());
    QVERIFY(store.removeFile("/w/a.php"));
    TWebShellList list;
    QVERIFY(store.readAll(list));
    QCOMPARE(show(list), QStringList({"2|/w/b.php|尽快删除|b"}));
}

void TestWebShellDatabase::pathsKeepEveryByte()
{
    // A stored path with a NUL byte inside is listed whole, and removal matches it whole.
    const std::string withNul("/w/a\0b.php", 10);
    fill({{ResultsSchema::kConfirmedTable, 1, "h", withNul, "A-x"},
          {ResultsSchema::kConfirmedTable, 2, "h", "/w/a", "A-x"}});
    WebShellDatabase store(m_dir->path());
    TWebShellList list;
    QVERIFY(store.readAll(list));
    QCOMPARE(list.size(), size_t(2));
    QCOMPARE(list[0].filepath, withNul);
    // Removing "/w/a" does not touch "/w/a\0b.php": the match is not cut short at the NUL, and a
    // prefix does not count as a match.
    QVERIFY(store.removeFile("/w/a"));
    QVERIFY(store.readAll(list));
    QCOMPARE(list.size(), size_t(1));
    QCOMPARE(list[0].filepath, withNul);
    QVERIFY(store.removeFile(withNul));
    QVERIFY(store.readAll(list));
    QVERIFY(list.empty());
}

void TestWebShellDatabase::exactNameBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QList<int>>("remaining");
    // The raw bytes remove rows 1 and 4, across both tables, because their rawpath holds them;
    // rows 2 and 3 remain.
    QTest::newRow("name that is not UTF-8") << QByteArray("/w/s\xff.php") << QList<int>{2, 3};
    // The escaped spelling removes row 2 alone, since its rawpath is that text cast to a blob.
    // Rows 1 and 4 share the same filepath but stay.
    QTest::newRow("its escaped spelling, a real name") << QByteArray("/w/s\\xFF.php") << QList<int>{1, 3, 4};
    // Row 3 has a NULL rawpath and is matched through its filepath.
    QTest::newRow("row without the bytes") << QByteArray("/w/c.php") << QList<int>{1, 2, 4};
}

// The engine keeps a name's exact bytes in rawpath and spells bytes that are not UTF-8 as "\xNN" in
// filepath, so two files may share a filepath: the bytes name the file, and removal goes by them.
void TestWebShellDatabase::exactNameBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(QList<int>, remaining);
    {
        ResultsFile file(dataDb());
        for (const char* table : {ResultsSchema::kConfirmedTable, ResultsSchema::kSuspiciousTable})
            file.exec(QByteArray("create table ")
                          .append(table)
                          .append("(id integer primary key, md5hash text, filepath text, description text, "
                                  "rule text, rawpath blob)")
                          .constData());
        file.exec(
            "insert into tbl_b values(1, 'h', '/w/s\\xFF.php', 'A-x', 'r', x'2f772f73ff2e706870');"
            "insert into tbl_b values(2, 'h', '/w/s\\xFF.php', 'A-x', 'r', cast('/w/s\\xFF.php' as blob));"
            "insert into tbl_b values(3, 'h', '/w/c.php', 'A-x', 'r', null);"
            "insert into tbl_s values(4, 'h', '/w/s\\xFF.php', 'A-x', 'r', x'2f772f73ff2e706870');");
    }
    WebShellDatabase store(m_dir->path());
    TWebShellList list;
    QVERIFY(store.readAll(list));
    QStringList names;
    for (const TWebShellItem& item : list) {
        // Rows 1, 2 and 4 share one escaped filepath. fileName differs by row, and is compared as
        // hex so that bytes which are not UTF-8 are checked exactly.
        QCOMPARE(item.filepath, std::string(item.id == 3 ? "/w/c.php" : "/w/s\\xFF.php"));
        names << QString::fromLatin1(QByteArray::fromStdString(item.fileName()).toHex());
    }
    // Row 3, with a NULL rawpath, falls back to its filepath. The order 1, 2, 3, 4 also shows the
    // confirmed table being listed before the suspicious one.
    QCOMPARE(names, QStringList({"2f772f73ff2e706870", QByteArray("/w/s\\xFF.php").toHex(),
                                 QByteArray("/w/c.php").toHex(), "2f772f73ff2e706870"}));

    QVERIFY(store.removeFile(name.toStdString()));
    QVERIFY(store.readAll(list));
    QList<int> ids;
    for (const TWebShellItem& item : list)
        ids << item.id;
    QCOMPARE(ids, remaining);
}

QTEST_GUILESS_MAIN(TestWebShellDatabase)
#include "tst_webshelldatabase.moc"
