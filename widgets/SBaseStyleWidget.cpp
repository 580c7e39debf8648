#include "SBaseStyleWidget.h"

#include <QPainter>
#include <QStyleOption>

SBaseStyleWidget::SBaseStyleWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
}

void SBaseStyleWidget::paintStyledBackground(QWidget* widget)
{
    QStyleOption option;
    option.initFrom(widget);
    QPainter painter(widget);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
}

void SBaseStyleWidget::paintEvent(QPaintEvent*)
{
    paintStyledBackground(this);
}

void SBaseStyleWidget::showEvent(QShowEvent* event)
{
    repaint();
    QWidget::showEvent(event);
}
