/*
 * Watches the application's raw X11 events for WM_DELETE_WINDOW sent to one window and, while a
 * modal dialog is open, swallows it and queues onClose_ instead. The constructor looks up both
 * atoms and installs the filter only when there is an X11 connection. Other events return false
 * and go on to Qt.
 */
#include "app/ui/close_request_filter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <xcb/xcb.h>

namespace tarvox {

namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    // The 1 asks for an existing atom only; a name the server does not know gives XCB_ATOM_NONE.
    // The reply is the caller's to free.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

}  // namespace

CloseRequestFilter::CloseRequestFilter(QWidget* window, std::function<void()> onClose)
    : window_(window), onClose_(std::move(onClose)) {
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) return;
    protocols_ = InternAtom(connection, "WM_PROTOCOLS");
    deleteWindow_ = InternAtom(connection, "WM_DELETE_WINDOW");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CloseRequestFilter::~CloseRequestFilter() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CloseRequestFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || protocols_ == 0 || window_ == nullptr) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client: 0xa1 & 0x7f is 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32 || client->type != protocols_ || client->data.data32[0] != deleteWindow_) return false;
    // winId() would create a native window where there is none, so the attribute is tested first.
    if (!window_->testAttribute(Qt::WA_WState_Created) || client->window != window_->winId()) return false;
    // Without a modal dialog Qt closes the window itself.
    if (QApplication::activeModalWidget() == nullptr) return false;
    // With the window as context, the call is dropped if the window goes first.
    QMetaObject::invokeMethod(
        window_,
        [callback = onClose_] {
            if (callback) callback();
        },
        Qt::QueuedConnection);
    return true;
}

}  // namespace tarvox
