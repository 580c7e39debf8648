// The SQLite access layer against real database files.

#include "CppSQLite3DB.h"
#include "ResultsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <limits>

using Operation = std::function<void(CppSQLite3DB&)>;
Q_DECLARE_METATYPE(Operation)

namespace {

// Runs op and returns the exception it threw; fails the test when it throws nothing.
template <typename Op> CppSQLite3Exception thrownBy(Op op)
{
    // Only CppSQLite3Exception is caught, so any other exception type escapes and aborts the test
    // function instead of being returned.
    try {
        op();
    } catch (const CppSQLite3Exception& e) {
        return e;
    }
    // The code -1 and the text "nothing thrown" match no expected value in these tests, so the
    // caller's next QCOMPARE fails and reports that the operation did not throw.
    return CppSQLite3Exception(-1, "nothing thrown");
}

} // namespace

// Each test slot works on database files in a fresh temporary directory. Data-driven slots take
// their operation from a row and then check the exception's code and text, or the state left
// behind.
class TestCppSQLite3 : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every test function and before every data row. Each run therefore
    // starts with an empty directory and no files left from earlier rows.
    void init();

    void codeName_data();
    void codeName();
    void messageFormat_data();
    void messageFormat();
    void exceptionCopiesOwnTheirMessage();

    void openCreatesMissingFileWithBusyTimeout();
    void openFailureReportsSqliteText();
    void reopenClosesFirst();
    void closedConnection_data();
    void closedConnection();
    void sqlErrors_data();
    void sqlErrors();

    void queryWithoutRowsIsAtEnd();
    void queryIntCountsAndNulls();
    void cursorReadsRowsInOrder();
    void textFieldNullReturnsCallersValue();
    void fieldLookupErrors_data();
    void fieldLookupErrors();
    void nextPastEndStaysAtEnd();

    void failingFirstStepThrows();
    void failingLaterStepFinalisesCursor();
    void failingFinaliseThrowsFromFinishOnly();
    void closeWithLiveCursorFails();

    void executeCountsChanges();
    void executeBindsParameterVerbatim();
    void hasTableTakesAnyName();

private:
    // Builds a path inside the current temporary directory. The name is read as Latin-1, so only
    // plain ASCII file names are expected.
    QString file(const char* name) const { return m_dir->filePath(QString::fromLatin1(name)); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCppSQLite3::init()
{
    // Replacing the unique_ptr destroys the previous QTemporaryDir, which removes that directory
    // and every database file in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestCppSQLite3::codeName_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    // The array is indexed by the code, so its order must follow SQLite's primary result codes 0
    // through 25.
    const char* names[] = {"SQLITE_OK",       "SQLITE_ERROR",     "SQLITE_INTERNAL", "SQLITE_PERM",
                           "SQLITE_ABORT",    "SQLITE_BUSY",      "SQLITE_LOCKED",   "SQLITE_NOMEM",
                           "SQLITE_READONLY", "SQLITE_INTERRUPT", "SQLITE_IOERR",    "SQLITE_CORRUPT",
                           "SQLITE_NOTFOUND", "SQLITE_FULL",      "SQLITE_CANTOPEN", "SQLITE_PROTOCOL",
                           "SQLITE_EMPTY",    "SQLITE_SCHEMA",    "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
                           "SQLITE_MISMATCH", "SQLITE_MISUSE",    "SQLITE_NOLFS",    "SQLITE_AUTH",
                           "SQLITE_FORMAT",   "SQLITE_RANGE"};
    // The upper bound 25 is the last index of names. Adding or removing entries needs this bound
    // changed with them.
    for (int code = 0; code <= 25; ++code) {
        QTest::addRow("%d", code) << code << QString::fromLatin1(names[code]);
    }
    // Beyond the primary range, only 100, 101 and the access layer's own 1000 have names. Every
    // other code maps to UNKNOWN_ERROR.
    QTest::newRow("100") << 100 << "SQLITE_ROW";
    QTest::newRow("101") << 101 << "SQLITE_DONE";
    QTest::newRow("1000") << 1000 << "CPPSQLITE_ERROR";
    QTest::newRow("26 notice") << 26 << "UNKNOWN_ERROR";
    QTest::newRow("27 warning") << 27 << "UNKNOWN_ERROR";
    QTest::newRow("negative") << -1 << "UNKNOWN_ERROR";
    // Extended codes are not reduced to their primary code. SQLITE_BUSY_SNAPSHOT gets
    // UNKNOWN_ERROR rather than SQLITE_BUSY, so the lookup uses the full value.
    QTest::newRow("extended busy") << SQLITE_BUSY_SNAPSHOT << "UNKNOWN_ERROR";
    QTest::newRow("102") << 102 << "UNKNOWN_ERROR";
    QTest::newRow("999") << 999 << "UNKNOWN_ERROR";
}

void TestCppSQLite3::codeName()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QCOMPARE(QString::fromLatin1(CppSQLite3Exception::codeName(code)), name);
}

