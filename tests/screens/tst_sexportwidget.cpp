// The export dialog with a stand-in engine: the name and extension rules, the
// save-file dialog, the report run and what follows it.
#include "AppDir.h"
#include "AsyncDoReport.h"
#include "DesktopShell.h"
#include "Prompts.h"
#include "SExportWidget.h"
#include "SLabel.h"
#include "SMessageBox.h"
#include "SPushButton.h"
#include "StandInEngine.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestSExportWidget : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir* m_appDir = nullptr;
    QStringList m_opened;
    QStringList m_boxes;
    // Position and size of each recorded box, in the same order as m_boxes.
    QList<QRect> m_boxPlaces;

    // Absolute path of a file inside the temporary application directory.
    QString appFile(const QString& name) const { return m_appDir->filePath(name); }

private slots:
    void init()
    {
        m_appDir = new QTemporaryDir;
        QVERIFY(m_appDir->isValid());
        AppDir::setPathForTesting(m_appDir->path());
        m_opened.clear();
        m_boxes.clear();
        m_boxPlaces.clear();
        DesktopShell::setOpenerForTesting([this](const QString& path) {
            m_opened << path;
            return true;
        });
        // Prompts of any other kind return before an answer is set, so tests that expect file name
        // prompts queue their own answers.
        Prompts::setWatcher([this](const Prompts::Asked& asked) {
            if (asked.kind != Prompts::Asked::Box)
                return;
            if (auto* box = qobject_cast<SMessageBox*>(asked.dialog)) {
                // The suffix records whether the box offered Cancel, telling an information box
                // from a question.
                m_boxes << box->message() + (box->cancelShown() ? " [ok/cancel]" : " [ok]");
                m_boxPlaces << QRect(box->pos(), box->size());
            }
            // Every box is answered with 1 so none waits for input.
            Prompts::setNextAnswer(1);
        });
    }

    void cleanup()
    {
        Prompts::clear();
        DesktopShell::setOpenerForTesting({});
        AppDir::setPathForTesting(QString());
        delete m_appDir;
        m_appDir = nullptr;
    }

    void firstShow()
    {
        SExportWidget dialog;
        // The size is fixed and the dialog is frameless; it is its own window even though it
        // carries a message box's object name.
        QCOMPARE(dialog.size(), QSize(415, 184));
        QCOMPARE(dialog.windowFlags() & ~Qt::WindowType_Mask, Qt::WindowFlags(Qt::FramelessWindowHint));
        QVERIFY(dialog.isWindow());
        QCOMPARE(dialog.objectName(), QString("SMessageBox"));
        // PDF is checked at start, matching the default name report.pdf.
        QCOMPARE(dialog.findChild<QButtonGroup*>()->checkedId(), 0);
        QCOMPARE(dialog.formatButton(0)->text(), QString("PDF"));
        QCOMPARE(dialog.formatButton(1)->text(), QString("WORD"));
        QCOMPARE(dialog.formatButton(2)->text(), QString("CSV"));
        QCOMPARE(dialog.findChild<QLineEdit*>("reportNameEdit")->text(), QString("report.pdf"));
    }

    void formatButtonsSetTheExtension_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("expected");
        // Each click replaces whatever extension the name had with the chosen format's extension.
        QTest::newRow("pdf to doc to csv") << "report.pdf" << QList<int>{1, 2} << "report.csv";
        QTest::newRow("pdf to doc") << "report.pdf" << QList<int>{1} << "report.doc";
        QTest::newRow("back to pdf") << "report.csv" << QList<int>{1, 0} << "report.pdf";
        // A name without a dot gets the extension appended.
        QTest::newRow("no dot") << "report" << QList<int>{1} << "report.doc";
        // Everything from the first dot of the file name on is dropped, so "my.report.v2.csv"
        // becomes "my" followed by ".pdf".
        QTest::newRow("cut at the first dot") << "my.report.v2.csv" << QList<int>{0} << "my.pdf";
        // Only the last path segment is cut, so a dot in a folder name survives.
        QTest::newRow("folder with a dot") << "/srv/a.b/r.pdf" << QList<int>{2} << "/srv/a.b/r.csv";
        QTest::newRow("folder with a dot, no extension") << "/srv/a.b/r" << QList<int>{1} << "/srv/a.b/r.doc";
        QTest::newRow("relative folder with a dot") << "out.d/r.doc" << QList<int>{0} << "out.d/r.pdf";
        QTest::newRow("non-ascii") << QString::fromUtf8("报告.pdf") << QList<int>{2}
                                   << QString::fromUtf8("报告.csv");
    }

    void formatButtonsSetTheExtension()
    {
        QFETCH(QString, start);
        QFETCH(QList<int>, clicks);
        QFETCH(QString, expected);
        SExportWidget dialog;
        dialog.findChild<QLineEdit*>("reportNameEdit")->setText(start);
        // Clicked in order; only the last click decides the extension.
        for (int id : clicks)
            dialog.formatButton(id)->click();
        QCOMPARE(dialog.findChild<QLineEdit*>("reportNameEdit")->text(), expected);
    }

    void browseUsesTheSaveFileDialog_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        // Each format asks with its own single filter followed by ";;".
        QTest::newRow("pdf") << 0 << "PDF (*.pdf);;"
                             << "/home/u/r.pdf"
                             << "/home/u/r.pdf";
        QTest::newRow("doc") << 1 << "doc (*.doc);;"
                             << "/home/u/r.doc"
                             << "/home/u/r.doc";
        QTest::newRow("csv") << 2 << "CSV (*.csv);;"
                             << "/home/u/r.csv"
                             << "/home/u/r.csv";
        // A cancelled prompt returns an empty name, which leaves the field as the format click set
        // it.
        QTest::newRow("cancelled") << 1 << "doc (*.doc);;" << QString() << "report.doc";
    }

    void browseUsesTheSaveFileDialog()
    {
        QFETCH(int, format);
        QFETCH(QString, filter);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        SExportWidget dialog;
        dialog.formatButton(format)->click();
        QStringList asked;
        // Replaces the init watcher for this test. It records the parent, the caption joined with
        // the directory, and the filter of file name prompts.
        Prompts::setWatcher([&](const Prompts::Asked& prompt) {
            if (prompt.kind == Prompts::Asked::FileName)
                asked << QString("%1|%2|%3")
                             .arg(prompt.parent == &dialog)
                             .arg(prompt.caption + prompt.dir, prompt.filter);
        });
        // Queued answer for the next file name prompt; an empty string acts as cancel.
        Prompts::setNextFileName(chosen);
        // The browse icon is a label, so its clicked signal is emitted directly instead of
        // simulating a mouse click.
        emit dialog.findChild<SLabel*>("browseIcon")->clicked();
        // "1||filter" means the prompt's parent is the dialog, the caption and starting directory
        // are both empty, and the filter matches the format.
        QCOMPARE(asked, QStringList{"1||" + filter});
        QCOMPARE(dialog.findChild<QLineEdit*>("reportNameEdit")->text(), expected);
    }

    void savedReportIsOpened_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");     // typed, relative to the app dir when not absolute
        QTest::addColumn<QString>("argument"); // the -o argument
        QTest::addColumn<QString>("written");  // relative to the app dir
        QTest::newRow("pdf") << 0 << "report.pdf"
                             << "report"
                             << "report.pdf";
        QTest::newRow("doc") << 1 << "report.doc"
                             << "report"
                             << "report.doc";
        QTest::newRow("csv") << 2 << "report.csv"
                             << "report"
                             << "report.csv";
        // The engine gets the name without its extension and the format separately, so the file
        // takes the format's extension whatever was typed.
        QTest::newRow("typed extension differs") << 2 << "report.txt"
                                                 << "report"
                                                 << "report.csv";
        QTest::newRow("double quote") << 0 << "a \"q\".pdf"
                                      << "a \"q\""
                                      << "a \"q\".pdf";
        // An absolute name stays absolute in the -o argument, while written stays relative for the
        // lookup under the application directory.
        QTest::newRow("folder with a dot") << 1 << "@/x.y/r.doc"
                                           << "@/x.y/r"
                                           << "x.y/r.doc";
    }

    void savedReportIsOpened()
    {
        QFETCH(int, format);
        QFETCH(QString, name);
        QFETCH(QString, argument);
        QFETCH(QString, written);
        name.replace("@", m_appDir->path());
        argument.replace("@", m_appDir->path());
        QVERIFY(QDir(m_appDir->path()).mkpath("x.y"));
        // The script builds the file name from the fifth argument (the -o value) and the third
        // (the type), so the file written shows exactly what the dialog passed.
        QVERIFY(installStandInEngine(m_appDir->path(), "touch $5.$3\n"));

        SExportWidget dialog;
        dialog.show();
        dialog.formatButton(format)->click();
        dialog.findChild<QLineEdit*>("reportNameEdit")->setText(name);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.findChild<SPushButton*>("saveButton")->click();
        // Checked right after the click, while the run is still going, to see the busy cursor
        // during the run.
        QCOMPARE(dialog.cursor().shape(), Qt::BusyCursor);

        // Waits for the run to end. Success accepts with 1 and hides the dialog.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(standInArguments(m_appDir->path()),
                 (QStringList{"report", "-t", AsyncDoReport::extension(format).mid(1), "-o", argument}));
        QVERIFY(QFile::exists(appFile(written)));
        QCOMPARE(m_opened, QStringList{QDir::toNativeSeparators(appFile(written))});
        QCOMPARE(m_boxes, QStringList());
    }

    void failedReportKeepsTheDialog()
    {
        QVERIFY(installStandInEngine(m_appDir->path(), "out no results: data.db missing\\n\nexit 4\n"));
        SExportWidget dialog;
        dialog.move(350, 240); // away from the screen's corner, where screen and dialog places agree
        dialog.show();
        dialog.formatButton(1)->click();
        dialog.findChild<QLineEdit*>("reportNameEdit")->setText("weekly.doc");
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.findChild<SPushButton*>("saveButton")->click();

        // Waits for the single failure box instead of for finished, which never comes here.
        QTRY_COMPARE(m_boxes.size(), 1);
        // the box lies inside the dialog, as every box does, not where the dialog is on the screen
        QVERIFY2(
            dialog.rect().contains(m_boxPlaces.first()),
            qPrintable(QString("box at %1,%2").arg(m_boxPlaces.first().x()).arg(m_boxPlaces.first().y())));
        // the engine's reason, the text before its first ":", comes under the notice
        QCOMPARE(m_boxes.first(), QString("the report could not be written\nno results [ok]"));
        // The dialog keeps its name, format and a normal cursor, so the same save can be retried,
        // and nothing is opened.
        QVERIFY(dialog.isVisible());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(dialog.findChild<QLineEdit*>("reportNameEdit")->text(), QString("weekly.doc"));
        QCOMPARE(dialog.findChild<QButtonGroup*>()->checkedId(), 1);
        QCOMPARE(m_opened, QStringList());

        // the user tries again once the engine can write
        QVERIFY(installStandInEngine(m_appDir->path(), "touch $5.$3\n"));
        // The same dialog runs again with the unchanged name, and this time weekly.doc is opened.
        dialog.findChild<SPushButton*>("saveButton")->click();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(m_opened, QStringList{QDir::toNativeSeparators(appFile("weekly.doc"))});
    }

    void secondSaveDuringARunIsIgnored()
    {
        // Each run appends a line and then sleeps, so the first run is still busy when the second
        // click happens.
        QVERIFY(installStandInEngine(m_appDir->path(), "append runs.txt run\nsleep 1000\ntouch $5.$3\n"));
        SExportWidget dialog;
        dialog.show();
        // The first Save starts a run with the default name report.pdf.
        dialog.findChild<SPushButton*>("saveButton")->click();
        dialog.findChild<QLineEdit*>("reportNameEdit")->setText("other.pdf");
        // Clicked while the first run is still going. runs.txt shows this click starts no run.
        dialog.findChild<SPushButton*>("saveButton")->click();
        QTRY_COMPARE(m_opened.size(), 1);
        // Only the first run's file is opened; the name typed afterwards is never used.
        QCOMPARE(m_opened.first(), QDir::toNativeSeparators(appFile("report.pdf")));
        QFile runs(appFile("runs.txt"));
        QVERIFY(runs.open(QIODevice::ReadOnly));
        // A single line means the engine was started once.
        QCOMPARE(runs.readAll(), QByteArray("run\n"));
    }

    void closeButtonCancels()
    {
        SExportWidget dialog;
        dialog.show();
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.findChild<SPushButton*>()->click(); // the close button comes first
        QCOMPARE(finished.count(), 1);
        // The close button rejects the dialog, giving result 0.
        QCOMPARE(finished.first().first().toInt(), 0);
    }
};

QTEST_MAIN(TestSExportWidget)
#include "tst_sexportwidget.moc"
