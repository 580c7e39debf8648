// The scan target dialog with its rows: adding through the folder chooser, ticking, check-all,
// removing, remembering the list in qzv.conf, and what the scan button hands over.
#include "PathDialog.h"
#include "PathItem.h"
#include "PathList.h"
#include "Prompts.h"
#include "SLabel.h"
#include "SPushButton.h"
#include "SSettings.h"
#include "ScanFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using Entries = QList<PathList::Entry>;

// Qt Test runs each private slot below as a test, in declaration order, and calls cleanup after
// each one. A slot ending in _data fills the rows that QFETCH reads in the slot of the same name.
// Each test builds its own AppDirFixture and reaches qzv.conf through app.file.
class TestPathDialog : public QObject
{
    Q_OBJECT
private slots:
    // Empties the Prompts hook after every test, so an answer that a failed test never used cannot
    // reach the next test's chooser.
    void cleanup();

    void firstStartShowsAddRowOnly();
    void window();
    void addedRowsAreRememberedWithoutClosing();
    void closeButtonSavesAndHides();
    void commaPathSurvivesReload();
    void cancelledChooserAddsNothing();
    void checkAll_data();
    void checkAll();
    void checkAllBoxTicksEveryRow();
    void duplicateFoldersBothScanned();
    void scanButton_data();
    void scanButton();
    void deepModeIsSignalledNotRemembered();
    void rowPaintsBottomLine();
    void draggedByTopBand_data();
    void draggedByTopBand();
    void keys_data();
    void keys();
    void tabReachesEveryBox();
    void markupFolderNameShownAsText();
    void focusFrameShows();

private:
    // Adds a folder the way the user does: the add row's button, answered by the chooser hook.
    static void addThroughChooser(PathDialog& dialog, const QString& folder)
    {
        // The answer has to be set before the click, because the tests count rows right after it
        // returns, so the chooser is answered during the click itself.
        Prompts::setNextFolder(folder);
        // Row 0 is always the add row; path rows start at 1.
        dialog.rowAt(0)->findChild<QPushButton*>("addItemButton")->click();
        Prompts::clear();
    }
    static void clickCheckBox(PathDialog& dialog, int row)
    {
        dialog.rowAt(row)->findChild<QCheckBox*>("checkBox")->click();
    }
    // Returns the path rows as stored entries so they can be compared directly with
    // PathList::load.
    static Entries rows(const PathDialog& dialog)
    {
        Entries entries;
        // Starts at 1 to skip the add row; a row counts as ticked only when its state is exactly
        // Qt::Checked.
        for (int i = 1; i < dialog.rowCount(); ++i)
            entries.append({dialog.rowAt(i)->path(), dialog.rowAt(i)->checkState() == Qt::Checked});
        return entries;
    }
};

void TestPathDialog::cleanup()
{
    Prompts::clear();
}

// With no saved list, the dialog shows only the add row. That row has no check box and reports
// unchecked.
void TestPathDialog::firstStartShowsAddRowOnly()
{
    AppDirFixture app;
    PathDialog dialog;
    QCOMPARE(dialog.rowCount(), 1);
    QCOMPARE(dialog.rowAt(0)->kind(), int(PathItem::AddRow));
    QVERIFY(dialog.rowAt(0)->path().isEmpty());
    QVERIFY(!dialog.rowAt(0)->findChild<QCheckBox*>("checkBox"));
    QCOMPARE(dialog.rowAt(0)->checkState(), int(Qt::Unchecked));
    // Check-all starts ticked over zero rows, as it does after removing the last row in
    // checkAll_data.
    QVERIFY(dialog.findChild<QCheckBox*>("checkAllBox")->isChecked());
    QVERIFY(!dialog.findChild<QCheckBox*>("deepModeBox")->isChecked());
    // Opening the dialog alone must not write the settings file.
    QVERIFY(!QFile::exists(app.file("qzv.conf")));
}

