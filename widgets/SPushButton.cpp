#include "SPushButton.h"

#include <QPixmap>

namespace {
const char kTemplate[] =
    "SPushButton{background:url(%1);border:0px;}SPushButton:hover{background:url(%2);border:0px;}"
    "SPushButton:pressed{background:url(%3);border:0px;}SPushButton:disabled{background:url(%4);"
    "border:0px;}";
}

SPushButton::SPushButton(const QString& imageStem, int stateCount, QWidget* parent)
    : QPushButton(parent), m_stem(imageStem)
{
    setFixedSize(QPixmap(m_stem + "_normal").size());
    setAutoDefault(false);
    const QString style = styleFor(m_stem, stateCount);
    if (!style.isEmpty())
        setStyleSheet(style);
    setFocusPolicy(Qt::NoFocus);
}

QString SPushButton::styleFor(const QString& stem, int stateCount)
{
    const QString normal = stem + "_normal";
    const QString hover = stem + "_hover";
    const QString pressed = stem + "_pressed";
    const QString disabled = stem + "_disabled";
    // One multi-argument replacement: a stem holding "%2" cannot shift the rest.
    switch (stateCount) {
    case 4:
        return QString(kTemplate).arg(normal, hover, pressed, disabled);
    case 3:
        return QString(kTemplate).arg(normal, hover, pressed, normal);
    case 2:
        return QString(kTemplate).arg(normal, hover, normal, normal);
    case 1:
        return QString(kTemplate).arg(stem, stem, stem, stem);
    default:
        return QString();
    }
}

void SPushButton::enterEvent(QEnterEvent* event)
{
    emit mouseEntered();
    QPushButton::enterEvent(event);
}

void SPushButton::leaveEvent(QEvent* event)
{
    emit mouseLeft();
    QPushButton::leaveEvent(event);
}
