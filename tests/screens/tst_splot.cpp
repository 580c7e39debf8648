// The statistics chart: what it shows for a type-count map, and the map read
// from a real data.db.
#include "AppDir.h"
#include "ResultsFixture.h"
#include "SPlot.h"
#include "WebShellDatabase.h"

#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

#include <qcustomplot.h>

#include <cmath>

using Counts = QMap<QString, int>;

// Checks SPlot's horizontal bar chart: a single bar series keyed 1..n on the left axis with text
// ticks and values on the bottom axis. It also covers label layout and the counts read from
// data.db.
class TestSPlot : public QObject
{
    Q_OBJECT

private:
    // Collects each plottable that is a QCPBars; the tests expect exactly one.
    static QList<QCPBars*> barsOf(const SPlot& chart)
    {
        QList<QCPBars*> bars;
        for (int i = 0; i < chart.findChild<QCustomPlot*>()->plottableCount(); ++i)
            if (auto* b = qobject_cast<QCPBars*>(chart.findChild<QCustomPlot*>()->plottable(i)))
                bars << b;
        return bars;
    }

    // "label@key=value" for every bar, in key order.
    static QStringList shown(const SPlot& chart)
    {
        QStringList out;
        const QList<QCPBars*> bars = barsOf(chart);
        // With no bars there is nothing to read the labels for.
        if (bars.isEmpty())
            return out;
        // dynamicCast returns null if the axis ticker is not a text ticker.
        auto ticker = chart.findChild<QCustomPlot*>()->yAxis->ticker().dynamicCast<QCPAxisTickerText>();
        for (auto it = bars.first()->data()->constBegin(); it != bars.first()->data()->constEnd(); ++it)
            out << QStringLiteral("%1@%2=%3")
                       .arg(ticker->ticks().value(it->key), QString::number(it->key),
                            QString::number(it->value));
        return out;
    }

private slots:
    void chartFollowsTheCounts_data()
    {
        QTest::addColumn<Counts>("counts");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<double>("leftUpper");
        QTest::addColumn<double>("bottomUpper");
        // The left axis ends at the number of bars plus 1, and the bottom axis at the largest
        // count plus 2. For example, one type with count 5 gives 0..2 and 0..7, and an empty map
        // gives 0..1 and 0..2.
        QTest::newRow("empty") << Counts{} << QStringList{} << 1.0 << 2.0;
        // The label is the name followed by its count in brackets.
        QTest::newRow("one type") << Counts{{"PHPSpy", 5}} << QStringList{"PHPSpy(5)@1=5"} << 2.0 << 7.0;
        // Keys follow QMap's name order. The empty name sorts first, and "ASPCmd" and "PHPSpy"
        // come before "b" because upper case sorts before lower case.
        QTest::newRow("key order, empty name first")
            << Counts{{"b", 2}, {"", 4}, {"PHPSpy", 3}, {"ASPCmd", 1}}
            << QStringList{"(4)@1=4", "ASPCmd(1)@2=1", "PHPSpy(3)@3=3", "b(2)@4=2"} << 5.0 << 6.0;
        // Names containing %1 or %2 must appear literally and not be taken as placeholders by arg.
        QTest::newRow("names that look like placeholders")
            << Counts{{"%1", 7}, {QString::fromUtf8("大马%2"), 1}}
            << QStringList{"%1(7)@1=7", QString::fromUtf8("大马%2(1)@2=1")} << 3.0 << 9.0;
    }

    void chartFollowsTheCounts()
    {
        QFETCH(Counts, counts);
        QFETCH(QStringList, expected);
        QFETCH(double, leftUpper);
        QFETCH(double, bottomUpper);

        SPlot chart;
        chart.setTypeCounts(counts);

        // Even an empty map leaves one bar series, only without data.
        QCOMPARE(barsOf(chart).size(), 1);
        QCOMPARE(shown(chart), expected);
        QCPAxis* left = chart.findChild<QCustomPlot*>()->yAxis;
        QCPAxis* bottom = chart.findChild<QCustomPlot*>()->xAxis;
        // The bars are keyed on the left axis, which makes the chart horizontal.
        QCOMPARE(barsOf(chart).first()->keyAxis(), left);
        QCOMPARE(barsOf(chart).first()->valueAxis(), bottom);
        QCOMPARE(left->range(), QCPRange(0, leftUpper));
        QCOMPARE(bottom->range(), QCPRange(0, bottomUpper));
        // only the labelled positions carry ticks
        auto ticker = left->ticker().dynamicCast<QCPAxisTickerText>();
        QVERIFY(ticker);
        // One tick per bar, so positions without a bar stay unlabelled.
        QCOMPARE(ticker->ticks().size(), expected.size());
    }

