// The window bases: SMainWindow's painted panel and shadow, the dragging rules
// of SMainWindow, SWidget and SBaseStyleDialog, and style-sheet backgrounds.
#include "SBaseStyleDialog.h"
#include "SBaseStyleWidget.h"
#include "SLabel.h"
#include "SMainWindow.h"
#include "SWidget.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QPushButton>
#include <QtTest>

namespace {

// Sends a press at a local point, a move by a delta, and a release, the way
// the window system delivers a drag (global positions follow the widget).
void drag(QWidget* w, QPoint localStart, QPoint delta, Qt::MouseButton button)
{
    auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton b, Qt::MouseButtons held) {
        const QPointF global = w->mapToGlobal(QPointF(local));
        QMouseEvent e(type, QPointF(local), global, b, held, {});
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, localStart, button, button);
    // The pointer moves by delta on screen; before the window follows, the
    // local position moves by delta too.
    send(QEvent::MouseMove, localStart + delta, Qt::NoButton, button);
    send(QEvent::MouseButtonRelease, localStart, button, Qt::NoButton);
}

class Dialog : public SBaseStyleDialog
{
public:
    using SBaseStyleDialog::SBaseStyleDialog;
};

} // namespace

class TestSWindows : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowAttributes();
    void mainWindowPaintsPanel();
    void dragRules_data();
    void dragRules();
    void pressOnChildButtonDoesNotDrag();
    void pressOnLabelDrags();
    void styleSheetPaintsBaseBackgrounds();
};

