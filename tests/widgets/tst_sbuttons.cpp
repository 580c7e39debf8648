// SPushButton, SLabel, SStaticButton and SProgressBar on the bundle's pictures.
#include "SLabel.h"
#include "SProgressBar.h"
#include "SPushButton.h"
#include "SStaticButton.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Whether two pictures hold the same pixels.
bool samePixels(const QPixmap& a, const QPixmap& b)
{
    // Both pictures are converted to the same 32-bit format first, so pictures that hold the same
    // colours but store them differently still compare equal.
    return a.toImage().convertToFormat(QImage::Format_ARGB32) ==
           b.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Cuts the i-th 100x26 slice out of the button strip, the size of one state in a three-state
// button: i = 2 gives the slice from x = 200 to x = 299.
QPixmap stripThird(int i)
{
    return QPixmap(":/images/button").copy(i * 100, 0, 100, 26);
}

// A pixel of a widget as it is drawn on screen.
QRgb drawnAt(QWidget* w, QPoint at)
{
    // Renders the widget into an image with grab() and reads the pixel at the given point in the
    // widget's own coordinates.
    return w->grab().toImage().pixel(at);
}

} // namespace

// QTest runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without it.
class TestSButtons : public QObject
{
    Q_OBJECT

private slots:
    void pushButtonStyle_data();
    void pushButtonStyle();
    void pushButtonSizeFollowsNormalPicture_data();
    void pushButtonSizeFollowsNormalPicture();
    void pushButtonShowsStatePictures();
    void pushButtonEnterLeaveSignals();

    void labelStyle_data();
    void labelStyle();
    void labelClicks();

    void staticButtonSlicesStrip();
    void staticButtonPressReleaseInside();
    void staticButtonDragOut();
    void staticButtonDisabled();
    void staticButtonFourStates();
    void staticButtonTwoStatesPressed();
    void staticButtonOtherMouseButtons();
    void staticButtonText();

    void progressBar();
};

// Lists the expected style sheet for each state count: one picture per state up to four, with
// _normal used for states that have no picture of their own. Counts outside one to four expect no
// style sheet at all.
void TestSButtons::pushButtonStyle_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    // The placeholders stand for the normal, hover, pressed and disabled pictures, in that order.
    const QString t = "SPushButton{background:url(%1);border:0px;}SPushButton:hover{background:url(%2);"
                      "border:0px;}SPushButton:pressed{background:url(%3);border:0px;}SPushButton:"
                      "disabled{background:url(%4);border:0px;}";
    const QString s = ":/images/close";
    QTest::newRow("four") << 4 << t.arg(s + "_normal", s + "_hover", s + "_pressed", s + "_disabled");
    QTest::newRow("three") << 3 << t.arg(s + "_normal", s + "_hover", s + "_pressed", s + "_normal");
    QTest::newRow("two") << 2 << t.arg(s + "_normal", s + "_hover", s + "_normal", s + "_normal");
    // With a single state, the stem itself is the picture for every state, with no suffix.
    QTest::newRow("one") << 1 << t.arg(s, s, s, s);
    QTest::newRow("zero: none") << 0 << QString();
    QTest::newRow("five: none") << 5 << QString();
}

// Besides the style sheet, each button must take no keyboard focus and must not become a dialog's
// default button.
void TestSButtons::pushButtonStyle()
{
    QFETCH(int, count);
    QFETCH(QString, expected);
    SPushButton button(":/images/close", count);
    QCOMPARE(button.styleSheet(), expected);
    QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    QVERIFY(!button.autoDefault());
}

void TestSButtons::pushButtonSizeFollowsNormalPicture_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QSize>("size");
    QTest::newRow("close") << ":/images/close" << QSize(27, 29);
    QTest::newRow("min") << ":/images/min" << QSize(27, 29);
    QTest::newRow("system") << ":/images/system" << QSize(27, 29);
    QTest::newRow("btn") << ":/images/btn" << QSize(78, 27);
    // A stem with no picture behind it leaves the button at a fixed size of 0x0.
    QTest::newRow("missing picture: null size") << ":/images/nothing" << QSize(0, 0);
}

void TestSButtons::pushButtonSizeFollowsNormalPicture()
{
    QFETCH(QString, stem);
    QFETCH(QSize, size);
    SPushButton button(stem, 4);
    QCOMPARE(button.minimumSize(), size);
    QCOMPARE(button.maximumSize(), size);
}

