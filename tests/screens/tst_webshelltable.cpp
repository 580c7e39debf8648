// The results table: model roles and flags, the delegate's painting and click areas, through the
// real view.
#include "AppDir.h"
#include "Description.h"
#include "FileNames.h"
#include "ResultsSchema.h"
#include "WebShellTableDelegate.h"
#include "WebShellTableModel.h"
#include "WebShellTableView.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <sqlite3.h>

namespace {

// Two rows: the first with the advice link and true in its last field, the second with a UTF-8
// path, no link and false. Other tests rely on that second row having a greyed, unclickable
// delete.
TWebShellList sampleList()
{
    const std::string link = Description::kAdviceLink;
    return {
        {7, "/srv/www/up/shell.php", "PHPSpy-delete it " + link, true},
        {9, "/srv/www/网站/a.jsp", "疑似JSPCmd-check", false},
    };
}

// The text a tool tip shows: rich text is rendered, plain text shown as it is.
QString shownTip(const QVariant& tip)
{
    // Qt::mightBeRichText is a heuristic; when it says rich, the tip is rendered through
    // QTextDocument so the test compares what the user would read, not the markup.
    const QString text = tip.toString();
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The horizontal extent of the pixels drawn in the link colour (blue) inside the area.
QPair<int, int> bluePixels(const QImage& image, const QRect& area)
{
    // Returns INT_MAX and INT_MIN when no pixel qualifies, so callers test first <= right. A pixel
    // counts as blue only when its blue channel exceeds both red and green by more than 80, which
    // leaves out black, grey and lightly tinted pixels.
    int first = INT_MAX, last = INT_MIN;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() - c.red() > 80 && c.blue() - c.green() > 80) {
                first = qMin(first, x);
                last = qMax(last, x);
            }
        }
    return {first, last};
}

// Receives the advice link instead of a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this member by name, so it has to stay a slot with this exact
    // signature.
    void openUrl(const QUrl& url) { urls << url; }
};

} // namespace

class TestWebShellTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void emptyModel();
    void roles_data();
    void roles();
    void setDataAndFlags();
    void newListResetsCheckStates();
    void headerOfView();

    void elidesPath_data();
    void elidesPath();
    void actionAreas_data();
    void actionAreas();
    void clicksInOperationColumn_data();
    void clicksInOperationColumn();
    void adviceLinkClick_data();
    void adviceLinkClick();
    void plainToolTips_data();
    void plainToolTips();
    void adviceTipShowsEvidence();
    void pointingHandOverLinks_data();
    void pointingHandOverLinks();
    void keyboardActsOnCurrentRow_data();
    void keyboardActsOnCurrentRow();
    void focusFrameOnCurrentRow();
    void doubleClickOnlyOnPath_data();
    void doubleClickOnlyOnPath();
    void deleteDrawnGreyWhenNotDeletable();
    void setListClearsSelection();
    void headerClickSorts_data();
    void headerClickSorts();
    void sortMovesMarksAndCurrentRow();

private:
    UrlCatcher m_urls;
};

void TestWebShellTable::initTestCase()
{
    // Every https URL the view opens lands in m_urls instead of a browser; the handler is removed
    // again in cleanupTestCase.
    QDesktopServices::setUrlHandler("https", &m_urls, "openUrl");
}

void TestWebShellTable::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler("https");
}

