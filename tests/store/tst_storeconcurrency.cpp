// The results store while another process (standing in for the engine) writes the same file.

#include "ResultsFile.h"
#include "WebShellDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using StoreOperation = std::function<QStringList(WebShellDatabase&)>;
Q_DECLARE_METATYPE(StoreOperation)

namespace {

const int kHoldMs = 1500;

QStringList rows(WebShellDatabase& store)
{
    TWebShellList list;
    if (!store.readAll(list)) {
        return {"readAll failed"};
    }
    QStringList out;
    for (const TWebShellItem& item : list) {
        out << QString::fromStdString(item.filepath);
    }
    return out;
}

} // namespace

class TestStoreConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void waitsForWriterToCommit_data();
    void waitsForWriterToCommit();
    void walWriterDoesNotBlockReader();

private:
    void makeFile(bool wal);
    // Starts the writer and returns once it holds its transaction.
    bool startWriter();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_writer;
};

void TestStoreConcurrency::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestStoreConcurrency::cleanup()
{
    if (m_writer) {
        m_writer->waitForFinished(30000);
        m_writer.reset();
    }
}

void TestStoreConcurrency::makeFile(bool wal)
{
    ResultsFile file(m_dir->filePath("data.db"));
    if (wal) {
        file.exec("pragma journal_mode=wal");
    }
    file.createTable(ResultsSchema::kConfirmedTable);
    file.createTable(ResultsSchema::kSuspiciousTable);
    file.insert(ResultsSchema::kConfirmedTable, 1, "h1", "/w/old.php", "PHPSpy-old");
}

bool TestStoreConcurrency::startWriter()
{
    m_writer = std::make_unique<QProcess>();
    m_writer->start(QStringLiteral(QZV_LOCK_HOLDER), {m_dir->filePath("data.db"), QString::number(kHoldMs)});
    if (!m_writer->waitForStarted(10000)) {
        return false;
    }
    while (!m_writer->canReadLine()) {
        if (!m_writer->waitForReadyRead(10000)) {
            qWarning() << m_writer->readAllStandardError();
            return false;
        }
    }
    return m_writer->readLine().trimmed() == "locked";
}

void TestStoreConcurrency::waitsForWriterToCommit_data()
{
    QTest::addColumn<StoreOperation>("operation");
    QTest::addColumn<QStringList>("result");
    QTest::newRow("readAll") << StoreOperation([](WebShellDatabase& store) { return rows(store); })
                             << QStringList({"/w/old.php", "/w/new.php"});
    QTest::newRow("countByType") << StoreOperation([](WebShellDatabase& store) {
        QMap<QString, int> counts;
        if (!store.countByType(counts)) {
            return QStringList({"countByType failed"});
        }
        return QStringList(counts.keys());
    }) << QStringList({"JSPCmd", "PHPSpy"});
    QTest::newRow("removeFile") << StoreOperation([](WebShellDatabase& store) {
        if (!store.removeFile("/w/new.php")) {
            return QStringList({"removeFile failed"});
        }
        return rows(store);
    }) << QStringList({"/w/old.php"});
}

void TestStoreConcurrency::waitsForWriterToCommit()
{
    QFETCH(StoreOperation, operation);
    QFETCH(QStringList, result);
    makeFile(false);
    QVERIFY(startWriter());
    // The writer holds an exclusive lock for a while; the busy timeout lets the store wait it out
    // and then see the committed row.
    WebShellDatabase store(m_dir->path());
    QCOMPARE(operation(store), result);
    QVERIFY(m_writer->waitForFinished(30000));
    QCOMPARE(m_writer->exitCode(), 0);
    QVERIFY(m_writer->readAllStandardOutput().contains("committed"));
}

void TestStoreConcurrency::walWriterDoesNotBlockReader()
{
    makeFile(true);
    QVERIFY(startWriter());
    // With a write-ahead log the reader sees the last commit at once, while the writer is still
    // inside its transaction: the new row is not there yet, and the writer has not finished.
    WebShellDatabase store(m_dir->path());
    QCOMPARE(rows(store), QStringList({"/w/old.php"}));
    QCOMPARE(m_writer->state(), QProcess::Running);
    QVERIFY(!m_writer->canReadLine());
    QVERIFY(m_writer->waitForFinished(30000));
    QCOMPARE(m_writer->exitCode(), 0);
    QCOMPARE(rows(store), QStringList({"/w/old.php", "/w/new.php"}));
}

QTEST_GUILESS_MAIN(TestStoreConcurrency)
#include "tst_storeconcurrency.moc"
