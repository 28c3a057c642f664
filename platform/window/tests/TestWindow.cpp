#include "platform/window/tests/TestWindow.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <X11/Xlib.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "platform/window/DesktopWindows.h"

namespace platform::testing {
namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void setText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
             xcb_atom_t type, const std::string& text) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                        static_cast<std::uint32_t>(text.size()), text.data());
}

}  // namespace

bool showTestWindow(const std::string& title, bool mapped) {
    // Kept open for the life of the process: closing it would destroy the window.
    static xcb_connection_t* connection = nullptr;
    if (connection == nullptr) {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection) != 0) {
            xcb_disconnect(connection);
            connection = nullptr;
            return false;
        }
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t background = screen->white_pixel;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 40, 40, 320, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &background);
    setText(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    setText(connection, window, internAtom(connection, "_NET_WM_NAME"),
            internAtom(connection, "UTF8_STRING"), title);
    char host[256] = {};
    gethostname(host, sizeof(host) - 1);
    setText(connection, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        internAtom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    if (mapped) {
        xcb_map_window(connection, window);
    }
    // A round trip: everything above has reached the server.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return xcb_connection_has_error(connection) == 0;
}

bool sendKeyToWindow(const std::string& display, std::uint32_t window, unsigned long keysym) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) {
        return false;
    }
    XEvent event{};
    event.xkey.display = connection;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(connection);
    event.xkey.subwindow = 0;
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(connection, keysym);
    bool sent = event.xkey.keycode != 0;
    event.type = KeyPress;
    sent = sent && XSendEvent(connection, window, True, KeyPressMask, &event) != 0;
    event.type = KeyRelease;
    sent = sent && XSendEvent(connection, window, True, KeyReleaseMask, &event) != 0;
    XSync(connection, False);
    XCloseDisplay(connection);
    return sent;
}

std::uint32_t waitForWindow(const std::string& title, pid_t pid, std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::unique_ptr<DesktopWindows> windows;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!windows) {
            windows = DesktopWindows::connect();
        }
        if (windows) {
            for (const DesktopWindow& window : windows->visibleTopLevelWindows()) {
                if (window.title == title && window.pid == pid) {
                    return window.id;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

}  // namespace platform::testing