// With no list, index(0, 0) is invalid, so every role must come back as an invalid QVariant rather
// than crash.
void TestWebShellTable::emptyModel()
{
    WebShellTableModel model;
    model.setHeaderLabels({"project", "advice", "operation"});
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 3);
    for (Qt::ItemDataRole role : {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, Qt::TextAlignmentRole,
                                  Qt::CheckStateRole, Qt::UserRole})
        QVERIFY(!model.data(model.index(0, 0), role).isValid());
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("operation"));
    // Header labels exist only for the three columns; section 3 has none, and no header tool tip
    // is set.
    QVERIFY(!model.headerData(3, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

// EditRole returns the item's id in every column (9 for row 1), UserRole returns the item's last
// field, and check states exist only in column 0, unchecked at first.
void TestWebShellTable::roles_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    const QString advice = "PHPSpy-delete it " + QString::fromLatin1(Description::kAdviceLink);
    QTest::newRow("display 0") << 0 << 0 << int(Qt::DisplayRole) << QVariant("/srv/www/up/shell.php");
    QTest::newRow("display 0 utf-8") << 1 << 0 << int(Qt::DisplayRole) << QVariant("/srv/www/网站/a.jsp");
    QTest::newRow("display 1") << 0 << 1 << int(Qt::DisplayRole) << QVariant(advice);
    QTest::newRow("display 1 utf-8") << 1 << 1 << int(Qt::DisplayRole) << QVariant("疑似JSPCmd-check");
    QTest::newRow("display 2") << 0 << 2 << int(Qt::DisplayRole) << QVariant();
    for (int column = 0; column < 3; ++column)
        QTest::addRow("edit %d", column) << 1 << column << int(Qt::EditRole) << QVariant(9);
    QTest::newRow("tooltip 0") << 0 << 0 << int(Qt::ToolTipRole) << QVariant("/srv/www/up/shell.php");
    QTest::newRow("tooltip 1") << 0 << 1 << int(Qt::ToolTipRole) << QVariant(advice);
    QTest::newRow("tooltip 2") << 0 << 2 << int(Qt::ToolTipRole) << QVariant();
    QTest::newRow("alignment 0") << 0 << 0 << int(Qt::TextAlignmentRole) << QVariant(129);
    QTest::newRow("alignment 1") << 0 << 1 << int(Qt::TextAlignmentRole) << QVariant(132);
    QTest::newRow("alignment 2") << 0 << 2 << int(Qt::TextAlignmentRole) << QVariant(132);
    QTest::newRow("check 0") << 0 << 0 << int(Qt::CheckStateRole) << QVariant(0);
    QTest::newRow("check 1") << 0 << 1 << int(Qt::CheckStateRole) << QVariant();
    QTest::newRow("check 2") << 0 << 2 << int(Qt::CheckStateRole) << QVariant();
    QTest::newRow("user tbl_b") << 0 << 2 << int(Qt::UserRole) << QVariant(true);
    QTest::newRow("user tbl_s") << 1 << 0 << int(Qt::UserRole) << QVariant(false);
    QTest::newRow("other role") << 0 << 0 << int(Qt::DecorationRole) << QVariant();
    QTest::newRow("row past the list") << 2 << 0 << int(Qt::DisplayRole) << QVariant();
}

// Validity is compared first, then the string form; for alignment, edit and check roles the
// integer value must match as well.
void TestWebShellTable::roles()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    WebShellTableView view;
    view.setList(sampleList());
    WebShellTableModel* model = qobject_cast<WebShellTableModel*>(view.model());
    QCOMPARE(model->rowCount(), 2);
    // An index past the list is made by hand, as a stale index of a shorter list would be.
    const QModelIndex index = row < model->rowCount()
                                  ? model->index(row, column)
                                  : model->sibling(0, column, model->index(0, 0)).siblingAtRow(row);
    const QVariant value = model->data(index, role);
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid()) {
        // Tool tips are compared as rendered, so an escaped or HTML-wrapped tip still matches its
        // plain text.
        QCOMPARE(role == Qt::ToolTipRole ? shownTip(value) : value.toString(), expected.toString());
        if (role == Qt::TextAlignmentRole || role == Qt::EditRole || role == Qt::CheckStateRole)
            QCOMPARE(value.toInt(), expected.toInt());
    }
}

// Only column 0 stores a check state: 2 checks it and any other value unchecks it. Other columns
// and roles accept setData but keep nothing, and an invalid index is refused.
void TestWebShellTable::setDataAndFlags()
{
    WebShellTableModel model;
    model.setHeaderLabels({"a", "b", "c"});
    model.setList(sampleList());
    const QModelIndex path = model.index(0, 0);
    QVERIFY(model.setData(path, 2, Qt::CheckStateRole));
    QCOMPARE(model.data(path, Qt::CheckStateRole).toInt(), 2);
    QVERIFY(model.setData(path, 1, Qt::CheckStateRole)); // anything but 2 unchecks
    QCOMPARE(model.data(path, Qt::CheckStateRole).toInt(), 0);
    // Other columns and roles report success and change nothing.
    QVERIFY(model.setData(model.index(0, 1), 2, Qt::CheckStateRole));
    QVERIFY(!model.data(model.index(0, 1), Qt::CheckStateRole).isValid());
    QVERIFY(model.setData(path, "x", Qt::EditRole));
    QCOMPARE(model.data(path).toString(), QString("/srv/www/up/shell.php"));
    QVERIFY(!model.setData(QModelIndex(), 2, Qt::CheckStateRole));

    // The path and operation columns report the same flags, and an invalid index reports none.
    QCOMPARE(int(model.flags(path)), 33);
    QCOMPARE(int(model.flags(model.index(1, 2))), 33);
    QCOMPARE(int(model.flags(QModelIndex())), 0);
}