    void chartLooks()
    {
        QWidget page; // an element of the statistics page, not a window
        auto* embedded = new SPlot;
        (new QVBoxLayout(&page))->addWidget(embedded);
        SPlot& chart = *embedded;
        chart.setTypeCounts(Counts{{"PHPSpy", 3}});
        QCPBars* bars = barsOf(chart).first();
        // The bars use a fixed solid colour and are drawn without antialiasing.
        QCOMPARE(bars->brush().color(), QColor(82, 128, 188));
        QCOMPARE(bars->brush().style(), Qt::SolidPattern);
        QVERIFY(!bars->antialiased());
        QCPAxis* left = chart.findChild<QCustomPlot*>()->yAxis;
        // The labels are slanted, with no sub ticks and ticks that point only outward.
        QCOMPARE(left->tickLabelRotation(), -20.0);
        QVERIFY(!left->subTicks());
        QCOMPARE(left->tickLengthIn(), 0);
        QCOMPARE(left->tickLengthOut(), 10);
        // Inside a layout the chart is a child widget and not a window.
        QVERIFY(!chart.isWindow());
    }

    // On a chart of the statistics page's size, the labels of the left axis never overlap: a few
    // types keep their slanted labels, many lie flat in a smaller font.
    void labelsKeepApart_data()
    {
        QTest::addColumn<int>("types");
        QTest::addColumn<double>("rotation");
        QTest::newRow("few types") << 6 << -20.0;
        QTest::newRow("many types") << 30 << 0.0;
        // A negative value first shows 30 types and waits for flat labels, then shows the given
        // number, checking that the slant returns.
        QTest::newRow("many, then few again") << -6 << -20.0;
        // 72 types are folded into 30 bars, so the labels stay flat as with 30.
        QTest::newRow("more types than bars") << 72 << 0.0;
    }

    void labelsKeepApart()
    {
        QFETCH(int, types);
        QFETCH(double, rotation);
        auto countsOf = [](int n) {
            Counts counts;
            for (int i = 0; i < n; ++i)
                counts.insert(QStringLiteral("PHPBackdoorFamily%1").arg(i, 2, 10, QChar('0')), i + 1);
            return counts;
        };
        SPlot chart;
        // The size the chart has on the statistics page; the label layout depends on it.
        chart.resize(790, 425);
        chart.show();
        // Label layout depends on real geometry, so the window must be exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        // The font before any counts are set; slanted labels must keep it.
        const QFont libraryFont = chart.findChild<QCustomPlot*>()->yAxis->tickLabelFont();
        if (types < 0) {
            chart.setTypeCounts(countsOf(30));
            // A TRY comparison, since the layout may change only after events are processed.
            QTRY_COMPARE(chart.findChild<QCustomPlot*>()->yAxis->tickLabelRotation(), 0.0);
            types = -types;
        }
        chart.setTypeCounts(countsOf(types));
        QCPAxis* left = chart.findChild<QCustomPlot*>()->yAxis;
        QTRY_COMPARE(left->tickLabelRotation(), rotation);
        if (rotation != 0)
            QCOMPARE(left->tickLabelFont(), libraryFont);
        // Neighbouring labels share slant and right end: the room across their lines of text.
        const int bars = int(left->ticker().dynamicCast<QCPAxisTickerText>()->ticks().size());
        // Ticks lie height/(bars+1) apart along the axis, and slanted labels are that times the
        // cosine of the angle apart. For example, 300 px and 6 bars give about 42.9 px, and times
        // cos 20° about 40.3 px.
        const double room =
            double(left->axisRect()->height()) / (bars + 1) * std::cos(qDegreesToRadians(rotation));
        const int height = QFontMetrics(left->tickLabelFont()).height();
        // The line height of the label font must fit in that room.
        QVERIFY2(height <= room, qPrintable(QString("labels %1 px high, %2 px apart").arg(height).arg(room)));
    }

