// The main window, built for real with the catalogue and the style sheet:
// geometry, title bar, footer, the page stack and its slots, the close,
// minimise and system buttons, and the new-version box.
#include "BeforeScanWidget.h"
#include "MainWindow.h"
#include "Prompts.h"
#include "SLabel.h"
#include "SPushButton.h"
#include "SVersionMessageBox.h"
#include "ScanWidget.h"
#include "Startup.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

namespace {

// Grabbing the whole window rather than the child includes what parents and the style sheet paint
// behind it, and mapTo turns the child's point into window coordinates.
QColor pixelIn(QWidget* window, QWidget* child, QPoint at)
{
    const QImage img = window->grab().toImage();
    return img.pixelColor(child->mapTo(window, at));
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buildsWithoutWarnings();
    void geometry();
    void titleBar();
    void titleButtons_data();
    void titleButtons();
    void footer();
    void startPage();
    void pageNavigation();
    void startPageHandsOverScan_data();
    void startPageHandsOverScan();
    void scanNowButtonLogs();
    void systemButtonOnlyOpensTheMenu();
    void minimiseButton();
    void closeButtonQuitsWithZero();
    void newVersionBox();
    void emptyVersionLinkShowsNothing();
    void dragByTitle();

private:
    // init makes a new window for every test and cleanup destroys it, so no test sees another's
    // state.
    std::unique_ptr<MainWindow> m_window;
};

// The catalogue and the style sheet are installed once for the whole run; each expected debug line
// is declared first so it is not reported as unexpected.
void TestMainWindow::initTestCase()
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Load translate file"));
    QTest::ignoreMessage(QtDebugMsg, "load stylesheet");
    loadTranslator(*qApp);
    loadStyleSheet(*qApp);
}

void TestMainWindow::init()
{
    m_window = std::make_unique<MainWindow>();
    m_window->move(50, 50);
    m_window->show();
    // Geometry and pixel checks need a mapped window, so init waits until it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestMainWindow::cleanup()
{
    // Clears what tests set up through Prompts, such as newVersionBox's watcher, before the window
    // goes away.
    Prompts::clear();
    m_window.reset();
}

// The style sheet's rules for names no widget carries, and its picture that
// the bundle does not hold, produce no warning.
void TestMainWindow::buildsWithoutWarnings()
{
    // Every warning fails the test, including any raised while painting, which grab forces.
    QTest::failOnWarning(QRegularExpression(".*"));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.grab();
}

void TestMainWindow::geometry()
{
    MainWindow* w = m_window.get();
    // Width, minimum and maximum are all 810 x 610, so the window cannot be resized.
    QCOMPARE(w->size(), QSize(810, 610));
    QCOMPARE(w->minimumSize(), QSize(810, 610));
    QCOMPARE(w->maximumSize(), QSize(810, 610));
    QVERIFY(!w->windowIcon().isNull());
    QCOMPARE(w->windowTitle(), QString::fromUtf8("ZorvelWEBSHELL查杀"));
    // Title bar, page area and footer fill the panel inside the shadow band.
    QCOMPARE(w->findChild<QWidget*>("TopWidget")->geometry().topLeft(), QPoint(10, 10));
    QCOMPARE(w->findChild<QWidget*>("TopWidget")->width(), 790);
    QCOMPARE(w->findChild<QStackedWidget*>("pageContainer")->geometry().top(),
             w->findChild<QWidget*>("TopWidget")->geometry().bottom() + 1);
    QCOMPARE(w->findChild<QWidget*>("FooterWidget")->geometry().top(),
             w->findChild<QStackedWidget*>("pageContainer")->geometry().bottom() + 1);
    QCOMPARE(w->findChild<QWidget*>("FooterWidget")->geometry().bottom(), 599);
    QCOMPARE(w->findChild<QWidget*>("FooterWidget")->height(), 35);
}

void TestMainWindow::titleBar()
{
    MainWindow* w = m_window.get();
    QCOMPARE(w->findChild<QWidget*>("TopWidget")->objectName(), QString("TopWidget"));
    QCOMPARE(w->findChild<SLabel*>("titleLabel")->text(), QString::fromUtf8("ZorvelWEBSHELL查杀1.8.2"));
    QCOMPARE(w->findChild<SLabel*>("titleLabel")->styleSheet(),
             QString("QLabel{color:white; font-size:13px; font: normal}"));
    // The style sheet paints the bar gold; the label sits at its left.
    QCOMPARE(pixelIn(w, w->findChild<QWidget*>("TopWidget"), QPoint(400, 3)), QColor("#F1C11A"));
    QVERIFY(w->findChild<SLabel*>("titleLabel")->geometry().left() < 20);
    // The buttons sit flush with the bar's top right corner, clipped by it.
    const QRect close = w->findChild<SPushButton*>("closeButton")->geometry();
    // The close button's right edge is the bar's last column; minimise and then the menu button
    // follow leftward with no gap.
    QCOMPARE(close.right(), w->findChild<QWidget*>("TopWidget")->width() - 1);
    QCOMPARE(close.top(), 0);
    QCOMPARE(w->findChild<SPushButton*>("minButton")->geometry().right() + 1, close.left());
    QCOMPARE(w->systemButton()->geometry().right() + 1,
             w->findChild<SPushButton*>("minButton")->geometry().left());
    QVERIFY(w->findChild<QWidget*>("TopWidget")->height() >= close.height());
}

void TestMainWindow::titleButtons_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("stem");
    QTest::newRow("close") << "close"
                           << ":/images/close";
    QTest::newRow("min") << "min"
                         << ":/images/min";
    QTest::newRow("system") << "system"
                            << ":/images/system";
}

