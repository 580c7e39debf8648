#include "SMessageBox.h"

#include "SLabel.h"
#include "SStaticButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

QWidget* buildMessageBoxFrame(QDialog* box)
{
    box->setFixedSize(395, 184);
    box->setWindowFlags(Qt::FramelessWindowHint);
    box->setAttribute(Qt::WA_TranslucentBackground);
    box->setObjectName("SMessageBox");

    auto* header = new QWidget(box);
    header->setObjectName("SMessageBoxHeaderWidget");
    header->setFixedHeight(30);
    // A plain widget paints its style-sheet background only with this attribute.
    header->setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* mark = new QLabel(header);
    mark->setPixmap(QPixmap(":/images/micon"));
    layout->addWidget(mark, 0, Qt::AlignHCenter);

    auto* body = new QWidget(box);
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(header);
    outer->addWidget(body);
    return body;
}

SMessageBox::SMessageBox(QWidget* parent) : SBaseStyleDialog(parent)
{
    QWidget* body = buildMessageBoxFrame(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(5, 0, 5, 20);

    m_message = new SLabel(QString(), body);
    m_message->setLabelStyle("black", 14, QString(), false);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    // The label spans the body's width: short texts stay on one centred line,
    // long ones wrap inside the box instead of pushing it wider.
    m_message->setFixedWidth(395 - 5 - 5);
    bodyLayout->addWidget(m_message, 0, Qt::AlignCenter);

    m_ok = new SStaticButton(":/images/button", 3, body);
    m_ok->setButtonText(tr("ok"), "black", 13, false);
    m_cancel = new SStaticButton(":/images/button", 3, body);
    m_cancel->setButtonText(tr("cancel"), "black", 13, false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addSpacing(25);
    buttons->addWidget(m_cancel);
    buttons->addSpacing(30);
    bodyLayout->addLayout(buttons);

    connect(m_ok, &SStaticButton::buttonClicked, this, &SMessageBox::okClicked);
    connect(m_cancel, &SStaticButton::buttonClicked, this, &SMessageBox::cancelClicked);
}

void SMessageBox::setMessage(const QString& text, bool okOnly)
{
    m_message->setText(text);
    if (okOnly)
        m_cancel->hide();
}

QString SMessageBox::message() const
{
    return m_message->text();
}

bool SMessageBox::cancelShown() const
{
    return !m_cancel->isHidden();
}

void SMessageBox::okClicked()
{
    done(1);
}

void SMessageBox::cancelClicked()
{
    done(0);
}
