#pragma once

#include <QWidget>

// A frameless top-level window that the user drags by its top band (the
// upper 100 pixels).
class SWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SWidget(QWidget* parent = nullptr);

    // Presses lower than this, in the widget's own coordinates, start no drag.
    static constexpr int kDragBand = 100;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_pressed = false;
    int m_dragX = 0;
    int m_dragY = 0;
};
