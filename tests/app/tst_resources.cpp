// The resource bundle: every path at its size, what is stored compressed, the
// icon container, every catalogue entry, and pictures that are what our
// generator draws (within the rounding of another processor's raster engine).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QResource>
#include <QTranslator>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

// Qt's raster engine rounds a few anti-aliased pixels differently on other
// processors (off by one); any real change of a picture moves far more than this.
constexpr int kChannelTolerance = 3;

// Empty when the two pictures agree within the tolerance, else what differs.
QString pictureDifference(const QImage& fresh, const QImage& kept)
{
    // A size mismatch is reported first and on its own, because the pixel loop below reads both
    // images at the same coordinates.
    if (fresh.size() != kept.size())
        return QString("size %1x%2 instead of %3x%4")
            .arg(fresh.width())
            .arg(fresh.height())
            .arg(kept.width())
            .arg(kept.height());
    // Both images go to ARGB32, so pictures stored in different formats are compared by colour
    // value, one QRgb per pixel.
    const QImage a = fresh.convertToFormat(QImage::Format_ARGB32);
    const QImage b = kept.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The worst channel decides. With a tolerance of 3, a pixel that differs by (1, 3, 0,
            // 2) passes, and one that differs by (0, 4, 0, 0) fails.
            const int worst = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            // Stops at the first failing pixel in row order and prints both colours as eight hex
            // digits, alpha first.
            if (worst > kChannelTolerance)
                return QString("pixel (%1, %2) is #%3 instead of #%4")
                    .arg(x)
                    .arg(y)
                    .arg(p, 8, 16, QChar('0'))
                    .arg(q, 8, 16, QChar('0'));
        }
    }
    // An empty string is the only sign of agreement; every caller checks isEmpty().
    return {};
}

// Every picture of a file (an ICO holds several).
QList<QImage> picturesOf(const QString& file)
{
    QList<QImage> images;
    QImageReader reader(file);
    // read() comes before jumpToNextImage(), so a single-image file still yields one picture; an
    // unreadable file yields an empty list.
    do {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        images.append(image);
    } while (reader.jumpToNextImage());
    return images;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void imageSizes_data();
    void imageSizes();
    void compressedEntries();
    void iconContainer();
    void catalogueEntries_data();
    void catalogueEntries();
    void catalogueSourceIsSortedByContext();
    void pictureComparisonTolerance_data();
    void pictureComparisonTolerance();
    void picturesMatchGenerator();
};

void TestResources::imageSizes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("icon") << ":/images/icon" << QSize(39, 30);
    QTest::newRow("micon") << ":/images/micon" << QSize(20, 15);
    QTest::newRow("scan") << ":/images/scan" << QSize(248, 56);
    // Adds six rows, for example scan_hover at 82x82 and logo_hover at 106x82.
    for (const char* s : {"normal", "hover", "pressed"}) {
        QTest::addRow("scan_%s", s) << QString(":/images/scan_%1").arg(s) << QSize(82, 82);
        QTest::addRow("logo_%s", s) << QString(":/images/logo_%1").arg(s) << QSize(106, 82);
    }
    QTest::newRow("scan_all") << ":/images/scan_all" << QSize(208, 57);
    QTest::newRow("scan_custom") << ":/images/scan_custom" << QSize(208, 57);
    // Three stems times four states give twelve rows of 27x29, for example close_disabled.
    for (const char* stem : {"close", "min", "system"})
        for (const char* s : {"normal", "hover", "pressed", "disabled"})
            QTest::addRow("%s_%s", stem, s) << QString(":/images/%1_%2").arg(stem, s) << QSize(27, 29);
    QTest::newRow("btn_normal") << ":/images/btn_normal" << QSize(78, 27);
    QTest::newRow("btn_hover") << ":/images/btn_hover" << QSize(78, 27);
    QTest::newRow("button") << ":/images/button" << QSize(300, 26);
    QTest::newRow("view") << ":/images/view" << QSize(61, 26);
    QTest::newRow("lineedit") << ":/images/lineedit" << QSize(248, 32);
    QTest::newRow("addItem") << ":/images/addItem" << QSize(24, 24);
    QTest::newRow("removeItem") << ":/images/removeItem" << QSize(14, 14);
}

void TestResources::imageSizes()
{
    QFETCH(QString, path);
    // A missing or unreadable entry gives a null image, which is reported with its path.
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QTEST(image.size(), "size");
    // A finished picture, not an empty canvas.
    bool painted = false;
    // Scans row by row and stops at the first pixel with any alpha, so only a fully transparent
    // image fails.
    for (int y = 0; y < image.height() && !painted; ++y)
        for (int x = 0; x < image.width() && !painted; ++x)
            painted = qAlpha(image.pixel(x, y)) > 0;
    QVERIFY(painted);
}

