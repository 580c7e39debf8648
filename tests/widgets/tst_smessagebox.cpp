// SMessageBox and SVersionMessageBox: build, texts, buttons, exec() results
// (through real clicks in a running exec() and through answers queued in Prompts), fixed
// size, links.
#include "Prompts.h"
#include "SLabel.h"
#include "SMessageBox.h"
#include "SStaticButton.h"
#include "SVersionMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

// The test functions run in declaration order; each one builds its own boxes, so none depends on
// widgets left by another, and only Prompts state is shared between them.
class TestSMessageBox : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls cleanup() after every test function, so answers, folders, file names and
    // watchers queued in Prompts by one test can never satisfy an exec() or chooseFolder() in the
    // next one.
    void cleanup() { Prompts::clear(); }

    void construction();
    void okOnlyHidesCancelForGood();
    void execResultFromClicks_data();
    void execResultFromClicks();
    void promptsAnswerWithoutBlocking();
    void queuedAnswersAreTakenInOrder();
    void childBoxKeepsPositionInParent();
    void longMessageDoesNotGrowBox();
    void messageIsPlainText();
    void versionBoxLayout();
    void versionBoxLinks_data();
    void versionBoxLinks();
    void versionBoxOk();
};

void TestSMessageBox::construction()
{
    SMessageBox box;
    QCOMPARE(box.objectName(), QString("SMessageBox"));
    // Size, minimum and maximum all equal 395 x 184, so the box is fixed and cannot be resized by
    // layouts or by the user.
    QCOMPARE(box.size(), QSize(395, 184));
    QCOMPARE(box.minimumSize(), QSize(395, 184));
    QCOMPARE(box.maximumSize(), QSize(395, 184));
    QVERIFY(box.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(box.testAttribute(Qt::WA_TranslucentBackground));
    // The frameless flag replaces the dialog's window type: with a parent the
    // box is a child widget of it.
    QWidget parent;
    SMessageBox child(&parent);
    // The comparison is exact: no window-type bits remain beside the frameless hint, which is why
    // the parented box below is not a window.
    QCOMPARE(child.windowFlags(), Qt::WindowFlags(Qt::FramelessWindowHint));
    QVERIFY(!child.isWindow());
    QWidget* header = box.findChild<QWidget*>("SMessageBoxHeaderWidget");
    QVERIFY(header);
    QCOMPARE(header->height(), 30);
    QVERIFY(box.okButton() && box.cancelButton());
    QCOMPARE(box.okButton()->size(), QSize(100, 26));
    QCOMPARE(box.okButton()->textLabel()->text(), QString("ok"));
    QCOMPARE(box.cancelButton()->textLabel()->text(), QString("cancel"));
    QCOMPARE(box.okButton()->textLabel()->styleSheet(),
             QString("QLabel{color:black; font-size:13px; font: normal}"));
    QCOMPARE(box.messageLabel()->styleSheet(), QString("QLabel{color:black; font-size:14px; font: normal}"));
    QVERIFY(box.message().isEmpty());
    QVERIFY(box.cancelShown());
    // Exactly the two slots of the box's own meta-object.
    const QMetaObject* mo = box.metaObject();
    // methodCount() minus methodOffset() counts only the methods declared by the box's own class,
    // leaving out those inherited from QDialog and its bases.
    QCOMPARE(mo->methodCount() - mo->methodOffset(), 2);
    QCOMPARE(QByteArray(mo->method(mo->methodOffset()).methodSignature()), QByteArray("okClicked()"));
    QCOMPARE(QByteArray(mo->method(mo->methodOffset() + 1).methodSignature()), QByteArray("cancelClicked()"));
}

void TestSMessageBox::okOnlyHidesCancelForGood()
{
    SMessageBox box;
    // The second argument true leaves only the OK button; the following call with false shows that
    // cancel stays hidden once removed.
    box.setMessage("first", true);
    QCOMPARE(box.message(), QString("first"));
    QVERIFY(!box.cancelShown());
    box.setMessage("second", false);
    QCOMPARE(box.message(), QString("second"));
    QVERIFY(!box.cancelShown());
    box.show();
    // isVisible() is false for every child until its window is shown, so buttons are checked only
    // after the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.okButton()->isVisible());
    QVERIFY(!box.cancelButton()->isVisible());
}

void TestSMessageBox::execResultFromClicks_data()
{
    QTest::addColumn<bool>("pressOk");
    QTest::addColumn<int>("result");
    // OK ends exec() with 1 and Cancel with 0, the values of QDialog::Accepted and
    // QDialog::Rejected.
    QTest::newRow("ok") << true << 1;
    QTest::newRow("cancel") << false << 0;
}

// A real exec(): a click on a button ends the local event loop with its result.
void TestSMessageBox::execResultFromClicks()
{
    QFETCH(bool, pressOk);
    QWidget parent;
    parent.resize(810, 610);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    SMessageBox box(&parent);
    box.setMessage("sure?", false);
    box.move(205, 90);
    bool clicked = false;
    // exec() blocks in its own event loop, so the click is queued with a zero timer; it fires
    // inside that loop once the box has begun to show.
    QTimer::singleShot(0, &box, [&] {
        QTRY_VERIFY(box.isVisible());
        SStaticButton* b = pressOk ? box.okButton() : box.cancelButton();
        // (50, 13) is the centre of the 100 x 26 button, so the click lands inside it.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(50, 13));
        clicked = true;
    });
    QTEST(box.exec(), "result");
    // clicked proves exec() returned because of the simulated click and not for some other reason.
    QVERIFY(clicked);
    QVERIFY(!box.isVisible());
}

void TestSMessageBox::promptsAnswerWithoutBlocking()
{
    QList<QString> seen;
    // The watcher replies -1 when the box is hidden or not yet at (205, 90), so a result of -1
    // would show exec() answered before showing and placing the box.
    Prompts::setWatcher([&](const Prompts::Asked& asked) {
        QDialog* dialog = asked.dialog;
        auto* box = qobject_cast<SMessageBox*>(dialog);
        seen.append(box ? box->message() : QString("?"));
        // The watcher sees the box on screen, placed and filled.
        if (dialog->isHidden() || dialog->pos() != QPoint(205, 90))
            Prompts::setNextAnswer(-1);
        else
            Prompts::setNextAnswer(box->cancelShown() ? 0 : 1);
    });
    QWidget parent;
    parent.resize(810, 610);
    SMessageBox confirm(&parent);
    confirm.setMessage("stop?", false);
    confirm.move(205, 90);
    // The parent is never shown, yet exec() returns at once because the watcher has queued an
    // answer.
    QCOMPARE(confirm.exec(), 0);
    SMessageBox notice(&parent);
    notice.setMessage("busy", true);
    notice.move(205, 90);
    QCOMPARE(notice.exec(), 1);
    // result() matches the returned value, so the queued answer goes through the dialog's normal
    // finish.
    QCOMPARE(notice.result(), 1);
    QVERIFY(notice.isHidden());
    QCOMPARE(seen, (QList<QString>{"stop?", "busy"}));

    // A watcher may click the real button; the click's done() is what counts.
    Prompts::setWatcher([](const Prompts::Asked& asked) {
        // static_cast is enough here because every box exec()'d under this watcher is an
        // SMessageBox.
        auto* box = static_cast<SMessageBox*>(asked.dialog);
        QTest::mouseClick(box->okButton(), Qt::LeftButton, {}, QPoint(50, 13));
    });
    SMessageBox clickedBox(&parent);
    clickedBox.setMessage("go?", false);
    QCOMPARE(clickedBox.exec(), 1);
}

// Each kind of prompt takes from its own queue, first in first out; clear() forgets them all.
void TestSMessageBox::queuedAnswersAreTakenInOrder()
{
    // Answers, folders and file names are queued interleaved to show that each kind is taken only
    // from its own queue.
    Prompts::setNextAnswer(0);
    Prompts::setNextFolder("/srv/a");
    Prompts::setNextAnswer(1);
    Prompts::setNextFileName("/tmp/r.pdf");
    // An empty folder is still a queued value; it is taken at the second chooseFolder() call and
    // returned as an empty string.
    Prompts::setNextFolder(QString());
    SMessageBox first;
    first.setMessage("one", false);
    SMessageBox second;
    second.setMessage("two", false);
    QCOMPARE(first.exec(), 0);
    QCOMPARE(Prompts::chooseFolder(nullptr, QString()), QString("/srv/a"));
    QCOMPARE(second.exec(), 1);
    QCOMPARE(Prompts::chooseFolder(nullptr, QString()), QString());
    // The queued name comes back as given even though it does not match the CSV filter passed in.
    QCOMPARE(Prompts::saveFileName(nullptr, QString(), QString(), "CSV (*.csv);;"), QString("/tmp/r.pdf"));
    QVERIFY(first.isHidden() && second.isHidden());
    // With every queue emptied and no watcher set, nothing is left to answer, so a later exec()
    // would block for real.
    QVERIFY(!Prompts::answering());

    Prompts::setNextAnswer(1);
    Prompts::setNextFolder("/srv/b");
    Prompts::setWatcher([](const Prompts::Asked&) {});
    // Queued values together with a watcher make answering() true; clear() then drops all of them
    // at once.
    QVERIFY(Prompts::answering());
    Prompts::clear();
    QVERIFY(!Prompts::answering());
    int answer = 0;
    QString folder;
    // The take functions report false on an empty queue.
    QVERIFY(!Prompts::takeNextAnswer(answer));
    QVERIFY(!Prompts::takeNextFolder(folder));
}

// With the frameless flag alone a box made with a parent is a child widget:
// its position is in the parent's coordinates.
void TestSMessageBox::childBoxKeepsPositionInParent()
{
    QWidget parent;
    parent.resize(810, 610);
    // The parent sits at (300, 200) on screen; the box's position must still come out relative to
    // the parent, not to the screen.
    parent.move(300, 200);
    SMessageBox box(&parent);
    QVERIFY(!box.isWindow());
    box.move(205, 90);
    parent.show();
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QCOMPARE(box.mapTo(&parent, QPoint(0, 0)), QPoint(205, 90));
}

void TestSMessageBox::longMessageDoesNotGrowBox()
{
    SMessageBox box;
    // The message combines a translated format with a path of twelve repeated directory segments
    // and 80 more words, far longer than the box can show on one line.
    QString text = QCoreApplication::translate("InScanWidget", "sure to delete file %1?")
                       .arg("/var/www/html/" + QString("very-long-directory-name/").repeated(12) + "x.php");
    text += " " + QString("word ").repeated(80);
    box.setMessage(text, false);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.size(), QSize(395, 184));
    // The text wraps inside the box rather than running past its edges.
    QVERIFY(box.messageLabel()->wordWrap());
    // geometry() is in the box's coordinates, so a right edge of 395 or less keeps the label
    // inside the fixed width.
    QVERIFY(box.messageLabel()->geometry().right() <= 395);
    QVERIFY(box.okButton()->isVisible());
}

