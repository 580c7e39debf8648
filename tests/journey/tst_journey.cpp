// The whole journey of a user, in a real window on a real X display: the start page, the scan
// target dialog, a scan with the bundled engine whose rows grow while it runs, the summary, show in
// folder through the file manager on the session bus, the advice cell's tip with why a file was
// reported, deleting a confirmed file into the quarantine and restoring it from the title bar's menu,
// the grey delete of a suspicious one, the three reports, the statistics page, trusting a suspicious
// file, a second scan from an empty table that passes over it, a stopped scan and quitting. Every step leaves
// a picture of the screen in the build folder.
#include "AppDir.h"
#include "AsyncScanThread.h"
#include "BeforeScanWidget.h"
#include "DesktopShell.h"
#include "FileNames.h"
#include "InScanWidget.h"
#include "MainWindow.h"
#include "PathDialog.h"
#include "PathItem.h"
#include "PathList.h"
#include "Prompts.h"
#include "Quarantine.h"
#include "QuarantinePage.h"
#include "SExportWidget.h"
#include "SLabel.h"
#include "SMessageBox.h"
#include "SPlot.h"
#include "SPushButton.h"
#include "ScanWidget.h"
#include "Startup.h"
#include "TitleMenu.h"
#include "TrustList.h"
#include "WebShellDatabase.h"
#include "WebShellTableDelegate.h"
#include "WebShellTableView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QtMath>
#include <QtTest>

#include <qcustomplot.h>

#include <cmath>
#include <memory>

#include <sys/stat.h>

namespace {

QString translated(const char* context, const char* source)
{
    return QCoreApplication::translate(context, source);
}

// A shell of our own in the web root, its call on a known line below a few harmless ones.
constexpr int kEvidenceLine = 4;
const QByteArray kEvidenceFile = "<?php\n"
                                 "// keeps the upload folder tidy\n"
                                 "$dir = __DIR__ . '/files';\n"
                                 "@eval($_POST['pass']);\n"
                                 "echo 'ok';\n";

// The lines of a tool tip as the user reads them.
QStringList tipLines(const QString& tip)
{
    QTextDocument document;
    document.setHtml(tip);
    static const QRegularExpression breaks(QStringLiteral("[\\n\\x{2028}\\x{2029}]"));
    return document.toPlainText().split(breaks);
}

// The text after the label on the tip's line that starts with it; a null string when none does.
QString tipValue(const QStringList& lines, const QString& label)
{
    for (const QString& line : lines)
        if (line.startsWith(label))
            return line.mid(label.size());
    return QString();
}

// The paths of the table's rows, in order.
QStringList shownPaths(WebShellTableView* table)
{
    QStringList paths;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        paths << table->model()->index(row, 0).data().toString();
    return paths;
}

// The paths the results file holds, in the order the store reads them.
QStringList storedPaths()
{
    TWebShellList list;
    WebShellDatabase().readAll(list);
    QStringList paths;
    for (const TWebShellItem& item : list)
        paths << QString::fromStdString(item.filepath);
    return paths;
}

// True when no text of the column's visible cells reaches into the last pixels before the next
// column: long paths and advice texts end in "..." instead of running into their neighbour.
bool textsEndBeforeNextColumn(WebShellTableView* table, int column)
{
    const QImage shot = table->viewport()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QRect cell = table->visualRect(table->model()->index(row, column));
        if (!table->viewport()->rect().contains(cell))
            continue;
        const QRgb background = shot.pixel(QPoint(cell.right() - 2, cell.top() + 1) * ratio);
        for (int x = cell.right() - 5; x <= cell.right() - 2; ++x)
            for (int y = cell.top() + 1; y < cell.bottom(); ++y)
                if (shot.pixel(QPoint(x, y) * ratio) != background)
                    return false;
    }
    return true;
}

} // namespace

class TestJourney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // The steps run in this order, each on the state the one before left.
    void startPage();
    void scanTargetDialog();
    void rowsGrowWhileScanning();
    void doneSummary();
    void adviceTipShowsEvidence();
    void showInFolder();
    void deleteConfirmedFile();
    void restoreFromQuarantineMenu();
    void greyDeleteOfSuspiciousRow();
    void reports_data();
    void reports();
    void statisticsAndBack();
    void trustSuspiciousFile();
    void secondScanStartsEmpty();
    void stoppedScan();
    void quit();

