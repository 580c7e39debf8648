#include "SBaseStyleDialog.h"

#include "SBaseStyleWidget.h"

#include "Prompts.h"
#include "WindowDragger.h"

#include <QShowEvent>

SBaseStyleDialog::SBaseStyleDialog(QWidget* parent) : QDialog(parent)
{
    new WindowDragger(this);
}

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