void TestMainWindow::titleButtons()
{
    QFETCH(QString, which);
    // Picks the button by name; "system" is reached through systemButton().
    SPushButton* b = which == "close" ? m_window->findChild<SPushButton*>("closeButton")
                     : which == "min" ? m_window->findChild<SPushButton*>("minButton")
                                      : m_window->systemButton();
    QTEST(b->imageStem(), "stem");
    QCOMPARE(b->size(), QSize(27, 29));
    // The style must be the one styleFor builds from the button's own stem with 4 as its second
    // argument.
    QCOMPARE(b->styleSheet(), SPushButton::styleFor(b->imageStem(), 4));
}

void TestMainWindow::footer()
{
    MainWindow* w = m_window.get();
    QCOMPARE(w->findChild<QWidget*>("FooterWidget")->objectName(), QString("FooterWidget"));
    QCOMPARE(pixelIn(w, w->findChild<QWidget*>("FooterWidget"), QPoint(5, 5)), QColor("#F2F2F2"));
    QCOMPARE(w->findChild<SLabel*>("contactLabel")->text(), QString::fromUtf8("客服热线: 400-000-0000"));
    QCOMPARE(w->findChild<SLabel*>("contactLabel")->styleSheet(),
             QString("QLabel{color:#fb9b24; font-size:12px; font: bold}"));
    // Each link label is checked for its prefix with the inline style, its href and its visible
    // text.
    const struct
    {
        QLabel* label;
        const char* link;
        const char* text;
    } links[] = {{w->findChild<QLabel*>("webSiteLabel"), "https://www.zorvel.example", " 官网"},
                 {w->findChild<QLabel*>("blogLabel"), "https://blog.zorvel.example", " 博客"}};
    for (const auto& l : links) {
        QVERIFY(l.label->openExternalLinks());
        QVERIFY(l.label->text().startsWith("<style> a {text-decoration: none;color:#fb9b24} </style>  <a "));
        QVERIFY(l.label->text().contains(QString("href=\"%1\"").arg(l.link)));
        QVERIFY(l.label->text().contains(QString::fromUtf8(l.text) + "</a>"));
    }
    // Contact, web site, blog: in that order at the footer's right end.
    QVERIFY(w->findChild<SLabel*>("contactLabel")->geometry().left() > 400);
    QVERIFY(w->findChild<QLabel*>("webSiteLabel")->geometry().left() >
            w->findChild<SLabel*>("contactLabel")->geometry().right());
    QVERIFY(w->findChild<QLabel*>("blogLabel")->geometry().left() >
            w->findChild<QLabel*>("webSiteLabel")->geometry().right());
    // The blog label ends 20 pixels before the footer's right edge.
    QCOMPARE(w->findChild<QLabel*>("blogLabel")->geometry().right(),
             w->findChild<QWidget*>("FooterWidget")->width() - 1 - 20);
}