// A new list drops every mark, even one for a row that comes back with the same content.
void TestWebShellTable::newListResetsCheckStates()
{
    WebShellTableModel model;
    model.setHeaderLabels({"a", "b", "c"});
    model.setList(sampleList());
    model.setData(model.index(1, 0), 2, Qt::CheckStateRole);
    model.setList(sampleList());
    QCOMPARE(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), 0);
}

// A plain view already carries its labels, column widths, hidden row header and no-edit,
// extended-selection behaviour, before any list is set.
void TestWebShellTable::headerOfView()
{
    WebShellTableView view;
    QCOMPARE(view.model()->columnCount(), 3);
    QCOMPARE(view.model()->headerData(0, Qt::Horizontal).toString(), QString("project"));
    QCOMPARE(view.model()->headerData(1, Qt::Horizontal).toString(), QString("advice"));
    QCOMPARE(view.columnWidth(0), 350);
    QCOMPARE(view.columnWidth(1), 240);
    QVERIFY(view.verticalHeader()->isHidden());
    QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(view.selectionMode(), QAbstractItemView::ExtendedSelection);
}

// Up to 50 characters the path is shown whole; from 51 the first min(length, 55) characters are
// kept and "..." appended: 51 gives 54, 55 gives 58, and 80 is cut to 55 plus dots, also 58.
void TestWebShellTable::elidesPath_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("shownLength");
    QTest::addColumn<bool>("dots");
    QTest::newRow("50 whole") << 50 << 50 << false;
    QTest::newRow("51 whole with dots") << 51 << 54 << true;
    QTest::newRow("53 whole with dots") << 53 << 56 << true;
    QTest::newRow("55 whole with dots") << 55 << 58 << true;
    QTest::newRow("80 cut to 55") << 80 << 58 << true;
}

void TestWebShellTable::elidesPath()
{
    QFETCH(int, length);
    QFETCH(int, shownLength);
    QFETCH(bool, dots);
    // The path is "/srv/" padded with the letters a to z, repeating, until it has exactly the
    // wanted length.
    QString path = "/srv/";
    for (int i = 0; path.size() < length; ++i)
        path += QChar('a' + i % 26);
    const QString shown = WebShellTableDelegate::elidedPath(path);
    QCOMPARE(shown.size(), shownLength);
    QCOMPARE(shown.endsWith("..."), dots);
    QVERIFY(shown.startsWith(path.left(qMin(length, 55))));

    // The tool tip keeps the whole path.
    WebShellTableModel model;
    model.setHeaderLabels({"a", "b", "c"});
    model.setList({{1, path.toStdString(), "x", true}});
    QCOMPARE(shownTip(model.data(model.index(0, 0), Qt::ToolTipRole)), path);
}

// Each area is 45 pixels wide, and the view area starts at cell.left() plus (cell.width() - 1 -
// 99) / 2, so the three areas sit centred on a 100-pixel block.
void TestWebShellTable::actionAreas_data()
{
    QTest::addColumn<QRect>("cell");
    QTest::addColumn<int>("viewLeft");
    // A 100-pixel column: view from its first pixel, 45 wide, then delete, then the whitelist
    // area from 90 pixels in, past the cell.
    QTest::newRow("100 wide") << QRect(590, 30, 100, 30) << 590;
    QTest::newRow("200 wide") << QRect(0, 0, 200, 30) << 50;  // (199 - 99) / 2
    QTest::newRow("101 wide") << QRect(10, 0, 101, 30) << 10; // (100 - 99) / 2 = 0
    QTest::newRow("50 wide") << QRect(0, 0, 50, 30) << -25;   // (49 - 99) / 2 toward zero
}

// Worked for "200 wide": view runs 50 to 94, delete 95 to 139, whitelist 140 to 184.
void TestWebShellTable::actionAreas()
{
    QFETCH(QRect, cell);
    QFETCH(int, viewLeft);
    const QRect view = WebShellTableDelegate::viewArea(cell);
    const QRect del = WebShellTableDelegate::deleteArea(cell);
    const QRect white = WebShellTableDelegate::whiteArea(cell);
    QCOMPARE(view.left(), viewLeft);
    QCOMPARE(view.right(), viewLeft + 44);
    QCOMPARE(del.left(), viewLeft + 45);
    QCOMPARE(del.right(), viewLeft + 89);
    QCOMPARE(white.left(), viewLeft + 90);
    QCOMPARE(white.right(), viewLeft + 134);
    // The areas take the full height of the cell.
    QCOMPARE(view.top(), cell.top());
    QCOMPARE(view.bottom(), cell.bottom());
}