void TestPathDialog::window()
{
    AppDirFixture app;
    // One saved entry makes row 1 a path row, so its remove button can be looked up below.
    PathList::save({{"/srv/www", true}});
    PathDialog dialog;
    QCOMPARE(dialog.size(), QSize(600, 500));
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.findChild<QListWidget*>("pathListWidget")->objectName(), QString("pathListWidget"));
    QCOMPARE(dialog.findChild<QCheckBox*>("deepModeBox")->toolTip(),
             QString("Scanning speed maybe verify slow in deep mode, please be patient"));
    // Covers the add row as well as the path row: every list item has a size hint 42 pixels high.
    for (int i = 0; i < dialog.rowCount(); ++i)
        QCOMPARE(dialog.findChild<QListWidget*>("pathListWidget")->item(i)->sizeHint().height(), 42);
    QCOMPARE(dialog.rowAt(1)->findChild<QPushButton*>("removeItemButton")->objectName(),
             QString("removeItemButton"));
    QCOMPARE(dialog.rowAt(0)->findChild<QPushButton*>("addItemButton")->objectName(),
             QString("addItemButton"));
}

// The dialog is destroyed at the end of the inner scope without being closed or used to scan. The
// entries can only come back if each add and each tick was saved as it happened.
void TestPathDialog::addedRowsAreRememberedWithoutClosing()
{
    AppDirFixture app;
    {
        PathDialog dialog;
        dialog.show();
        addThroughChooser(dialog, "/srv/www");
        addThroughChooser(dialog, "/srv/site");
        // Row 2 is the second added folder; added rows start ticked, so one click unticks it.
        clickCheckBox(dialog, 2); // untick the second
        QCOMPARE(rows(dialog), Entries({{"/srv/www", true}, {"/srv/site", false}}));
        QCOMPARE(dialog.findChild<QListWidget*>("pathListWidget")->item(2)->sizeHint().height(), 42);
        // The program ends without the dialog's close button or a scan.
    }
    QCOMPARE(PathList::load(), Entries({{"/srv/www", true}, {"/srv/site", false}}));
    PathDialog reopened;
    QCOMPARE(rows(reopened), Entries({{"/srv/www", true}, {"/srv/site", false}}));
    // One unticked row is enough to leave check-all unticked.
    QVERIFY(!reopened.findChild<QCheckBox*>("checkAllBox")->isChecked());

    // Removing a row is remembered at once too.
    reopened.rowAt(1)->findChild<QPushButton*>("removeItemButton")->click();
    // Row 1 was /srv/www, so only /srv/site remains, still unticked.
    QCOMPARE(PathList::load(), Entries({{"/srv/site", false}}));
}

void TestPathDialog::closeButtonSavesAndHides()
{
    AppDirFixture app;
    PathList::save({{"D:/www", true}, {"E:/site", false}});
    PathDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The file is deleted after the dialog has loaded, so whatever is read back below was written
    // by the close button.
    QFile::remove(app.file("qzv.conf"));
    dialog.findChild<SPushButton*>("closeButton")->click();
    QVERIFY(!dialog.isVisible());
    SSettings settings(app.file("qzv.conf"));
    // The stored value is Base64 of one '|' + path + ',' + 1 or 0 per row, in row order. For
    // D:/www ticked and E:/site unticked, the encoded text is "|D:/www,1|E:/site,0".
    QCOMPARE(settings.getValue("UI/Path"), QString::fromLatin1(QByteArray("|D:/www,1|E:/site,0").toBase64()));
    // Showing it again keeps rows and marks.
    dialog.show();
    QCOMPARE(rows(dialog), Entries({{"D:/www", true}, {"E:/site", false}}));
}

// The stored form separates fields with commas, so paths that hold commas, one even followed by
// ",1", must load back whole, each with its own mark.
void TestPathDialog::commaPathSurvivesReload()
{
    AppDirFixture app;
    {
        PathDialog dialog;
        addThroughChooser(dialog, "/srv/shop,1,old");
        addThroughChooser(dialog, "/srv/a,b");
        // Row 1 is the first added folder; the click unticks it, so the reload must pair false
        // with "/srv/shop,1,old".
        clickCheckBox(dialog, 1);
    }
    PathDialog reopened;
    QCOMPARE(rows(reopened), Entries({{"/srv/shop,1,old", false}, {"/srv/a,b", true}}));
}