private:
    bool makeWebRoot();
    // A picture of the whole X screen, as the user sees it.
    void shoot(const QString& step);
    // Clicks the painted "view" or "delete" link of a row.
    void clickAction(int row, bool deleteLink);
    // Clicks the painted "trust" link of a row.
    void clickTrust(int row);
    // The row showing the file, or -1.
    int rowOf(const QString& path) const;
    // Starts a scan from the start page with what the dialog remembers.
    void startScanFromStartPage();

    QTemporaryDir m_appDir;
    QTemporaryDir m_sites;
    QTemporaryDir m_reports;
    QString m_webRoot;      // shells, the benign bulk and more shells
    QString m_oldSite;      // remembered and unticked, ticked by the user
    QString m_elsewhere;    // added and then unticked: never scanned
    QString m_evidenceFile; // our shell whose matching line is known
    QSet<QString> m_shells;
    QSet<QString> m_benign;

    std::unique_ptr<QProcess> m_fileManager;
    std::unique_ptr<MainWindow> m_window;
    ScanWidget* m_pages = nullptr;
    InScanWidget* m_inScan = nullptr;
    WebShellTableView* m_table = nullptr;
    PathDialog* m_dialog = nullptr;

    // Every styled box shown, with its buttons; the answers to give, in turn (OK when none left).
    QStringList m_boxes;
    QList<int> m_answers;
    QStringList m_opened;
    int m_shot = 0;
    int m_found = 0;
    // The deleted file as it was, to compare with what the quarantine gives back.
    QString m_deleted;
    QByteArray m_deletedBytes;
    mode_t m_deletedMode = 0;
};

void TestJourney::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    // No version service during the journey: an unusable service address sends nothing.
    qputenv("QZV_SERVICE_URL", "none");
    // As qzv's main sets up the interface.
    setAppFont();
    loadTranslator(*qApp);
    loadStyleSheet(*qApp);
    QVERIFY(!qApp->styleSheet().isEmpty());
    QVERIFY2(translated("InScanWidget", "scan done, found %1 webshells") != "scan done, found %1 webshells",
             "the Chinese catalogue is not loaded");

    QVERIFY(m_appDir.isValid() && m_sites.isValid() && m_reports.isValid());
    AppDir::setPathForTesting(m_appDir.path());
    // Linked, not copied: the engine loads its report module from the folder it really lives in.
    QVERIFY(QFile::link(QStringLiteral(ZV_PROGRAM), m_appDir.filePath(FileNames::kProgram)));
    QVERIFY(makeWebRoot());
    QDir(QStringLiteral(JOURNEY_SCREENS_DIR)).removeRecursively();
    QVERIFY(QDir().mkpath(QStringLiteral(JOURNEY_SCREENS_DIR)));

    // The file manager of the desktop, on this test's own session bus.
    m_fileManager = std::make_unique<QProcess>();
    m_fileManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_fileManager->start(QStringLiteral(FAKE_FILEMANAGER), {});
    QVERIFY(m_fileManager->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_fileManager->canReadLine(), 10000);
    QCOMPARE(m_fileManager->readLine().trimmed(), QByteArray("ready"));

    Prompts::setWatcher([this](const Prompts::Asked& asked) {
        if (asked.kind == Prompts::Asked::FileName) {
            Prompts::setNextFileName(m_reports.filePath("chosen.pdf"));
            return;
        }
        if (asked.kind != Prompts::Asked::Box)
            return;
        auto* box = qobject_cast<SMessageBox*>(asked.dialog);
        if (!box) {
            Prompts::setNextAnswer(0);
            return;
        }
        // The picture of the box is taken once it is on screen; a box that
        // never shows still gets its answer, and the step's checks fail.
        (void)QTest::qWaitForWindowExposed(box);
        m_boxes << box->message() + (box->cancelShown() ? " [ok/cancel]" : " [ok]");
        shoot("box");
        Prompts::setNextAnswer(m_answers.isEmpty() ? 1 : m_answers.takeFirst());
    });
    DesktopShell::setOpenerForTesting([this](const QString& path) {
        m_opened << path;
        return true;
    });

    // Remembered from an earlier run: one folder, unticked.
    PathList::save({{m_oldSite, false}});
}

void TestJourney::cleanupTestCase()
{
    m_window.reset();
    Prompts::clear();
    DesktopShell::setOpenerForTesting({});
    if (m_fileManager) {
        m_fileManager->kill();
        m_fileManager->waitForFinished();
    }
    AppDir::setPathForTesting(QString());
}

