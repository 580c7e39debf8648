// Draws every picture of the resource bundle into a directory:
//   qzv_images <out-dir>
// writes <name>.png for each picture and sicon.ico, the icon container.
//   qzv_images --icon <size> <file.png>
// draws the square brand mark alone, for the desktop's icon theme.
#include "IcoWriter.h"
#include "Painters.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    // Drawing needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc == 4 && QByteArray(argv[1]) == "--icon") {
        const int size = QByteArray(argv[2]).toInt();
        if (size < 16 || size > 1024) {
            err << "qzv_images: icon size from 16 to 1024\n";
            return 2;
        }
        const QString file = QString::fromLocal8Bit(argv[3]);
        if (!drawBrandMark(size).save(file, "PNG")) {
            err << "qzv_images: cannot write " << file << "\n";
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        err << "usage: qzv_images <out-dir> | qzv_images --icon <size> <file.png>\n";
        return 2;
    }
    if (!QFontDatabase::families().contains("WenQuanYi Micro Hei")) {
        err << "qzv_images: the font \"WenQuanYi Micro Hei\" (package fonts-wqy-microhei) is needed\n";
        return 1;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(".")) {
        err << "qzv_images: cannot create " << out.path() << "\n";
        return 1;
    }
    for (const NamedImage& named : drawAllImages()) {
        const QString file = out.filePath(named.name + ".png");
        if (!named.image.save(file, "PNG")) {
            err << "qzv_images: cannot write " << file << "\n";
            return 1;
        }
    }
    QList<QImage> sizes;
    for (int size : {16, 32, 48, 256})
        sizes.append(drawBrandMark(size));
    QFile ico(out.filePath("sicon.ico"));
    if (!ico.open(QIODevice::WriteOnly) || ico.write(writeIco(sizes)) < 0) {
        err << "qzv_images: cannot write " << ico.fileName() << "\n";
        return 1;
    }
    return 0;
}
