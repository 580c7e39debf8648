// The start-up steps: font rule, translator (loaded and missing), style sheet
// (loaded and missing), and Chinese texts really drawn.
#include "MainWindow.h"
#include "SLabel.h"
#include "Startup.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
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
    void qtDialogsSpeakChinese();
    void qtDialogFieldsKeepTheirLook();
};

void TestStartup::cleanup()
{
    // Each test starts without translators or style sheet.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        // Each translator is removed from the application before it is deleted; findChildren finds
        // those parented to qApp, as missingCatalogueLeavesEnglish counts them.
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    // An empty string drops any style sheet that a test loaded.
    qApp->setStyleSheet(QString());
}

// "Arial" is not installed on these machines: the default font stays and no
// "set font: " line is written.
void TestStartup::fontRuleWithoutArial()
{
    // The test is skipped rather than failed where Arial exists, since the rule would then change
    // the font.
    if (QFontDatabase::families().contains("Arial"))
        QSKIP("Arial is installed here");
    const QFont before = QApplication::font();
    // Any warning that matches "set font" fails the test at once, on top of the font compare
    // below.
    QTest::failOnWarning(QRegularExpression("set font"));
    setAppFont();
    QCOMPARE(QApplication::font(), before);
}

void TestStartup::fontRuleTakesFirstInstalledCandidate()
{
    const QFont before = QApplication::font();
    // The double space and the quotes follow how qDebug prints a quoted string after a prefix that
    // ends in a space.
    QTest::ignoreMessage(QtDebugMsg, "set font:  \"WenQuanYi Micro Hei\"");
    // The first candidate is not installed and is passed over, the second is taken, and the third
    // is never reached.
    setAppFont({"No Such Family", "WenQuanYi Micro Hei", "DejaVu Sans"});
    QCOMPARE(QApplication::font().family(), QString("WenQuanYi Micro Hei"));
    // Along with the family, the rule sets a 12-pixel size and an upright, non-italic font.
    QCOMPARE(QApplication::font().pixelSize(), 12);
    QVERIFY(!QApplication::font().italic());
    // The match is exact and case-sensitive.
    setAppFont({"wenquanyi micro hei"});
    QCOMPARE(QApplication::font().family(), QString("WenQuanYi Micro Hei"));
    // Restores the font taken at the start, so later tests see the default again.
    QApplication::setFont(before);
}

void TestStartup::missingCatalogueLeavesEnglish()
{
    QTemporaryDir dir;
    // A path in a fresh temporary directory where nothing has been written.
    const QString missing = dir.filePath("qzv_zh_CN");
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Load translate file: "));
    QTest::ignoreMessage(QtDebugMsg, "Load Translater Failed");
    loadTranslator(*qApp, missing);
    // The empty translator is installed all the same and translates nothing.
    QCOMPARE(qApp->findChildren<QTranslator*>().size(), 1);
    // With an empty translator installed, translate() returns the source text unchanged.
    QCOMPARE(QCoreApplication::translate("MainWindow", "Zorvel Webshell"), QString("Zorvel Webshell"));
    QCOMPARE(QCoreApplication::translate("SMessageBox", "ok"), QString("ok"));
    // The window still builds, in English.
    MainWindow window;
    // The title label is the title text directly followed by 1.8.2, with no space between them.
    QCOMPARE(window.findChild<SLabel*>("titleLabel")->text(), QString("Zorvel Webshell1.8.2"));
    QCOMPARE(window.windowTitle(), QString("Zorvel Webshell"));
}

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
    // Without a path, loadTranslator loads the catalogue from the bundle path, as the expected
    // debug line shows.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Load translate file:  \":/translator/qzv_zh_CN\""));
    loadTranslator(*qApp);
    // A temporary window, built after the translator is installed, must show the translated title
    // followed by the version.
    QCOMPARE(MainWindow().findChild<SLabel*>("titleLabel")->text(),
             QString::fromUtf8("ZorvelWEBSHELL查杀1.8.2"));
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
    // The application style sheet must equal the bundle file read as Latin-1, which
    // compressedEntries keeps to plain ASCII.
    QCOMPARE(qApp->styleSheet(), QString::fromLatin1(qss.readAll()));

    // The rules reach widgets by object name.
    QWidget top;
    top.setObjectName("TopWidget");
    // The attribute makes the widget paint its style sheet background, so the grab samples the
    // colour of the TopWidget rule.
    top.setAttribute(Qt::WA_StyledBackground);
    top.resize(40, 20);
    // Sampled at the centre (20, 10) of the 40x20 widget, away from any border.
    QCOMPARE(top.grab().toImage().pixelColor(20, 10), QColor("#F1C11A"));
}

