#include "MainWindow.h"
#include "Startup.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 2) {
        // The installer's window-less mode: exactly one argument is the event word
        // ("install", "reinstall", "uninstall") for the install-event reporter,
        // which answers 0 on success and 1 on failure. Until the reporter is
        // linked in, every event counts as failed.
        return 1;
    }

    // Qt 6 converts all 8-bit text as UTF-8, which is what this program writes
    // its literals and persisted texts in: no codec set-up is needed.
    setAppFont();
    loadTranslator(application);
    loadStyleSheet(application);

    MainWindow window(nullptr);
    window.show();
    return application.exec();
}
