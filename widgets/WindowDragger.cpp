#include "WindowDragger.h"

#include "CompositorWatch.h"

#include <QMouseEvent>
#include <QWidget>

WindowDragger::WindowDragger(QWidget* window, int band) : QObject(window), m_window(window), m_band(band)
{
    window->installEventFilter(this);
}

bool WindowDragger::eventFilter(QObject* watched, QEvent* event)
{
    // A disabled window is not dragged: Qt passes it no mouse events.
    if (watched != m_window || !m_window->isEnabled())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton && (m_band < 0 || mouse->position().y() <= m_band)) {
            m_pressed = true;
            // Where the server has the window: Qt's pos() can be out of date once a window
            // manager has placed it, and the window would jump there on the first move.
            m_offset =
                mouse->globalPosition().toPoint() - CompositorWatch::instance()->windowPosition(m_window);
        }
        return true;
    case QEvent::MouseMove:
        if (m_pressed)
            m_window->move(mouse->globalPosition().toPoint() - m_offset);
        return true;
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        return true;
    default:
        return false;
    }
}
