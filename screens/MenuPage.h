#pragma once

#include "SBaseStyleDialog.h"

#include <QByteArray>

class QTableWidget;
class SLabel;
class SPushButton;

// A page of the title-bar menu: a frameless window over the main window, with the gold header
// strip of the app's boxes (the page's title and a close button) above the page's own body. The
// main window waits while a page is open.
class MenuPage : public SBaseStyleDialog
{
    Q_OBJECT
public:
    MenuPage(const QString& title, const QSize& size, QWidget* parent = nullptr);

    // Shows the page centred over the window it belongs to, or raises it when it is open already.
    void showOverOwner();

    // A path's exact bytes as one line of text: bytes that are not UTF-8 and control characters
    // read "\xNN", so a crafted file name can neither hide nor break a line.
    static QString shownPath(const QByteArray& bytes);

protected:
    QWidget* body() const { return m_body; }
    // A list table in the look of the results table: whole rows, one at a time, not editable; the
    // first column holds a path.
    QTableWidget* createTable(const QStringList& headers, const char* objectName);
    // The text shown in place of an empty list.
    SLabel* createEmptyLabel(const QString& text);
    // A button of the page's bottom row, in the look of the app's text buttons.
    SPushButton* createButton(const QString& text, const char* objectName);
    // A confirmation (OK and Cancel) or, with okOnly, a notice over the page, in the app's
    // message box; the answer, 1 for OK.
    int askUser(const QString& text, bool okOnly);
    // The path as a message box shows it: on one line, cut in the middle when it is too long.
    static QString boxPath(const QString& path);

private:
    SLabel* m_title = nullptr;
    SPushButton* m_close = nullptr;
    QWidget* m_body = nullptr;
};