    // Past what can be labelled, the largest types keep their bars and the rest share the last.
    void manyTypesShareTheLastBar()
    {
        Counts counts;
        int total = 0;
        for (int i = 0; i < 72; ++i) {
            counts.insert(QStringLiteral("PHPType%1").arg(i, 2, 10, QChar('0')), i + 1);
            total += i + 1;
        }
        SPlot chart;
        chart.setTypeCounts(counts);
        const QStringList bars = shown(chart);
        // 30 bars are shown: the 29 largest types plus one shared bar.
        QCOMPARE(bars.size(), 30);
        // the 29 largest (counts 44..72) in name order, then the 43 others: 1 + ... + 43
        QCOMPARE(bars.first(), QString("PHPType43(44)@1=44"));
        QCOMPARE(bars.at(28), QString("PHPType71(72)@29=72"));
        // The shared bar holds 1 + ... + 43 = 946.
        QCOMPARE(bars.last(), QString("other types(946)@30=946"));
        int shownTotal = 0;
        for (const QString& bar : bars)
            shownTotal += bar.section('=', 1).toInt();
        // The shared bar keeps the sum, so the bars add up to 2628, the total of 1..72.
        QCOMPARE(shownTotal, total);
        // 30 bars give a left range of 0..31.
        QCOMPARE(chart.findChild<QCustomPlot*>()->yAxis->range(), QCPRange(0, 31));
    }

    void secondCallReplacesTheFirst()
    {
        SPlot chart;
        chart.setTypeCounts(Counts{{"a", 1}, {"b", 9}, {"c", 2}});
        chart.setTypeCounts(Counts{{"z", 4}});
        // The second call replaces the data instead of adding a series.
        QCOMPARE(barsOf(chart).size(), 1);
        QCOMPARE(shown(chart), QStringList{"z(4)@1=4"});
        // The ranges follow only the second map: one bar gives 0..2, and count 4 gives 0..6.
        QCOMPARE(chart.findChild<QCustomPlot*>()->yAxis->range(), QCPRange(0, 2));
        QCOMPARE(chart.findChild<QCustomPlot*>()->xAxis->range(), QCPRange(0, 6));
    }

    void countsFromDataDb()
    {
        QTemporaryDir appDir;
        AppDir::setPathForTesting(appDir.path());
        // the same content at two paths counts once; suspected and confirmed count together
        QVERIFY(writeResults(
            appDir.filePath("data.db"),
            {{ResultsSchema::kConfirmedTable, 1, "m1", "/w/a.php", QString::fromUtf8("PHPSpy-尽快删除")},
             {ResultsSchema::kConfirmedTable, 2, "m1", "/w/b.php", QString::fromUtf8("PHPSpy-尽快删除")},
             {ResultsSchema::kConfirmedTable, 3, "m2", "/w/c.php", QString::fromUtf8("疑似PHPSpy-尽快删除")},
             {ResultsSchema::kSuspiciousTable, 4, "m3", "/w/d.jsp", QString::fromUtf8("JSPCmd-请检查")},
             {ResultsSchema::kSuspiciousTable, 5, "m4", "/w/e.php", QString::fromUtf8("-无类型")}}));
        Counts counts;
        // Reads data.db from the application directory set above. The type is the text before the
        // first "-", so "-..." counts under the empty name. The prefix on the third row is
        // dropped, so it joins PHPSpy.
        WebShellDatabase().countByType(counts);
        SPlot chart;
        chart.setTypeCounts(counts);
        QCOMPARE(shown(chart), (QStringList{"(1)@1=1", "JSPCmd(1)@2=1", "PHPSpy(2)@3=2"}));
        AppDir::setPathForTesting(QString());
    }
};

QTEST_MAIN(TestSPlot)
#include "tst_splot.moc"
