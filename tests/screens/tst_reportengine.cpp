// Reports written by the bundled engine through the export dialog, from a real
// data.db in a temporary application directory that holds the engine.
#include "AppDir.h"
#include "DesktopShell.h"
#include "ExitCode.h"
#include "FileNames.h"
#include "Prompts.h"
#include "ResultsFixture.h"
#include "SExportWidget.h"
#include "SMessageBox.h"
#include "SPushButton.h"
#include "Startup.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Runs the bundled engine end to end. Each test gets a fresh temporary application directory that
// holds a link to the engine and a data.db. The desktop opener and the prompt answers are replaced
// by recorders.
class TestReportEngine : public QObject
{
    Q_OBJECT

private:
    // Created in init and deleted in cleanup, so each test row starts from a directory holding
    // only the engine link and data.db.
    QTemporaryDir* m_appDir = nullptr;
    // Paths handed to the desktop opener, in order. The replacement opener reports success without
    // launching anything.
    QStringList m_opened;
    // Text of every message box shown. exportReport compares its size before and after Save to
    // tell a box from a finished dialog.
    QStringList m_boxes;

    // Runs one export as the user does; returns the dialog's result, or -1
    // when a box was shown instead.
    int exportReport(SExportWidget& dialog, int format, const QString& name)
    {
        dialog.show();
        dialog.formatButton(format)->click();
        dialog.findChild<QLineEdit*>("reportNameEdit")->setText(name);
        // The spy is created before Save is clicked, so a finished signal emitted during the click
        // is still counted.
        QSignalSpy finished(&dialog, &QDialog::finished);
        // Boxes already recorded are remembered, so only a box raised by this Save ends the wait.
        const int boxes = m_boxes.size();
        dialog.findChild<SPushButton*>("saveButton")->click();
        // Waits up to 60 seconds for either outcome. A timeout yields -2, which no row expects, so
        // the comparison fails instead of hanging.
        if (!QTest::qWaitFor([&] { return finished.count() > 0 || m_boxes.size() > boxes; }, 60000))
            return -2;
        // The first argument of the first finished signal is the dialog's result code; a
        // successful export gives 1.
        return finished.isEmpty() ? -1 : finished.first().first().toInt();
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        // A missing or unreadable file yields an empty array, which then fails the size check in
        // eachFormatIsWrittenAndOpened.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Installed once for the whole run, before any dialog is built.
    void initTestCase() { loadTranslator(*qApp); }

    void init()
    {
        m_appDir = new QTemporaryDir;
        QVERIFY(m_appDir->isValid());
        // Points the application directory at the temporary one, so the dialog finds the engine
        // and data.db there and relative report names land under it.
        AppDir::setPathForTesting(m_appDir->path());
        // the bundled engine, beside the results file it reads
        QVERIFY(QFile::link(ZV_PROGRAM, m_appDir->filePath(FileNames::kProgram)));
        // Two rows go into the confirmed table and one into the suspicious table, with non-ASCII
        // paths and types, so each format's output can be searched for a known path.
        QVERIFY(writeResults(
            m_appDir->filePath("data.db"),
            {{ResultsSchema::kConfirmedTable, 1, "0cc175b9c0f1b6a831c399e269772661",
              "/var/www/html/up/shell.php", QString::fromUtf8("PHPSpy-尽快删除")},
             {ResultsSchema::kConfirmedTable, 2, "92eb5ffee6ae2fec3ad71c777531578f",
              QString::fromUtf8("/var/www/html/后门.php"), QString::fromUtf8("疑似一句话木马-请检查")},
             {ResultsSchema::kSuspiciousTable, 3, "4a8a08f09d37b73795649038408b5f33", "/var/www/html/x.jsp",
              "JSPCmd-check"}}));
        m_opened.clear();
        m_boxes.clear();
        DesktopShell::setOpenerForTesting([this](const QString& path) {
            m_opened << path;
            return true;
        });
        // Every prompt is answered with 1 so nothing waits for a user, but only message boxes are
        // recorded.
        Prompts::setWatcher([this](const Prompts::Asked& asked) {
            if (auto* box = qobject_cast<SMessageBox*>(asked.dialog))
                m_boxes << box->message();
            Prompts::setNextAnswer(1);
        });
    }

    void cleanup()
    {
        // The hooks are removed before the directory they point into is deleted, in the reverse
        // order of init.
        Prompts::clear();
        DesktopShell::setOpenerForTesting({});
        AppDir::setPathForTesting(QString());
        delete m_appDir;
        m_appDir = nullptr;
    }

    void eachFormatIsWrittenAndOpened_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("begins");
        QTest::addColumn<QByteArray>("holds");
        // Format ids are 0 for PDF, 1 for WORD and 2 for CSV. begins is checked with startsWith
        // and holds with contains, and an empty array matches any file.
        QTest::newRow("pdf") << 0 << "report.pdf"
                             << "report.pdf" << QByteArray("%PDF") << QByteArray();
        // The non-ASCII path is searched for as its UTF-8 bytes, so the document must hold that
        // text in UTF-8.
        QTest::newRow("doc") << 1 << "report.doc"
                             << "report.doc" << QByteArray()
                             << QString::fromUtf8("/var/www/html/后门.php").toUtf8();
        QTest::newRow("csv") << 2 << "report.csv"
                             << "report.csv" << QByteArray() << QByteArray("/var/www/html/up/shell.php");
        // Quotes and spaces in the typed name must reach the engine intact and come out as the
        // same file name.
        QTest::newRow("double quote and blanks")
            << 2 << "my \"q\" list.csv"
            << "my \"q\" list.csv" << QByteArray() << QByteArray("/var/www/html/x.jsp");
        // "@" becomes the temporary directory. With CSV chosen, the typed .pdf is replaced by
        // .csv, while the dot in the folder name is left alone.
        QTest::newRow("folder with a dot")
            << 2 << "@/out.d/r.pdf"
            << "out.d/r.csv" << QByteArray() << QByteArray("/var/www/html/x.jsp");
    }