void TestResources::compressedEntries()
{
    // QResource reports how the entry is stored in the bundle, not the file's own format; both the
    // style sheet and the icon must be stored compressed.
    const QResource qss(":/qss/default.qss");
    QVERIFY(qss.isValid());
    QVERIFY(qss.compressionAlgorithm() != QResource::NoCompression);
    const QResource ico(":/images/sicon");
    QVERIFY(ico.isValid());
    QVERIFY(ico.compressionAlgorithm() != QResource::NoCompression);
    // The style sheet is plain ASCII and names every rule's selector.
    QFile file(":/qss/default.qss");
    // QFile returns the decompressed bytes, so the checks below see the real text.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Any byte of 0x80 or above fails, which rules out non-ASCII UTF-8, Latin-1 accents and a
    // UTF-8 byte order mark.
    for (char c : text)
        QVERIFY(uchar(c) < 0x80);
    // Plain substring checks: each selector must appear somewhere in the text, not necessarily at
    // the start of a rule.
    for (const char* selector : {"ShadowWidget#shadowWidget",
                                 "QHeaderView::section",
                                 "QWidget#TopWidget",
                                 "QWidget#PathTopWidget",
                                 "QWidget#PathBottomWidget",
                                 "QWidget#FooterWidget",
                                 "QLabel#WhiteLabel",
                                 "QLabel#ButtonLabel",
                                 "QPushButton#scanAllButton",
                                 "QPushButton#scanCustomButton",
                                 "QPushButton#scanNowButton",
                                 "QPushButton#addItemButton",
                                 "QPushButton#removeItemButton",
                                 "QListWidget#pathListWidget",
                                 "QScrollBar:vertical",
                                 "QScrollBar::handle:vertical",
                                 "QScrollBar::add-page:vertical",
                                 "QScrollBar::sub-page:vertical",
                                 "QProgressBar#SProgressBar",
                                 "QWidget#SMessageBox",
                                 "QWidget#SMessageBoxHeaderWidget",
                                 "QTableView"})
        QVERIFY2(text.contains(selector), selector);
    // The translation catalogue sits at its path without an extension.
    QVERIFY(QResource(":/translator/qzv_zh_CN").isValid());
    // The bundle must not carry widget_back at all.
    QVERIFY(!QResource(":/images/widget_back").isValid());
}

// A real Windows icon container: header, directory, and images that read back.
void TestResources::iconContainer()
{
    QFile file(":/images/sicon");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // At least the six-byte header must be present before the count at offset 4 is read.
    QVERIFY(data.size() > 6);
    // Both helpers read a little-endian integer at a byte offset in data, which is the byte order
    // of the ICO format.
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(data.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(data.constData() + at); };
    // The header words are: 0 (reserved) at offset 0, 1 (icon type) at offset 2, and the image
    // count at offset 4.
    QCOMPARE(u16(0), quint16(0));
    QCOMPARE(u16(2), quint16(1));
    const int count = u16(4);
    QVERIFY(count >= 3);
    QList<int> widths;
    for (int i = 0; i < count; ++i) {
        // Each directory entry is 16 bytes long and follows the 6-byte header, so entry 2 starts
        // at byte 38.
        const int entry = 6 + 16 * i;
        // In the ICO directory a width byte of 0 means 256, so a 256-pixel image is listed here as
        // 256.
        const int w = uchar(data[entry]) == 0 ? 256 : uchar(data[entry]);
        widths.append(w);
        // Offset 6 of an entry holds the bits per pixel; every image must be 32-bit.
        QCOMPARE(u16(entry + 6), quint16(32));
        // Offset 8 holds the byte size of the image data and offset 12 where it starts; the data
        // must end inside the file, so offset 1000 with size 500 needs at least 1500 bytes.
        const quint32 size = u32(entry + 8);
        const quint32 offset = u32(entry + 12);
        QVERIFY(offset + size <= quint32(data.size()));
    }
    // Among at least three images, the directory must list the widths 16, 32 and 256.
    QVERIFY(widths.contains(16) && widths.contains(32) && widths.contains(256));
    // Reading back through Qt's ico plugin checks that it finds the same count and decodes each
    // image at the width the directory gives, in directory order.
    QImageReader reader(":/images/sicon", "ico");
    QCOMPARE(reader.imageCount(), count);
    for (int i = 0; i < count; ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage img = reader.read();
        QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(img.width(), widths.at(i));
    }
}

