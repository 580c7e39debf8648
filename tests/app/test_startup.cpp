// The start-up steps: font rule, translator (loaded and missing), style sheet
// (loaded and missing), and Chinese texts really drawn.
#include "MainWindow.h"
#include "SLabel.h"
#include "Startup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QTranslator>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void fontRuleWithoutArial();
    void fontRuleTakesFirstInstalledCandidate();
    void missingCatalogueLeavesEnglish();
    void catalogueTranslates_data();
    void catalogueTranslates();
    void styleSheetApplied();
    void missingStyleSheetLeavesUnstyled();
    void chineseIsDrawn();
};

// Removes only the translators that are children of qApp. Each one is uninstalled before it is
// deleted, so the application never keeps a dangling translator.
void TestStartup::cleanup()
{
    // Each test starts without translators or style sheet.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    qApp->setStyleSheet(QString());
}

// "Arial" is not installed on these machines: the default font stays and no
// "set font: " line is written.
void TestStartup::fontRuleWithoutArial()
{
    // The test says nothing when Arial is installed, so it is skipped there.
    if (QFontDatabase::families().contains("Arial"))
        QSKIP("Arial is installed here");
    const QFont before = QApplication::font();
    // Any warning matching "set font" makes the test fail; the font has to come out equal to the
    // one before.
    QTest::failOnWarning(QRegularExpression("set font"));
    setAppFont();
    QCOMPARE(QApplication::font(), before);
}

void TestStartup::fontRuleTakesFirstInstalledCandidate()
{
    const QFont before = QApplication::font();
    // The expected debug line has two spaces and the family in quotes, the way qDebug prints a
    // QString after text.
    QTest::ignoreMessage(QtDebugMsg, "set font:  \"WenQuanYi Micro Hei\"");
    // "No Such Family" is not installed and is passed over; the first installed candidate wins, so
    // DejaVu Sans is never reached. The font is set to 12 pixels, not italic.
    setAppFont({"No Such Family", "WenQuanYi Micro Hei", "DejaVu Sans"});
    QCOMPARE(QApplication::font().family(), QString("WenQuanYi Micro Hei"));
    QCOMPARE(QApplication::font().pixelSize(), 12);
    QVERIFY(!QApplication::font().italic());
    // The match is exact and case-sensitive.
    setAppFont({"wenquanyi micro hei"});
    QCOMPARE(QApplication::font().family(), QString("WenQuanYi Micro Hei"));
    QApplication::setFont(before);
}

void TestStartup::missingCatalogueLeavesEnglish()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("qzv_zh_CN");
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Load translate file: "));
    QTest::ignoreMessage(QtDebugMsg, "Load Translater Failed");
    // Both debug lines are expected even though the file does not exist: the load is attempted,
    // then reported as failed.
    loadTranslator(*qApp, missing);
    // The empty translator is installed all the same and translates nothing.
    QCOMPARE(qApp->findChildren<QTranslator*>().size(), 1);
    QCOMPARE(QCoreApplication::translate("MainWindow", "Zorvel Webshell"), QString("Zorvel Webshell"));
    QCOMPARE(QCoreApplication::translate("SMessageBox", "ok"), QString("ok"));
    // The window still builds, in English.
    MainWindow window;
    // The version is appended straight after the title text, with no separator.
    QCOMPARE(window.titleLabel()->text(), QString("Zorvel Webshell1.8.2"));
    QCOMPARE(window.windowTitle(), QString("Zorvel Webshell"));
}

// "view" is translated differently in two contexts, and a text translated in one context stays
// English in another, so lookups have to go by context.
void TestStartup::catalogueTranslates_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    QTest::newRow("title") << "MainWindow"
                           << "Zorvel Webshell" << QString::fromUtf8("ZorvelWEBSHELL查杀");
    QTest::newRow("ok") << "SMessageBox"
                        << "ok" << QString::fromUtf8("确定");
    QTest::newRow("same text, other context") << "InScanWidget"
                                              << "view" << QString::fromUtf8("统计");
    QTest::newRow("other context") << "WebShellTableDelegate"
                                   << "view" << QString::fromUtf8("查看");
    QTest::newRow("no entry stays English") << "InScanWidget"
                                            << "file not exists!"
                                            << "file not exists!";
    QTest::newRow("wrong context stays English") << "SMessageBox"
                                                 << "report"
                                                 << "report";
}

void TestStartup::catalogueTranslates()
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Load translate file:  \":/translator/qzv_zh_CN\""));
    // Without a path, the catalogue bundled in the resources is loaded, as the expected debug line
    // shows.
    loadTranslator(*qApp);
    QCOMPARE(MainWindow().titleLabel()->text(), QString::fromUtf8("ZorvelWEBSHELL查杀1.8.2"));
    QFETCH(QString, context);
    QFETCH(QString, source);
    QTEST(QCoreApplication::translate(context.toUtf8(), source.toUtf8()), "expected");
}

void TestStartup::styleSheetApplied()
{
    QTest::ignoreMessage(QtDebugMsg, "load stylesheet");
    loadStyleSheet(*qApp);
    QFile qss(":/qss/default.qss");
    QVERIFY(qss.open(QIODevice::ReadOnly));
    // The applied sheet must equal the resource file read as Latin-1, byte for byte.
    QCOMPARE(qApp->styleSheet(), QString::fromLatin1(qss.readAll()));

    // The rules reach widgets by object name.
    QWidget top;
    top.setObjectName("TopWidget");
    // A plain QWidget paints a style-sheet background only with WA_StyledBackground; the rule for
    // TopWidget then paints its centre gold.
    top.setAttribute(Qt::WA_StyledBackground);
    top.resize(40, 20);
    QCOMPARE(top.grab().toImage().pixelColor(20, 10), QColor("#F1C11A"));
}

void TestStartup::missingStyleSheetLeavesUnstyled()
{
    QTest::ignoreMessage(QtDebugMsg, "load stylesheet failed");
    loadStyleSheet(*qApp, ":/qss/missing.qss");
    QVERIFY(qApp->styleSheet().isEmpty());
}

// Chinese texts are drawn with real glyphs (a font fallback finds a CJK face),
// not with identical "missing glyph" boxes.
void TestStartup::chineseIsDrawn()
{
    QVERIFY(!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty());
    // Each text is rendered at 14 pixels, black on white, into an RGB32 image so that images can
    // be compared pixel by pixel.
    auto draw = [](const QString& text) {
        QLabel label(text);
        label.setStyleSheet("QLabel{color:black; font-size:14px; background:white}");
        label.resize(40, 24);
        return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage cha = draw(QString::fromUtf8("查"));
    const QImage sha = draw(QString::fromUtf8("杀"));
    const QImage blank = draw(QString());
    // Differing from the blank label proves something was drawn; differing from each other proves
    // the two characters are not the same missing-glyph box.
    QVERIFY(cha != blank);
    QVERIFY(cha != sha);
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