void TestCppSQLite3::messageFormat_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("detail");
    QTest::addColumn<bool>("nullDetail");
    QTest::addColumn<QByteArray>("message");
    // The message is built as NAME[code]: detail, and the name comes from codeName. For example,
    // 1000 with "Database not open" gives "CPPSQLITE_ERROR[1000]: Database not open".
    QTest::newRow("layer") << 1000 << QByteArray("Database not open") << false
                           << QByteArray("CPPSQLITE_ERROR[1000]: Database not open");
    QTest::newRow("26") << 26 << QByteArray("odd") << false << QByteArray("UNKNOWN_ERROR[26]: odd");
    // A null detail still produces the prefix and the colon-space, followed by nothing.
    QTest::newRow("null detail") << 5 << QByteArray() << true << QByteArray("SQLITE_BUSY[5]: ");
    // The detail is copied as literal text, not used as a format string, so the percent sequences
    // come through unchanged.
    QTest::newRow("percent kept") << 1 << QByteArray("100% %s %d") << false
                                  << QByteArray("SQLITE_ERROR[1]: 100% %s %d");
    QTest::newRow("utf-8 detail") << 1 << QByteArray("表 tbl_b") << false
                                  << QByteArray("SQLITE_ERROR[1]: 表 tbl_b");
}

void TestCppSQLite3::messageFormat()
{
    QFETCH(int, code);
    QFETCH(QByteArray, detail);
    QFETCH(bool, nullDetail);
    QFETCH(QByteArray, message);
    const CppSQLite3Exception e(code, nullDetail ? nullptr : detail.constData());
    QCOMPARE(e.code(), code);
    QCOMPARE(QByteArray(e.message()), message);

    // A detail allocated by SQLite is taken over and released by the exception.
    char* owned = nullDetail ? nullptr : sqlite3_mprintf("%s", detail.constData());
    // The third argument hands the SQLite-allocated buffer to the exception. The null-detail row
    // checks that passing ownership of a null pointer also works.
    const CppSQLite3Exception fromSqlite(code, owned, true);
    QCOMPARE(QByteArray(fromSqlite.message()), message);
}

void TestCppSQLite3::exceptionCopiesOwnTheirMessage()
{
    // The original lives on the heap so that reset can destroy it. The later checks then prove the
    // copies do not point into its storage.
    auto original = std::make_unique<CppSQLite3Exception>(14, "unable to open database file");
    const CppSQLite3Exception copy(*original);
    CppSQLite3Exception assigned(1, "other");
    assigned = *original;
    // These are pointer comparisons. Copy construction and assignment must each allocate their own
    // message buffer.
    QVERIFY(copy.message() != original->message());
    QVERIFY(assigned.message() != original->message());
    original.reset();
    QCOMPARE(copy.code(), 14);
    QCOMPARE(QByteArray(copy.message()), QByteArray("SQLITE_CANTOPEN[14]: unable to open database file"));
    QCOMPARE(assigned.code(), 14);
    QCOMPARE(QByteArray(assigned.message()), QByteArray(copy.message()));
    assigned = assigned; // self-assignment keeps the text
    QCOMPARE(QByteArray(assigned.message()), QByteArray(copy.message()));
}

