#include "Startup.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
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
        qDebug() << "set font: " << family;
        return;
    }
}

void loadTranslator(QApplication& application)
{
    loadTranslator(application, Startup::kTranslatorPath);
}

void loadTranslator(QApplication& application, const QString& catalogue)
{
    auto* translator = new QTranslator(&application);
    qDebug() << &application << "Load translate file: " << catalogue;
    // The resource path is used unchanged: no directory, no suffix added.
    if (!translator->load(catalogue, QString(), QString(), QString()))
        qDebug() << "Load Translater Failed";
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
        qDebug() << "load stylesheet failed";
        return;
    }
    qDebug() << "load stylesheet";
    application.setStyleSheet(QString::fromLatin1(file.readAll()));
}
