// The title bar's menu button in a real window: it opens the menu with "信任列表", "隔离区" and
// "关于", each entry opens its page over the main window, and the about page tells qzv's version
// and what the installed engine says of itself and its rules.
#include "AboutPage.h"
#include "FileNames.h"
#include "MainWindow.h"
#include "PageWindow.h"
#include "QuarantinePage.h"
#include "SBaseStyleDialog.h"
#include "SLabel.h"
#include "SPushButton.h"
#include "TitleMenu.h"
#include "TrustListPage.h"

#include <QFile>
#include <QMenu>

namespace {

// Texts of the menu's entries, skipping separators.
QStringList entryTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// Puts a program in the application directory as the engine: a link to a real one, or a script.
bool installEngine(const PageWindow& stage, const QString& program, const QByteArray& script)
{
    // The engine's path in the stage's application directory.
    const QString target = stage.dataPath(FileNames::kProgram);
    // A program path takes precedence over a script; the link leaves the real engine in place.
    if (!program.isEmpty())
        return QFile::link(program, target);
    QFile file(target);
    // A short write counts as failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return false;
    file.close();
    // Owner execute permission is needed for the script to be run as the engine.
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// Opens the title bar menu of a real main window hosted by PageWindow. It checks the entries,
// their placement and look, the pages they open, and the versions on the about page.
class TestTitleMenu : public QObject
{
    Q_OBJECT

private slots:
    // Loaded once, before any window is created, since the texts and colours compared below depend
    // on it.
    void initTestCase() { PageWindow::loadLookAndLanguage(); }

    void menuButtonOpensTheMenu();
    void entriesOpenTheirPages_data();
    void entriesOpenTheirPages();
    void aboutTellsTheVersions_data();
    void aboutTellsTheVersions();
};

void TestTitleMenu::menuButtonOpensTheMenu()
{
    PageWindow stage;
    QVERIFY(stage.exposed());
    auto* menu = stage.window()->findChild<TitleMenu*>("titleMenu");
    QVERIFY(menu);
    // The menu stays hidden until the system button is clicked.
    QVERIFY(!menu->isVisible());
    SPushButton* button = stage.window()->systemButton();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(entryTexts(menu), QStringList({QString::fromUtf8("信任列表"), QString::fromUtf8("隔离区"),
                                            QString::fromUtf8("关于")}));
    // Right below the button, its right edge in line with the button's, inside the window.
    const QPoint below = button->mapToGlobal(QPoint(button->width(), button->height()));
    QVERIFY(qAbs(menu->geometry().top() - below.y()) <= 2);
    // QRect::right is one less than left plus width, hence the +1 before comparing with the
    // button's corner.
    QVERIFY(qAbs(menu->geometry().right() + 1 - below.x()) <= 2);
    QVERIFY(stage.window()->geometry().contains(menu->geometry()));
    // Styled like the app: the title bar's gold marks the entry under the pointer.
    const QRect first = menu->actionGeometry(menu->actions().at(0));
    // Hovering the first entry makes it the active one.
    QTest::mouseMove(menu, first.center());
    QTRY_COMPARE(menu->activeAction(), menu->actions().at(0));
    // Samples a pixel 4 px inside the entry's left edge at its vertical centre.
    QTRY_COMPARE(menu->grab().toImage().pixelColor(first.left() + 4, first.center().y()), QColor("#F1C11A"));
    // Escape closes it and nothing else happens.
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
    // Escape opens no page.
    QVERIFY(stage.window()->findChildren<MenuPage*>().isEmpty());
}

void TestTitleMenu::entriesOpenTheirPages_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("pageName");
    QTest::addColumn<QString>("title");
    QTest::newRow("trust list") << 0 << "trustListPage" << QString::fromUtf8("信任列表");
    QTest::newRow("quarantine") << 1 << "quarantinePage" << QString::fromUtf8("隔离区");
    QTest::newRow("about") << 2 << "aboutPage" << QString::fromUtf8("关于");
}

void TestTitleMenu::entriesOpenTheirPages()
{
    QFETCH(int, entry);
    QFETCH(QString, pageName);
    QFETCH(QString, title);
    PageWindow stage;
    QVERIFY(stage.exposed());
    auto* menu = stage.window()->findChild<TitleMenu*>("titleMenu");
    // Two rounds check that the second opening shows the same page again.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(stage.window()->systemButton(), Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        QList<QAction*> entries;
        // Separators are skipped so the entry index matches the order from entryTexts.
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << action;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entries.at(entry)).center());
        QTRY_VERIFY(!menu->isVisible());

        auto* page = stage.window()->findChild<MenuPage*>(pageName);
        QVERIFY(page);
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QVERIFY(page->isWindow());
        // The page is window modal, so it blocks the main window while shown.
        QCOMPARE(page->windowModality(), Qt::WindowModal);
        QCOMPARE(page->findChild<SLabel*>("pageTitle")->text(), title);
        // Over the main window, centred on it.
        const QPoint offset = page->geometry().center() - stage.window()->geometry().center();
        // The centres may differ by at most 4 px, summed over x and y.
        QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QString::number(offset.manhattanLength())));
        // Only one page of each kind, shown again the second time.
        QCOMPARE(stage.window()->findChildren<MenuPage*>(pageName).size(), 1);
        QTest::mouseClick(page->findChild<SPushButton*>("closeButton"), Qt::LeftButton);
        QTRY_VERIFY(!page->isVisible());
    }
}