// The pictures really reach the screen: hover and pressed differ from normal,
// and a two-state button shows its normal picture while pressed.
void TestSButtons::pushButtonShowsStatePictures()
{
    // The close button (27 pixels wide) sits at the origin and the 78-pixel btn at x = 60, so the
    // two never overlap. The host is shown so the style sheets take effect before any grab.
    QWidget host;
    host.resize(200, 60);
    auto* close = new SPushButton(":/images/close", 4, &host);
    auto* btn = new SPushButton(":/images/btn", 2, &host);
    btn->move(60, 0);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    // Below the glyph the pressed picture is opaque; at its centre the glyph.
    const QPoint body(13, 25);
    // The close button is 27x29: (13,25) lies below the glyph and (13,14) on it.
    const QPoint glyph(13, 14);
    const QRgb closeNormal = drawnAt(close, body);
    close->setDown(true);
    const QRgb closePressed = drawnAt(close, body);
    close->setDown(false);
    QVERIFY(closeNormal != closePressed);
    // The button is drawn at its picture's size, so a point in the widget is the same point in the
    // pressed picture.
    QCOMPARE(closePressed, QImage(":/images/close_pressed").pixel(body));

    // (39,13) is the centre of the 78x27 btn. Built with two states, it uses its normal picture
    // for pressed, so holding it down must draw the same pixel.
    const QRgb btnNormal = drawnAt(btn, QPoint(39, 13));
    btn->setDown(true);
    QCOMPARE(drawnAt(btn, QPoint(39, 13)), btnNormal);
    btn->setDown(false);

    const QRgb glyphNormal = drawnAt(close, glyph);
    // Disabling a four-state button switches to the _disabled picture, which must change the
    // glyph.
    close->setEnabled(false);
    QVERIFY(drawnAt(close, glyph) != glyphNormal);
}

// The events are sent straight to a button that is never shown, so exactly one of each signal is
// expected.
void TestSButtons::pushButtonEnterLeaveSignals()
{
    SPushButton button(":/images/close", 4);
    QSignalSpy entered(&button, &SPushButton::mouseEntered);
    QSignalSpy left(&button, &SPushButton::mouseLeft);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(left.count(), 1);
}

// Columns: the constructor text, then the colour, pixel size, text and bold flag given to
// setLabelStyle, then the text expected on the label and the expected style sheet. A label created
// with text keeps it and ignores the new text.
void TestSButtons::labelStyle_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("style");
    QTest::newRow("created with text keeps it") << "return"
                                                << "#156BBD" << 12 << "other" << false << "return"
                                                << "QLabel{color:#156BBD; font-size:12px; font: normal}";
    QTest::newRow("created empty shows the given text")
        << ""
        << "#fb9b24" << 12 << "contact" << true << "contact"
        << "QLabel{color:#fb9b24; font-size:12px; font: bold}";
    QTest::newRow("named colour, large") << ""
                                         << "white" << 13 << "title" << false << "title"
                                         << "QLabel{color:white; font-size:13px; font: normal}";
}

void TestSButtons::labelStyle()
{
    QFETCH(QString, initial);
    SLabel label(initial);
    // The style a label has before setLabelStyle is called, whatever text it was created with.
    QCOMPARE(label.styleSheet(), QString("QLabel{color:white; font-size:12px;}"));
    QFETCH(QString, colour);
    QFETCH(int, size);
    QFETCH(QString, text);
    QFETCH(bool, bold);
    label.setLabelStyle(colour, size, text, bold);
    QTEST(label.text(), "shown");
    QTEST(label.styleSheet(), "style");
    QCOMPARE(label.initialText(), initial);

    // The style takes effect: the label's pixel size and weight follow it.
    label.ensurePolished();
    QCOMPARE(label.font().pixelSize(), size);
    QCOMPARE(label.font().bold(), bold);
}

void TestSButtons::labelClicks()
{
    QWidget parent;
    auto* label = new SLabel("return", &parent);
    label->resize(80, 20);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy clicked(label, &SLabel::clicked);
    // A right click must not emit clicked; only the left click counts.
    QTest::mouseClick(label, Qt::RightButton);
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

// Three states split the 300-pixel-wide strip into 100x26 slices, and the button takes one slice's
// size. It starts on the first slice.
void TestSButtons::staticButtonSlicesStrip()
{
    SStaticButton button(":/images/button", 3);
    QCOMPARE(button.size(), QSize(100, 26));
    QCOMPARE(button.statePixmaps().size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(samePixels(button.statePixmaps().at(i), stripThird(i)), qPrintable(QString::number(i)));
    // The three thirds are visibly different pictures.
    QVERIFY(!samePixels(stripThird(0), stripThird(1)));
    QVERIFY(!samePixels(stripThird(1), stripThird(2)));
    QVERIFY(!samePixels(stripThird(0), stripThird(2)));
    QVERIFY(samePixels(button.currentPixmap(), stripThird(0)));
}

void TestSButtons::staticButtonPressReleaseInside()
{
    SStaticButton button(":/images/button", 3);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &SStaticButton::buttonClicked);

    // (50,13) is the centre of the 100x26 button. Pressing shows slice 2, and releasing inside
    // clicks once and leaves slice 1 showing, because the pointer is still over the button.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(50, 13));
    QVERIFY(samePixels(button.currentPixmap(), stripThird(2)));
    // What is painted is the current picture, scaled to the whole button.
    QVERIFY(button.grab().toImage().convertToFormat(QImage::Format_ARGB32) ==
            stripThird(2).toImage().convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(clicked.count(), 0);

    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(50, 13));
    QCOMPARE(clicked.count(), 1);
    QVERIFY(samePixels(button.currentPixmap(), stripThird(1)));
}

void TestSButtons::staticButtonDragOut()
{
    SStaticButton button(":/images/button", 3);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &SStaticButton::buttonClicked);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(50, 13));
    // x = 150 is outside the 100-wide button, so releasing there gives no click and returns to
    // slice 0.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(150, 13));
    QCOMPARE(clicked.count(), 0);
    QVERIFY(samePixels(button.currentPixmap(), stripThird(0)));
}