void TestPathDialog::cancelledChooserAddsNothing()
{
    AppDirFixture app;
    PathDialog dialog;
    // Two empty answers, one for each opening below: the add button and then the add label.
    // Neither may add a row.
    Prompts::setNextFolder(QString());
    Prompts::setNextFolder(QString());
    dialog.rowAt(0)->findChild<QPushButton*>("addItemButton")->click();
    // The "add" label opens the chooser as well.
    QTest::mouseClick(dialog.rowAt(0)->findChild<SLabel*>("addLabel"), Qt::LeftButton);
    QCOMPARE(dialog.rowCount(), 1);
    // With a folder given, the label alone adds the row, bringing the count to the add row plus
    // one.
    Prompts::setNextFolder("/srv/x");
    QTest::mouseClick(dialog.rowAt(0)->findChild<SLabel*>("addLabel"), Qt::LeftButton);
    QCOMPARE(dialog.rowCount(), 2);
}

// The action names a dialog row, where 1 is the first path row. "before" and "after" are the
// check-all states around it.
void TestPathDialog::checkAll_data()
{
    QTest::addColumn<Entries>("stored");
    QTest::addColumn<QString>("action"); // "remove N", "toggle N"
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::newRow("remove the last row") << Entries{{"/a", false}} << "remove 1" << false << true;
    QTest::newRow("remove the unticked row")
        << Entries{{"/a", true}, {"/b", false}} << "remove 2" << false << true;
    QTest::newRow("untick one of three")
        << Entries{{"/a", true}, {"/b", true}, {"/c", true}} << "toggle 2" << true << false;
    // Only /b, at row 2, is unticked, so check-all starts unticked; ticking it makes all three
    // ticked and check-all follows.
    QTest::newRow("tick the last unticked")
        << Entries{{"/a", true}, {"/b", false}, {"/c", true}} << "toggle 2" << false << true;
    // Ticking /a still leaves /b unticked, so check-all stays unticked.
    QTest::newRow("tick one of two unticked")
        << Entries{{"/a", false}, {"/b", false}} << "toggle 1" << false << false;
}

void TestPathDialog::checkAll()
{
    QFETCH(Entries, stored);
    QFETCH(QString, action);
    QFETCH(bool, before);
    QFETCH(bool, after);
    AppDirFixture app;
    PathList::save(stored);
    PathDialog dialog;
    dialog.show();
    QCOMPARE(dialog.findChild<QCheckBox*>("checkAllBox")->isChecked(), before);
    // The text after the first space is the row: "remove 2" gives 2.
    const int row = action.section(' ', 1).toInt();
    if (action.startsWith("remove"))
        dialog.rowAt(row)->findChild<QPushButton*>("removeItemButton")->click();
    else
        clickCheckBox(dialog, row);
    QCOMPARE(dialog.findChild<QCheckBox*>("checkAllBox")->isChecked(), after);
    if (action.startsWith("remove")) {
        // The row count includes the add row, so one row removed from N entries leaves N. For
        // example, 2 stored entries leave the add row plus 1.
        QCOMPARE(dialog.rowCount(), stored.size());
        // The removed row's widget goes once its own click has unwound.
        QTRY_COMPARE(
            dialog.findChild<QListWidget*>("pathListWidget")->viewport()->findChildren<PathItem*>().size(),
            stored.size());
    }
}

// Clicking check-all sets every row to its new state and saves at once, both when ticking and when
// unticking.
void TestPathDialog::checkAllBoxTicksEveryRow()
{
    AppDirFixture app;
    PathList::save({{"/a", true}, {"/b", false}, {"/c", true}});
    PathDialog dialog;
    dialog.show();
    dialog.findChild<QCheckBox*>("checkAllBox")->click();
    QVERIFY(dialog.findChild<QCheckBox*>("checkAllBox")->isChecked());
    QCOMPARE(rows(dialog), Entries({{"/a", true}, {"/b", true}, {"/c", true}}));
    QCOMPARE(PathList::load(), rows(dialog));
    dialog.findChild<QCheckBox*>("checkAllBox")->click();
    QVERIFY(!dialog.findChild<QCheckBox*>("checkAllBox")->isChecked());
    QCOMPARE(rows(dialog), Entries({{"/a", false}, {"/b", false}, {"/c", false}}));
    QCOMPARE(PathList::load(), rows(dialog));
}