void TestCppSQLite3::openCreatesMissingFileWithBusyTimeout()
{
    const QString path = file("new.db");
    QVERIFY(!QFile::exists(path));
    CppSQLite3DB db;
    QVERIFY(!db.isOpen());
    // The 60000 ms timeout is reported before any file is opened. The next check shows it is also
    // applied to the connection on open.
    QCOMPARE(db.busyTimeoutMs(), 60000);
    // open takes a UTF-8 path and creates the file when it does not exist.
    db.open(path.toUtf8().constData());
    QVERIFY(db.isOpen());
    QVERIFY(QFile::exists(path));
    // The timeout actually in force on the connection, as SQLite reports it.
    QCOMPARE(db.queryInt("pragma busy_timeout"), 60000);
    QVERIFY(!db.hasTable("tbl_b"));
    QVERIFY(!db.hasTable("tbl_s"));
    // Even the schema table itself is not reported by hasTable on an empty database.
    QVERIFY(!db.hasTable("sqlite_master"));
    db.close();
    QVERIFY(!db.isOpen());
    // A second close on an already closed connection must not throw.
    db.close(); // closing a closed connection does nothing
}

void TestCppSQLite3::openFailureReportsSqliteText()
{
    CppSQLite3DB db;
    // The parent directories do not exist, so SQLite cannot create the file and open must fail.
    const QByteArray path = file("no/such/dir/data.db").toUtf8();
    const CppSQLite3Exception e = thrownBy([&] { db.open(path.constData()); });
    QCOMPARE(e.code(), SQLITE_CANTOPEN);
    QCOMPARE(QByteArray(e.message()), QByteArray("SQLITE_CANTOPEN[14]: unable to open database file"));
    // A failed open leaves the object closed, so later calls get the "Database not open" error.
    QVERIFY(!db.isOpen());
}

void TestCppSQLite3::reopenClosesFirst()
{
    {
        // The scope closes this ResultsFile before the CppSQLite3DB opens, so a.db already holds
        // only_in_a.
        ResultsFile first(file("a.db"));
        first.exec("create table only_in_a(x)");
    }
    CppSQLite3DB db;
    db.open(file("a.db").toUtf8().constData());
    // open is called again without close. The checks below show the connection moved to b.db and
    // the busy timeout was applied again.
    db.open(file("b.db").toUtf8().constData());
    QVERIFY(!db.hasTable("only_in_a"));
    QCOMPARE(db.queryInt("pragma busy_timeout"), 60000);
}

void TestCppSQLite3::closedConnection_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("execute") << Operation([](CppSQLite3DB& db) { db.execute("create table t(x)"); });
    QTest::newRow("execute bound") << Operation(
        [](CppSQLite3DB& db) { db.execute("delete from t where x=?", "a"); });
    QTest::newRow("query") << Operation([](CppSQLite3DB& db) { db.query("select 1"); });
    QTest::newRow("queryInt") << Operation([](CppSQLite3DB& db) { db.queryInt("select 1"); });
    QTest::newRow("hasTable") << Operation([](CppSQLite3DB& db) { db.hasTable("tbl_b"); });
}

void TestCppSQLite3::closedConnection()
{
    QFETCH(Operation, operation);
    // Two closed states are compared: a connection that was never opened and one that was opened
    // and then closed. Both must give the same layer error.
    CppSQLite3DB never;
    CppSQLite3DB closed;
    closed.open(file("c.db").toUtf8().constData());
    closed.close();
    for (CppSQLite3DB* db : {&never, &closed}) {
        const CppSQLite3Exception e = thrownBy([&] { operation(*db); });
        QCOMPARE(e.code(), 1000);
        QCOMPARE(QByteArray(e.message()), QByteArray("CPPSQLITE_ERROR[1000]: Database not open"));
    }
}

