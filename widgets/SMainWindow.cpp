#include "SMainWindow.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

SMainWindow::SMainWindow(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Frameless, but with the system-menu and minimise hints the task bar can
    // still minimise and restore the window.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);

    m_shadowWidth = 10;
    m_radius = 4;

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(m_shadowWidth);
    shadow->setColor(QColor(23, 23, 23, 128));
    setGraphicsEffect(shadow);
}

void SMainWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        const QPoint offset = event->globalPosition().toPoint() - pos();
        m_dragX = offset.x();
        m_dragY = offset.y();
    }
}

void SMainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    event->accept();
}

void SMainWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        move(event->globalPosition().toPoint() - QPoint(m_dragX, m_dragY));
}

void SMainWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    const QRect panel(m_shadowWidth, m_shadowWidth, width() - 2 * m_shadowWidth,
                      height() - 2 * m_shadowWidth);
    QPainterPath path;
    path.addRoundedRect(panel, m_radius, m_radius, Qt::AbsoluteSize);

    QLinearGradient gradient(panel.topLeft(), panel.bottomLeft() + QPoint(0, 1));
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(0.2, Qt::white);
    gradient.setColorAt(1, Qt::white);

    painter.setPen(QColor(216, 216, 216));
    painter.drawPath(path);
    painter.fillPath(path, QBrush(gradient));
}