void TestMainWindow::startPage()
{
    ScanWidget* scan = m_window->scanWidget();
    // The window holds only one page, and the scan page's own stack holds four, with the start
    // page at index 0.
    QCOMPARE(m_window->findChild<QStackedWidget*>("pageContainer")->count(), 1);
    QCOMPARE(m_window->findChild<QStackedWidget*>("pageContainer")->currentWidget(), scan);
    QCOMPARE(scan->findChild<QStackedWidget*>("pageStack")->count(), 4);
    // The stack fills the page area but for a 10-pixel band at the bottom.
    QCOMPARE(scan->findChild<QStackedWidget*>("pageStack")->geometry(),
             QRect(0, 0, scan->width(), scan->height() - 10));
    QCOMPARE(scan->findChild<QStackedWidget*>("pageStack")->currentIndex(), 0);
    QCOMPARE(scan->findChild<QStackedWidget*>("pageStack")->widget(0),
             scan->findChild<BeforeScanWidget*>("startPage"));
    QPushButton* now =
        scan->findChild<BeforeScanWidget*>("startPage")->findChild<QPushButton*>("scanNowButton");
    QCOMPARE(now->objectName(), QString("scanNowButton"));
    QVERIFY(now->text().isEmpty());
    // The style sheet gives it its 248 x 56 picture, centred on the page.
    QCOMPARE(now->size(), QSize(248, 56));
    const int centre = now->mapTo(m_window.get(), now->rect().center()).x();
    // 405 is half of the 810-pixel window, so the button is centred to within 2 pixels.
    QVERIFY(qAbs(centre - 405) <= 2);
    QCOMPARE(scan->findChild<SLabel*>("returnLabel")->text(), QString::fromUtf8("返回"));
    QCOMPARE(scan->findChild<SLabel*>("returnLabel")->styleSheet(),
             QString("QLabel{color:#156BBD; font-size:12px; font: normal}"));
}

void TestMainWindow::pageNavigation()
{
    ScanWidget* scan = m_window->scanWidget();
    QStackedWidget* stack = scan->findChild<QStackedWidget*>("pageStack");
    // The expected debug line prints the paths as a QList of quoted strings. Index 1 is the
    // in-scan page and index 2 the plot page.
    QTest::ignoreMessage(QtDebugMsg, "onStartScan:  QList(\"/var/www\", \"/srv/a b\")");
    scan->onStartScan({"/var/www", "/srv/a b"}, false);
    QCOMPARE(stack->currentIndex(), 1);
    scan->onViewPlotPage();
    QCOMPARE(stack->currentIndex(), 2);
    // The "return" label leads back to the in-scan page.
    QTest::mouseClick(scan->findChild<SLabel*>("returnLabel"), Qt::LeftButton);
    QCOMPARE(stack->currentIndex(), 1);
    scan->onReturnToMainPage();
    QCOMPARE(stack->currentIndex(), 0);
    scan->onReturnToScanPage();
    QCOMPARE(stack->currentIndex(), 1);
}

void TestMainWindow::startPageHandsOverScan_data()
{
    QTest::addColumn<bool>("deep");
    QTest::newRow("deep mode ticked") << true;
    QTest::newRow("deep mode not ticked") << false;
}

void TestMainWindow::startPageHandsOverScan()
{
    QFETCH(bool, deep);
    BeforeScanWidget* start = m_window->scanWidget()->findChild<BeforeScanWidget*>("startPage");
    // Deep mode starts off; startScan carries the folders and the deep flag, and the page moves to
    // index 1.
    QVERIFY(!start->deepMode());
    QSignalSpy spy(start, &BeforeScanWidget::startScan);
    if (deep)
        start->onSetDeepMode(true);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("onStartScan: "));
    start->onStartScan({"/var/www/html"});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toStringList(), QStringList{"/var/www/html"});
    QCOMPARE(spy.at(0).at(1).toBool(), deep);
    QCOMPARE(m_window->scanWidget()->findChild<QStackedWidget*>("pageStack")->currentIndex(), 1);
}