void TestResources::catalogueEntries_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    // Each row holds context, English source and expected translation; the translations are UTF-8
    // literals converted with fromUtf8.
    const struct
    {
        const char* context;
        const char* source;
        const char* translation;
    } table[] = {
        {"InScanWidget", "Time spent: ", "已用时: "},
        {"InScanWidget", "report", "导出报告"},
        {"InScanWidget", "return", "返回"},
        {"InScanWidget", "scan canceled, found %1 webshells", "扫描已取消: 共发现 %1 个后门"},
        {"InScanWidget", "scan done, found %1 webshells", "扫描已完成, 共发现 %1 个后门"},
        {"InScanWidget", "scan failed %1", "扫描失败，%1"},
        {"InScanWidget", "the scan engine stopped unexpectedly", "扫描引擎意外终止"},
        {"InScanWidget", "the scan engine stopped unexpectedly (signal %1)", "扫描引擎意外终止（信号 %1）"},
        {"InScanWidget", "scan done, found %1 webshells, %2 folders could not be read",
         "扫描已完成, 共发现 %1 个后门，%2 个文件夹无法读取"},
        {"InScanWidget", "scan is in progress, sure to stop scan?", "扫描正在进行, 您确定要退出扫描吗?"},
        {"InScanWidget", "scanning, please wait...", "扫描中，请稍后..."},
        {"InScanWidget", "stop", "停止"},
        {"InScanWidget", "sure to delete file %1?",
         "您确定要删除文件 %1 吗?\n\n文件将移入隔离区, 可从隔离区恢复"},
        {"InScanWidget", "trust file %1? It is not reported again while its content stays the same.",
         "您确定要信任文件 %1 吗?\n\n文件内容不变时, 以后的扫描不再报告该文件"},
        {"InScanWidget", "could not read file %1, it is not trusted", "无法读取文件 %1, 未加入信任列表"},
        {"InScanWidget", "could not write the trust list %1, the file is not trusted",
         "无法写入信任列表 %1, 该文件未加入信任列表"},
        {"InScanWidget", "view", "统计"},
        {"MainWindow", "Zorvel Webshell", "ZorvelWEBSHELL查杀"},
        {"MainWindow", "scan is in progress, please retry later", "扫描正在进行, 请稍后再试"},
        {"PathDialog", "Scanning speed maybe verify slow in deep mode, please be patient",
         "深度模式下速度较慢，请耐心等待扫描结束"},
        {"PathDialog", "checkall", "全选"},
        {"PathDialog", "deep mode", "深度扫描"},
        {"PathDialog", "scan", "开始扫描"},
        {"PathItem", "add", "添加扫描路径"},
        {"SExportWidget", "cancel", "取消"},
        {"SExportWidget", "export", "请选择导出格式"},
        {"SExportWidget", "ok", "确定"},
        {"SExportWidget", "save", "保存"},
        {"SExportWidget", "select format:", "导出格式: "},
        {"SMessageBox", "cancel", "取消"},
        {"SMessageBox", "ok", "确定"},
        {"SPlot", "other types", "其他类型"},
        {"SVersionMessageBox", "cancel", "取消"},
        {"SVersionMessageBox", "found new version, for details click", "发现新版本, 详情请点击"},
        {"SVersionMessageBox", "ok", "确定"},
        {"ScanWidget", "return", "返回"},
        {"WebShellTableDelegate", "delete", "删除"},
        {"WebShellTableDelegate", "view", "查看"},
        {"WebShellTableDelegate", "trust", "信任"},
        {"WebShellTableView", "advice", "建议"},
        {"WebShellTableView", "operation", "操作"},
        {"WebShellTableView", "project", "项目"},
        // The brand label of the path dialog and the title bar.
        {"PathDialog", "Zorvel Webshell", "ZorvelWEBSHELL查杀"},
        {"ZWindow", "Zorvel Webshell", "ZorvelWEBSHELL查杀"},
    };
    // Row names combine context and source, for example "SMessageBox: ok", so the same source in
    // two contexts still gets distinct rows.
    for (const auto& row : table)
        QTest::addRow("%s: %s", row.context, row.source)
            << row.context << row.source << QString::fromUtf8(row.translation);
}

void TestResources::catalogueEntries()
{
    QTranslator translator;
    // Loaded in every row from the resource path without an extension, the same path
    // compressedEntries checks.
    QVERIFY(translator.load(":/translator/qzv_zh_CN", QString(), QString(), QString()));
    QFETCH(QString, context);
    QFETCH(QString, source);
    // translate() returns an empty string when the catalogue has no entry, so a missing message
    // fails against its expected text instead of passing as English.
    QTEST(translator.translate(context.toUtf8(), source.toUtf8()), "translation");
}

