// The real main window with the bundled engine zv on a fixture web root: scan-now, tick, scan,
// live rows, the found count, the close button refused during a scan, a confirmed stop.
#include "AsyncScanThread.h"
#include "BeforeScanWidget.h"
#include "InScanWidget.h"
#include "MainWindow.h"
#include "PathDialog.h"
#include "PathItem.h"
#include "PathList.h"
#include "Prompts.h"
#include "SLabel.h"
#include "SMessageBox.h"
#include "SPushButton.h"
#include "ScanFixture.h"
#include "ScanWidget.h"
#include "WebShellTableView.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

class TestScanEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void scanFromStartPageToSummary();

private:
    // Copies the engine's sample files into a web root of our own.
    bool makeWebRoot();
    // A large tree scanned after the web root, so that the scan lasts a few seconds.
    static QString bulkTree();

    QTemporaryDir m_webRoot;
    int m_shells = 0;
};

void TestScanEndToEnd::initTestCase()
{
    // No version service during tests: an unusable service address sends nothing.
    qputenv("QZV_SERVICE_URL", "none");
    QVERIFY(makeWebRoot());
}

void TestScanEndToEnd::cleanup()
{
    Prompts::clear();
}

bool TestScanEndToEnd::makeWebRoot()
{
    const QDir samples(QStringLiteral(QZV_SAMPLES_DIR));
    const QStringList files =
        samples.entryList({"php_*.php", "jsp_cmd.jsp", "asp_eval.asp", "benign_*"}, QDir::Files);
    if (files.isEmpty())
        return false;
    QDir root(m_webRoot.path());
    root.mkpath("site/uploads");
    for (const QString& name : files) {
        const QString target = name.startsWith("benign") ? "site/" + name : "site/uploads/" + name;
        if (!QFile::copy(samples.filePath(name), root.filePath(target)))
            return false;
        m_shells += !name.startsWith("benign");
    }
    return true;
}

QString TestScanEndToEnd::bulkTree()
{
    for (const char* dir : {"/usr/share/mediawiki", "/usr/share/phpmyadmin", "/usr/share/wordpress"})
        if (QFileInfo(dir).isDir())
            return dir;
    return QString();
}

