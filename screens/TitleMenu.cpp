#include "TitleMenu.h"

#include "AboutPage.h"
#include "QuarantinePage.h"
#include "TrustListPage.h"

#include <QAction>

namespace {

// The pages belong to the window, not to the menu.
QWidget* ownerWindow(QWidget* menu)
{
    return menu->parentWidget() ? menu->parentWidget()->window() : nullptr;
}

} // namespace

TitleMenu::TitleMenu(const QString& qzvVersion, QWidget* owner) : QMenu(owner), m_version(qzvVersion)
{
    setObjectName("titleMenu");
    QAction* trust = addAction(tr("trust list"), this, &TitleMenu::openTrustList);
    trust->setObjectName("trustListAction");
    QAction* quarantine = addAction(tr("quarantine"), this, &TitleMenu::openQuarantine);
    quarantine->setObjectName("quarantineAction");
    addSeparator();
    QAction* about = addAction(tr("about"), this, &TitleMenu::openAbout);
    about->setObjectName("aboutAction");
}

void TitleMenu::popupBelow(QWidget* button)
{
    // The button sits in the window's top right corner: the menu opens leftwards, inside the window.
    popup(button->mapToGlobal(QPoint(button->width() - sizeHint().width(), button->height())));
}

void TitleMenu::openTrustList()
{
    if (!m_trustList)
        m_trustList = new TrustListPage(TrustListPage::defaultListFile(), ownerWindow(this));
    m_trustList->showOverOwner();
}

void TitleMenu::openQuarantine()
{
    if (!m_quarantine)
        m_quarantine = new QuarantinePage(QuarantinePage::defaultFolder(), ownerWindow(this));
    m_quarantine->showOverOwner();
}

void TitleMenu::openAbout()
{
    if (!m_about)
        m_about = new AboutPage(m_version, ownerWindow(this));
    m_about->showOverOwner();
}