// Others add messages to the .ts by hand: it stays one block per context, in
// order, so a new entry has exactly one obvious place.
void TestResources::catalogueSourceIsSortedByContext()
{
    // QZV_CATALOGUE_TS names the .ts source file, not the compiled catalogue in the bundle.
    QFile ts(QZV_CATALOGUE_TS);
    QVERIFY(ts.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ts.readAll());
    QStringList contexts;
    // Captures the name of each context block; whitespace between <context> and <name> is allowed.
    QRegularExpression name("<context>\\s*<name>([^<]+)</name>");
    auto it = name.globalMatch(text);
    while (it.hasNext())
        contexts.append(it.next().captured(1));
    // At least eleven contexts must be found, so a pattern that matches nothing cannot pass the
    // sort check on an empty list.
    QVERIFY(contexts.size() >= 11);
    QStringList sorted = contexts;
    // A case-sensitive sort puts uppercase before lowercase, so SVersionMessageBox comes before
    // ScanWidget, because 'V' sorts before 'c'.
    sorted.sort(Qt::CaseSensitive);
    QCOMPARE(contexts, sorted);
    // The set catches a context split into two blocks, which the sort alone allows when the two
    // blocks sit next to each other.
    QCOMPARE(QSet<QString>(contexts.begin(), contexts.end()).size(), contexts.size());
    // No message may still carry the unfinished mark.
    QVERIFY(!text.contains("type=\"unfinished\""));
}

// The comparison forgives rounding, not a changed picture.
void TestResources::pictureComparisonTolerance_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("same");
    QTest::newRow("identical") << 0 << 0 << true;
    QTest::newRow("rounding on a few pixels") << 1 << 4 << true;
    // All 400 pixels of the 20x20 image, each off by exactly the tolerance, still count as the
    // same picture.
    QTest::newRow("rounding everywhere") << kChannelTolerance << 400 << true;
    QTest::newRow("one pixel recoloured") << 40 << 1 << false;
    // One step past the tolerance on a single pixel already counts as a different picture.
    QTest::newRow("a faint change") << kChannelTolerance + 1 << 1 << false;
}

void TestResources::pictureComparisonTolerance()
{
    QFETCH(int, delta);
    QFETCH(int, pixels);
    QFETCH(bool, same);
    QImage kept(20, 20, QImage::Format_ARGB32);
    kept.fill(qRgba(100, 120, 140, 200));
    QImage fresh = kept;
    // Pixel i lies at column i % 20 and row i / 20, so four pixels cover the start of the top row;
    // red rises and blue falls by delta.
    for (int i = 0; i < pixels; ++i)
        fresh.setPixel(i % 20, i / 20, qRgba(100 + delta, 120, 140 - delta, 200));
    QCOMPARE(pictureDifference(fresh, kept).isEmpty(), same);
    // A 10x10 copy must be reported through the size check, whatever its pixels hold.
    QVERIFY(!pictureDifference(kept.scaled(10, 10), kept).isEmpty());
}

// The committed pictures are reproducible: the generator draws them again
// (within rounding), and draws no picture that is not committed.
void TestResources::picturesMatchGenerator()
{
    // The generator writes into a fresh temporary directory, which is removed when out goes out of
    // scope.
    QTemporaryDir out;
    QProcess tool;
    tool.start(QZV_IMAGES_TOOL, {out.path()});
    // The tool gets up to 60 s; a crash fails at the exit status, and a non-zero exit code prints
    // the tool's error output.
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());

    const QDir committed(QZV_IMAGES_DIR);
    QStringList generated = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    // Both listings, sorted by name, must match exactly, so an extra or a missing file on either
    // side fails before any picture is compared.
    QCOMPARE(generated, committed.entryList(QDir::Files, QDir::Name));
    for (const QString& name : generated) {
        // Pictures are compared by index, so for an ICO each image is checked against the image at
        // the same position in the committed file.
        const QList<QImage> fresh = picturesOf(out.filePath(name));
        const QList<QImage> kept = picturesOf(committed.filePath(name));
        // An empty list means the committed file could not be read; without this check, two empty
        // lists would compare equal.
        QVERIFY2(!kept.isEmpty(), qPrintable(name));
        QCOMPARE(fresh.size(), kept.size());
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const QString difference = pictureDifference(fresh[i], kept[i]);
            // The message names the file, the first differing pixel or size, and the command that
            // draws the pictures again.
            QVERIFY2(difference.isEmpty(),
                     qPrintable(name + ": " + difference + "; run qzv_images app/resources/images"));
        }
    }
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
