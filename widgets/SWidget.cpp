#include "SWidget.h"

#include "WindowDragger.h"

#include <QShowEvent>

SWidget::SWidget(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    new WindowDragger(this, kDragBand);
}

void SWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window that appears takes the keyboard focus.
    if (!event->spontaneous())
        activateWindow();
}