void TestScanEndToEnd::scanFromStartPageToSummary()
{
    AppDirFixture app;
    QFile::remove(app.enginePath());
    QVERIFY(QFile::copy(QStringLiteral(QZV_APP_DIR) + "/" + FileNames::kProgram, app.enginePath()));
    const QString bulk = bulkTree();
    QVERIFY2(!bulk.isEmpty(), "a packaged web application (mediawiki, phpmyadmin or wordpress) is needed");
    const QString site = m_webRoot.path() + "/site";
    // Remembered from an earlier run, both unticked.
    PathList::save({{site, false}, {bulk, false}});

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ScanWidget* pages = window.scanWidget();
    InScanWidget* inScan = pages->inScanPage();
    WebShellTableView* table = inScan->findChild<WebShellTableView*>("tableView");
    PathDialog* dialog = pages->findChild<BeforeScanWidget*>("startPage")->pathDialog();
    QCOMPARE(pages->findChild<QStackedWidget*>("pageStack")->currentIndex(), int(ScanWidget::StartPage));

    // Scan now, tick both folders and deep mode, scan.
    QTest::mouseClick(
        pages->findChild<BeforeScanWidget*>("startPage")->findChild<QPushButton*>("scanNowButton"),
        Qt::LeftButton);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->rowCount(), 3);
    dialog->rowAt(1)->findChild<QCheckBox*>("checkBox")->click();
    dialog->rowAt(2)->findChild<QCheckBox*>("checkBox")->click();
    QVERIFY(dialog->findChild<QCheckBox*>("checkAllBox")->isChecked());
    dialog->findChild<QCheckBox*>("deepModeBox")->click();
    QTest::mouseClick(dialog->findChild<SPushButton*>("scanButton"), Qt::LeftButton);
    QTRY_VERIFY(!dialog->isVisible());
    QCOMPARE(pages->findChild<QStackedWidget*>("pageStack")->currentIndex(), int(ScanWidget::InScanPage));
    QCOMPARE(inScan->pageState(), int(InScanWidget::Scanning));
    QCOMPARE(inScan->scanThread()->paths(), QStringList({site, bulk}));
    QVERIFY(inScan->scanThread()->deepScan());
    // The ticks were remembered when the scan started.
    QCOMPARE(PathList::load(), QList<PathList::Entry>({{site, true}, {bulk, true}}));

    // Live rows while the engine still works through the bulk tree.
    QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() > 0, 60000);
    QVERIFY2(inScan->pageState() == InScanWidget::Scanning, "rows arrived only after the scan ended");

    // The close button is refused with a notice while the scan runs.
    QString notice;
    bool cancelShown = true;
    Prompts::setWatcher([&](const Prompts::Asked& asked) {
        notice = qobject_cast<SMessageBox*>(asked.dialog)->message();
        cancelShown = qobject_cast<SMessageBox*>(asked.dialog)->cancelShown();
    });
    Prompts::setNextAnswer(1);
    QTimer::singleShot(0, &window, [&] {
        QTest::mouseClick(window.findChild<SPushButton*>("closeButton"), Qt::LeftButton);
    });
    QTimer::singleShot(300, qApp, [] { QCoreApplication::exit(77); }); // only if nothing quit before
    QCOMPARE(QApplication::exec(), 77);
    QCOMPARE(notice, QString("scan is in progress, please retry later"));
    QVERIFY(!cancelShown);
    QVERIFY(window.isVisible());
    Prompts::clear();

    // The summary reads the number of rows found.
    QTRY_COMPARE_WITH_TIMEOUT(inScan->pageState(), int(InScanWidget::Finished), 120000);
    const int found = table->model()->rowCount();
    QVERIFY2(found >= m_shells / 2, qPrintable(QString("%1 of %2 samples found").arg(found).arg(m_shells)));
    QCOMPARE(inScan->findChild<SLabel*>("summaryLabel")->text(),
             QString("scan done, found %1 webshells").arg(found));
    QVERIFY(!inScan->findChild<SLabel*>("reportLink")->isHidden());
    QVERIFY(!inScan->findChild<SLabel*>("viewLink")->isHidden());
    for (int row = 0; row < found; ++row)
        QVERIFY(table->model()->index(row, 0).data().toString().startsWith(site + "/uploads/"));

    // Back to the start page and a second scan, stopped after confirmation.
    QTest::mouseClick(inScan->findChild<SLabel*>("returnLink"), Qt::LeftButton);
    QCOMPARE(pages->findChild<QStackedWidget*>("pageStack")->currentIndex(), int(ScanWidget::StartPage));
    QTest::mouseClick(
        pages->findChild<BeforeScanWidget*>("startPage")->findChild<QPushButton*>("scanNowButton"),
        Qt::LeftButton);
    QTRY_VERIFY(dialog->isVisible());
    QTest::mouseClick(dialog->findChild<SPushButton*>("scanButton"), Qt::LeftButton);
    QCOMPARE(inScan->pageState(), int(InScanWidget::Scanning));
    QVERIFY(inScan->findChild<SLabel*>("reportLink")->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() > 0, 60000);
    QString question;
    Prompts::setWatcher(
        [&](const Prompts::Asked& asked) { question = qobject_cast<SMessageBox*>(asked.dialog)->message(); });
    Prompts::setNextAnswer(1);
    QVERIFY2(inScan->pageState() == InScanWidget::Scanning, "the scan ended before it could be stopped");
    inScan->findChild<SPushButton*>("stopButton")->click();
    QCOMPARE(question, QString("scan is in progress, sure to stop scan?"));
    QCOMPARE(inScan->pageState(), int(InScanWidget::Finished));
    QCOMPARE(inScan->findChild<SLabel*>("summaryLabel")->text(),
             QString("scan canceled, found %1 webshells").arg(inScan->foundCount()));
    QVERIFY(inScan->findChild<SLabel*>("reportLink")->isHidden());
    QVERIFY(inScan->findChild<SLabel*>("viewLink")->isHidden());

    // With no scan running the close button ends the program with 0.
    Prompts::clear();
    QTimer::singleShot(0, &window, [&] {
        QTest::mouseClick(window.findChild<SPushButton*>("closeButton"), Qt::LeftButton);
    });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
}

QTEST_MAIN(TestScanEndToEnd)
#include "tst_scan_endtoend.moc"
