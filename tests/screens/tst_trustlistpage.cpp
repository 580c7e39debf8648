// The trust list page over a real trust.list: it lists what the file holds, and taking an entry
// off (after a confirmation) rewrites the file with every other line kept byte for byte, lines
// another writer added in the meantime included.
#include "PageWindow.h"
#include "Prompts.h"
#include "SLabel.h"
#include "SPushButton.h"
#include "TrustList.h"
#include "TrustListPage.h"

#include <QFile>
#include <QTableWidget>

namespace {

// Answers the next message box as the user would: 1 is OK, 0 is Cancel.
void answerNextBox(int answer)
{
    Prompts::setNextAnswer(answer);
}

const QByteArray kHeader = "# qzv trust list: MD5, date and path of each trusted file, tab-separated\n";
const QByteArray kFirst = "0123456789abcdef0123456789abcdef\t2026-11-02 09:15:00\t/var/www/html/ours.php\n";
// A name that is not UTF-8 and holds a tab, as the list escapes them.
const QByteArray kSecond =
    "fedcba9876543210fedcba9876543210\t2026-11-03 10:00:01\t/srv/www/a\\xFFb\\x09c.php\n";
// A file larger than the engine hashes: its head's MD5 and its size.
const QByteArray kThird =
    "00112233445566778899aabbccddeeff+104857600\t2026-11-04 23:59:59\t/srv/www/big.jsp\n";
const QByteArray kComment = "# kept for the audit of November\n";

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList rowTexts(QTableWidget* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << table->item(row, column)->text();
    return texts;
}

void clickRow(QTableWidget* table, int row)
{
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(row, 0)).center());
}

} // namespace

class TestTrustListPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PageWindow::loadLookAndLanguage(); }
    void cleanup() { Prompts::clear(); }

    void listsTheEntries();
    void emptyList();
    void removeEntry_data();
    void removeEntry();
};

void TestTrustListPage::listsTheEntries()
{
    PageWindow stage;
    QVERIFY(stage.exposed());
    QVERIFY(writeAll(stage.dataPath(TrustList::kFileName), kHeader + kFirst + kComment + kSecond + kThird));
    auto* page = stage.open<TrustListPage>("trustListAction", "trustListPage");
    QVERIFY(page);
    QCOMPARE(page->windowTitle(), QString::fromUtf8("信任列表"));
    auto* table = page->findChild<QTableWidget*>("trustTable");
    QVERIFY(table && table->isVisible());
    QVERIFY(!page->findChild<SLabel*>("emptyLabel")->isVisible());
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QString::fromUtf8("文件路径"));
    QCOMPARE(rowTexts(table, 0), QStringList({"/var/www/html/ours.php", "0123456789abcdef0123456789abcdef",
                                              "2026-11-02 09:15:00"}));
    // Bytes that are not text, and the tab, stay visible as escapes instead of breaking the row.
    QCOMPARE(rowTexts(table, 1), QStringList({"/srv/www/a\\xFFb\\x09c.php",
                                              "fedcba9876543210fedcba9876543210", "2026-11-03 10:00:01"}));
    QCOMPARE(rowTexts(table, 2).at(1), QString("00112233445566778899aabbccddeeff+104857600"));
    // Nothing is selected yet, so nothing can be removed.
    QVERIFY(!page->findChild<SPushButton*>("removeButton")->isEnabled());
}

void TestTrustListPage::emptyList()
{
    PageWindow stage;
    QVERIFY(stage.exposed());
    // No trust.list at all, as before the first file is trusted.
    auto* page = stage.open<TrustListPage>("trustListAction", "trustListPage");
    QVERIFY(page);
    auto* empty = page->findChild<SLabel*>("emptyLabel");
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->text(), QString::fromUtf8("信任列表为空"));
    QVERIFY(!page->findChild<QTableWidget*>("trustTable")->isVisible());
    QVERIFY(!page->findChild<SPushButton*>("removeButton")->isEnabled());
    QVERIFY(!QFile::exists(stage.dataPath(TrustList::kFileName)));
}

void TestTrustListPage::removeEntry_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");
    // What another writer (the scan page trusting a file) appends while the page is open.
    QTest::addColumn<QByteArray>("appended");
    QTest::addColumn<QByteArray>("after");
    const QByteArray all = kHeader + kFirst + kComment + kSecond + kThird;
    const QByteArray added = "99999999999999999999999999999999\t2026-12-01 08:00:00\t/var/www/new.php\n";
    QTest::newRow("first, a line added meanwhile")
        << all << 0 << 1 << added << kHeader + kComment + kSecond + kThird + added;
    QTest::newRow("escaped name") << all << 1 << 1 << QByteArray() << kHeader + kFirst + kComment + kThird;
    QTest::newRow("declined") << all << 1 << 0 << added << all + added;
    // Windows line ends and a last line without its line feed, written by hand, stay as they are.
    const QByteArray firstCrlf = QByteArray(kFirst).replace("\n", "\r\n");
    const QByteArray byHand = kHeader + firstCrlf + kSecond + kThird.chopped(1);
    QTest::newRow("last line without line feed")
        << byHand << 2 << 1 << QByteArray() << kHeader + firstCrlf + kSecond;
    QTest::newRow("hand-made line ends")
        << byHand << 1 << 1 << QByteArray() << kHeader + firstCrlf + kThird.chopped(1);
}

void TestTrustListPage::removeEntry()
{
    QFETCH(QByteArray, before);
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(QByteArray, appended);
    QFETCH(QByteArray, after);
    PageWindow stage;
    QVERIFY(stage.exposed());
    const QString list = stage.dataPath(TrustList::kFileName);
    QVERIFY(writeAll(list, before));
    auto* page = stage.open<TrustListPage>("trustListAction", "trustListPage");
    QVERIFY(page);
    auto* table = page->findChild<QTableWidget*>("trustTable");
    auto* remove = page->findChild<SPushButton*>("removeButton");
    QCOMPARE(table->rowCount(), 3);
    clickRow(table, row);
    QVERIFY(remove->isEnabled());
    QVERIFY(writeAll(list, before + appended));

    answerNextBox(answer);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(readAll(list), after);
    // After a removal the page shows the file as it is now.
    std::vector<TrustList::Entry> entries;
    QVERIFY(TrustList::read(list.toStdString(), entries));
    QCOMPARE(table->rowCount(), answer == 1 ? int(entries.size()) : 3);
    QVERIFY(!QFile::exists(list + ".new"));
}

QTEST_MAIN(TestTrustListPage)
#include "tst_trustlistpage.moc"
