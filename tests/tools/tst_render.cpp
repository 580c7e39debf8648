// The render tool keeps working: it lists its screens, renders each to a PNG
// of the right size showing the styled window, and rejects unknown names.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QtTest>

namespace {

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

Run render(const QStringList& args)
{
    QProcess p;
    p.start(QZV_RENDER_TOOL, args);
    Run r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

} // namespace

class TestRender : public QObject
{
    Q_OBJECT

private slots:
    void listsScreens();
    void rendersEveryScreen();
    void rendersChosenScreenOnly();
    void unknownScreenFails();
};

void TestRender::listsScreens()
{
    const Run r = render({"--list"});
    QCOMPARE(r.code, 0);
    for (const char* name : {"main", "messagebox", "close-refused", "version"})
        QVERIFY2(r.out.contains(QString("%1\t").arg(name)), name);
}

void TestRender::rendersEveryScreen()
{
    QTemporaryDir dir;
    const Run r = render({dir.path()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QColor gold("#F1C11A");
    for (const char* name : {"main", "messagebox", "close-refused", "version"}) {
        const QImage img(dir.filePath(QString(name) + ".png"));
        QVERIFY2(!img.isNull(), name);
        QCOMPARE(img.size(), QSize(810, 610));
        // The gold title bar and the white panel are there.
        QVERIFY2(near(img.pixelColor(400, 20), gold), name);
        QVERIFY2(near(img.pixelColor(120, 400), Qt::white), name);
    }
    // The boxes sit where callers put them, with their gold header.
    QVERIFY(near(QImage(dir.filePath("messagebox.png")).pixelColor(205 + 20, 90 + 15), gold));
    QVERIFY(near(QImage(dir.filePath("close-refused.png")).pixelColor(205 + 20, 90 + 15), gold));
    QVERIFY(near(QImage(dir.filePath("version.png")).pixelColor(200 + 20, 180 + 15), gold));
    // The style sheet paints the box body by the box's object name.
    QVERIFY(near(QImage(dir.filePath("messagebox.png")).pixelColor(205 + 10, 90 + 120), QColor("#F2F2F2")));
    // The confirmation shows two buttons, the refusal one: the Cancel
    // button's place is a button in one and plain box background in the other.
    const QPoint cancelSpot(205 + 395 - 30 - 50, 90 + 184 - 20 - 13);
    QVERIFY(QImage(dir.filePath("messagebox.png")).pixelColor(cancelSpot) !=
            QImage(dir.filePath("close-refused.png")).pixelColor(cancelSpot));
}

void TestRender::rendersChosenScreenOnly()
{
    QTemporaryDir dir;
    const Run r = render({dir.path(), "version"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"version.png"});
}

void TestRender::unknownScreenFails()
{
    QTemporaryDir dir;
    const Run r = render({dir.path(), "nonesuch"});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains("nonesuch"));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(TestRender)
#include "tst_render.moc"
