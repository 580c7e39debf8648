#pragma once

#include "SBaseStyleDialog.h"

class SLabel;
class SStaticButton;

class QDialog;

// The frame both message boxes share: fixed 395 x 184, frameless and style-sheet
// painted, the header strip "SMessageBoxHeaderWidget" with the product mark above
// an empty body. Returns the body for the box's own content.
QWidget* buildMessageBoxFrame(QDialog* box);

// The general notice and confirmation box: a message with OK and Cancel, or OK
// alone. Built on the caller's stack, filled, moved and run with exec(); a
// result of 1 means OK.
class SMessageBox : public SBaseStyleDialog
{
    Q_OBJECT
public:
    explicit SMessageBox(QWidget* parent = nullptr);

    // Shows the text as plain text (file names are never read as markup). With
    // okOnly the Cancel button is hidden; nothing shows it again.
    void setMessage(const QString& text, bool okOnly);

    QString message() const;
    bool cancelShown() const;

    SStaticButton* okButton() const { return m_ok; }
    SStaticButton* cancelButton() const { return m_cancel; }
    SLabel* messageLabel() const { return m_message; }

public slots:
    void okClicked();
    void cancelClicked();

private:
    SLabel* m_message = nullptr;
    SStaticButton* m_ok = nullptr;
    SStaticButton* m_cancel = nullptr;
};
