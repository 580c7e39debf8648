#include "CompositorWatch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace {

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The screen of $DISPLAY, which is the one Qt opened.
int defaultScreen()
{
    int display = 0;
    int screen = 0;
    char* host = nullptr;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    return screen;
}

xcb_window_t rootWindow(xcb_connection_t* connection, int screen)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; it.rem; --screen, xcb_screen_next(&it)) {
        if (screen == 0)
            return it.data->root;
    }
    return XCB_WINDOW_NONE;
}

} // namespace

CompositorWatch* CompositorWatch::instance()
{
    // A child of the application: it goes with it, and a later application gets a new one.
    static QPointer<CompositorWatch> watch;
    if (!watch)
        watch = new CompositorWatch(QCoreApplication::instance());
    return watch;
}

CompositorWatch::CompositorWatch(QObject* parent) : QObject(parent)
{
    auto* connection = x11Connection();
    if (!connection)
        return;
    const int screen = defaultScreen();
    const xcb_window_t root = rootWindow(connection, screen);
    if (root == XCB_WINDOW_NONE)
        return;

    // The compositing manager of a screen owns the selection _NET_WM_CM_S<screen>.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.constData()),
                              nullptr),
        &std::free);
    if (!atom)
        return;
    m_connection = connection;
    m_selection = atom->atom;
    m_x11 = true;
    m_active = queryOwner();

    // XFixes reports every change of the selection's owner: a compositor that starts, ends or
    // crashes.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        std::free(
            xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
        m_notifyEvent = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        xcb_xfixes_select_selection_input(connection, root, m_selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

CompositorWatch::~CompositorWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CompositorWatch::queryOwner() const
{
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

QPoint CompositorWatch::windowPosition(const QWidget* window) const
{
    if (!m_x11 || !window->testAttribute(Qt::WA_WState_Created))
        return window->pos();
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    const xcb_window_t root = rootWindow(connection, defaultScreen());
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, xcb_window_t(window->winId()), root, 0, 0),
            nullptr),
        &std::free);
    return reply ? QPoint(reply->dst_x, reply->dst_y) : window->pos();
}

bool CompositorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_x11 || m_notifyEvent == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != m_notifyEvent)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection != m_selection)
        return false;
    const bool active = notify->owner != XCB_WINDOW_NONE;
    if (active != m_active) {
        m_active = active;
        emit activeChanged(active);
    }
    return false; // Qt watches the same selection for its own purposes
}
