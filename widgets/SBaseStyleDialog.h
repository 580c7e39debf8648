#pragma once

#include <QDialog>

#include <functional>

// A dialog whose background the style sheet paints and which the user can
// drag anywhere. Frameless and translucent settings are left to subclasses.
class SBaseStyleDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SBaseStyleDialog(QWidget* parent = nullptr);

    // Tests answer boxes without blocking: while a hook is set, exec() shows the
    // dialog, hands it to the hook, hides it and returns the hook's result.
    using ExecHook = std::function<int(SBaseStyleDialog*)>;
    static void setExecHook(ExecHook hook);

    int exec() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