bool TestJourney::makeWebRoot()
{
    // The web root: "a-shop" with half of the samples, a large benign application in "m-wiki"
    // (scanned between them, so that the scan takes a while), "z-uploads" with the other half.
    const QDir samples(QStringLiteral(QZV_SAMPLES_DIR));
    QDir sites(m_sites.path());
    m_webRoot = sites.filePath("www");
    m_oldSite = sites.filePath("old site");
    m_elsewhere = sites.filePath("elsewhere");
    for (const QString& dir : {m_webRoot + "/a-shop", m_webRoot + "/z-uploads", m_oldSite, m_elsewhere})
        if (!sites.mkpath(dir))
            return false;
    QString bulk;
    for (const char* dir : {"/usr/share/mediawiki", "/usr/share/phpmyadmin", "/usr/share/wordpress"})
        if (QFileInfo(dir).isDir()) {
            bulk = dir;
            break;
        }
    if (bulk.isEmpty() || !QFile::link(bulk, m_webRoot + "/m-wiki"))
        return false;

    const QStringList files = samples.entryList(QDir::Files, QDir::Name);
    int shell = 0;
    for (const QString& name : files) {
        const bool benign = name.startsWith("benign");
        QString target;
        if (benign)
            target = m_webRoot + "/a-shop/" + name;
        else if (name == "php_eval_post.php")
            target = m_oldSite + "/" + name;
        else
            target = m_webRoot + (shell++ % 2 ? "/z-uploads/" : "/a-shop/") + name;
        if (!QFile::copy(samples.filePath(name), target))
            return false;
        (benign ? m_benign : m_shells) << target;
    }
    m_evidenceFile = m_webRoot + "/z-uploads/tidy.php";
    QFile evidence(m_evidenceFile);
    if (!evidence.open(QIODevice::WriteOnly) || evidence.write(kEvidenceFile) != kEvidenceFile.size())
        return false;
    evidence.close();
    m_shells << m_evidenceFile;
    // Never scanned: it stays unticked.
    return QFile::copy(samples.filePath("php_cmd_direct.php"), m_elsewhere + "/php_cmd_direct.php");
}

void TestJourney::shoot(const QString& step)
{
    QCoreApplication::processEvents();
    QTest::qWait(150); // let the X server draw what was just shown
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString file = QString("%1/%2-%3.png")
                             .arg(QStringLiteral(JOURNEY_SCREENS_DIR))
                             .arg(++m_shot, 2, 10, QChar('0'))
                             .arg(step);
    QVERIFY2(!screen.isNull() && screen.save(file), qPrintable(file));
}

void TestJourney::clickAction(int row, bool deleteLink)
{
    const QModelIndex index = m_table->model()->index(row, 2);
    m_table->scrollTo(index);
    const QRect cell = m_table->visualRect(index);
    const QRect area =
        deleteLink ? WebShellTableDelegate::deleteArea(cell) : WebShellTableDelegate::viewArea(cell);
    QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, area.center());
}

void TestJourney::clickTrust(int row)
{
    const QModelIndex index = m_table->model()->index(row, 2);
    m_table->scrollTo(index);
    const QRect area = WebShellTableDelegate::whiteArea(m_table->visualRect(index));
    QVERIFY(m_table->viewport()->rect().contains(area.center()));
    QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, area.center());
}

int TestJourney::rowOf(const QString& path) const
{
    return shownPaths(m_table).indexOf(path);
}

void TestJourney::startScanFromStartPage()
{
    QTest::mouseClick(
        m_pages->findChild<BeforeScanWidget*>("startPage")->findChild<QPushButton*>("scanNowButton"),
        Qt::LeftButton);
    QTRY_VERIFY(m_dialog->isVisible());
    QTest::mouseClick(m_dialog->findChild<SPushButton*>("scanButton"), Qt::LeftButton);
    QTRY_VERIFY(!m_dialog->isVisible());
    QCOMPARE(m_pages->findChild<QStackedWidget*>("pageStack")->currentIndex(), int(ScanWidget::InScanPage));
    QCOMPARE(m_inScan->pageState(), int(InScanWidget::Scanning));
}

void TestJourney::startPage()
{
    m_window = std::make_unique<MainWindow>();
    // Where a window manager might put it: away from the screen's corner and off its centre, so
    // that the dialogs show whether they follow the main window.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    m_window->move(screen.center() - QPoint(m_window->width() / 2, m_window->height() / 2) + QPoint(60, 40));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_pages = m_window->scanWidget();
    m_inScan = m_pages->inScanPage();
    m_table = m_inScan->findChild<WebShellTableView*>("tableView");
    m_dialog = m_pages->findChild<BeforeScanWidget*>("startPage")->pathDialog();
    // The 790 x 590 panel in its band: the shadow with a compositor, a thin border without.
    const int band = m_window->bandWidth();
    QCOMPARE(m_window->size(), QSize(790 + 2 * band, 590 + 2 * band));
    QCOMPARE(m_pages->findChild<QStackedWidget*>("pageStack")->currentIndex(), int(ScanWidget::StartPage));
    QVERIFY(m_pages->findChild<BeforeScanWidget*>("startPage")
                ->findChild<QPushButton*>("scanNowButton")
                ->isVisible());
    shoot("start-page");
}

