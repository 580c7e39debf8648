#include "SLabel.h"

#include <QMouseEvent>

SLabel::SLabel(const QString& text, QWidget* parent) : QLabel(parent), m_initialText(text)
{
    setText(text);
    setStyleSheet(kDefaultStyle);
    setFocusPolicy(Qt::NoFocus);
}

void SLabel::setLabelStyle(const QString& colour, int pixelSize, const QString& text, bool bold)
{
    if (m_initialText.isEmpty())
        setText(text);
    const QString size = QString::number(pixelSize) + "px";
    setStyleSheet(QString("QLabel{color:%1; font-size:%2; font: %3}")
                      .arg(colour, size, bold ? QStringLiteral("bold") : QStringLiteral("normal")));
}

void SLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    // The base ignores the press, so it also reaches the parent: a press on a
    // title label starts a window drag.
    QLabel::mousePressEvent(event);
}