// A file name that looks like markup is shown as it is, never interpreted.
void TestSMessageBox::messageIsPlainText()
{
    SMessageBox box;
    // The name holds tags that a rich-text label would render as an image and bold text.
    const QString name = "<img src=x><b>shell</b>.php";
    box.setMessage(QString("sure to delete file %1?").arg(name), false);
    // Qt::PlainText stops QLabel from guessing rich text, so the tags are shown as characters.
    QCOMPARE(box.messageLabel()->textFormat(), Qt::PlainText);
    QVERIFY(box.message().contains(name));
}

void TestSMessageBox::versionBoxLayout()
{
    SVersionMessageBox box;
    // The version box shares the object name and fixed size of SMessageBox, so the same style
    // rules and layout apply to it.
    QCOMPARE(box.objectName(), QString("SMessageBox"));
    QCOMPARE(box.size(), QSize(395, 184));
    QVERIFY(box.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(box.findChild<QWidget*>("SMessageBoxHeaderWidget"));
    QCOMPARE(box.messageLabel()->text(), QString("found new version, for details click"));
    QVERIFY(box.linkLabel()->openExternalLinks());
    // Link text and url stay empty until setUrl() accepts an address.
    QVERIFY(box.linkLabel()->text().isEmpty());
    QVERIFY(box.url().isEmpty());
    // Only one SStaticButton exists: the version box has OK but no Cancel button.
    QCOMPARE(box.findChildren<SStaticButton*>().size(), 1);
    const QMetaObject* mo = box.metaObject();
    QCOMPARE(mo->methodCount() - mo->methodOffset(), 2);
    // The caller fixes it at 400 x 170.
    box.setFixedSize(400, 170);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.okButton()->isVisible());
    // bottom() below 170 keeps the OK button inside the 400 x 170 the caller sets.
    QVERIFY(box.okButton()->geometry().bottom() < 170);
}