void TestMainWindow::scanNowButtonLogs()
{
    // The test only expects this debug line from the click; no dialog has to be handled.
    QTest::ignoreMessage(QtDebugMsg, "show path dialog");
    QTest::mouseClick(m_window->scanWidget()
                          ->findChild<BeforeScanWidget*>("startPage")
                          ->findChild<QPushButton*>("scanNowButton"),
                      Qt::LeftButton);
}

// The menu button opens its menu (tests/screens follow it to the pages) and does nothing else.
void TestMainWindow::systemButtonOnlyOpensTheMenu()
{
    MainWindow* w = m_window.get();
    bool quit = false;
    // The connection records any quit request, and the qWait afterwards gives queued effects of
    // the click time to show up.
    QMetaObject::Connection c = connect(qApp, &QCoreApplication::aboutToQuit, [&] { quit = true; });
    QTest::mouseClick(w->systemButton(), Qt::LeftButton);
    auto* menu = w->findChild<QMenu*>("titleMenu");
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    menu->close();
    QTest::qWait(50);
    QVERIFY(!quit);
    QVERIFY(w->isVisible());
    QVERIFY(!w->isMinimized());
    QCOMPARE(w->scanWidget()->findChild<QStackedWidget*>("pageStack")->currentIndex(), 0);
    disconnect(c);
}

void TestMainWindow::minimiseButton()
{
    QTest::mouseClick(m_window->findChild<SPushButton*>("minButton"), Qt::LeftButton);
    QTRY_VERIFY(m_window->windowState() & Qt::WindowMinimized);
}

// The close button ends the event loop with status 0.
void TestMainWindow::closeButtonQuitsWithZero()
{
    // The click is posted to run once exec has started, because closing the window has to end that
    // loop with status 0.
    QTimer::singleShot(0, m_window.get(), [this] {
        QTest::mouseClick(m_window->findChild<SPushButton*>("closeButton"), Qt::LeftButton);
    });
    // A fallback so that a broken close button fails instead of hanging.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
}

void TestMainWindow::newVersionBox()
{
    int calls = 0;
    int fault = 0;
    // Each failed check leaves its own fault code, -1 to -4, so the comparison with 0 tells which
    // property was wrong. setNextAnswer(1) answers the box.
    Prompts::setWatcher([&](const Prompts::Asked& asked) {
        ++calls;
        Prompts::setNextAnswer(1);
        auto* box = qobject_cast<SVersionMessageBox*>(asked.dialog);
        if (!box)
            fault = -1;
        else if (box->parentWidget() != m_window.get() || box->pos() != QPoint(200, 180) ||
                 box->size() != QSize(400, 170) || !box->isVisible())
            fault = -2;
        else if (box->url() != "https://www.zorvel.example/qzv-1.9.exe")
            fault = -3;
        else if (box->messageLabel()->text() != QString::fromUtf8("发现新版本, 详情请点击"))
            fault = -4;
    });
    QSignalSpy done(m_window.get(), &QObject::destroyed);
    m_window->onHasNewVersion("https://www.zorvel.example/qzv-1.9.exe");
    QCOMPARE(calls, 1);
    QCOMPARE(fault, 0);
    // The box lived on the stack for its exec() only.
    QVERIFY(m_window->findChildren<SVersionMessageBox*>().isEmpty());
}

void TestMainWindow::emptyVersionLinkShowsNothing()
{
    int calls = 0;
    Prompts::setWatcher([&](const Prompts::Asked&) {
        ++calls;
        Prompts::setNextAnswer(1);
    });
    // An empty link must not show a box, so the watcher is never called.
    m_window->onHasNewVersion(QString());
    QCOMPARE(calls, 0);
}

// A press on the title label reaches the window and drags it.
void TestMainWindow::dragByTitle()
{
    MainWindow* w = m_window.get();
    const QPoint before = w->pos();
    SLabel* title = w->findChild<SLabel*>("titleLabel");
    // The move event is sent straight to the window with its local point unchanged and its global
    // point 40, 30 further, so the window must follow the global offset exactly. The release
    // afterwards ends the drag.
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(5, 5));
    const QPoint local = title->mapTo(w, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(local), w->mapToGlobal(QPointF(local + QPoint(40, 30))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &move);
    QCOMPARE(w->pos(), before + QPoint(40, 30));
    QTest::mouseRelease(w, Qt::LeftButton, {}, local);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