void TestSButtons::staticButtonDisabled()
{
    SStaticButton button(":/images/button", 3);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    button.setEnabled(false);
    const QPixmap before = button.currentPixmap();
    QSignalSpy clicked(&button, &SStaticButton::buttonClicked);
    // Disabled widgets get no mouse events from the window system; deliver
    // them directly, as a stray event would arrive.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 13), QPointF(50, 13), Qt::LeftButton,
                      Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 13), QPointF(50, 13), Qt::LeftButton,
                        Qt::NoButton, {});
    // The press and release reach the disabled button directly. Neither a click nor a change of
    // picture may follow.
    QApplication::sendEvent(&button, &press);
    QApplication::sendEvent(&button, &release);
    QCOMPARE(clicked.count(), 0);
    QVERIFY(samePixels(button.currentPixmap(), before));
}

// A four-state strip shows its fourth picture whenever it is disabled.
void TestSButtons::staticButtonFourStates()
{
    // Four 100-pixel bands of colour make a strip that a four-state button slices into pictures of
    // 100x10.
    QPixmap strip(400, 10);
    QTemporaryDir dir;
    const QColor colours[4] = {Qt::red, Qt::green, Qt::blue, Qt::gray};
    {
        QPainter p(&strip);
        for (int i = 0; i < 4; ++i)
            p.fillRect(i * 100, 0, 100, 10, colours[i]);
    }
    const QString path = dir.filePath("strip.png");
    QVERIFY(strip.save(path));
    SStaticButton button(path, 4);
    QCOMPARE(button.size(), QSize(100, 10));
    // Reads the middle of the current picture, which is a single colour for each state.
    auto shown = [&] { return button.currentPixmap().toImage().pixelColor(50, 5); };
    QCOMPARE(shown(), QColor(Qt::red));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    QCOMPARE(shown(), QColor(Qt::green));
    button.setEnabled(false);
    QCOMPARE(shown(), QColor(Qt::gray));
    // Re-enabling changes nothing until the next pointer event.
    button.setEnabled(true);
    // Gray remains after re-enabling, and only the leave event brings back red, the normal state.
    QCOMPARE(shown(), QColor(Qt::gray));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(shown(), QColor(Qt::red));
}

// A two-state strip has no pressed picture: it keeps showing hover.
void TestSButtons::staticButtonTwoStatesPressed()
{
    // Two states make slices of 300 / 2 = 150 pixels. While pressed, the button shows slice 1, the
    // hover picture.
    SStaticButton button(":/images/button", 2);
    QCOMPARE(button.size(), QSize(150, 26));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 13));
    QVERIFY(samePixels(button.currentPixmap(), button.statePixmaps().at(1)));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 13));

    // A one-picture button never changes and a state count below one is one.
    SStaticButton single(":/images/button", 0);
    QCOMPARE(single.stateCount(), 1);
    QCOMPARE(single.size(), QSize(300, 26));
}

void TestSButtons::staticButtonOtherMouseButtons()
{
    SStaticButton button(":/images/button", 3);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &SStaticButton::buttonClicked);
    // Moving over the button first puts it in hover, so the right press is checked against that
    // picture.
    QTest::mouseMove(&button, QPoint(50, 13));
    const QPixmap before = button.currentPixmap();
    QTest::mousePress(&button, Qt::RightButton, {}, QPoint(50, 13));
    QVERIFY(samePixels(button.currentPixmap(), before));
    QTest::mouseRelease(&button, Qt::RightButton, {}, QPoint(50, 13));
    QCOMPARE(clicked.count(), 0);
}

void TestSButtons::staticButtonText()
{
    SStaticButton button(":/images/button", 3);
    button.setButtonText("ok", "black", 13, false);
    QCOMPARE(button.textLabel()->text(), QString("ok"));
    // The style sheet has no underline in it; the underline is set through the label's font and
    // follows the last argument.
    QCOMPARE(button.textLabel()->styleSheet(), QString("QLabel{color:black; font-size:13px; font: normal}"));
    QVERIFY(!button.textLabel()->font().underline());
    button.setButtonText("link", "#156BBD", 12, true);
    QCOMPARE(button.textLabel()->text(), QString("link"));
    QVERIFY(button.textLabel()->font().underline());
}

void TestSButtons::progressBar()
{
    SProgressBar bar;
    QCOMPARE(bar.objectName(), QString("SProgressBar"));
    QVERIFY(!bar.isTextVisible());
    // The bar has a fixed size of 495x7 and shows no text.
    QCOMPARE(bar.minimumSize(), QSize(495, 7));
    QCOMPARE(bar.maximumSize(), QSize(495, 7));
}

// Creates the QApplication and runs every test slot of TestSButtons.
QTEST_MAIN(TestSButtons)
#include "tst_sbuttons.moc"
