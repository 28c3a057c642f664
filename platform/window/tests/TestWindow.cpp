/*
 * Puts windows with a known title and owner on an X server, sends them key events and waits for
 * windows to appear, for the tests of window search and message box. Windows are created over one
 * connection that stays open for the whole process, while each key goes out over a short
 * connection of its own. Waiting goes through DesktopWindows, the same search the tests examine,
 * and matches both title and process id. Requests in xcb are only queued, so the creating and
 * sending helpers end with a round trip before they report success.
 */
#include "platform/window/tests/TestWindow.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <unistd.h>
#include <xcb/xcb.h>

#include "platform/window/DesktopWindows.h"

namespace platform::testing {
namespace {

// Creates the atom if the server does not know it yet, since only_if_exists is 0. It waits for the
// reply, and a failed connection gives XCB_ATOM_NONE.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Format 8 makes the length a count of bytes, so UTF-8 text passes through unchanged and without a
// terminating null.
void setText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
             xcb_atom_t type, const std::string& text) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                        static_cast<std::uint32_t>(text.size()), text.data());
}

}  // namespace

bool showTestWindow(const std::string& title, bool mapped) {
    // Kept open for the life of the process: closing it would destroy the window.
    static xcb_connection_t* connection = nullptr;
    // A failed attempt leaves the pointer null, so the next call tries again. After a success
    // DISPLAY is not read any more: later windows go to the server of the first one.
    if (connection == nullptr) {
        connection = xcb_connect(nullptr, nullptr);
        // xcb_connect returns an object even on failure, and that object has to be released with
        // xcb_disconnect too.
        if (xcb_connection_has_error(connection) != 0) {
            xcb_disconnect(connection);
            connection = nullptr;
            return false;
        }
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // The id is chosen on the client side, so the requests below can name the window without
    // waiting for the server.
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t background = screen->white_pixel;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 40, 40, 320, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &background);
    setText(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    // The title is set a second time as UTF-8, because the STRING type of WM_NAME is defined for
    // Latin-1 and cannot properly carry a title such as "Setup — 安装".
    setText(connection, window, internAtom(connection, "_NET_WM_NAME"),
            internAtom(connection, "UTF8_STRING"), title);
    // Zero-filled and passed one byte short, so the name stays terminated even if gethostname cuts
    // it off.
    char host[256] = {};
    gethostname(host, sizeof(host) - 1);
    setText(connection, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
    // Format 32 with a count of 1 reads exactly four bytes, hence the fixed-width copy.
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
    // Plain xcb, as the rest of these helpers: the box under test is the
    // only Xlib client of the process.
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    // Both ends are included: keycodes 8 to 255 make 248, which still fits the 8-bit count of the
    // request.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection,
        xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr);
    // 0 can stand for "not found" because X keycodes start at 8.
    xcb_keycode_t keycode = 0;
    if (mapping != nullptr) {
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        const int perCode = mapping->keysyms_per_keycode;
        for (int code = 0; code < count && keycode == 0; ++code) {
            for (int k = 0; k < perCode; ++k) {
                // The reply is a flat table with perCode symbols for each keycode. With perCode 7
                // and min_keycode 8, symbol 16 lies in row 2 and belongs to keycode 10.
                if (symbols[code * perCode + k] == keysym) {
                    keycode = static_cast<xcb_keycode_t>(setup->min_keycode + code);
                    break;
                }
            }
        }
        std::free(mapping);
    }
    bool sent = keycode != 0;
    for (const std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
        if (!sent) {
            break;
        }
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = keycode;
        event.time = XCB_CURRENT_TIME;
        event.root = root;
        event.event = window;
        event.child = XCB_NONE;
        event.same_screen = 1;
        const auto* bytes = reinterpret_cast<const char*>(&event);
        if (type == XCB_KEY_PRESS) {
            // The checked form waits for the server's verdict, so a window that no longer exists
            // turns up as an error here and the release is not sent.
            xcb_generic_error_t* error = xcb_request_check(
                connection,
                xcb_send_event_checked(connection, 1, window, XCB_EVENT_MASK_KEY_PRESS, bytes));
            sent = error == nullptr;
            std::free(error);
        } else {
            // The press may have closed the window already.
            xcb_send_event(connection, 1, window, XCB_EVENT_MASK_KEY_RELEASE, bytes);
        }
    }
    // Pushes the queued release out to the server and waits until it has been handled;
    // disconnecting straight away could drop it.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // An error for the release alone does not count, since it arrives as an event and leaves the
    // connection intact.
    sent = sent && xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return sent;
}

// Polls every 20 ms and keeps trying to connect as long as there is no connection, so it may be
// called before the server answers. With a bound of zero it returns 0 without looking.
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
