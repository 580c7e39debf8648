#include "SBaseStyleDialog.h"

#include "SBaseStyleWidget.h"

#include "CompositorWatch.h"

#include <QMouseEvent>
#include <QShowEvent>

namespace {
SBaseStyleDialog::ExecHook& execHook()
{
    static SBaseStyleDialog::ExecHook hook;
    return hook;
}
} // namespace

SBaseStyleDialog::SBaseStyleDialog(QWidget* parent) : QDialog(parent) {}

void SBaseStyleDialog::setExecHook(ExecHook hook)
{
    execHook() = std::move(hook);
}

int SBaseStyleDialog::exec()
{
    // Copy the hook: it may replace itself while it runs.
    const ExecHook hook = execHook();
    if (!hook)
        return QDialog::exec();
    show();
    const int result = hook(this);
    if (!isHidden())
        hide();
    setResult(result);
    return result;
}

void SBaseStyleDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // Where the server has the window: Qt's pos() can be out of date once a window manager
        // has placed it, and the window would jump there on the first move.
        const QPoint offset =
            event->globalPosition().toPoint() - CompositorWatch::instance()->windowPosition(this);
        m_dragX = offset.x();
        m_dragY = offset.y();
    }
}

void SBaseStyleDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    event->accept();
}

void SBaseStyleDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        move(event->globalPosition().toPoint() - QPoint(m_dragX, m_dragY));
}

void SBaseStyleDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A box that appears takes the keyboard focus, also where no window manager hands it over.
    if (!event->spontaneous())
        activateWindow();
}

void SBaseStyleDialog::paintEvent(QPaintEvent*)
{
    SBaseStyleWidget::paintStyledBackground(this);
}