void TestCppSQLite3::sqlErrors_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("message");
    // The wrapper passes SQLite's own error text through, so every syntax-error row expects the
    // same message.
    const QByteArray syntax("SQLITE_ERROR[1]: near \"selec\": syntax error");
    QTest::newRow("execute syntax") << Operation([](CppSQLite3DB& db) { db.execute("selec 1"); }) << 1
                                    << syntax;
    QTest::newRow("query syntax") << Operation([](CppSQLite3DB& db) { db.query("selec 1"); }) << 1 << syntax;
    QTest::newRow("queryInt syntax") << Operation([](CppSQLite3DB& db) { db.queryInt("selec 1"); }) << 1
                                     << syntax;
    QTest::newRow("execute bound syntax")
        << Operation([](CppSQLite3DB& db) { db.execute("selec ?", "x"); }) << 1 << syntax;
    QTest::newRow("unknown column") << Operation([](CppSQLite3DB& db) { db.query("select nosuch from t"); })
                                    << 1 << QByteArray("SQLITE_ERROR[1]: no such column: nosuch");
    QTest::newRow("unknown table") << Operation([](CppSQLite3DB& db) { db.query("select x from tbl_s"); })
                                   << 1 << QByteArray("SQLITE_ERROR[1]: no such table: tbl_s");
    // execute runs every statement in the string in turn. A failure in the second statement is
    // what gets reported.
    QTest::newRow("second of several statements") << Operation([](CppSQLite3DB& db) {
        db.execute("insert into t values(1); insert into nosuch values(2)");
    }) << 1 << QByteArray("SQLITE_ERROR[1]: no such table: nosuch");
    QTest::newRow("constraint") << Operation([](CppSQLite3DB& db) {
        db.execute("insert into u values(null)");
    }) << SQLITE_CONSTRAINT << QByteArray("SQLITE_CONSTRAINT[19]: NOT NULL constraint failed: u.x");
    // A string holding only a comment compiles to no statement. The layer reports this as its own
    // error 1000, not as a SQLite code.
    QTest::newRow("empty statement") << Operation([](CppSQLite3DB& db) { db.query("  -- nothing"); }) << 1000
                                     << QByteArray("CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    // queryInt throws when the statement yields no row at all. Compare queryIntCountsAndNulls,
    // where a row holding NULL gives back the default instead.
    QTest::newRow("scalar without row") << Operation([](CppSQLite3DB& db) { db.queryInt("select x from t"); })
                                        << 1000 << QByteArray("CPPSQLITE_ERROR[1000]: Invalid scalar query");
    // A statement that returns no columns is rejected the same way as one with no rows.
    QTest::newRow("scalar without column")
        << Operation([](CppSQLite3DB& db) { db.queryInt("create table v(x)"); }) << 1000
        << QByteArray("CPPSQLITE_ERROR[1000]: Invalid scalar query");
}

void TestCppSQLite3::sqlErrors()
{
    QFETCH(Operation, operation);
    QFETCH(int, code);
    QFETCH(QByteArray, message);
    CppSQLite3DB db;
    db.open(file("e.db").toUtf8().constData());
    // Table u's NOT NULL column feeds the constraint row, and table t serves the column and
    // multi-statement rows.
    db.execute("create table t(x); create table u(x not null)");
    const CppSQLite3Exception e = thrownBy([&] { operation(db); });
    QCOMPARE(QByteArray(e.message()), message);
    QCOMPARE(e.code(), code);
    // The connection stays usable after a failed statement.
    QCOMPARE(db.queryInt("select count(*) from u"), 0);
    db.close();
}

void TestCppSQLite3::queryWithoutRowsIsAtEnd()
{
    CppSQLite3DB db;
    db.open(file("q.db").toUtf8().constData());
    db.execute("create table t(x)");
    CppSQLite3Query q = db.query("select x from t");
    // query has already stepped when it returns, so an empty result is at its end straight away.
    QVERIFY(q.atEnd());
    int rows = 0;
    for (; !q.atEnd(); q.next()) {
        ++rows;
    }
    QCOMPARE(rows, 0);
    // Column names come from the prepared statement, so columnIndex works even with no current
    // row.
    QCOMPARE(q.columnIndex("x"), 0); // names are known without a row
    q.finish();
    db.close();
}

void TestCppSQLite3::queryIntCountsAndNulls()
{
    CppSQLite3DB db;
    db.open(file("i.db").toUtf8().constData());
    db.execute("create table t(x); insert into t values(7),(null),(9)");
    QCOMPARE(db.queryInt("select count(*) from t"), 3);
    // The single row holds NULL, so the caller's default -5 comes back instead of an exception.
    QCOMPARE(db.queryInt("select x from t where x is null", -5), -5);
    // Only the first column of the first row counts. With descending order NULL sorts last in
    // SQLite, so the first value is 9.
    QCOMPARE(db.queryInt("select x, 1 from t order by x desc"), 9);
    // The scalar cursor is finalised: the connection closes without complaint.
    db.close();
}

