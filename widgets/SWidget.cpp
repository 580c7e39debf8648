#include "SWidget.h"

#include "CompositorWatch.h"

#include <QMouseEvent>
#include <QShowEvent>

SWidget::SWidget(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
}

void SWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window that appears takes the keyboard focus.
    if (!event->spontaneous())
        activateWindow();
}

void SWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || event->position().y() > kDragBand)
        return;
    m_pressed = true;
    // Where the server has the window: Qt's pos() can be out of date once a window manager
    // has placed it, and the window would jump there on the first move.
    const QPoint offset =
        event->globalPosition().toPoint() - CompositorWatch::instance()->windowPosition(this);
    m_dragX = offset.x();
    m_dragY = offset.y();
}

void SWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    event->accept();
}

void SWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Only the press must lie in the band: a fast move takes the pointer below
    // it before the window has followed, and the drag must go on.
    if (!m_pressed)
        return;
    move(event->globalPosition().toPoint() - QPoint(m_dragX, m_dragY));
}
