#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Lets the user drag a frameless window with the left mouse button. It watches the window's own
// mouse events (presses on children that take them, such as buttons, never reach it) and takes
// every press, move and release the window receives, as the window's handlers used to.
class WindowDragger : public QObject
{
    Q_OBJECT
public:
    // A press lower than band (in the window's own coordinates) starts no drag; a negative band
    // lets the whole window start one. Only the press must lie in the band: a fast move takes the
    // pointer below it before the window has followed, and the drag goes on.
    explicit WindowDragger(QWidget* window, int band = -1);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    int m_band;
    bool m_pressed = false;
    QPoint m_offset; // from the window's position to the pointer at the press
};