    void eachFormatIsWrittenAndOpened()
    {
        QFETCH(int, format);
        QFETCH(QString, name);
        QFETCH(QString, written);
        QFETCH(QByteArray, begins);
        QFETCH(QByteArray, holds);
        // Created for every row, since the last row writes into it.
        QVERIFY(QDir(m_appDir->path()).mkpath("out.d"));
        // Done after fetching, because the temporary path is known only at run time.
        name.replace("@", m_appDir->path());

        SExportWidget dialog;
        QCOMPARE(exportReport(dialog, format, name), 1);

        // written is relative to the application directory.
        const QString file = m_appDir->filePath(written);
        QCOMPARE(m_boxes, QStringList());
        // The opener receives the file exactly once, with native separators.
        QCOMPARE(m_opened, QStringList{QDir::toNativeSeparators(file)});
        const QByteArray data = contents(file);
        // More than 100 bytes rules out an empty or stub file; the path is printed on failure.
        QVERIFY2(data.size() > 100, qPrintable(file));
        QVERIFY(data.startsWith(begins));
        QVERIFY(data.contains(holds));
    }

    void failedRunShowsTheFailureBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withResults");
        QTest::addColumn<QString>("reason");
        // This folder does not exist under the temporary directory, so the engine cannot create
        // its output.
        QTest::newRow("folder missing")
            << "@/no/such/folder/report.pdf" << true << QString::fromUtf8(reasonFor(ExitCode::ReportOutput));
        // data.db is removed before the run, so the engine has nothing to read.
        QTest::newRow("no data.db") << "report.pdf" << false
                                    << QString::fromUtf8(reasonFor(ExitCode::ReportInput));
    }

    void failedRunShowsTheFailureBox()
    {
        QFETCH(QString, name);
        QFETCH(bool, withResults);
        QFETCH(QString, reason);
        name.replace("@", m_appDir->path());
        if (!withResults)
            QVERIFY(QFile::remove(m_appDir->filePath("data.db")));

        SExportWidget dialog;
        // -1 means a box appeared and the dialog never finished.
        QCOMPARE(exportReport(dialog, 0, name), -1);
        // The box holds a fixed first line, then the reason for the engine's exit code.
        QCOMPARE(m_boxes, QStringList{QString::fromUtf8("报告导出失败\n") + reason});
        // After a failure the dialog stays open with the typed name and a normal cursor, ready for
        // another try, and nothing is opened.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.findChild<QLineEdit*>("reportNameEdit")->text(), name);
        QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(m_opened, QStringList());
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