void TestSWindows::mainWindowAttributes()
{
    SMainWindow w;
    QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
    // The window takes the keyboard focus when it is shown.
    QVERIFY(!w.testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(w.focusPolicy(), Qt::NoFocus);
    QCOMPARE(int(w.windowFlags() & ~Qt::WindowType_Mask) & 0x6800, 0x6800);
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(w.graphicsEffect());
    QVERIFY(shadow);
    QCOMPARE(shadow->offset(), QPointF(0, 0));
    QCOMPARE(shadow->blurRadius(), 10.0);
    QCOMPARE(shadow->color(), QColor(23, 23, 23, 128));

    SWidget s;
    QCOMPARE(int(s.windowFlags()) & 0x6800, 0x6800);
    SBaseStyleWidget b;
    QVERIFY(b.testAttribute(Qt::WA_MouseTracking));
}

// At 810 x 610 the window paints a white rounded panel of 790 x 590 at
// (10, 10) with a light grey outline, and nothing in the 10-pixel band.
void TestSWindows::mainWindowPaintsPanel()
{
    SMainWindow w;
    w.setFixedSize(810, 610);
    w.setGraphicsEffect(nullptr); // look at the window's own painting only
    QImage img(810, 610, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    QCOMPARE(img.pixelColor(400, 300), QColor(Qt::white));
    QCOMPARE(img.pixelColor(20, 20), QColor(Qt::white));
    QCOMPARE(img.pixelColor(5, 300).alpha(), 0);   // shadow band
    QCOMPARE(img.pixelColor(805, 300).alpha(), 0); // shadow band
    QCOMPARE(img.pixelColor(400, 605).alpha(), 0);
    // The outline, half outside the fill, is a grey line just left of it.
    const QColor edge = img.pixelColor(9, 300);
    QVERIFY2(edge.alpha() > 0 && edge.red() < 250, qPrintable(edge.name(QColor::HexArgb)));
    // Rounded: the very corner of the panel is not painted fully.
    QVERIFY(img.pixelColor(10, 10).alpha() < 255);
}

void TestSWindows::dragRules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("moves");
    QTest::newRow("main window, left button") << "main" << QPoint(200, 300) << int(Qt::LeftButton) << true;
    QTest::newRow("main window, right button") << "main" << QPoint(200, 300) << int(Qt::RightButton) << false;
    QTest::newRow("dialog, left anywhere") << "dialog" << QPoint(100, 150) << int(Qt::LeftButton) << true;
    QTest::newRow("dialog, right button") << "dialog" << QPoint(100, 50) << int(Qt::RightButton) << false;
    QTest::newRow("swidget, top band y=50") << "swidget" << QPoint(100, 50) << int(Qt::LeftButton) << true;
    QTest::newRow("swidget, band edge y=100") << "swidget" << QPoint(100, 100) << int(Qt::LeftButton) << true;
    // A fast downward move takes the pointer below the band before the
    // window follows; the drag must not get stuck there.
    QTest::newRow("swidget, y=95, fast move down")
        << "swidget" << QPoint(100, 95) << int(Qt::LeftButton) << true;
    QTest::newRow("swidget, below band y=150")
        << "swidget" << QPoint(100, 150) << int(Qt::LeftButton) << false;
    QTest::newRow("swidget, right button") << "swidget" << QPoint(100, 50) << int(Qt::RightButton) << false;
}

void TestSWindows::dragRules()
{
    QFETCH(QString, kind);
    QFETCH(QPoint, start);
    QFETCH(int, button);
    QFETCH(bool, moves);
    std::unique_ptr<QWidget> w;
    if (kind == "main")
        w = std::make_unique<SMainWindow>();
    else if (kind == "dialog")
        w = std::make_unique<Dialog>();
    else
        w = std::make_unique<SWidget>();
    w->setFixedSize(400, 400);
    w->move(100, 100);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QPoint before = w->pos();
    drag(w.get(), start, QPoint(30, 20), Qt::MouseButton(button));
    if (moves)
        QCOMPARE(w->pos(), before + QPoint(30, 20));
    else
        QCOMPARE(w->pos(), before);

    // After the release, moves no longer drag.
    const QPoint after = w->pos();
    QMouseEvent move(QEvent::MouseMove, QPointF(start), w->mapToGlobal(QPointF(start + QPoint(50, 50))),
                     Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(w.get(), &move);
    QCOMPARE(w->pos(), after);
}

// Presses on child widgets that take them (buttons) never start a drag.
void TestSWindows::pressOnChildButtonDoesNotDrag()
{
    SMainWindow w;
    w.setFixedSize(400, 300);
    auto* button = new QPushButton("b", &w);
    button->setGeometry(50, 50, 80, 30);
    w.move(100, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint before = w.pos();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(button, QPoint(40, 25));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(40, 25));
    QCOMPARE(w.pos(), before);
}

// A press on a label reaches the window and starts a drag; the label also
// reports its click.
void TestSWindows::pressOnLabelDrags()
{
    SMainWindow w;
    w.setFixedSize(400, 300);
    auto* label = new SLabel("title", &w);
    label->setGeometry(20, 20, 100, 20);
    w.move(100, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy clicked(label, &SLabel::clicked);
    const QPoint before = w.pos();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.count(), 1);
    QMouseEvent move(QEvent::MouseMove, QPointF(25, 25), w.mapToGlobal(QPointF(25 + 30, 25 + 10)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&w, &move);
    QCOMPARE(w.pos(), before + QPoint(30, 10));
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(25, 25));
}

// A rule by object name paints an SBaseStyleWidget and an SBaseStyleDialog;
// a plain dialog subclass without the style painting does not get it.
void TestSWindows::styleSheetPaintsBaseBackgrounds()
{
    class PlainDialog : public QDialog
    {
    };
    qApp->setStyleSheet("QWidget#Painted { background: #F1C11A; }");
    SBaseStyleWidget widget;
    Dialog dialog;
    PlainDialog plain;
    const QList<QWidget*> all{&widget, &dialog, &plain};
    for (QWidget* w : all) {
        w->setObjectName("Painted");
        w->setAttribute(Qt::WA_TranslucentBackground);
        w->resize(60, 40);
    }
    auto centre = [](QWidget* w) {
        QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img.pixelColor(30, 20);
    };
    QCOMPARE(centre(&widget), QColor(0xF1, 0xC1, 0x1A));
    QCOMPARE(centre(&dialog), QColor(0xF1, 0xC1, 0x1A));
    QVERIFY(centre(&plain) != QColor(0xF1, 0xC1, 0x1A));
    qApp->setStyleSheet(QString());
}

QTEST_MAIN(TestSWindows)
#include "tst_swindows.moc"