void TestJourney::scanTargetDialog()
{
    QTest::mouseClick(
        m_pages->findChild<BeforeScanWidget*>("startPage")->findChild<QPushButton*>("scanNowButton"),
        Qt::LeftButton);
    QTRY_VERIFY(m_dialog->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    QCOMPARE(m_dialog->rowCount(), 2); // the remembered folder and the add row
    QCOMPARE(m_dialog->rowAt(1)->path(), m_oldSite);
    QCOMPARE(m_dialog->rowAt(1)->checkState(), int(Qt::Unchecked));
    // A window of its own, opened over the middle of the main window.
    const QPoint offCentre = m_dialog->frameGeometry().center() - m_window->frameGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QString("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
    shoot("target-dialog");

    // Two folders through the folder chooser; the add row stays last.
    Prompts::setNextFolder(m_webRoot);
    Prompts::setNextFolder(m_elsewhere);
    PathItem* addRow = m_dialog->rowAt(0)->kind() == PathItem::AddRow ? m_dialog->rowAt(0) : nullptr;
    for (int row = 0; !addRow && row < m_dialog->rowCount(); ++row)
        if (m_dialog->rowAt(row)->kind() == PathItem::AddRow)
            addRow = m_dialog->rowAt(row);
    QVERIFY(addRow);
    QTest::mouseClick(addRow->findChild<QPushButton*>("addItemButton"), Qt::LeftButton);
    QTest::mouseClick(addRow->findChild<QPushButton*>("addItemButton"), Qt::LeftButton);
    QString unused;
    QVERIFY(!Prompts::takeNextFolder(unused));
    QCOMPARE(m_dialog->rowCount(), 4);

    // Tick the old site, untick the folder that is not a web root, deep mode on.
    QStringList rows;
    for (int row = 0; row < m_dialog->rowCount(); ++row) {
        PathItem* item = m_dialog->rowAt(row);
        if (item->path() == m_oldSite || item->path() == m_elsewhere)
            item->findChild<QCheckBox*>("checkBox")->click();
        rows << item->path();
    }
    QVERIFY(rows.contains(m_webRoot) && rows.contains(m_elsewhere));
    QVERIFY(!m_dialog->findChild<QCheckBox*>("checkAllBox")->isChecked());
    QCOMPARE(m_dialog->checkedPaths(), QStringList({m_oldSite, m_webRoot}));
    m_dialog->findChild<QCheckBox*>("deepModeBox")->click();
    QVERIFY(m_dialog->findChild<QCheckBox*>("deepModeBox")->isChecked());
    shoot("target-dialog-ticked");
}

void TestJourney::rowsGrowWhileScanning()
{
    // Every list the page shows while the engine still works.
    QList<int> liveCounts;
    QMetaObject::Connection watch = connect(m_table->model(), &QAbstractItemModel::modelReset, this, [&] {
        const int rows = m_table->model()->rowCount();
        if (m_inScan->pageState() == InScanWidget::Scanning && rows > 0 && !liveCounts.contains(rows))
            liveCounts << rows;
    });

    QTest::mouseClick(m_dialog->findChild<SPushButton*>("scanButton"), Qt::LeftButton);
    QTRY_VERIFY(!m_dialog->isVisible());
    QCOMPARE(m_pages->findChild<QStackedWidget*>("pageStack")->currentIndex(), int(ScanWidget::InScanPage));
    QCOMPARE(m_inScan->pageState(), int(InScanWidget::Scanning));
    QCOMPARE(m_inScan->scanThread()->paths(), QStringList({m_oldSite, m_webRoot}));
    QVERIFY(m_inScan->scanThread()->deepScan());
    QVERIFY(m_inScan->findChild<SLabel*>("reportLink")->isHidden());
    QVERIFY(m_inScan->findChild<SLabel*>("viewLink")->isHidden());
    // The ticks were remembered when the scan started.
    QCOMPARE(PathList::load(),
             QList<PathList::Entry>({{m_oldSite, true}, {m_webRoot, true}, {m_elsewhere, false}}));
    shoot("scan-started");

    // The first rows arrive while the engine still works through the large application.
    QTRY_VERIFY_WITH_TIMEOUT(!liveCounts.isEmpty() || m_inScan->pageState() == InScanWidget::Finished,
                             120000);
    shoot("scanning");
    QTRY_VERIFY_WITH_TIMEOUT(m_inScan->pageState() == InScanWidget::Finished, 240000);
    disconnect(watch);
    QStringList seen;
    for (int count : liveCounts)
        seen << QString::number(count);
    QVERIFY2(liveCounts.size() >= 2, qPrintable("row counts seen during the scan: " + seen.join(' ')));
    QVERIFY2(liveCounts.first() < liveCounts.last(), "the rows did not grow");
}

void TestJourney::doneSummary()
{
    m_found = m_table->model()->rowCount();
    const QStringList shown = shownPaths(m_table);
    QCOMPARE(m_inScan->findChild<SLabel*>("summaryLabel")->text(),
             translated("InScanWidget", "scan done, found %1 webshells").arg(m_found));
    QCOMPARE(m_inScan->foundCount(), m_found);
    QCOMPARE(m_inScan->findChild<QStackedWidget*>("topStack")->currentIndex(),
             int(InScanWidget::SummaryPanel));
    QVERIFY(m_inScan->findChild<SLabel*>("reportLink")->isVisible());
    QVERIFY(m_inScan->findChild<SLabel*>("viewLink")->isVisible());
    // The table is what the engine stored, and holds only our shells: no benign file, nothing
    // from the bulk application, nothing from the unticked folder.
    QCOMPARE(shown, storedPaths());
    for (const QString& path : shown)
        QVERIFY2(m_shells.contains(path), qPrintable(path));
    QVERIFY2(m_found >= m_shells.size() * 3 / 4,
             qPrintable(QString("%1 of %2 samples found").arg(m_found).arg(m_shells.size())));
    QVERIFY(shown.contains(m_oldSite + "/php_eval_post.php"));
    // Our temporary folders make every path longer than its column.
    QVERIFY(textsEndBeforeNextColumn(m_table, 0));
    QVERIFY(textsEndBeforeNextColumn(m_table, 1));
    shoot("scan-done");
}

void TestJourney::adviceTipShowsEvidence()
{
    // Our shell is confirmed, and its advice cell tells why: the rule, the line and what the file
    // holds there, in the tip a resting pointer brings up.
    const int row = rowOf(m_evidenceFile);
    QVERIFY(row >= 0);
    QVERIFY(m_table->model()->index(row, 2).data(Qt::UserRole).toBool());
    const QModelIndex advice = m_table->model()->index(row, 1);
    m_table->scrollTo(advice);
    const QPoint at = m_table->visualRect(advice).center();
    QTest::mouseMove(m_table->viewport(), at);
    // What the application sends the viewport once the pointer has rested there.
    QHelpEvent rest(QEvent::ToolTip, at, m_table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(m_table->viewport(), &rest);
    QTRY_VERIFY(QToolTip::isVisible());
    const QStringList lines = tipLines(QToolTip::text());
    const QString tip = lines.join(" | ");
    QCOMPARE(lines.value(0), advice.data().toString());
    // The rule is one of the engine's PHP rules, named as its rule file declares it.
    const QString rule = tipValue(lines, translated("WebShellTableModel", "rule: "));
    QVERIFY2(!rule.isEmpty(), qPrintable(tip));
    QFile rules(QStringLiteral(QZV_SAMPLES_DIR) + "/../../../zv/rules/php.yar");
    QVERIFY(rules.open(QIODevice::ReadOnly));
    QVERIFY2(QString::fromUtf8(rules.readAll())
                 .contains(QRegularExpression("^rule " + QRegularExpression::escape(rule) + "\\b",
                                              QRegularExpression::MultilineOption)),
             qPrintable(rule));
    QCOMPARE(tipValue(lines, translated("WebShellTableModel", "line: ")), QString::number(kEvidenceLine));
    // The excerpt is that line as the file on disk holds it, without its indentation.
    QFile file(m_evidenceFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString held = QString::fromUtf8(file.readAll().split('\n').value(kEvidenceLine - 1)).trimmed();
    QVERIFY(held.contains("eval"));
    QCOMPARE(tipValue(lines, translated("WebShellTableModel", "excerpt: ")), held);
    // Matched in the file as it is: nothing was decoded.
    QVERIFY2(tipValue(lines, translated("WebShellTableModel", "decoded by: ")).isNull(), qPrintable(tip));
    shoot("advice-tip");
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestJourney::showInFolder()
{
    const int row = rowOf(m_oldSite + "/php_eval_post.php");
    QVERIFY(row >= 0);
    m_fileManager->readAll();
    clickAction(row, false);
    QTRY_VERIFY_WITH_TIMEOUT(m_fileManager->canReadLine(), 10000);
    const QByteArray call = m_fileManager->readLine().trimmed();
    QVERIFY2(call.startsWith("ShowItems " +
                             QUrl::fromLocalFile(m_oldSite + "/php_eval_post.php").toEncoded() + " "),
             call.constData());
    QCOMPARE(m_boxes, QStringList());
    shoot("show-in-folder");
}

void TestJourney::deleteConfirmedFile()
{
    int row = -1;
    for (int r = 0; r < m_table->model()->rowCount() && row < 0; ++r)
        if (m_table->model()->index(r, 2).data(Qt::UserRole).toBool())
            row = r;
    QVERIFY2(row >= 0, "no confirmed webshell among the results");
    const QString path = shownPaths(m_table).at(row);
    // A mode of the site's own, which the quarantine must give back with the bytes.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    m_deleted = path;
    m_deletedBytes = original.readAll();
    m_deletedMode = 0640;
    original.close();

    // Cancel first: nothing happens.
    m_answers = {0};
    clickAction(row, true);
    const QString question =
        translated("InScanWidget", "sure to delete file %1?").arg(InScanWidget::shownName(path)) +
        " [ok/cancel]";
    QCOMPARE(m_boxes, QStringList{question});
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(m_table->model()->rowCount(), m_found);

    // Then OK: gone from the web root, table and results file, and kept in the quarantine.
    clickAction(row, true);
    QCOMPARE(m_boxes, QStringList({question, question}));
    QVERIFY(!QFileInfo::exists(path));
    const QList<Quarantine::Entry> quarantined =
        Quarantine(m_appDir.filePath(FileNames::kQuarantineFolder)).entries();
    QCOMPARE(quarantined.size(), 1);
    QCOMPARE(quarantined.first().originalPath, QFile::encodeName(path));
    QVERIFY(!shownPaths(m_table).contains(path));
    QVERIFY(!storedPaths().contains(path));
    QCOMPARE(m_table->model()->rowCount(), m_found - 1);
    QCOMPARE(shownPaths(m_table), storedPaths());
    m_shells.remove(path);
    m_boxes.clear();
    shoot("deleted");
}

void TestJourney::restoreFromQuarantineMenu()
{
    // The title bar's menu button, then "隔离区" in its menu.
    QTest::mouseClick(m_window->systemButton(), Qt::LeftButton);
    auto* menu = m_window->findChild<TitleMenu*>("titleMenu");
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    auto* entry = menu->findChild<QAction*>("quarantineAction");
    QVERIFY(entry);
    QCOMPARE(entry->text(), QString::fromUtf8("隔离区"));
    shoot("menu");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    QTRY_VERIFY(!menu->isVisible());
    auto* page = m_window->findChild<QuarantinePage*>("quarantinePage");
    QVERIFY(page);
    QVERIFY(QTest::qWaitForWindowExposed(page));

    // The deleted file is the one entry; chosen and restored, which asks nothing when it succeeds.
    auto* list = page->findChild<QTableWidget*>("quarantineTable");
    QVERIFY(list);
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 0)->text(), MenuPage::shownPath(QFile::encodeName(m_deleted)));
    auto* restore = page->findChild<SPushButton*>("restoreButton");
    QCOMPARE(restore->text(), QString::fromUtf8("恢复"));
    QVERIFY(!restore->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    QVERIFY(restore->isEnabled());
    shoot("quarantine");
    QTest::mouseClick(restore, Qt::LeftButton);
    QCOMPARE(m_boxes, QStringList());

    // Back at its path with its bytes and mode, gone from the quarantine and from the page.
    struct stat st;
    QCOMPARE(::lstat(QFile::encodeName(m_deleted).constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(st.st_mode & 07777, m_deletedMode);
    QFile back(m_deleted);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), m_deletedBytes);
    QVERIFY(Quarantine(m_appDir.filePath(FileNames::kQuarantineFolder)).entries().isEmpty());
    QCOMPARE(list->rowCount(), 0);
    QVERIFY(page->findChild<SLabel*>("emptyLabel")->isVisible());
    QVERIFY(!restore->isEnabled());
    // The results stay as they were until the next scan, which finds the file again.
    QCOMPARE(shownPaths(m_table), storedPaths());
    QCOMPARE(m_table->model()->rowCount(), m_found - 1);
    m_shells << m_deleted;
    shoot("restored");

    QTest::mouseClick(page->findChild<SPushButton*>("closeButton"), Qt::LeftButton);
    QTRY_VERIFY(!page->isVisible());
}

void TestJourney::greyDeleteOfSuspiciousRow()
{
    int row = -1;
    for (int r = 0; r < m_table->model()->rowCount() && row < 0; ++r)
        if (!m_table->model()->index(r, 2).data(Qt::UserRole).toBool())
            row = r;
    QVERIFY2(row >= 0, "no suspicious file among the results");
    const QString path = shownPaths(m_table).at(row);
    const QStringList before = shownPaths(m_table);
    clickAction(row, true);
    QTest::qWait(200);
    QCOMPARE(m_boxes, QStringList());
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(shownPaths(m_table), before);
    QCOMPARE(storedPaths(), before);
    shoot("grey-delete");
}

void TestJourney::reports_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("browse");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("begins");
    QTest::newRow("pdf, chosen in the save dialog")
        << 0 << true << QString() << "chosen.pdf" << QByteArray("%PDF");
    QTest::newRow("word, typed") << 1 << false << "results.doc"
                                 << "results.doc" << QByteArray();
    QTest::newRow("csv, typed") << 2 << false << "results.csv"
                                << "results.csv" << QByteArray();
}

void TestJourney::reports()
{
    QFETCH(int, format);
    QFETCH(bool, browse);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, begins);

    SExportWidget* dialog = m_inScan->exportDialog();
    QTest::mouseClick(m_inScan->findChild<SLabel*>("reportLink"), Qt::LeftButton);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QPoint offCentre = dialog->frameGeometry().center() - m_window->frameGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QString("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
    dialog->formatButton(format)->click();
    if (browse)
        QTest::mouseClick(dialog->findChild<SLabel*>("browseIcon"), Qt::LeftButton);
    else
        dialog->findChild<QLineEdit*>("reportNameEdit")->setText(m_reports.filePath(typed));
    shoot(QString("export-%1").arg(written.section('.', -1)));

    m_opened.clear();
    QTest::mouseClick(dialog->findChild<SPushButton*>("saveButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible() || !m_boxes.isEmpty(), 60000);
    QCOMPARE(m_boxes, QStringList());
    const QString file = m_reports.filePath(written);
    QCOMPARE(m_opened, QStringList{QDir::toNativeSeparators(file)});
    QFile report(file);
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray data = report.readAll();
    QVERIFY(data.startsWith(begins));
    if (format != 0) // the Word and CSV reports name the files in plain text
        QVERIFY(data.contains(storedPaths().first().toUtf8()));
}

void TestJourney::statisticsAndBack()
{
    QTest::mouseClick(m_inScan->findChild<SLabel*>("viewLink"), Qt::LeftButton);
    QCOMPARE(m_pages->findChild<QStackedWidget*>("pageStack")->currentIndex(),
             int(ScanWidget::StatisticsPage));
    // One bar per type, labelled "type(count)", the counts adding up to the rows.
    auto ticker = m_pages->findChild<SPlot*>("chart")
                      ->findChild<QCustomPlot*>()
                      ->yAxis->ticker()
                      .dynamicCast<QCPAxisTickerText>();
    QVERIFY(ticker);
    int total = 0;
    static const QRegularExpression label("^.+\\((\\d+)\\)$");
    for (const QString& tick : ticker->ticks().values()) {
        const QRegularExpressionMatch match = label.match(tick);
        QVERIFY2(match.hasMatch(), qPrintable(tick));
        total += match.captured(1).toInt();
    }
    QCOMPARE(total, m_table->model()->rowCount());
    // Each label has a line of its own, however many types the scan found.
    QCPAxis* left = m_pages->findChild<SPlot*>("chart")->findChild<QCustomPlot*>()->yAxis;
    auto labelsApart = [&] {
        const double pitch = double(left->axisRect()->height()) / (ticker->ticks().size() + 1);
        return QFontMetrics(left->tickLabelFont()).height() <=
               pitch * std::cos(qDegreesToRadians(left->tickLabelRotation()));
    };
    QTRY_VERIFY(labelsApart());
    shoot("statistics");

    QTest::mouseClick(m_pages->findChild<SLabel*>("returnLabel"), Qt::LeftButton);
    QCOMPARE(m_pages->findChild<QStackedWidget*>("pageStack")->currentIndex(), int(ScanWidget::InScanPage));
    QCOMPARE(m_table->model()->rowCount(), m_found - 1);
}

void TestJourney::trustSuspiciousFile()
{
    int row = -1;
    for (int r = 0; r < m_table->model()->rowCount() && row < 0; ++r)
        if (!m_table->model()->index(r, 2).data(Qt::UserRole).toBool())
            row = r;
    QVERIFY2(row >= 0, "no suspicious file among the results");
    const QString path = shownPaths(m_table).at(row);
    m_boxes.clear();
    clickTrust(row);
    QCOMPARE(m_boxes, QStringList{translated("InScanWidget",
                                             "trust file %1? It is not reported again while its content "
                                             "stays the same.")
                                      .arg(InScanWidget::shownName(path)) +
                                  " [ok/cancel]"});
    // Still on disk, listed as trusted, gone from table and results file.
    QVERIFY(QFileInfo::exists(path));
    std::vector<TrustList::Entry> trusted;
    QVERIFY(TrustList::read(m_appDir.filePath(TrustList::kFileName).toStdString(), trusted));
    QCOMPARE(int(trusted.size()), 1);
    QCOMPARE(QString::fromStdString(trusted.front().path), path);
    QVERIFY(!shownPaths(m_table).contains(path));
    QCOMPARE(shownPaths(m_table), storedPaths());
    QCOMPARE(m_table->model()->rowCount(), m_found - 2);
    QCOMPARE(m_inScan->findChild<SLabel*>("summaryLabel")->text(),
             translated("InScanWidget", "scan done, found %1 webshells").arg(m_found - 2));
    m_shells.remove(path);
    m_boxes.clear();
    shoot("trusted");
}

void TestJourney::secondScanStartsEmpty()
{
    QTest::mouseClick(m_inScan->findChild<SLabel*>("returnLink"), Qt::LeftButton);
    QCOMPARE(m_pages->findChild<QStackedWidget*>("pageStack")->currentIndex(), int(ScanWidget::StartPage));
    startScanFromStartPage();
    QCOMPARE(m_table->model()->rowCount(), 0);
    QCOMPARE(m_inScan->findChild<QStackedWidget*>("topStack")->currentIndex(),
             int(InScanWidget::StatusPanel));
    shoot("second-scan-started");
    // The same folders again: everything but the trusted file is found again, the restored one too.
    QTRY_VERIFY_WITH_TIMEOUT(m_inScan->pageState() == InScanWidget::Finished, 240000);
    QCOMPARE(m_table->model()->rowCount(), m_found - 1);
    QCOMPARE(m_inScan->findChild<SLabel*>("summaryLabel")->text(),
             translated("InScanWidget", "scan done, found %1 webshells").arg(m_found - 1));
    QVERIFY(shownPaths(m_table).contains(m_deleted));
    shoot("second-scan-done");
}

void TestJourney::stoppedScan()
{
    QTest::mouseClick(m_inScan->findChild<SLabel*>("returnLink"), Qt::LeftButton);
    startScanFromStartPage();
    QCOMPARE(m_table->model()->rowCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_table->model()->rowCount() > 0, 60000);
    QVERIFY2(m_inScan->pageState() == InScanWidget::Scanning, "the scan ended before it could be stopped");

    // The close button is refused while the engine works.
    QTest::mouseClick(m_window->findChild<SPushButton*>("closeButton"), Qt::LeftButton);
    QCOMPARE(m_boxes,
             QStringList{translated("MainWindow", "scan is in progress, please retry later") + " [ok]"});
    QVERIFY(m_window->isVisible());
    m_boxes.clear();

    // Stop, cancelled first, then confirmed.
    m_answers = {0};
    m_inScan->findChild<SPushButton*>("stopButton")->click();
    QCOMPARE(m_inScan->pageState(), int(InScanWidget::Scanning));
    m_inScan->findChild<SPushButton*>("stopButton")->click();
    const QString question =
        translated("InScanWidget", "scan is in progress, sure to stop scan?") + " [ok/cancel]";
    QCOMPARE(m_boxes, QStringList({question, question}));
    m_boxes.clear();
    QCOMPARE(m_inScan->pageState(), int(InScanWidget::Finished));
    QCOMPARE(m_inScan->findChild<SLabel*>("summaryLabel")->text(),
             translated("InScanWidget", "scan canceled, found %1 webshells").arg(m_inScan->foundCount()));
    QVERIFY(m_inScan->findChild<SLabel*>("reportLink")->isHidden());
    QVERIFY(m_inScan->findChild<SLabel*>("viewLink")->isHidden());
    shoot("scan-stopped");
}

void TestJourney::quit()
{
    // With no scan running the close button ends the event loop with 0.
    QTimer::singleShot(0, m_window.get(), [this] {
        QTest::mouseClick(m_window->findChild<SPushButton*>("closeButton"), Qt::LeftButton);
    });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(m_boxes, QStringList());
}

QTEST_MAIN(TestJourney)
#include "tst_journey.moc"
