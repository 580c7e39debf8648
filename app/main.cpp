#include "InstallEventReporter.h"
#include "MainWindow.h"
#include "Startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    if (argc == 2) {
        // The installer's window-less mode: exactly one argument is the event
        // word ("install", "reinstall", "uninstall"). It needs no display, so
        // it runs on a core application: installers start it from services
        // and package scripts where no display exists.
        QCoreApplication application(argc, argv);
        const QStringList arguments = QCoreApplication::arguments();
        return reportInstallEvent(arguments.at(1)) ? 0 : 1;
    }

    QApplication application(argc, argv);

    // Qt 6 converts all 8-bit text as UTF-8, which is what this program writes
    // its literals and persisted texts in: no codec set-up is needed.
    setAppFont();
    loadTranslator(application);
    loadStyleSheet(application);

    MainWindow window(nullptr);
    window.show();
    return application.exec();
}
