#include "SVersionMessageBox.h"

#include "SLabel.h"
#include "SMessageBox.h"
#include "SStaticButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

SVersionMessageBox::SVersionMessageBox(QWidget* parent) : SBaseStyleDialog(parent)
{
    QWidget* body = buildMessageBoxFrame(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(30, 30, 5, 20);
    bodyLayout->setSpacing(0);

    m_message = new SLabel(tr("found new version, for details click"), body);
    m_message->setLabelStyle("black", 14, QString(), false);
    bodyLayout->addWidget(m_message, 0, Qt::AlignLeft);
    bodyLayout->addSpacing(10);

    m_link = new QLabel(body);
    m_link->setOpenExternalLinks(true);
    m_link->setTextFormat(Qt::RichText);
    bodyLayout->addWidget(m_link);
    bodyLayout->addStretch();

    m_ok = new SStaticButton(":/images/button", 3, body);
    m_ok->setButtonText(tr("ok"), "black", 13, false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addSpacing(25);
    bodyLayout->addLayout(buttons);

    connect(m_ok, &SStaticButton::buttonClicked, this, &SVersionMessageBox::okClicked);
}

bool SVersionMessageBox::isAcceptableLink(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

void SVersionMessageBox::setUrl(const QString& link)
{
    if (!isAcceptableLink(link)) {
        m_url.clear();
        m_link->clear();
        return;
    }
    m_url = link;
    const QString escaped = link.toHtmlEscaped();
    // The address goes in once as the target (quoted, so blanks or '>' cannot
    // end the attribute) and once as the visible text, in a single replacement
    // so that a "%1" inside the address is never replaced again.
    m_link->setText(tr("<style> a {text-decoration: none;color:#000000} </style>  <a href = %1>%2</a>")
                        .arg("\"" + escaped + "\"", escaped));
}

void SVersionMessageBox::okClicked()
{
    done(1);
}

void SVersionMessageBox::cancelClicked()
{
    done(0);
}