// Offsets are counted from the view area's left edge. The right button still opens view, and the
// second row's delete area does nothing while its view area works.
void TestWebShellTable::clicksInOperationColumn_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("offset"); // from the base of the view area
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("expected");
    QTest::newRow("view first pixel") << 0 << 0 << Qt::LeftButton << "view";
    QTest::newRow("view last pixel") << 0 << 44 << Qt::LeftButton << "view";
    QTest::newRow("delete first pixel") << 0 << 45 << Qt::LeftButton << "delete";
    QTest::newRow("delete last pixel") << 0 << 89 << Qt::LeftButton << "delete";
    QTest::newRow("white first pixel") << 0 << 90 << Qt::LeftButton << "white";
    QTest::newRow("view right button") << 0 << 10 << Qt::RightButton << "view";
    QTest::newRow("left of view") << 0 << -1 << Qt::LeftButton << "";
    QTest::newRow("delete of tbl_s row") << 1 << 60 << Qt::LeftButton << "";
    QTest::newRow("view of tbl_s row") << 1 << 20 << Qt::LeftButton << "view";
}

void TestWebShellTable::clicksInOperationColumn()
{
    QFETCH(int, row);
    QFETCH(int, offset);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, expected);
    WebShellTableView view;
    // A 900-pixel view leaves the operation column wider than 100 pixels, so the centred areas
    // start inside the cell, as checked below.
    view.resize(900, 300); // operation column wider than 100: the base is inside the cell
    view.setList(sampleList());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QSignalSpy viewSpy(&view, &WebShellTableView::viewFile);
    QSignalSpy deleteSpy(&view, &WebShellTableView::deleteFile);
    QSignalSpy whiteSpy(&view, &WebShellTableView::whiteFile);
    const QModelIndex index = view.model()->index(row, 2);
    const QRect cell = view.visualRect(index);
    const int base = WebShellTableDelegate::viewArea(cell).left();
    QVERIFY(base > cell.left() && base + 100 < cell.right());
    // The click lands on the vertical middle of the cell, at the chosen offset.
    QTest::mouseClick(view.viewport(), button, {}, QPoint(base + offset, cell.center().y()));

    QCOMPARE(viewSpy.size(), expected == "view" ? 1 : 0);
    QCOMPARE(deleteSpy.size(), expected == "delete" ? 1 : 0);
    QCOMPARE(whiteSpy.size(), expected == "white" ? 1 : 0);
    // The emitted signal carries the operation-column index of the clicked row.
    for (QSignalSpy* spy : {&viewSpy, &deleteSpy, &whiteSpy})
        if (!spy->isEmpty())
            QCOMPARE(spy->first().first().value<QModelIndex>(), index);
}

// The default 240-pixel column with a long Chinese advice forces the text to be cut so the link
// still fits beside it.
void TestWebShellTable::adviceLinkClick_data()
{
    QTest::addColumn<int>("width"); // of the advice column
    QTest::addColumn<QString>("advice");
    const QString link = QString::fromLatin1(Description::kAdviceLink);
    QTest::newRow("wide column") << 700 << "PHPSpy-delete it " + link;
    QTest::newRow("default column, long advice")
        << 240 << QString::fromUtf8("PHP一句话木马-该文件接收并执行外部传入的代码，请尽快删除，详见 ") + link;
    QTest::newRow("link amid the text") << 700 << "JSPCmd-see " + link + " now";
}

