// The main window and the scan target dialog on a real X server with a real window manager
// (openbox, started by window-manager.sh): who has the keyboard focus, which window is on top,
// and what the windows look like with and without a compositing manager (xcompmgr).
#include "AppDir.h"
#include "BeforeScanWidget.h"
#include "MainWindow.h"
#include "PathDialog.h"
#include "ScanWidget.h"
#include "Startup.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

namespace {

const QColor kDesktop(0x33, 0x66, 0x99);

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return QString();
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

// A click of the real pointer, seen by the window manager as a user's click.
void clickAt(QPoint global)
{
    run("xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

// Where the X server has the window, which can lag behind Qt's idea while the window
// manager places it.
QRect xGeometry(WId window)
{
    QRect r;
    for (const QString& line :
         run("xdotool", {"getwindowgeometry", "--shell", QString::number(window)}).split('\n')) {
        const QString value = line.section('=', 1);
        if (line.startsWith("X="))
            r.moveLeft(value.toInt());
        else if (line.startsWith("Y="))
            r.moveTop(value.toInt());
        else if (line.startsWith("WIDTH="))
            r.setWidth(value.toInt());
        else if (line.startsWith("HEIGHT="))
            r.setHeight(value.toInt());
    }
    return r;
}

WId activeWindow()
{
    return run("xdotool", {"getactivewindow"}).toULongLong();
}

// The window manager's stacking order, bottom to top.
QList<WId> stacking()
{
    const QString line = run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    QList<WId> ids;
    for (const QString& part : line.mid(line.indexOf('#') + 1).split(',', Qt::SkipEmptyParts))
        ids.append(part.trimmed().toULongLong(nullptr, 16));
    return ids;
}

WId topWindow()
{
    const QList<WId> ids = stacking();
    return ids.isEmpty() ? 0 : ids.last();
}

QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// A desktop of one known colour, so that black can only come from our windows.
void paintDesktop()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t pixel = kDesktop.rgb() & 0xffffff;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(connection, 0, screen->root, 0, 0, 0, 0);
    xcb_flush(connection);
}

} // namespace

class TestWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mainWindowTakesFocusAtStart();
    void scanNowBringsBuriedDialogBack();
    void dragMovesByThePointersWay();
    void noBlackBandWithoutCompositor();
    void followsCompositorStartAndStop();

private:
    QTemporaryDir m_appDir;
    std::unique_ptr<MainWindow> m_window;
    PathDialog* m_dialog = nullptr;
    QPushButton* m_scanNow = nullptr;
};

void TestWindowManager::initTestCase()
{
    QVERIFY(m_appDir.isValid());
    AppDir::setPathForTesting(m_appDir.path());
    qputenv("QZV_SERVICE_URL", "none");
    QVERIFY2(!run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("not found"),
             "no window manager runs");
    paintDesktop();

    setAppFont();
    loadTranslator(*qApp);
    loadStyleSheet(*qApp);
    m_window = std::make_unique<MainWindow>(nullptr);
    m_dialog = m_window->scanWidget()->findChild<BeforeScanWidget*>("startPage")->pathDialog();
    m_scanNow = m_window->scanWidget()
                    ->findChild<BeforeScanWidget*>("startPage")
                    ->findChild<QPushButton*>("scanNowButton");
    // Off the screen's centre, away from where the dialog opens by itself.
    m_window->move(40, 40);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Clicks and pictures go by the server's coordinates: Qt's can stay out of date once the
    // window manager has placed a window.
    QTRY_COMPARE(xGeometry(m_window->winId()).size(), m_window->size());
}

void TestWindowManager::cleanupTestCase()
{
    m_window.reset();
    AppDir::setPathForTesting(QString());
}

void TestWindowManager::mainWindowTakesFocusAtStart()
{
    QTRY_COMPARE(activeWindow(), m_window->winId());
    QTRY_VERIFY(m_window->isActiveWindow());
}

