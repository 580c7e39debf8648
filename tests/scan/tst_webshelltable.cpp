// The results table: model roles and flags, the delegate's painting and click areas, through the
// real view.
#include "EngineContract.h"
#include "WebShellTableDelegate.h"
#include "WebShellTableModel.h"
#include "WebShellTableView.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

namespace {

TWebShellList sampleList()
{
    const std::string link = EngineContract::kAdviceLink;
    return {
        {7, "/srv/www/up/shell.php", "PHPSpy-delete it " + link, true},
        {9, "/srv/www/网站/a.jsp", "疑似JSPCmd-check", false},
    };
}

// Receives the advice link instead of a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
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
    void doubleClickOnlyOnPath_data();
    void doubleClickOnlyOnPath();
    void deleteDrawnGreyWhenNotDeletable();
    void setListClearsSelection();

private:
    UrlCatcher m_urls;
};

void TestWebShellTable::initTestCase()
{
    QDesktopServices::setUrlHandler("https", &m_urls, "openUrl");
}

void TestWebShellTable::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler("https");
}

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
    QVERIFY(!model.headerData(3, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

void TestWebShellTable::roles_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    const QString advice = "PHPSpy-delete it " + QString::fromLatin1(EngineContract::kAdviceLink);
    QTest::newRow("display 0") << 0 << 0 << int(Qt::DisplayRole) << QVariant("/srv/www/up/shell.php");
    QTest::newRow("display 0 utf-8") << 1 << 0 << int(Qt::DisplayRole) << QVariant("/srv/www/网站/a.jsp");
    QTest::newRow("display 1") << 0 << 1 << int(Qt::DisplayRole) << QVariant(advice);
    QTest::newRow("display 1 utf-8") << 1 << 1 << int(Qt::DisplayRole) << QVariant("疑似JSPCmd-check");
    QTest::newRow("display 2") << 0 << 2 << int(Qt::DisplayRole) << QVariant();
    for (int column = 0; column < 3; ++column)
        QTest::addRow("edit %d", column) << 1 << column << int(Qt::EditRole) << QVariant(9);
    QTest::newRow("tooltip 0") << 0 << 0 << int(Qt::ToolTipRole) << QVariant("/srv/www/up/shell.php");
    QTest::newRow("tooltip 1") << 0 << 1 << int(Qt::ToolTipRole) << QVariant();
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

void TestWebShellTable::roles()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    WebShellTableView view;
    view.setList(sampleList());
    WebShellTableModel* model = view.tableModel();
    QCOMPARE(model->rowCount(), 2);
    // An index past the list is made by hand, as a stale index of a shorter list would be.
    const QModelIndex index = row < model->rowCount()
                                  ? model->index(row, column)
                                  : model->sibling(0, column, model->index(0, 0)).siblingAtRow(row);
    const QVariant value = model->data(index, role);
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(value.toString(), expected.toString());
        if (role == Qt::TextAlignmentRole || role == Qt::EditRole || role == Qt::CheckStateRole)
            QCOMPARE(value.toInt(), expected.toInt());
    }
}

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

    QCOMPARE(int(model.flags(path)), 33);
    QCOMPARE(int(model.flags(model.index(1, 2))), 33);
    QCOMPARE(int(model.flags(QModelIndex())), 0);
}

void TestWebShellTable::newListResetsCheckStates()
{
    WebShellTableModel model;
    model.setHeaderLabels({"a", "b", "c"});
    model.setList(sampleList());
    model.setData(model.index(1, 0), 2, Qt::CheckStateRole);
    model.setList(sampleList());
    QCOMPARE(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), 0);
}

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
    QCOMPARE(model.data(model.index(0, 0), Qt::ToolTipRole).toString(), path);
}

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
    QCOMPARE(view.top(), cell.top());
    QCOMPARE(view.bottom(), cell.bottom());
}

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
    QTest::mouseClick(view.viewport(), button, {}, QPoint(base + offset, cell.center().y()));

    QCOMPARE(viewSpy.size(), expected == "view" ? 1 : 0);
    QCOMPARE(deleteSpy.size(), expected == "delete" ? 1 : 0);
    QCOMPARE(whiteSpy.size(), expected == "white" ? 1 : 0);
    for (QSignalSpy* spy : {&viewSpy, &deleteSpy, &whiteSpy})
        if (!spy->isEmpty())
            QCOMPARE(spy->first().first().value<QModelIndex>(), index);
}

void TestWebShellTable::adviceLinkClick_data()
{
    QTest::addColumn<int>("offset"); // from the start of the link area
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("opens");
    QTest::newRow("first pixel of link") << 0 << Qt::LeftButton << true;
    QTest::newRow("last pixel of text") << -1 << Qt::LeftButton << false;
    QTest::newRow("right button on link") << 5 << Qt::RightButton << false;
}

void TestWebShellTable::adviceLinkClick()
{
    QFETCH(int, offset);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, opens);
    WebShellTableView view;
    view.resize(900, 300);
    view.setColumnWidth(1, 700); // the whole link inside the cell
    view.setList(sampleList());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    m_urls.urls.clear();

    const QModelIndex index = view.model()->index(0, 1);
    const QRect cell = view.visualRect(index);
    // "PHPSpy-delete it " is 17 characters, at 11 pixels each.
    QCOMPARE(WebShellTableDelegate::adviceLinkArea(cell, index.data().toString()).left(),
             cell.left() + 17 * 11);
    QTest::mouseClick(view.viewport(), button, {}, QPoint(cell.left() + 17 * 11 + offset, cell.center().y()));
    QCOMPARE(m_urls.urls.size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(m_urls.urls.first(), QUrl(EngineContract::kAdviceLink));

    // Advice without the address opens nothing, wherever it is clicked.
    const QModelIndex plain = view.model()->index(1, 1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(plain).center());
    QCOMPARE(m_urls.urls.size(), opens ? 1 : 0);
}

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
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, pos);
    QCOMPARE(spy.size(), expected);
    if (expected)
        QCOMPARE(spy.first().first().value<QModelIndex>(), index);
}

void TestWebShellTable::deleteDrawnGreyWhenNotDeletable()
{
    WebShellTableView view;
    view.resize(900, 300);
    view.setList(sampleList());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.viewport()->grab().toImage();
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
    // "view" is blue on both rows.
    QVERIFY(hasColour(WebShellTableDelegate::viewArea(view.visualRect(view.model()->index(1, 2))), blue));
}

void TestWebShellTable::setListClearsSelection()
{
    WebShellTableView view;
    view.setList(sampleList());
    view.selectAll();
    QCOMPARE(view.selectionModel()->selectedRows().size(), 2);
    view.setList(sampleList());
    QVERIFY(!view.selectionModel()->hasSelection());
    QCOMPARE(view.model()->rowCount(), 2);
}

QTEST_MAIN(TestWebShellTable)
#include "tst_webshelltable.moc"
