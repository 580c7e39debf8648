#include "SBaseStyleDialog.h"

#include "SBaseStyleWidget.h"

#include "CompositorWatch.h"
#include "Prompts.h"

#include <QMouseEvent>
#include <QShowEvent>

SBaseStyleDialog::SBaseStyleDialog(QWidget* parent) : QDialog(parent) {}

int SBaseStyleDialog::exec()
{
    if (!Prompts::answering())
        return QDialog::exec();
    // A test answers: the box shows, placed and filled, while the watcher looks at it.
    show();
    Prompts::Asked asked;
    asked.dialog = this;
    asked.parent = parentWidget();
    Prompts::watch(asked);
    // The watcher clicked one of the box's buttons: that answer counts.
    if (isHidden())
        return result();
    int answer = 0;
    if (!Prompts::takeNextAnswer(answer))
        return QDialog::exec();
    hide();
    setResult(answer);
    return answer;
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
