#pragma once

#include <QWidget>

// The frameless, shadowed, rounded top-level window that the user drags with
// the mouse. Subclasses lay out their children with 10-pixel margins so that
// they stay inside the painted panel.
class SMainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SMainWindow(QWidget* parent = nullptr);

    int shadowWidth() const { return m_shadowWidth; }
    int cornerRadius() const { return m_radius; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_shadowWidth = 10;
    int m_radius = 4;
    bool m_pressed = false;
    int m_dragX = 0;
    int m_dragY = 0;
};