void TestWindowManager::scanNowBringsBuriedDialogBack()
{
    const QPoint scanNow = m_scanNow->mapTo(m_window.get(), m_scanNow->rect().center());
    clickAt(xGeometry(m_window->winId()).topLeft() + scanNow);
    QTRY_VERIFY(m_dialog->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    QTRY_COMPARE(activeWindow(), m_dialog->winId());
    QTRY_COMPARE(topWindow(), m_dialog->winId());
    // A click on the part of the main window beside the dialog: the window manager raises the
    // main window over the dialog, which covered the scan-now button.
    // The window manager may still be placing the dialog when it is already on top: wait until it
    // stands where it stays, clear of the main window's left part.
    const auto besideDialog = [this] {
        return QPoint(xGeometry(m_window->winId()).left() + 30, xGeometry(m_dialog->winId()).center().y());
    };
    QTRY_VERIFY(!xGeometry(m_dialog->winId()).contains(besideDialog()));
    const QRect dialog = xGeometry(m_dialog->winId());
    const QPoint beside = besideDialog();
    clickAt(beside);
    QTRY_COMPARE(topWindow(), m_window->winId());
    QTRY_COMPARE(activeWindow(), m_window->winId());
    QVERIFY(m_dialog->isVisible());

    clickAt(xGeometry(m_window->winId()).topLeft() + scanNow);
    QTRY_COMPARE(topWindow(), m_dialog->winId());
    QTRY_COMPARE(activeWindow(), m_dialog->winId());
    QTRY_VERIFY(m_dialog->isActiveWindow());
    // Still the one dialog, where it was.
    QCOMPARE(xGeometry(m_dialog->winId()), dialog);
    int dialogs = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        dialogs += (qobject_cast<PathDialog*>(w) && w->isVisible()) ? 1 : 0;
    QCOMPARE(dialogs, 1);

    m_dialog->onCloseButtonClicked();
    QTRY_COMPARE(activeWindow(), m_window->winId());
}

// Dragged by an empty part of its title bar, the window follows the pointer from where it is.
void TestWindowManager::dragMovesByThePointersWay()
{
    const QRect before = xGeometry(m_window->winId());
    const QPoint from = before.topLeft() + QPoint(400, 15);
    const auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    run("xdotool", QStringList{"mousemove"} + at(from) +
                       QStringList{"mousedown", "1", "sleep", "0.2", "mousemove"} +
                       at(from + QPoint(20, 10)) + QStringList{"sleep", "0.2", "mousemove"} +
                       at(from + QPoint(50, 30)) + QStringList{"sleep", "0.2", "mouseup", "1"});
    QTRY_COMPARE(xGeometry(m_window->winId()), before.translated(50, 30));
}

void TestWindowManager::noBlackBandWithoutCompositor()
{
    QVERIFY(!m_window->isShadowed());
    // The panel keeps its 790 x 590; a 1-pixel border takes the place of the shadow band.
    QCOMPARE(m_window->size(), QSize(792, 592));
    QTest::qWait(200);
    const QImage screen = grabScreen();
    const QRect frame = xGeometry(m_window->winId());
    const QColor border(160, 160, 160);
    const QPoint corners[] = {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()};
    for (const QPoint& corner : corners) {
        QCOMPARE(screen.pixelColor(corner), border);
        // Just outside, the desktop.
        const QPoint outside =
            corner + QPoint(corner.x() == frame.left() ? -1 : 1, corner.y() == frame.top() ? -1 : 1);
        QCOMPARE(screen.pixelColor(outside), kDesktop);
    }
    // Where the band was, the window's content: nothing black along any edge.
    for (int inset = 1; inset <= 10; ++inset) {
        const QPoint points[] = {QPoint(frame.left() + inset, frame.center().y()),
                                 QPoint(frame.right() - inset, frame.center().y()),
                                 QPoint(frame.center().x(), frame.bottom() - inset),
                                 QPoint(frame.left() + 200, frame.top() + inset)};
        for (const QPoint& p : points)
            QVERIFY2(screen.pixelColor(p) != QColor(Qt::black),
                     qPrintable(QString("black at %1, %2").arg(p.x()).arg(p.y())));
    }
}

void TestWindowManager::followsCompositorStartAndStop()
{
    const QRect panel = xGeometry(m_window->winId()).adjusted(1, 1, -1, -1);
    QProcess compositor;
    compositor.start("xcompmgr", {"-c"});
    QVERIFY(compositor.waitForStarted());
    QTRY_VERIFY(m_window->isShadowed());
    QCOMPARE(m_window->size(), QSize(810, 610));
    // The panel stays where it was; the band grows around it.
    QTRY_COMPARE(xGeometry(m_window->winId()).adjusted(10, 10, -10, -10), panel);

    compositor.terminate();
    QVERIFY(compositor.waitForFinished());
    QTRY_VERIFY(!m_window->isShadowed());
    QCOMPARE(m_window->size(), QSize(792, 592));
    QTRY_COMPARE(xGeometry(m_window->winId()).adjusted(1, 1, -1, -1), panel);
}

QTEST_MAIN(TestWindowManager)
#include "tst_windowmanager.moc"