// The link's click area is where its letters are drawn: a left click on their middle opens it,
// nowhere else in the cell does.
void TestWebShellTable::adviceLinkClick()
{
    QFETCH(int, width);
    QFETCH(QString, advice);
    WebShellTableView view;
    view.resize(1100, 300);
    view.setColumnWidth(1, width);
    view.setList({{7, "/srv/www/up/shell.php", advice.toStdString(), true}});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    m_urls.urls.clear();

    const QModelIndex index = view.model()->index(0, 1);
    const QRect cell = view.visualRect(index);
    // Both areas come from the delegate's static helpers; the test checks them against the drawn
    // pixels and against real clicks.
    const QRect link = WebShellTableDelegate::adviceLinkArea(cell, advice, view.font());
    const QRect text = WebShellTableDelegate::adviceTextArea(cell, advice, view.font());
    QVERIFY(cell.contains(link));
    QVERIFY(link.width() > 20);
    // The advice is readable beside it: whole, or at least about half of a narrow cell.
    QCOMPARE(text.left(), cell.left());
    QCOMPARE(text.right() + 1, link.left());
    const int adviceWidth =
        QFontMetrics(view.font()).horizontalAdvance(WebShellTableDelegate::adviceText(advice));
    // Either the advice fits whole, or it keeps more than half the cell less 12 pixels.
    QVERIFY(text.width() == adviceWidth || text.width() > cell.width() / 2 - 12);
    const QImage image = view.viewport()->grab().toImage();
    // Inside the row's focus frame.
    const auto [first, last] = bluePixels(image, cell.adjusted(2, 2, -2, -2));
    // The first and last blue pixels must fall within 3 pixels of the link area's edges, leaving
    // room for glyph bearings.
    QVERIFY2(first >= link.left() && first <= link.left() + 3,
             qPrintable(QString("%1 %2").arg(first).arg(link.left())));
    QVERIFY2(last <= link.right() && last >= link.right() - 3,
             qPrintable(QString("%1 %2").arg(last).arg(link.right())));

    // A right click on the link, a click on the text and clicks just outside the link on both
    // sides must all open nothing.
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, link.center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, text.center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(link.left() - 2, link.center().y()));
    // The click right of the link is tried only when the cell has room for it.
    if (link.right() + 3 < cell.right())
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(link.right() + 3, link.center().y()));
    QCOMPARE(m_urls.urls, QList<QUrl>());
    // Only a left click in the link's middle opens a URL, exactly once.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, link.center());
    QCOMPARE(m_urls.urls, QList<QUrl>{QUrl(Description::kAdviceLink)});

    // Advice without the address opens nothing, wherever it is clicked.
    view.setList(sampleList());
    const QModelIndex plain = view.model()->index(1, 1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(plain).center());
    QCOMPARE(m_urls.urls.size(), 1);
}

// Markup, entities and a long advice with the link must all come back unchanged from the tip.
void TestWebShellTable::plainToolTips_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("path with markup") << 0 << "/srv/www/<b>up</b>/a&amp;b <i>.php";
    QTest::newRow("advice with markup") << 1 << "PHPSpy-<b>bold</b> & <a href=x>x</a>";
    QTest::newRow("long advice")
        << 1
        << QString::fromUtf8("疑似PHP一句话木马-"
                             "该文件接收并执行外部传入的代码，攻击者可借此控制服务器，请尽快删除，详见 ") +
               Description::kAdviceLink;
}

// The advice tip adds the engine's evidence of the row, read from the results file, as plain text.
void TestWebShellTable::adviceTipShowsEvidence()
{
    // A results database is built by hand in a temporary app folder, with a confirmed table and
    // two rows: row 0 with rule, line, excerpt and decoding, row 1 with the rule only.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AppDir::setPathForTesting(dir.path());
    const QString description = "PHPSpy-delete it";
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(dir.filePath(FileNames::kDatabase).toUtf8().constData(), &db), SQLITE_OK);
        const std::string create = ResultsSchema::createDetectionTable(ResultsSchema::kConfirmedTable);
        QCOMPARE(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        const std::string insert = ResultsSchema::insertDetection(ResultsSchema::kConfirmedTable);
        QCOMPARE(sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr), SQLITE_OK);
        // Two rows: one with a place, one without (a finding of the analysis).
        for (int row = 0; row < 2; ++row) {
            const char* texts[] = {"m", row == 0 ? "/w/a.php" : "/w/b.php", "PHPSpy-delete it",
                                   "zv_php_eval_request"};
            for (int i = 0; i < 4; ++i)
                sqlite3_bind_text(st, i + 1, texts[i], -1, SQLITE_STATIC);
            if (row == 0) {
                sqlite3_bind_int(st, 6, 3);
                sqlite3_bind_text(st, 7, "<?php @eval($_POST['k']); ?> &amp;", -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 8, "base64 → gzinflate", -1, SQLITE_STATIC);
            }
            QCOMPARE(sqlite3_step(st), SQLITE_DONE);
            // Clearing the bindings keeps row 0's line, excerpt and decoding from carrying over
            // into row 1.
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    WebShellTableModel model;
    model.setHeaderLabels({"project", "advice", "operation"});
    // The third path has no row in the database, so its tip must be the advice alone.
    model.setList({{1, "/w/a.php", description.toStdString(), true},
                   {2, "/w/b.php", description.toStdString(), true},
                   {3, "/w/c.php", description.toStdString(), true}}); // not in the file (any more)
    // QTextDocument::toPlainText turns line breaks into QChar::LineSeparator; they are mapped back
    // to "\n" so the expected strings stay readable.
    auto tip = [&](int row, int column) {
        return shownTip(model.data(model.index(row, column), Qt::ToolTipRole))
            .replace(QChar::LineSeparator, '\n');
    };
    // The excerpt keeps "&amp;" literally, which shows the evidence is added as plain text, not
    // markup.
    QCOMPARE(tip(0, 1), description + QString::fromUtf8("\nrule: zv_php_eval_request\nline: 3\n"
                                                        "excerpt: <?php @eval($_POST['k']); ?> &amp;\n"
                                                        "decoded by: base64 → gzinflate"));
    QCOMPARE(tip(1, 1), description + "\nrule: zv_php_eval_request");
    QCOMPARE(tip(2, 1), description);
    // The path column's tip gets no evidence.
    QCOMPARE(tip(0, 0), QString("/w/a.php"));
    AppDir::setPathForTesting(QString());
}