void TestStartup::missingStyleSheetLeavesUnstyled()
{
    QTest::ignoreMessage(QtDebugMsg, "load stylesheet failed");
    // A path that is not in the bundle must leave the application style sheet empty.
    loadStyleSheet(*qApp, ":/qss/missing.qss");
    QVERIFY(qApp->styleSheet().isEmpty());
}

// Chinese texts are drawn with real glyphs (a font fallback finds a CJK face),
// not with identical "missing glyph" boxes.
void TestStartup::chineseIsDrawn()
{
    // Fails early when no Simplified Chinese font is installed, because the pictures below would
    // then prove nothing.
    QVERIFY(!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty());
    auto draw = [](const QString& text) {
        QLabel label(text);
        // Fixed colours and a fixed size make the grabs differ only by the glyph drawn.
        label.setStyleSheet("QLabel{color:black; font-size:14px; background:white}");
        label.resize(40, 24);
        return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage cha = draw(QString::fromUtf8("查"));
    const QImage sha = draw(QString::fromUtf8("杀"));
    const QImage blank = draw(QString());
    // A missing-glyph box would still differ from blank, so the second check, two characters
    // giving different pictures, is what shows real glyphs.
    QVERIFY(cha != blank);
    QVERIFY(cha != sha);
}

// The folder chooser and the save dialog are Qt's own: their buttons come from Qt's catalogue.
void TestStartup::qtDialogsSpeakChinese()
{
    QTranslator reference;
    // Qt's catalogue is loaded separately as a reference, so the expected button texts come from
    // it instead of being written out here.
    QVERIFY2(reference.load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)),
             "Qt's catalogue (package qt6-translations-l10n) is missing");
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Load translate file: "));
    // The button checks below pass only if loadTranslator also brings in Qt's catalogue.
    loadTranslator(*qApp);

    struct Case
    {
        QFileDialog::AcceptMode mode;
        QDialogButtonBox::StandardButton button;
        const char* context;
        const char* source;
    };
    const Case cases[] = {
        {QFileDialog::AcceptSave, QDialogButtonBox::Save, "QFileDialog", "&Save"},
        {QFileDialog::AcceptOpen, QDialogButtonBox::Open, "QFileDialog", "&Open"},
        {QFileDialog::AcceptSave, QDialogButtonBox::Cancel, "QPlatformTheme", "Cancel"},
        {QFileDialog::AcceptOpen, QDialogButtonBox::Cancel, "QPlatformTheme", "Cancel"},
    };
    for (const Case& c : cases) {
        QFileDialog dialog(nullptr);
        // The non-native dialog is built from Qt widgets, so its QDialogButtonBox can be found and
        // read.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(c.mode);
        auto* box = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(box && box->button(c.button));
        const QString expected = reference.translate(c.context, c.source);
        // A missing or untranslated reference entry fails here, so the compare below cannot pass
        // on two English texts.
        QVERIFY(!expected.isEmpty() && expected != QString::fromLatin1(c.source));
        QCOMPARE(box->button(c.button)->text(), expected);
    }
    // The folder chooser's accept button.
    QFileDialog chooser(nullptr);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    // In directory mode, with ShowDirsOnly, the Open button's text must be the translation of
    // &Choose.
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    const QString choose = reference.translate("QFileDialog", "&Choose");
    QVERIFY(!choose.isEmpty());
    QCOMPARE(chooser.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->text(), choose);
}

// Our field picture stays on our own field: the file name field of Qt's dialog looks the same
// with and without our style sheet.
void TestStartup::qtDialogFieldsKeepTheirLook()
{
    auto fieldPicture = [] {
        QFileDialog dialog(nullptr);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QLineEdit* field = dialog.findChild<QLineEdit*>("fileNameEdit");
        // The same size as the fields below, so every picture is taken at 248x32.
        field->setFixedSize(248, 32);
        field->ensurePolished();
        return field->grab().toImage();
    };
    const QImage plain = fieldPicture();
    QTest::ignoreMessage(QtDebugMsg, "load stylesheet");
    loadStyleSheet(*qApp);
    // Loading our style sheet must not change a single pixel of the dialog's file name field.
    QCOMPARE(fieldPicture(), plain);

    // Our own report name field does show it.
    QLineEdit ours;
    ours.setObjectName("reportNameEdit");
    ours.setFixedSize(248, 32);
    ours.ensurePolished();
    QLineEdit other;
    other.setFixedSize(248, 32);
    other.ensurePolished();
    // Our rule reaches only the field named reportNameEdit, so that field must look different from
    // an unnamed field of the same size.
    QVERIFY(ours.grab().toImage() != other.grab().toImage());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
