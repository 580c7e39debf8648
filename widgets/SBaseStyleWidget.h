#pragma once

#include <QWidget>

// A plain widget whose background the application style sheet paints (rules
// by object name such as "TopWidget" or "FooterWidget").
class SBaseStyleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SBaseStyleWidget(QWidget* parent = nullptr);

    // Lets the widget's style paint the style-sheet background of any widget;
    // shared with SBaseStyleDialog.
    static void paintStyledBackground(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