// The same folder added twice is kept as two rows, and both are handed to startScan in row order.
void TestPathDialog::duplicateFoldersBothScanned()
{
    AppDirFixture app;
    PathDialog dialog;
    QSignalSpy spy(&dialog, &PathDialog::startScan);
    addThroughChooser(dialog, "/srv/www");
    addThroughChooser(dialog, "/srv/www");
    QCOMPARE(dialog.rowCount(), 3);
    dialog.findChild<SPushButton*>("scanButton")->click();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toStringList(), QStringList({"/srv/www", "/srv/www"}));
}

// Each row lists the saved entries and the paths startScan should carry.
void TestPathDialog::scanButton_data()
{
    QTest::addColumn<Entries>("stored");
    QTest::addColumn<QStringList>("expected"); // empty: nothing emitted
    QTest::newRow("A and C of A, B, C")
        << Entries{{"/A", true}, {"/B", false}, {"/C", true}} << QStringList{"/A", "/C"};
    QTest::newRow("nothing ticked") << Entries{{"/A", false}, {"/B", false}} << QStringList{};
    QTest::newRow("no rows") << Entries{} << QStringList{};
    QTest::newRow("chinese and blanks") << Entries{{"/srv/网站 一", true}} << QStringList{"/srv/网站 一"};
}

// The scan button emits startScan once with the ticked paths in row order, or not at all when none
// are ticked.
void TestPathDialog::scanButton()
{
    QFETCH(Entries, stored);
    QFETCH(QStringList, expected);
    AppDirFixture app;
    PathList::save(stored);
    PathDialog dialog;
    dialog.show();
    QSignalSpy spy(&dialog, &PathDialog::startScan);
    dialog.findChild<SPushButton*>("scanButton")->click();
    // An empty expected list means the signal must not fire.
    QCOMPARE(spy.size(), expected.isEmpty() ? 0 : 1);
    if (!expected.isEmpty())
        QCOMPARE(spy.first().first().toStringList(), expected);
    // The dialog stays open: the start page closes it.
    QVERIFY(dialog.isVisible());
}

// Each click on deep mode emits setDeepMode with the box's new state. Even after an explicit
// savePathList, a new dialog starts with deep mode off.
void TestPathDialog::deepModeIsSignalledNotRemembered()
{
    AppDirFixture app;
    PathList::save({{"/A", true}});
    {
        PathDialog dialog;
        dialog.show();
        QSignalSpy spy(&dialog, &PathDialog::setDeepMode);
        dialog.findChild<QCheckBox*>("deepModeBox")->click();
        dialog.findChild<QCheckBox*>("deepModeBox")->click();
        dialog.findChild<QCheckBox*>("deepModeBox")->click();
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.at(0).first().toBool(), true);
        QCOMPARE(spy.at(1).first().toBool(), false);
        QCOMPARE(spy.at(2).first().toBool(), true);
        dialog.savePathList();
    }
    PathDialog reopened;
    QVERIFY(!reopened.findChild<QCheckBox*>("deepModeBox")->isChecked());
}

// Both the add row and a path row must draw the line across their full width on the bottom pixel
// row only.
void TestPathDialog::rowPaintsBottomLine()
{
    AppDirFixture app;
    PathList::save({{"/A", true}});
    PathDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (int row : {0, 1}) {
        PathItem* item = dialog.rowAt(row);
        // QTRY_COMPARE waits, since the row may reach its final height only after the list lays
        // out following show.
        QTRY_COMPARE(item->height(), 42);
        const QImage image = item->grab().toImage();
        const QColor line(0xB6, 0xC9, 0xDA);
        QCOMPARE(image.pixelColor(0, image.height() - 1).rgb(), line.rgb());
        QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1).rgb(), line.rgb());
        // Checking the middle of the next row up shows that the line is one pixel thick.
        QVERIFY(image.pixelColor(image.width() / 2, image.height() - 2).rgb() != line.rgb());
    }
}

