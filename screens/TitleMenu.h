#pragma once

#include <QMenu>
#include <QPointer>

class AboutPage;
class QuarantinePage;
class TrustListPage;

// The menu of the title bar's menu button: "信任列表", "隔离区" and "关于", each opening its page
// over the window the menu belongs to. A page is made when first asked for and shown again after.
class TitleMenu : public QMenu
{
    Q_OBJECT
public:
    TitleMenu(const QString& qzvVersion, QWidget* owner);

    // Opens below the button, their right edges in line.
    void popupBelow(QWidget* button);

public slots:
    void openTrustList();
    void openQuarantine();
    void openAbout();

private:
    QString m_version;
    QPointer<TrustListPage> m_trustList;
    QPointer<QuarantinePage> m_quarantine;
    QPointer<AboutPage> m_about;
};
