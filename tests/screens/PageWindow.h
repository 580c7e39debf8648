#pragma once

// The main window of qzv over a temporary application directory, on the X display the test runs
// on, with the catalogue and the style sheet: the menu's pages read the trust list and the
// quarantine folder of that directory.
#include "AppDir.h"
#include "MainWindow.h"
#include "Startup.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class PageWindow
{
public:
    PageWindow()
    {
        // No version service: nothing leaves the machine.
        qputenv("QZV_SERVICE_URL", "none");
        AppDir::setPathForTesting(m_dir.path());
        m_window = std::make_unique<MainWindow>();
        m_window->move(40, 40);
        m_window->show();
        m_exposed = QTest::qWaitForWindowExposed(m_window.get());
    }
    ~PageWindow()
    {
        m_window.reset();
        AppDir::setPathForTesting(QString());
    }

    static void loadLookAndLanguage()
    {
        loadTranslator(*qApp);
        loadStyleSheet(*qApp);
    }

    bool exposed() const { return m_exposed; }
    MainWindow* window() const { return m_window.get(); }
    QString dataPath(const QString& name) const { return m_dir.filePath(name); }

    // Chooses a menu entry by its object name and returns the page it opened, shown.
    template <class Page> Page* open(const char* action, const char* page)
    {
        auto* entry = m_window->findChild<QAction*>(action);
        if (!entry)
            return nullptr;
        entry->trigger();
        auto* shown = m_window->findChild<Page*>(page);
        if (!shown || !QTest::qWaitForWindowExposed(shown))
            return nullptr;
        return shown;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    bool m_exposed = false;
};