// y is where the press lands in dialog coordinates. The cases show the draggable band reaches at
// least y 100 and stops before 150.
void TestPathDialog::draggedByTopBand_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("moves");
    QTest::newRow("top bar") << 20 << true;
    QTest::newRow("last pixel of the band") << 100 << true;
    QTest::newRow("below the band") << 150 << false;
}

void TestPathDialog::draggedByTopBand()
{
    QFETCH(int, y);
    QFETCH(bool, moves);
    AppDirFixture app;
    PathDialog dialog;
    dialog.move(100, 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Pressed on the dialog itself (a label or empty area), then moved 30 pixels right and down.
    const QPoint at(300, y);
    // x 300 lies on the dialog itself, so the press reaches the dialog directly rather than a
    // child button.
    QMouseEvent press(QEvent::MouseButtonPress, at, dialog.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      {});
    QApplication::sendEvent(&dialog, &press);
    const QPoint to = at + QPoint(30, 30);
    // The move keeps the local position at the press point and changes only the global one by
    // 30,30. The dialog therefore moves only if it follows global positions.
    QMouseEvent move(QEvent::MouseMove, at, dialog.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&dialog, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, dialog.mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        {});
    QApplication::sendEvent(&dialog, &release);
    // Only whether the dialog moved is checked, not by how far.
    QCOMPARE(dialog.pos() != QPoint(100, 100), moves);
}

// focus selects where the key lands: the list, row 1's check box, or the deep mode box.
void TestPathDialog::keys_data()
{
    QTest::addColumn<Entries>("stored");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");       // the widget that has the keyboard focus
    QTest::addColumn<QStringList>("scanned"); // empty: no scan starts
    QTest::addColumn<bool>("visible");
    const Entries ticked{{"/A", true}, {"/B", false}};
    QTest::newRow("Esc closes") << ticked << int(Qt::Key_Escape) << "list" << QStringList{} << false;
    // Esc closes whichever child has focus, even a row's check box.
    QTest::newRow("Esc on a row's box") << ticked << int(Qt::Key_Escape) << "row" << QStringList{} << false;
    QTest::newRow("Return scans") << ticked << int(Qt::Key_Return) << "list" << QStringList{"/A"} << true;
    // The keypad Enter key acts like Return, even with a check box focused.
    QTest::newRow("keypad Enter on deep mode")
        << ticked << int(Qt::Key_Enter) << "deep" << QStringList{"/A"} << true;
    QTest::newRow("Return with nothing ticked")
        << Entries{{"/A", false}} << int(Qt::Key_Return) << "row" << QStringList{} << true;
}

void TestPathDialog::keys()
{
    QFETCH(Entries, stored);
    QFETCH(int, key);
    QFETCH(QString, focus);
    QFETCH(QStringList, scanned);
    QFETCH(bool, visible);
    AppDirFixture app;
    PathList::save(stored);
    PathDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QWidget* target =
        focus == "list"  ? static_cast<QWidget*>(dialog.findChild<QListWidget*>("pathListWidget"))
        : focus == "row" ? static_cast<QWidget*>(dialog.rowAt(1)->findChild<QCheckBox*>("checkBox"))
                         : static_cast<QWidget*>(dialog.findChild<QCheckBox*>("deepModeBox"));
    target->setFocus(Qt::TabFocusReason);
    // Removing the file after loading means the load check below can only pass if the key press
    // wrote the list again.
    QFile::remove(app.file("qzv.conf"));
    QSignalSpy spy(&dialog, &PathDialog::startScan);
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(spy.size(), scanned.isEmpty() ? 0 : 1);
    if (!scanned.isEmpty())
        QCOMPARE(spy.first().first().toStringList(), scanned);
    QCOMPARE(dialog.isVisible(), visible);
    if (key == Qt::Key_Escape) // as the close button: the list is saved
        QCOMPARE(PathList::load(), stored);
}

// Every box can be reached and ticked from the keyboard.
void TestPathDialog::tabReachesEveryBox()
{
    AppDirFixture app;
    PathList::save({{"/A", false}, {"/B", false}});
    PathDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QSet<QWidget*> reached;
    // Twenty Tab presses is the bound within which every box must gain focus at least once.
    for (int i = 0; i < 20; ++i) {
        // Before any child has focus, the key goes to the dialog itself.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
    }
    for (QWidget* box : {static_cast<QWidget*>(dialog.rowAt(1)->findChild<QCheckBox*>("checkBox")),
                         static_cast<QWidget*>(dialog.rowAt(2)->findChild<QCheckBox*>("checkBox")),
                         static_cast<QWidget*>(dialog.findChild<QCheckBox*>("checkAllBox")),
                         static_cast<QWidget*>(dialog.findChild<QCheckBox*>("deepModeBox"))})
        QVERIFY(reached.contains(box));
    // Space on a focused row box ticks it, so rows can be ticked without a mouse.
    dialog.rowAt(2)->findChild<QCheckBox*>("checkBox")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog.rowAt(2)->findChild<QCheckBox*>("checkBox"), Qt::Key_Space);
    QCOMPARE(dialog.rowAt(2)->checkState(), int(Qt::Checked));
}

