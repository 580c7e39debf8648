#pragma once

#include <QString>
#include <QStringList>

class QApplication;

// The set-up steps of the graphical run mode, in the order main() calls them.
namespace Startup {
inline const QString kTranslatorPath = QStringLiteral(":/translator/qzv_zh_CN");
inline const QString kStyleSheetPath = QStringLiteral(":/qss/default.qss");
} // namespace Startup

// Installs the first installed family of the candidates ("Arial") at 12
// pixels as the application's default font and logs "set font: <family>";
// with none installed the platform's default font stays.
void setAppFont();
void setAppFont(const QStringList& candidates);

// Installs a translator owned by the application. A catalogue that does not
// load is logged ("Load Translater Failed") and leaves every text in English.
void loadTranslator(QApplication& application);
void loadTranslator(QApplication& application, const QString& catalogue);

// Applies the style sheet (ASCII, decoded as Latin-1); a missing one is logged
// ("load stylesheet failed") and the interface runs unstyled.
void loadStyleSheet(QApplication& application);
void loadStyleSheet(QApplication& application, const QString& path);
