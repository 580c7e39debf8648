#pragma once

#include <QWidget>

// The frameless, shadowed, rounded top-level window that the user drags with
// the mouse. Subclasses lay out their children with 10-pixel margins so that
// they stay inside the painted panel.
//
// The shadow band needs a compositing manager: a plain X server shows its
// transparent pixels black. Without one the window draws the same panel with a
// 1-pixel border instead of the band, and shrinks by the difference; it follows
// a compositor that starts or stops while it runs.
class SMainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SMainWindow(QWidget* parent = nullptr);

    int shadowWidth() const { return m_shadowWidth; }
    int cornerRadius() const { return m_radius; }
    // The band around the panel as drawn now: the shadow width, or the border's 1 pixel.
    int bandWidth() const { return m_band; }
    bool isShadowed() const { return m_band == m_shadowWidth; }

    static constexpr int kBorderWidth = 1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // keepPanel: the window is on screen and moves so that its panel stays in place.
    void setShadowed(bool shadowed, bool keepPanel);
    void installShadow();

    int m_shadowWidth = 10;
    int m_radius = 4;
    // The subclass lays out for the shadow band; the band follows the compositor from the
    // first showing on.
    int m_band = 10;
};
