#include "Startup.h"

#include "Logging.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
// The program-wide font, alive for the whole run.
QFont g_appFont;
} // namespace

void setAppFont()
{
    setAppFont(QStringList{QStringLiteral("Arial")});
}

void setAppFont(const QStringList& candidates)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : candidates) {
        if (!installed.contains(family, Qt::CaseSensitive))
            continue;
        const QFont font(family, 11, -1, false);
        g_appFont = font;
        g_appFont.setPixelSize(12);
        QApplication::setFont(g_appFont);
        qCDebug(lcApp) << "set font: " << family;
        return;
    }
}

void loadTranslator(QApplication& application)
{
    loadTranslator(application, Startup::kTranslatorPath);
    loadQtTranslator(application);
}

void loadQtTranslator(QApplication& application)
{
    // Qt's own dialogs (the folder chooser, the save dialog) and standard buttons speak the
    // interface's language too; their catalogue is Qt's, installed beside the Qt libraries.
    auto* translator = new QTranslator(&application);
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator->load(Startup::kQtCatalogue, directory))
        QCoreApplication::installTranslator(translator);
    else
        qCDebug(lcApp) << "Load Qt translation failed:" << directory + "/" + Startup::kQtCatalogue;
}

void loadTranslator(QApplication& application, const QString& catalogue)
{
    auto* translator = new QTranslator(&application);
    qCDebug(lcApp) << &application << "Load translate file: " << catalogue;
    // The resource path is used unchanged: no directory, no suffix added.
    if (!translator->load(catalogue, QString(), QString(), QString()))
        qCDebug(lcApp) << "Load Translater Failed";
    QCoreApplication::installTranslator(translator);
}

void loadStyleSheet(QApplication& application)
{
    loadStyleSheet(application, Startup::kStyleSheetPath);
}

void loadStyleSheet(QApplication& application, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcApp) << "load stylesheet failed";
        return;
    }
    qCDebug(lcApp) << "load stylesheet";
    application.setStyleSheet(QString::fromLatin1(file.readAll()));
}