// Tool tips show the whole path and the whole advice exactly as stored, never read as markup.
void TestWebShellTable::plainToolTips()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    WebShellTableModel model;
    model.setHeaderLabels({"a", "b", "c"});
    // The item starts with plain values, and only the chosen field is replaced by the marked-up
    // text.
    TWebShellItem item{1, "/srv/a.php", "PHPSpy-x", true};
    (column == 0 ? item.filepath : item.description) = text.toStdString();
    model.setList({item});
    QCOMPARE(shownTip(model.data(model.index(0, column), Qt::ToolTipRole)), text);
}

// Only the clickable spots show a hand: view and trust on both rows, delete only on the deletable
// row, and the advice link but not its text or the path.
void TestWebShellTable::pointingHandOverLinks_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("hand");
    QTest::newRow("view") << 0 << "view" << true;
    QTest::newRow("delete") << 0 << "delete" << true;
    QTest::newRow("grey delete") << 1 << "delete" << false;
    QTest::newRow("view of tbl_s row") << 1 << "view" << true;
    QTest::newRow("trust link") << 0 << "white" << true;
    QTest::newRow("trust link of tbl_s row") << 1 << "white" << true;
    QTest::newRow("advice link") << 0 << "link" << true;
    QTest::newRow("advice text") << 0 << "text" << false;
    QTest::newRow("path") << 0 << "path" << false;
}

