#include "SBaseStyleDialog.h"

#include "SBaseStyleWidget.h"

#include "WindowDragger.h"

#include <QShowEvent>

namespace {
SBaseStyleDialog::ExecHook& execHook()
{
    static SBaseStyleDialog::ExecHook hook;
    return hook;
}
} // namespace

SBaseStyleDialog::SBaseStyleDialog(QWidget* parent) : QDialog(parent)
{
    new WindowDragger(this);
}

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