void TestTitleMenu::aboutTellsTheVersions_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("rules");
    const QString version = QStringLiteral(QZV_PROJECT_VERSION);
    // The bundled engine reports the project's own version, and its rules are shown as built into
    // the engine.
    QTest::newRow("bundled engine") << QString(ZV_PROGRAM) << QByteArray() << version
                                    << QString::fromUtf8("%1（内置于扫描引擎）").arg(version);
    // The script prints three lines: the version, a line of hex digits, and a "rules: " line. The
    // page takes the first as the engine version and the text after "rules: " as the rules
    // version.
    QTest::newRow("an engine naming its rules")
        << QString()
        << QByteArray("#!/bin/sh\nprintf '2.0.1\\n0123456789abcdef0123456789abcdef\\nrules: 2026.12.01\\n'\n")
        << "2.0.1"
        << "2026.12.01";
    // No engine is placed in the directory.
    QTest::newRow("no engine") << QString() << QByteArray() << QString::fromUtf8("无法读取")
                               << QString::fromUtf8("无法读取");
    // An engine that exits with 1 gets the unreadable text for both labels, even though it printed
    // a line.
    QTest::newRow("a failing engine") << QString() << QByteArray("#!/bin/sh\necho 'broken'\nexit 1\n")
                                      << QString::fromUtf8("无法读取") << QString::fromUtf8("无法读取");
}

void TestTitleMenu::aboutTellsTheVersions()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, script);
    QFETCH(QString, engine);
    QFETCH(QString, rules);
    PageWindow stage;
    QVERIFY(stage.exposed());
    // Nothing is installed for the no-engine row.
    if (!program.isEmpty() || !script.isEmpty())
        QVERIFY(installEngine(stage, program, script));
    // Opens the about page through its menu action.
    auto* page = stage.open<AboutPage>("aboutAction", "aboutPage");
    QVERIFY(page);
    QCOMPARE(page->findChild<SLabel*>("qzvVersionLabel")->text(),
             QString::fromUtf8("版本: ") + QStringLiteral(QZV_PROJECT_VERSION));
    // The engine may answer slowly, so this waits up to 20 seconds; the rules label is compared
    // only after the engine label has its text.
    QTRY_COMPARE_WITH_TIMEOUT(page->findChild<SLabel*>("engineVersionLabel")->text(),
                              QString::fromUtf8("扫描引擎版本: ") + engine, 20000);
    QCOMPARE(page->findChild<SLabel*>("rulesVersionLabel")->text(), QString::fromUtf8("规则版本: ") + rules);
}

QTEST_MAIN(TestTitleMenu)
#include "tst_titlemenu.moc"