void TestWebShellTable::pointingHandOverLinks()
{
    QFETCH(int, row);
    QFETCH(QString, where);
    QFETCH(bool, hand);
    WebShellTableView view;
    view.resize(1100, 300);
    // The wider advice column leaves room for the link area beside the text.
    view.setColumnWidth(1, 500);
    view.setList(sampleList());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QRect ops = view.visualRect(view.model()->index(row, 2));
    const QRect advice = view.visualRect(view.model()->index(row, 1));
    const QString description = view.model()->index(row, 1).data().toString();
    // pos is the middle of the area named in the row.
    QPoint pos;
    if (where == "view")
        pos = WebShellTableDelegate::viewArea(ops).center();
    else if (where == "delete")
        pos = WebShellTableDelegate::deleteArea(ops).center();
    else if (where == "white")
        pos = WebShellTableDelegate::whiteArea(ops).center();
    else if (where == "link")
        pos = WebShellTableDelegate::adviceLinkArea(advice, description, view.font()).center();
    else if (where == "text")
        pos = WebShellTableDelegate::adviceTextArea(advice, description, view.font()).center();
    else
        pos = view.visualRect(view.model()->index(row, 0)).center();

    // From a plain spot onto the place.
    QTest::mouseMove(view.viewport(), view.visualRect(view.model()->index(row, 0)).center());
    // The pointer starts over the path, where the arrow is expected.
    QCOMPARE(view.viewport()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(view.viewport(), pos);
    // The cursor is polled because it changes only after the move event is handled.
    QTRY_COMPARE(view.viewport()->cursor().shape(), hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // And off again.
    QTest::mouseMove(view.viewport(), view.visualRect(view.model()->index(row, 0)).center());
    QTRY_COMPARE(view.viewport()->cursor().shape(), Qt::ArrowCursor);
}

// Return and keypad Enter open view, Delete asks for removal only on a deletable row, and other
// keys do nothing.
void TestWebShellTable::keyboardActsOnCurrentRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Return") << 0 << int(Qt::Key_Return) << "view";
    QTest::newRow("Enter") << 1 << int(Qt::Key_Enter) << "view";
    QTest::newRow("Delete") << 0 << int(Qt::Key_Delete) << "delete";
    QTest::newRow("Delete on a row not deletable") << 1 << int(Qt::Key_Delete) << "";
    QTest::newRow("other key") << 0 << int(Qt::Key_Space) << "";
}

void TestWebShellTable::keyboardActsOnCurrentRow()
{
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(QString, expected);
    WebShellTableView view;
    view.resize(900, 300);
    view.setList(sampleList());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    view.setCurrentIndex(view.model()->index(row, 0));
    QSignalSpy viewSpy(&view, &WebShellTableView::viewFile);
    QSignalSpy deleteSpy(&view, &WebShellTableView::deleteFile);
    // Keypad Enter is sent with KeypadModifier, as a real keypad key would be.
    QTest::keyClick(&view, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(viewSpy.size(), expected == "view" ? 1 : 0);
    QCOMPARE(deleteSpy.size(), expected == "delete" ? 1 : 0);
    for (QSignalSpy* spy : {&viewSpy, &deleteSpy})
        if (!spy->isEmpty())
            QCOMPARE(spy->first().first().value<QModelIndex>().row(), row);
    // The key does not move the current row.
    QCOMPARE(view.currentIndex().row(), row);
}

// The row the keys act on is framed while the table has the focus.
void TestWebShellTable::focusFrameOnCurrentRow()
{
    WebShellTableView view;
    view.resize(900, 300);
    view.setList(sampleList());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    view.setCurrentIndex(view.model()->index(1, 0));
    const QRect path = view.visualRect(view.model()->index(1, 0));
    auto framed = [&]() {
        const QImage image = view.viewport()->grab().toImage();
        // The same blue as the links; the check runs along the row's top edge over the path cell.
        const QColor frame(0x15, 0x6B, 0xBD);
        // Along the top edge of the row over the path, where nothing else is blue.
        for (int x = path.left() + 1; x < path.left() + 40; ++x)
            if (image.pixelColor(x, path.top()).rgb() != frame.rgb())
                return false;
        return true;
    };
    // Painting follows the focus change, so the frame is polled for.
    QTRY_VERIFY(framed());
    view.clearFocus();
    QTRY_VERIFY(!framed());
}

// Only a double click on the path column emits cellDoubleClicked.
void TestWebShellTable::doubleClickOnlyOnPath_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("expected");
    QTest::newRow("path") << 0 << 1;
    QTest::newRow("advice") << 1 << 0;
    QTest::newRow("operation") << 2 << 0;
}

void TestWebShellTable::doubleClickOnlyOnPath()
{
    QFETCH(int, column);
    QFETCH(int, expected);
    WebShellTableView view;
    view.resize(900, 300);
    view.setList(sampleList());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy spy(&view, &WebShellTableView::cellDoubleClicked);
    const QModelIndex index = view.model()->index(0, column);
    // Away from the action areas of the operation column.
    const QPoint pos(view.visualRect(index).right() - 2, view.visualRect(index).center().y());
    // What the window system sends: a click, then the double click.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pos);
    // Only the double click counts; the single click before it must not add a signal.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, pos);
    QCOMPARE(spy.size(), expected);
    if (expected)
        QCOMPARE(spy.first().first().value<QModelIndex>(), index);
}

// The first row's delete is drawn blue, the second row's exactly dark grey; view stays blue on the
// second row.
void TestWebShellTable::deleteDrawnGreyWhenNotDeletable()
{
    WebShellTableView view;
    view.resize(900, 300);
    view.setList(sampleList());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.viewport()->grab().toImage();
    // The exact-colour match works for the thick delete and view glyphs; the thin trust letters
    // use bluePixels instead.
    auto hasColour = [&](const QRect& area, QColor colour) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y).rgb() == colour.rgb())
                    return true;
        return false;
    };
    const QColor blue(0x15, 0x6B, 0xBD);
    const QColor grey(Qt::darkGray);
    const QRect deletable = WebShellTableDelegate::deleteArea(view.visualRect(view.model()->index(0, 2)));
    const QRect locked = WebShellTableDelegate::deleteArea(view.visualRect(view.model()->index(1, 2)));
    QVERIFY(hasColour(deletable, blue));
    QVERIFY(!hasColour(deletable, grey));
    QVERIFY(hasColour(locked, grey));
    QVERIFY(!hasColour(locked, blue));
    // "view" and "trust" are blue on both rows.
    QVERIFY(hasColour(WebShellTableDelegate::viewArea(view.visualRect(view.model()->index(1, 2))), blue));
    for (int row : {0, 1}) {
        const QRect trust = WebShellTableDelegate::whiteArea(view.visualRect(view.model()->index(row, 2)));
        // Thin letters: no pixel need be the exact colour, so look for blue ones.
        QVERIFY(bluePixels(image, trust).first <= trust.right());
        QVERIFY(!hasColour(trust, grey));
    }
}

