// Renders screens of qzv to PNG files without a display:
//   qzv_render <out-dir> [screen...]
// With no screen named, every screen is rendered; "--list" prints the names.
#include "Screens.h"
#include "Startup.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The windows it draws would ask the vendor's version service; a picture needs no network.
    if (qEnvironmentVariableIsEmpty("QZV_SERVICE_URL"))
        qputenv("QZV_SERVICE_URL", "none");
    QApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = QApplication::arguments().mid(1);
    if (args.value(0) == "--list") {
        for (const Screen& screen : screens())
            out << screen.name << "\t" << screen.description << "\n";
        return 0;
    }
    if (args.isEmpty()) {
        err << "usage: qzv_render <out-dir> [screen...]   (qzv_render --list names the screens)\n";
        return 2;
    }
    QDir dir(args.takeFirst());
    if (!dir.mkpath(".")) {
        err << "qzv_render: cannot create " << dir.path() << "\n";
        return 1;
    }

    // The same set-up as the program's own start.
    setAppFont();
    loadTranslator(application);
    loadStyleSheet(application);

    QList<Screen> chosen;
    for (const QString& name : args) {
        auto it =
            std::find_if(screens().begin(), screens().end(), [&](const Screen& s) { return s.name == name; });
        if (it == screens().end()) {
            err << "qzv_render: no screen named \"" << name << "\" (see --list)\n";
            return 2;
        }
        chosen.append(*it);
    }
    if (chosen.isEmpty())
        chosen = screens();

    for (const Screen& screen : chosen) {
        const QString file = dir.filePath(screen.name + ".png");
        if (!screen.render().save(file, "PNG")) {
            err << "qzv_render: cannot write " << file << "\n";
            return 1;
        }
        out << file << "\n";
    }
    return 0;
}