void TestCppSQLite3::cursorReadsRowsInOrder()
{
    CppSQLite3DB db;
    db.open(file("r.db").toUtf8().constData());
    // The third row is all NULL, which exercises the defaults of both intField and textField.
    db.execute("create table t(id, name); insert into t values(1,'一'),(2,'two'),(null,null)");
    CppSQLite3Query q = db.query("select id, name from t order by rowid");
    QCOMPARE(q.numFields(), 2);
    QStringList seen;
    for (; !q.atEnd(); q.next()) {
        seen << QString::number(q.intField("id", -1)) + QLatin1Char(':') +
                    QString::fromUtf8(q.textField("name", "<null>"));
        // Lookup by index and lookup by name must read the same column.
        QCOMPARE(q.intField(0, -1), q.intField("id", -1));
    }
    QCOMPARE(seen, QStringList({"1:一", "2:two", "-1:<null>"}));
    q.finish();
    q.finish(); // a second finish does nothing
    db.close();
}

void TestCppSQLite3::textFieldNullReturnsCallersValue()
{
    CppSQLite3DB db;
    db.open(file("n.db").toUtf8().constData());
    CppSQLite3Query q = db.query("select null as a, '' as b, 3 as c");
    static const char fallback[] = "fallback";
    // The comparison is on pointers. A NULL field returns the caller's own pointer, not a copy of
    // its text.
    QCOMPARE(static_cast<const void*>(q.textField("a", fallback)), static_cast<const void*>(fallback));
    QCOMPARE(q.textField("a"), static_cast<const char*>(nullptr));
    // An empty string is a value, not NULL, so the fallback is not used.
    QCOMPARE(QByteArray(q.textField("b", fallback)), QByteArray(""));
    // An integer column can be read as text, giving "3" with a byte count of 1.
    QCOMPARE(QByteArray(q.textField("c", fallback)), QByteArray("3"));
    QCOMPARE(q.columnType(0), SQLITE_NULL);
    QCOMPARE(q.columnType(1), SQLITE_TEXT);
    QCOMPARE(q.columnType(2), SQLITE_INTEGER);
    // fieldBytes is 0 for both NULL and the empty string, so columnType is what tells the two
    // apart.
    QCOMPARE(q.fieldBytes(0), 0);
    QCOMPARE(q.fieldBytes(1), 0);
    QCOMPARE(q.fieldBytes(2), 1);

    CppSQLite3Query withNul = db.query("select cast(x'610062' as text) as t");
    // The text holds an embedded NUL, so reading up to the terminator would stop early. Pairing
    // textField with fieldBytes keeps all 3 bytes.
    QCOMPARE(QByteArray(withNul.textField("t"), withNul.fieldBytes(0)), QByteArray("a\0b", 3));
}

void TestCppSQLite3::fieldLookupErrors_data()
{
    using CursorOp = std::function<void(const CppSQLite3Query&)>;
    // The operations take a const query, so every lookup tested here must be callable on a const
    // cursor.
    QTest::addColumn<CursorOp>("operation");
    QTest::addColumn<QByteArray>("message");
    const QByteArray badName("CPPSQLITE_ERROR[1000]: Invalid field name requested");
    const QByteArray badIndex("CPPSQLITE_ERROR[1000]: Invalid field index requested");
    QTest::newRow("name not selected")
        << CursorOp([](const CppSQLite3Query& q) { q.textField("md5hash"); }) << badName;
    // Name lookup is case-sensitive: "ID" does not find the column "id".
    QTest::newRow("name other case") << CursorOp([](const CppSQLite3Query& q) { q.intField("ID"); })
                                     << badName;
    // Null and empty names are both rejected with the same invalid-name error.
    QTest::newRow("null name") << CursorOp([](const CppSQLite3Query& q) { q.columnIndex(nullptr); })
                               << badName;
    QTest::newRow("empty name") << CursorOp([](const CppSQLite3Query& q) { q.columnIndex(""); }) << badName;
    // Valid indexes run from 0 to numFields()-1. With two columns, both -1 and 2 are out of range.
    QTest::newRow("index -1") << CursorOp([](const CppSQLite3Query& q) { q.columnType(-1); }) << badIndex;
    QTest::newRow("index = count") << CursorOp([](const CppSQLite3Query& q) { q.columnType(2); }) << badIndex;
    QTest::newRow("int index past") << CursorOp([](const CppSQLite3Query& q) { q.intField(7); }) << badIndex;
    QTest::newRow("text index past") << CursorOp([](const CppSQLite3Query& q) { q.textField(2); })
                                     << badIndex;
}

