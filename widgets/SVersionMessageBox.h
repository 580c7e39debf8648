#pragma once

#include "SBaseStyleDialog.h"

class QLabel;
class SLabel;
class SStaticButton;

// Announces a newer version with its download link, opened in the system's
// browser on click.
class SVersionMessageBox : public SBaseStyleDialog
{
    Q_OBJECT
public:
    explicit SVersionMessageBox(QWidget* parent = nullptr);

    // Only an http or https address is shown and opened, HTML-escaped; anything
    // else leaves the link empty.
    void setUrl(const QString& link);

    QString url() const { return m_url; }

    QLabel* linkLabel() const { return m_link; }
    SLabel* messageLabel() const { return m_message; }
    SStaticButton* okButton() const { return m_ok; }

    // Whether a link may be shown and opened: a valid absolute http(s) address.
    static bool isAcceptableLink(const QString& link);

public slots:
    void okClicked();
    void cancelClicked();

private:
    SLabel* m_message = nullptr;
    QLabel* m_link = nullptr;
    SStaticButton* m_ok = nullptr;
    QString m_url;
};
