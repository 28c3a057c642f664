/*
 * Lists the visible top-level windows of the desktop with their process and title, over an X
 * connection of its own. connect() opens the connection and finds the root window, and the
 * constructor looks up the atoms that the later property queries need. visibleTopLevelWindows()
 * then walks the root's children, finds the client window inside each frame and reads the
 * properties from that client. Every query waits for its reply, and windows may vanish between two
 * queries, so a missing reply means skipping the window or leaving a value empty.
 */
#include "platform/window/DesktopWindows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <unistd.h>
#include <xcb/xcb.h>

namespace platform {
namespace {

// Replies are allocated by xcb and freed by the caller.
template <typename Reply>
struct ReplyPtr {
    // Takes ownership of a reply, null included, and releases it with std::free because xcb
    // allocates with malloc. Copying and moving are deleted so that no reply is freed twice. Test
    // the object before using the arrow, which does not check for null.
    explicit ReplyPtr(Reply* reply) : reply_(reply) {}
    ~ReplyPtr() { std::free(reply_); }
    ReplyPtr(const ReplyPtr&) = delete;
    ReplyPtr& operator=(const ReplyPtr&) = delete;
    ReplyPtr(ReplyPtr&&) = delete;
    ReplyPtr& operator=(ReplyPtr&&) = delete;
    Reply* operator->() const { return reply_; }
    explicit operator bool() const { return reply_ != nullptr; }
    Reply* get() const { return reply_; }

private:
    Reply* reply_;
};

// A frame of a reparenting window manager holds its client at most this
// deep; deeper nesting is not searched.
constexpr int kClientSearchDepth = 3;

// Latin-1 codes equal the first 256 Unicode code points, so each byte from 0x80 up becomes two:
// 0xE9 gives 0xC3 0xA9. The loop variable must be unsigned, or such bytes could be negative and
// pass as ASCII.
std::string latin1ToUtf8(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::unique_ptr<DesktopWindows> DesktopWindows::connect() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        return nullptr;
    }
    int screenNumber = 0;
    // xcb_connect returns an object even on failure, so the error is asked for separately and the
    // failed connection still has to be disconnected. It also stores the screen number that the
    // display string names.
    xcb_connection_t* connection = xcb_connect(display, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    // Nothing remains when the screen number lies beyond the last screen; data must not be read
    // then.
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // The constructor is private, which rules out make_unique. From here the object owns the
    // connection and its destructor closes it.
    return std::unique_ptr<DesktopWindows>(new DesktopWindows(connection, screens.data->root));
}

DesktopWindows::DesktopWindows(xcb_connection_t* connection, std::uint32_t root)
    : connection_(connection), root_(root) {
    // The buffer is zeroed and its last byte withheld, so the name is terminated even when cut. If
    // the call fails hostName_ stays empty, and windowPid() then gives 0 for windows that name a
    // machine.
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) == 0) {
        hostName_ = host;
    }
    wmState_ = atom("WM_STATE");
    netWmPid_ = atom("_NET_WM_PID");
    netWmName_ = atom("_NET_WM_NAME");
    utf8String_ = atom("UTF8_STRING");
}

DesktopWindows::~DesktopWindows() {
    xcb_disconnect(connection_);
}

// Creates the atom when the server does not know it yet; a failed request gives XCB_ATOM_NONE.
std::uint32_t DesktopWindows::atom(const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    ReplyPtr reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

// Asks for zero bytes of the value, since the type in the reply is enough: it is None when the
// window lacks the property.
bool DesktopWindows::hasProperty(std::uint32_t window, std::uint32_t property) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
    ReplyPtr reply(xcb_get_property_reply(connection_, cookie, nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}

// Gives an empty string when the property is missing, has another type or is not made of bytes.
// The length in the request counts units of four bytes, so 16384 stands for 65536 bytes.
std::string DesktopWindows::textProperty(std::uint32_t window, std::uint32_t property,
                                         std::uint32_t type) {
    // Titles longer than 64 KiB are cut.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, window, property, type, 0, 16384);
    ReplyPtr reply(xcb_get_property_reply(connection_, cookie, nullptr));
    if (!reply || reply->type != type || reply->format != 8) {
        return {};
    }
    // The value is not null-terminated, so the string is built from the reported length.
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    return std::string(bytes, static_cast<std::size_t>(std::max(length, 0)));
}

// Gives 0 whenever the process cannot be told: no property, a wrong type or size, another machine,
// or a number out of range.
pid_t DesktopWindows::windowPid(std::uint32_t window) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, window, netWmPid_, XCB_ATOM_CARDINAL, 0, 1);
    ReplyPtr reply(xcb_get_property_reply(connection_, cookie, nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 4) {
        return 0;
    }
    std::uint32_t pid = 0;
    std::memcpy(&pid, xcb_get_property_value(reply.get()), sizeof(pid));
    // A process id means something only on the machine the client runs on.
    const std::string machine = textProperty(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING);
    // A window that names no machine is taken as local. The comparison is exact, so a client that
    // writes its host name in another form gets 0.
    if (!machine.empty() && machine != hostName_) {
        return 0;
    }
    // A larger value would turn negative in a signed 32-bit pid_t, and negative ids have special
    // meanings in calls such as kill.
    return pid <= 0x7fffffffu ? static_cast<pid_t>(pid) : 0;
}

// Prefers the UTF-8 title and falls back to the older property when that is empty. The fallback
// accepts the STRING type alone, so a title stored in another encoding gives an empty string.
std::string DesktopWindows::windowTitle(std::uint32_t window) {
    std::string title = textProperty(window, netWmName_, utf8String_);
    if (title.empty()) {
        title = latin1ToUtf8(textProperty(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
    }
    return title;
}

// Searches level by level, so the match nearest the frame wins. With a depth of 3 it tests the
// frame itself, its children and its grandchildren.
std::uint32_t DesktopWindows::clientWindowOf(std::uint32_t frame) {
    std::vector<std::uint32_t> level{frame};
    for (int depth = 0; depth < kClientSearchDepth && !level.empty(); ++depth) {
        std::vector<std::uint32_t> next;
        for (std::uint32_t window : level) {
            if (hasProperty(window, wmState_)) {
                return window;
            }
            ReplyPtr tree(
                xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
            // The window may have been destroyed since its parent was listed; its siblings are
            // still searched.
            if (!tree) {
                continue;
            }
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            next.insert(next.end(), children,
                        children + xcb_query_tree_children_length(tree.get()));
        }
        level = std::move(next);
    }
    // Override-redirect windows (splash screens) carry no WM_STATE.
    return frame;
}

std::vector<DesktopWindow> DesktopWindows::visibleTopLevelWindows() {
    std::vector<DesktopWindow> windows;
    // A broken X connection does not recover, so every later call on this object also gives an
    // empty list.
    if (xcb_connection_has_error(connection_) != 0) {
        return windows;
    }
    ReplyPtr tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) {
        return windows;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // The tree lists children bottom to top.
    for (int i = count - 1; i >= 0; --i) {
        ReplyPtr attributes(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
        // Viewable means that the window and all its ancestors are mapped, which leaves out hidden
        // windows and those gone since the listing.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
            continue;
        }
        // Visibility was tested on the frame, but the id, process and title come from the client,
        // because a frame belongs to the window manager and not to the program inside it.
        const std::uint32_t client = clientWindowOf(children[i]);
        DesktopWindow window;
        window.id = client;
        window.pid = windowPid(client);
        window.title = windowTitle(client);
        windows.push_back(std::move(window));
    }
    return windows;
}

}  // namespace platform