void TestCppSQLite3::fieldLookupErrors()
{
    using CursorOp = std::function<void(const CppSQLite3Query&)>;
    QFETCH(CursorOp, operation);
    QFETCH(QByteArray, message);
    CppSQLite3DB db;
    db.open(file("f.db").toUtf8().constData());
    // The two-column cursor makes index 2 the first invalid index. The name "md5hash" is one it
    // does not select.
    CppSQLite3Query q = db.query("select 1 as id, 'x' as filepath");
    const CppSQLite3Exception e = thrownBy([&] { operation(q); });
    QCOMPARE(QByteArray(e.message()), message);
    // The cursor survives a bad lookup.
    QCOMPARE(q.intField("id"), 1);
}

void TestCppSQLite3::nextPastEndStaysAtEnd()
{
    CppSQLite3DB db;
    db.open(file("p.db").toUtf8().constData());
    db.execute("create table t(x); insert into t values(1)");
    CppSQLite3Query q = db.query("select x from t");
    // Reading the single row needs no next call, because query already stepped onto it.
    QVERIFY(!q.atEnd());
    q.next();
    QVERIFY(q.atEnd());
    q.next(); // does not run the statement anew
    QVERIFY(q.atEnd());
}

void TestCppSQLite3::failingFirstStepThrows()
{
    CppSQLite3DB db;
    db.open(file("s.db").toUtf8().constData());
    // The absolute value of the smallest 64-bit integer overflows. The error surfaces at the first
    // step inside query, so query itself throws.
    const CppSQLite3Exception e = thrownBy([&] { db.query("select abs(-9223372036854775808)"); });
    QCOMPARE(e.code(), SQLITE_ERROR);
    QCOMPARE(QByteArray(e.message()), QByteArray("SQLITE_ERROR[1]: integer overflow"));
    db.close(); // the failed statement was finalised
}

void TestCppSQLite3::failingLaterStepFinalisesCursor()
{
    CppSQLite3DB db;
    db.open(file("l.db").toUtf8().constData());
    // The first row is valid. The second row overflows in abs, so the failure happens only when
    // the cursor advances to it.
    db.execute("create table t(x); insert into t values(-1),(-9223372036854775808)");
    CppSQLite3Query q = db.query("select abs(x) as a from t order by rowid");
    QCOMPARE(q.intField("a"), 1);
    // A failed step finalises the statement right away. Every later access on the cursor reports a
    // null statement.
    const CppSQLite3Exception e = thrownBy([&] { q.next(); });
    QCOMPARE(QByteArray(e.message()), QByteArray("SQLITE_ERROR[1]: integer overflow"));
    // The cursor is dead now: every operation says so, and the connection closes cleanly.
    const QByteArray dead("CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    QCOMPARE(QByteArray(thrownBy([&] { q.intField("a"); }).message()), dead);
    QCOMPARE(QByteArray(thrownBy([&] { q.columnType(0); }).message()), dead);
    QCOMPARE(QByteArray(thrownBy([&] { q.next(); }).message()), dead);
    // finish on an already finalised cursor must not throw.
    q.finish();
    db.close();
}

void TestCppSQLite3::failingFinaliseThrowsFromFinishOnly()
{
    CppSQLite3DB db;
    const QByteArray path = file("z.db").toUtf8();
    db.open(path.constData());
    // A second connection makes statements whose last step failed: finalising them reports the error.
    ResultsFile raw(file("z.db"));
    auto failedStatement = [&] {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw.handle(), "select abs(-9223372036854775808)", -1, &stmt, nullptr);
        const int rc = sqlite3_step(stmt);
        // Only a statement whose step failed with SQLITE_ERROR is returned. Any other outcome
        // yields nullptr, and the QVERIFY after the call fails.
        return rc == SQLITE_ERROR ? stmt : nullptr;
    };

    sqlite3_stmt* first = failedStatement();
    QVERIFY(first);
    {
        CppSQLite3Query q(raw.handle(), first, false, true);
        // The step error shows up again when the statement is finalised, and finish turns that
        // result into an exception.
        const CppSQLite3Exception e = thrownBy([&] { q.finish(); });
        QCOMPARE(QByteArray(e.message()), QByteArray("SQLITE_ERROR[1]: integer overflow"));
    }

    sqlite3_stmt* second = failedStatement();
    QVERIFY(second);
    bool escaped = false;
    try {
        // Here the query is only destroyed, never finished. Finalising in the destructor must not
        // let the same error escape.
        CppSQLite3Query q(raw.handle(), second, false, true);
    } catch (...) {
        escaped = true;
    }
    QVERIFY(!escaped);
    // Both statements are gone: the raw connection would refuse to close otherwise.
    QCOMPARE(sqlite3_next_stmt(raw.handle(), nullptr), static_cast<sqlite3_stmt*>(nullptr));
}

