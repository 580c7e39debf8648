#pragma once

#include <QString>
#include <QStringList>

class QApplication;

// The set-up steps of the graphical run mode, in the order main() calls them.
namespace Startup {
inline const QString kTranslatorPath = QStringLiteral(":/translator/qzv_zh_CN");
inline const QString kStyleSheetPath = QStringLiteral(":/qss/default.qss");
// Qt's own catalogue for its dialogs, in QLibraryInfo's translations folder.
inline const QString kQtCatalogue = QStringLiteral("qtbase_zh_CN");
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
// Installs Qt's own Chinese catalogue (qtbase_zh_CN), which the one-argument
// loadTranslator also does; a missing one is logged and Qt's dialogs stay English.
void loadQtTranslator(QApplication& application);

// Applies the style sheet (ASCII, decoded as Latin-1); a missing one is logged
// ("load stylesheet failed") and the interface runs unstyled.
void loadStyleSheet(QApplication& application);
void loadStyleSheet(QApplication& application, const QString& path);
