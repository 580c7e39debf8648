#pragma once

#include <QDialog>

// A dialog whose background the style sheet paints and which the user can
// drag anywhere. Frameless and translucent settings are left to subclasses.
class SBaseStyleDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SBaseStyleDialog(QWidget* parent = nullptr);

    // Tests answer boxes through Prompts: with an answer queued, exec() shows the
    // dialog, lets the watcher see it, hides it and returns the answer.
    int exec() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
