// The statistics page of the page stack: reached with the counts of the real
// data.db, refreshed on every visit, left by its "return" label.
#include "AppDir.h"
#include "InScanWidget.h"
#include "ResultsFixture.h"
#include "SExportWidget.h"
#include "SLabel.h"
#include "SPlot.h"
#include "ScanWidget.h"
#include "WebShellDatabase.h"
#include "WebShellTableView.h"

#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <qcustomplot.h>

// Drives the scan widget's page stack against a data.db written into a temporary app directory.
// The in-scan page's view link opens the statistics page, whose chart labels are read off the
// plot's y-axis text ticker, and the return label goes back with the results table untouched.
// Later visits go through onViewPlotPage and must reread the file each time, including when it is
// gone. A second test checks that the report link shows the in-scan page's single modal export
// dialog.
class TestStatisticsPage : public QObject
{
    Q_OBJECT

private:
    // Gives the tick labels in the order of their tick positions, as the text ticker's map holds
    // them; when the y axis has no text ticker the cast yields null and the list is empty.
    static QStringList labels(SPlot* chart)
    {
        auto ticker = chart->findChild<QCustomPlot*>()->yAxis->ticker().dynamicCast<QCPAxisTickerText>();
        return ticker ? QStringList(ticker->ticks().values()) : QStringList();
    }

private slots:
    void viewAndReturn()
    {
        QTemporaryDir appDir;
        // Points the app directory at the temporary one so the pages read this data.db; it is
        // reset at the end so later tests do not use a removed directory.
        AppDir::setPathForTesting(appDir.path());
        QVERIFY(writeResults(
            appDir.filePath("data.db"),
            {{ResultsSchema::kConfirmedTable, 1, "m1", "/w/a.php", QString::fromUtf8("PHPSpy-尽快删除")},
             {ResultsSchema::kConfirmedTable, 2, "m2", "/w/b.asp", QString::fromUtf8("ASPCmd-尽快删除")},
             {ResultsSchema::kSuspiciousTable, 3, "m3", "/w/c.php",
              QString::fromUtf8("疑似PHPSpy-请检查")}}));
        ScanWidget pages;
        pages.resize(790, 520);
        pages.show();
        pages.findChild<QStackedWidget*>("pageStack")->setCurrentIndex(ScanWidget::InScanPage);
        TWebShellList list;
        WebShellDatabase().readAll(list);
        pages.inScanPage()->findChild<WebShellTableView*>("tableView")->setList(list);

        // the in-scan page's "view" link leads here
        QTest::mouseClick(pages.inScanPage()->findChild<SLabel*>("viewLink"), Qt::LeftButton);
        QCOMPARE(pages.findChild<QStackedWidget*>("pageStack")->currentIndex(),
                 int(ScanWidget::StatisticsPage));
        // The suspicious row counts toward PHPSpy together with the confirmed one, so 1 + 1 gives
        // PHPSpy(2), while ASPCmd has its single row.
        QCOMPARE(labels(pages.findChild<SPlot*>("chart")), (QStringList{"ASPCmd(1)", "PHPSpy(2)"}));
        QCOMPARE(pages.findChild<SPlot*>("chart")->height(), 425);

        QTest::mouseClick(pages.findChild<SLabel*>("returnLabel"), Qt::LeftButton);
        QCOMPARE(pages.findChild<QStackedWidget*>("pageStack")->currentIndex(), int(ScanWidget::InScanPage));
        QCOMPARE(pages.inScanPage()->findChild<WebShellTableView*>("tableView")->model()->rowCount(),
                 3); // the results are kept

        // a second visit shows the results as they are then
        QVERIFY(writeResults(
            appDir.filePath("data.db"),
            {{ResultsSchema::kConfirmedTable, 4, "m4", "/w/d.jsp", QString::fromUtf8("JSPCmd-尽快删除")}}));
        pages.onViewPlotPage();
        // The expected labels count all four rows, so the new JSPCmd row comes on top of the
        // earlier three rather than replacing them.
        QCOMPARE(labels(pages.findChild<SPlot*>("chart")),
                 (QStringList{"ASPCmd(1)", "JSPCmd(1)", "PHPSpy(2)"}));

        // no data.db at all: an empty chart
        QVERIFY(QFile::remove(appDir.filePath("data.db")));
        pages.onViewPlotPage();
        QCOMPARE(labels(pages.findChild<SPlot*>("chart")), QStringList());
        // With no file to read, the y range is 0 to 1.
        QCOMPARE(pages.findChild<SPlot*>("chart")->findChild<QCustomPlot*>()->yAxis->range(), QCPRange(0, 1));
        AppDir::setPathForTesting(QString());
    }

    void reportLinkShowsTheExportDialog()
    {
        InScanWidget page;
        SExportWidget* dialog = page.exportDialog();
        QVERIFY(dialog->isWindow());
        dialog->setCursor(Qt::BusyCursor); // as a finished export leaves it
        QTest::mouseClick(page.findChild<SLabel*>("reportLink"), Qt::LeftButton);
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        // Showing the dialog puts the arrow cursor back in place of the busy one set above.
        QCOMPARE(dialog->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(page.exportDialog(), dialog); // one dialog for the page's life
    }
};

QTEST_MAIN(TestStatisticsPage)
#include "tst_statisticspage.moc"