// A folder named like markup shows its name, in the row and in its tool tip.
void TestPathDialog::markupFolderNameShownAsText()
{
    // The name holds a heading with a style, an image, an ampersand and bold tags, so any
    // rich-text reading would change what is shown.
    const QString name =
        QStringLiteral("/srv/<h1 style=\"color:red\">big</h1><img src=\"x.png\"> & <b>b</b>");
    AppDirFixture app;
    PathList::save({{name, true}});
    PathDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLabel* label = dialog.rowAt(1)->findChild<QLabel*>("pathLabel");
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), name);

    // The tool tip is rendered the way QToolTip renders it.
    const QString tip = label->toolTip();
    QTextDocument document;
    // Qt::mightBeRichText is the same guess QToolTip makes, so the document reads the tip as the
    // user would see it.
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    QCOMPARE(document.toPlainText(), name);
    // Beyond matching text, no block may become a heading and no fragment an image.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.blockFormat().headingLevel(), 0);
        for (auto it = block.begin(); !it.atEnd(); ++it)
            QVERIFY(!it.fragment().charFormat().isImageFormat());
    }
}

// Moving through the dialog with Tab, the box or button that has the keyboard focus shows a
// frame; the picture buttons wear one in the link colour.
void TestPathDialog::focusFrameShows()
{
    // The application style sheet is needed because the focus frames come from it; it is cleared
    // at the end so later code runs without it.
    QFile sheet(":/qss/default.qss");
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromLatin1(sheet.readAll()));
    AppDirFixture app;
    PathList::save({{"/A", false}});
    PathDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Counts pixels that match the colour exactly, so anti-aliased edges are not counted.
    auto linkColoured = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) == QColor(0x15, 0x6B, 0xBD) ? 1 : 0;
        return n;
    };
    const QList<QWidget*> boxes{dialog.rowAt(1)->findChild<QCheckBox*>("checkBox"),
                                dialog.findChild<QCheckBox*>("checkAllBox"),
                                dialog.findChild<QCheckBox*>("deepModeBox")};
    const QList<QWidget*> buttons{dialog.rowAt(0)->findChild<QPushButton*>("addItemButton"),
                                  dialog.rowAt(1)->findChild<QPushButton*>("removeItemButton")};
    // Each widget starts from focus on the list, so the unfocused picture is taken before any Tab
    // is pressed.
    for (QWidget* w : boxes + buttons) {
        dialog.findChild<QListWidget*>("pathListWidget")->setFocus(Qt::TabFocusReason);
        const QImage unfocused = w->grab().toImage();
        // Up to twenty Tab presses move focus forward until it reaches the widget. The comparison
        // after the loop fails if it never does.
        for (int i = 0; i < 20 && QApplication::focusWidget() != w; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w);
        const QImage focused = w->grab().toImage();
        QVERIFY(focused != unfocused);
        if (buttons.contains(w)) {
            QCOMPARE(linkColoured(unfocused), 0);
            // A focused button must show at least 8 pixels of that colour, and an unfocused one
            // none.
            QVERIFY(linkColoured(focused) >= 8);
        }
    }
    qApp->setStyleSheet(QString());
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because this
// Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestPathDialog)
#include "tst_pathdialog.moc"