void TestSMessageBox::versionBoxLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://www.zorvel.example/download/qzv-1.9.0.exe" << true;
    QTest::newRow("http") << "http://dl.zorvel.example/qzv.exe" << true;
    // "%1" and "%2" inside the address would be replaced if the label text were built with
    // QString::arg().
    QTest::newRow("percent-one inside") << "https://dl.zorvel.example/a%1b%2c" << true;
    QTest::newRow("ampersand and quote in query") << "https://dl.zorvel.example/get?a=1&b='x'" << true;
    QTest::newRow("markup in query") << "https://dl.zorvel.example/?q=<b>x</b>&a=\"1\"" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("relative") << "download/qzv.exe" << false;
    QTest::newRow("no host") << "https:///path" << false;
    QTest::newRow("markup, no scheme") << "<a href=x>y</a>" << false;
}

void TestSMessageBox::versionBoxLinks()
{
    QFETCH(QString, link);
    QFETCH(bool, accepted);
    SVersionMessageBox box;
    // A rejected address leaves both url() and the label's text empty, never a partial link.
    box.setUrl(link);
    if (!accepted) {
        QVERIFY(box.url().isEmpty());
        QVERIFY(box.linkLabel()->text().isEmpty());
        return;
    }
    QCOMPARE(box.url(), link);
    // The visible text of the link is the address itself, and the anchor's
    // target is that address, unchanged by markup or "%n" in it.
    QTextDocument doc;
    // Parsing the label's HTML with QTextDocument yields what the user sees; it must equal the
    // address character for character.
    doc.setHtml(box.linkLabel()->text());
    QCOMPARE(doc.toPlainText().trimmed(), link);
    const QString html = box.linkLabel()->text();
    // The href holds the address HTML-escaped, so "&" and quotes in the query cannot end the
    // attribute early.
    QVERIFY(html.contains("<a href = \"" + link.toHtmlEscaped() + "\">"));
    QVERIFY(html.contains("text-decoration: none;color:#000000"));
}

void TestSMessageBox::versionBoxOk()
{
    QWidget parent;
    parent.resize(810, 610);
    parent.show();
    SVersionMessageBox box(&parent);
    box.move(200, 180);
    box.setFixedSize(400, 170);
    box.setUrl("https://www.zorvel.example/d");
    QTimer::singleShot(0, &box, [&] {
        QTRY_VERIFY(box.isVisible());
        QTest::mouseClick(box.okButton(), Qt::LeftButton, {}, QPoint(50, 13));
    });
    QCOMPARE(box.exec(), 1);
    // The slot for cancel exists and rejects, even without a Cancel button.
    box.cancelClicked();
    QCOMPARE(box.result(), 0);
}

QTEST_MAIN(TestSMessageBox)
#include "tst_smessagebox.moc"