void TestWebShellTable::setListClearsSelection()
{
    WebShellTableView view;
    view.setList(sampleList());
    view.selectAll();
    // selectAll selects both rows of sampleList.
    QCOMPARE(view.selectionModel()->selectedRows().size(), 2);
    view.setList(sampleList());
    // A new list leaves nothing selected, even when it has the same rows.
    QVERIFY(!view.selectionModel()->hasSelection());
    QCOMPARE(view.model()->rowCount(), 2);
}

namespace {

// Confirmed and suspicious rows, out of order by path and by advice.
TWebShellList sortingList()
{
    // Paths out of order, one with a number in its name (shell10 against shell2), and one
    // suspicious row among confirmed ones.
    return {
        {1, "/srv/b/shell10.php", "PHPSpy-x", true},
        {2, "/srv/a/shell2.php", "JSPCmd-x", true},
        {3, "/srv/c/x.php", "疑似ASPCmd-x", false},
        {4, "/srv/a/shell1.php", "PHPEval-x", true},
    };
}

// Reads ids from view.list(), which follows the displayed order after sorting.
QList<int> shownIds(const WebShellTableView& view)
{
    QList<int> ids;
    for (const TWebShellItem& item : view.list())
        ids << item.id;
    return ids;
}

} // namespace

// Path ascending: a/shell1, a/shell2, b/shell10, c/x, giving ids 4, 2, 1, 3. Advice ascending puts
// JSPCmd, PHPEval and PHPSpy before the Chinese advice.
void TestWebShellTable::headerClickSorts_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("ascending");
    QTest::addColumn<QList<int>>("descending");
    // Numbers in names by value: shell2 before shell10.
    QTest::newRow("path") << 0 << QList<int>{4, 2, 1, 3} << QList<int>{3, 1, 2, 4};
    QTest::newRow("advice") << 1 << QList<int>{2, 4, 1, 3} << QList<int>{3, 1, 4, 2};
    // Confirmed first; equal rows keep the engine's order both ways.
    QTest::newRow("operation") << 2 << QList<int>{1, 2, 4, 3} << QList<int>{3, 1, 2, 4};
}

// A real click on a header sorts by its column, a second one reverses, and a new list from the
// engine is shown in the same order. Row n of the table always is item n of list().
void TestWebShellTable::headerClickSorts()
{
    QFETCH(int, column);
    QFETCH(QList<int>, ascending);
    QFETCH(QList<int>, descending);
    WebShellTableView view;
    view.resize(900, 300);
    view.setList(sortingList());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(shownIds(view), (QList<int>{1, 2, 3, 4})); // as the engine's results came

    QHeaderView* header = view.horizontalHeader();
    // The click lands 20 pixels into the header section, at half its height.
    const QPoint section(header->sectionViewportPosition(column) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section);
    QCOMPARE(shownIds(view), ascending);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section);
    QCOMPARE(shownIds(view), descending);
    // Row n of the model shows the path of item n of list(), so sorting changes both together.
    for (int row = 0; row < 4; ++row)
        QCOMPARE(view.model()->index(row, 0).data().toString(),
                 QString::fromStdString(view.list().at(size_t(row)).filepath));

    // A new list is sorted again by the last chosen column and order.
    view.setList(sortingList());
    QCOMPARE(shownIds(view), descending);
}

// Sorting keeps the user's marks and the current row on their files.
void TestWebShellTable::sortMovesMarksAndCurrentRow()
{
    // The mark is set on id 3 (row 2) and the current row on id 2 (row 1), then both are followed
    // through two sorts.
    WebShellTableView view;
    view.setList(sortingList());
    QAbstractItemModel* model = view.model();
    model->setData(model->index(2, 0), int(Qt::Checked), Qt::CheckStateRole); // id 3
    view.setCurrentIndex(model->index(1, 0));                                 // id 2
    view.sortByColumn(0, Qt::AscendingOrder);
    // Ascending by path: id 3 moves to row 3 and id 2 stays at row 1.
    QCOMPARE(shownIds(view), (QList<int>{4, 2, 1, 3}));
    QCOMPARE(model->index(3, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    for (int row : {0, 1, 2})
        QCOMPARE(model->index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(view.currentIndex().row(), 1);
    // Descending gives 3, 1, 2, 4: id 2 moves to row 2 and id 3, still marked, to row 0.
    view.sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(view.currentIndex().row(), 2);
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

QTEST_MAIN(TestWebShellTable)
#include "tst_webshelltable.moc"
