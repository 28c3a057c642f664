#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

struct xcb_connection_t;

namespace platform {

// One top-level window of some program on the desktop.
struct DesktopWindow {
    std::uint32_t id = 0;
    pid_t pid = 0;      // the owning process, 0 when the window does not say
    std::string title;  // UTF-8
};

// A look at the windows of other programs through the X server named by
// DISPLAY. Without a display (none set, or the server cannot be reached)
// connect() gives nothing and callers see no windows at all.
//
// A window's process is the one its client names in _NET_WM_PID, taken only
// when the window's WM_CLIENT_MACHINE, if present, is this host. With a
// reparenting window manager the client window inside each frame is found
// through its WM_STATE property.
// Threads: one thread at a time per object.
class DesktopWindows {
public:
    // Nothing when there is no display to connect to.
    static std::unique_ptr<DesktopWindows> connect();
    ~DesktopWindows();
    DesktopWindows(const DesktopWindows&) = delete;
    DesktopWindows& operator=(const DesktopWindows&) = delete;
    DesktopWindows(DesktopWindows&&) = delete;
    DesktopWindows& operator=(DesktopWindows&&) = delete;

    // The viewable top-level windows, topmost first. Empty when the
    // connection has broken.
    std::vector<DesktopWindow> visibleTopLevelWindows();

private:
    DesktopWindows(xcb_connection_t* connection, std::uint32_t root);
    std::uint32_t atom(const char* name);
    std::uint32_t clientWindowOf(std::uint32_t frame);
    bool hasProperty(std::uint32_t window, std::uint32_t property);
    std::string textProperty(std::uint32_t window, std::uint32_t property, std::uint32_t type);
    pid_t windowPid(std::uint32_t window);
    std::string windowTitle(std::uint32_t window);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::string hostName_;
    std::uint32_t wmState_ = 0;
    std::uint32_t netWmPid_ = 0;
    std::uint32_t netWmName_ = 0;
    std::uint32_t utf8String_ = 0;
};

}  // namespace platform