void TestCppSQLite3::closeWithLiveCursorFails()
{
    CppSQLite3DB db;
    db.open(file("b.db").toUtf8().constData());
    CppSQLite3Query q = db.query("select 1");
    // The live cursor keeps an unfinalised statement, so close fails with the layer error 1000
    // instead of closing.
    const CppSQLite3Exception e = thrownBy([&] { db.close(); });
    QCOMPARE(e.code(), 1000);
    QCOMPARE(QByteArray(e.message()), QByteArray("CPPSQLITE_ERROR[1000]: Unable to close database"));
    // The failed close leaves both the connection and the cursor usable. Once the cursor is
    // finished, close succeeds.
    QVERIFY(db.isOpen());
    QCOMPARE(q.intField(0), 1); // the cursor still works
    q.finish();
    db.close();
    QVERIFY(!db.isOpen());
}

void TestCppSQLite3::executeCountsChanges()
{
    CppSQLite3DB db;
    db.open(file("x.db").toUtf8().constData());
    // execute returns the number of rows changed. A create statement changes none.
    QCOMPARE(db.execute("create table t(x)"), 0);
    QCOMPARE(db.execute("insert into t values(1),(2),(3)"), 3);
    QCOMPARE(db.execute("delete from t where x > 1"), 2);
    // The bound parameter is text, and text '1' does not equal the integer 1, so nothing is
    // deleted.
    QCOMPARE(db.execute("delete from t where x = ?", "1"), 0); // text '1' is not the integer 1
    QCOMPARE(db.execute("insert into t values(?)", "1"), 1);
    QCOMPARE(db.execute("delete from t where x = ?", "1"), 1);
}

void TestCppSQLite3::executeBindsParameterVerbatim()
{
    CppSQLite3DB db;
    db.open(file("v.db").toUtf8().constData());
    db.execute("create table t(x)");
    // The values are quotes, text shaped like SQL, a 10-byte string with an embedded NUL, a
    // 5000-byte run and UTF-8. Each must be stored exactly as given.
    const std::string values[] = {
        "a\"b", "it's", "x); drop table t; --", std::string("nul\0inside", 10), std::string(5000, 'p'),
        "路径"};
    for (const std::string& value : values) {
        // The value is bound as a parameter, never spliced into the SQL text, so each insert adds
        // exactly one row.
        QCOMPARE(db.execute("insert into t values(?)", value), 1);
    }
    QCOMPARE(db.queryInt("select count(*) from t"), int(std::size(values)));
    // Row 4 is the NUL-containing string. Measuring its length as a blob counts all 10 bytes,
    // which shows nothing after the NUL was cut off.
    QCOMPARE(db.queryInt("select length(cast(x as blob)) from t where rowid = 4"), 10);
    QCOMPARE(db.queryInt("select length(x) from t where rowid = 5"), 5000);
}

void TestCppSQLite3::hasTableTakesAnyName()
{
    CppSQLite3DB db;
    db.open(file("h.db").toUtf8().constData());
    // The quoted name containing an apostrophe and the view test how hasTable matches names and
    // object types.
    db.execute("create table tbl_b(x); create table \"it's\"(x); create view tbl_v as select 1");
    QVERIFY(db.hasTable("tbl_b"));
    // Table names are matched case-sensitively.
    QVERIFY(!db.hasTable("TBL_B"));
    QVERIFY(!db.hasTable("tbl_v")); // a view is not a table
    QVERIFY(db.hasTable("it's"));
    // This name would match every row if it were pasted into the SQL text. The false result shows
    // the name is compared as a value.
    QVERIFY(!db.hasTable("x' or '1'='1"));
    // A 600-character name is simply reported as not found, without any error.
    QVERIFY(!db.hasTable(std::string(600, 't').c_str()));
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestCppSQLite3)
#include "tst_cppsqlite3.moc"
