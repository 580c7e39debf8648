#include "SMainWindow.h"

#include "CompositorWatch.h"
#include "WindowDragger.h"

#include <QGraphicsDropShadowEffect>
#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>

SMainWindow::SMainWindow(QWidget* parent) : QWidget(parent)
{
    // The window takes the keyboard focus when it appears (a window shown without
    // activating leaves the keys with whatever had them before the program started).
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // Frameless, but with the system-menu and minimise hints the task bar can
    // still minimise and restore the window.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);

    m_shadowWidth = 10;
    m_radius = 4;
    m_band = m_shadowWidth;

    installShadow();
    new WindowDragger(this);

    connect(CompositorWatch::instance(), &CompositorWatch::activeChanged, this, [this](bool active) {
        if (testAttribute(Qt::WA_WState_Created))
            setShadowed(active, isVisible());
    });
}

void SMainWindow::installShadow()
{
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(m_shadowWidth);
    shadow->setColor(QColor(23, 23, 23, 128));
    setGraphicsEffect(shadow);
}

void SMainWindow::showEvent(QShowEvent* event)
{
    // The subclass has laid out and sized the window for the band by now.
    setShadowed(CompositorWatch::instance()->isActive(), false);
    QWidget::showEvent(event);
    if (!event->spontaneous())
        activateWindow();
}

void SMainWindow::setShadowed(bool shadowed, bool keepPanel)
{
    const int band = shadowed ? m_shadowWidth : kBorderWidth;
    const int shrink = m_band - band;
    if (shrink == 0)
        return;
    m_band = band;
    const QPoint at = keepPanel ? CompositorWatch::instance()->windowPosition(this) : QPoint();
    // The same panel and content: the window and the layout's margins lose what the band loses.
    if (QLayout* box = layout()) {
        const QMargins margins = box->contentsMargins();
        box->setContentsMargins(margins - QMargins(shrink, shrink, shrink, shrink));
    }
    const QSize size = this->size() - QSize(2 * shrink, 2 * shrink);
    if (minimumSize() == maximumSize())
        setFixedSize(size);
    else
        resize(size);
    // A window on screen keeps its panel where it is (from where the server has it: after a
    // window manager has placed the window, Qt's pos() may be out of date).
    if (keepPanel)
        move(at + QPoint(shrink, shrink));

    if (shadowed) {
        installShadow();
    } else {
        setGraphicsEffect(nullptr);
    }
    update();
}

void SMainWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!isShadowed()) {
        // Every pixel opaque: square corners, the panel's white and a grey border.
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QColor(160, 160, 160));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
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
