/*
 * Keeps a current answer to whether a compositing manager is running and signals when that answer
 * changes. The first call of instance() builds the object, which borrows Qt's X connection and
 * gives it to a Watcher. The Watcher subscribes to changes of the selection's owner and filters
 * Qt's native events for them; each notice is queued to ownerChanged(), which asks the server
 * again. active() lays the override over the server's answer, and both paths that change either
 * value compare the combined result before and after. Off X11 there is no Watcher and the server's
 * answer stays true.
 */
#include "platform/window/DesktopCompositing.h"

#include <cstdlib>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>

namespace platform {

namespace {

// The atom of the compositing manager's selection on `screen`.
xcb_atom_t compositorSelection(xcb_connection_t* connection, int screen) {
    // Screen 0 gives "_NET_WM_CM_S0". The atom is created when it does not exist yet, so the
    // selection can be watched before any compositor has started.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return XCB_NONE;
    }
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// Walks the screens of the connection setup, counting along; a number beyond the last screen gives
// XCB_NONE.
xcb_window_t rootOf(xcb_connection_t* connection, int screen) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i) {
        if (i == screen) {
            return it.data->root;
        }
    }
    return XCB_NONE;
}

}  // namespace

// The X11 side: the selection's owner, and XFixes notices of its changes
// read from Qt's own connection.
class DesktopCompositing::Watcher final : public QAbstractNativeEventFilter {
public:
    // Each early return leaves following_ false: no notices arrive, but ownerExists() can still be
    // asked once the atom is known.
    Watcher(DesktopCompositing& owner, xcb_connection_t* connection, int screen)
        : owner_(owner), connection_(connection) {
        selection_ = compositorSelection(connection_, screen);
        const xcb_window_t root = rootOf(connection_, screen);
        // This data belongs to xcb's cache and must not be freed, unlike the replies in this
        // class.
        const xcb_query_extension_reply_t* extension =
            xcb_get_extension_data(connection_, &xcb_xfixes_id);
        if (selection_ == XCB_NONE || root == XCB_NONE || extension == nullptr ||
            !extension->present) {
            return;
        }
        // XFixes expects a client to negotiate the version before its other requests; selection
        // notices are there from version 1.
        xcb_xfixes_query_version_reply_t* version = xcb_xfixes_query_version_reply(
            connection_, xcb_xfixes_query_version(connection_, 1, 0), nullptr);
        if (version == nullptr) {
            return;
        }
        std::free(version);
        // The server assigns extension event numbers at run time, so the code is the extension's
        // base plus the notice's offset.
        notifyEvent_ = extension->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        // The last two masks report a compositor whose window or connection went away without
        // another owner taking the selection.
        xcb_xfixes_select_selection_input(
            connection_, root, selection_,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        // The request has no reply to wait for, so without a flush it could sit in xcb's output
        // buffer.
        xcb_flush(connection_);
        QCoreApplication::instance()->installNativeEventFilter(this);
        following_ = true;
    }
    // The application can already be gone, since the owning object is its child and is destroyed
    // with it.
    ~Watcher() override {
        if (following_ && QCoreApplication::instance() != nullptr) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // Asks the server and waits for the reply. When the atom or the reply is missing the answer is
    // true, so a failure counts as composited.
    bool ownerExists() const {
        if (selection_ == XCB_NONE) {
            return true;
        }
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
        if (reply == nullptr) {
            return true;
        }
        const bool exists = reply->owner != XCB_NONE;
        std::free(reply);
        return exists;
    }

    // Returns false on every path, so Qt and other filters still get the event.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || message == nullptr) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client through SendEvent; masking it leaves the
        // event number.
        if ((event->response_type & 0x7f) != notifyEvent_) {
            return false;
        }
        const auto* notify = static_cast<const xcb_xfixes_selection_notify_event_t*>(message);
        if (notify->selection != selection_) {
            return false;
        }
        // Answered from the event loop: the filter runs inside Qt's event
        // dispatching.
        QPointer<DesktopCompositing> owner(&owner_);
        const bool active = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
                            notify->owner != XCB_NONE;
        // The lambda checks a QPointer because the object may be destroyed before the queued call
        // runs.
        QMetaObject::invokeMethod(
            &owner_,
            [owner, active] {
                if (owner) {
                    owner->ownerChanged(active);
                }
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    DesktopCompositing& owner_;
    // Borrowed from Qt, so it is never disconnected here.
    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t selection_ = XCB_NONE;
    int notifyEvent_ = -1;
    bool following_ = false;
};

DesktopCompositing& DesktopCompositing::instance() {
    // A child of the application object: it goes with it, and a later
    // application gets its own.
    static QPointer<DesktopCompositing> watcher;
    // The QPointer turns null when the application deletes its child, which is what lets a later
    // application get a new object.
    if (watcher.isNull()) {
        watcher = new DesktopCompositing();
        watcher->setParent(QCoreApplication::instance());
    }
    return *watcher;
}

DesktopCompositing::DesktopCompositing() {
    auto* application = qGuiApp;
    if (application == nullptr) {
        return;
    }
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    // Qt's default screen is the DISPLAY's screen number.
    int screen = 0;
    // ":0.1" has its dot after the colon and gives screen 1; in "my.host:0" the dot belongs to the
    // host name and the screen stays 0.
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    const int colon = display.lastIndexOf(':');
    if (dot > colon && colon >= 0) {
        screen = display.mid(dot + 1).toInt();
    }
    // The Watcher subscribes before the owner is first asked for, so a change between the two
    // steps still brings a notice.
    watcher_ = new Watcher(*this, x11->connection(), screen);
    serverActive_ = watcher_->ownerExists();
}

DesktopCompositing::~DesktopCompositing() {
    delete watcher_;
}

bool DesktopCompositing::active() const {
    return override_.value_or(serverActive_);
}

// Signals only when the combined answer changes: overriding with true while the server's answer is
// true emits nothing.
void DesktopCompositing::setOverride(std::optional<bool> active) {
    const bool before = this->active();
    override_ = active;
    if (this->active() != before) {
        emit activeChanged(this->active());
    }
}

void DesktopCompositing::ownerChanged(bool active) {
    const bool before = this->active();
    // The notice says what happened; the server is asked again in case
    // several changes came in a row.
    serverActive_ = watcher_ != nullptr ? watcher_->ownerExists() : active;
    // With an override set both values are equal, so the server's new state is stored silently and
    // shows once the override is lifted.
    if (this->active() != before) {
        emit activeChanged(this->active());
    }
}

}  // namespace platform
