#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>

class QWidget;

// Tells whether a compositing manager runs, and when one starts or stops. Without one, an X
// server shows the transparent parts of a translucent window as black: the windows of the kit
// then draw without their shadow band. On platforms other than X11 (Wayland, the offscreen
// platform) the windows are always composed.
class CompositorWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // The one watch of the application, created on first use.
    static CompositorWatch* instance();
    ~CompositorWatch() override;

    bool isActive() const { return m_active; }

    // Where the X server has a top-level window now. Qt's own idea can lag behind, or stay
    // behind, when a window manager has placed the window; off X11 it is Qt's position.
    QPoint windowPosition(const QWidget* window) const;

signals:
    void activeChanged(bool active);

protected:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    explicit CompositorWatch(QObject* parent);
    bool queryOwner() const;

    bool m_active = true;
    bool m_x11 = false;
    void* m_connection = nullptr; // xcb_connection_t, kept out of this header
    quint32 m_selection = 0;      // the atom _NET_WM_CM_S<screen>
    quint8 m_notifyEvent = 0;     // the XFixes selection-notify event code
};
