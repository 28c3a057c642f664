#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include <sys/types.h>

namespace platform::testing {

// Opens a top-level window titled `title` on the X server named by DISPLAY,
// labelled with this process's id and host as toolkits do, mapped when
// `mapped`. Returns once the server has processed it; the window lives until
// the process ends. False without a display.
bool showTestWindow(const std::string& title, bool mapped = true);

// Sends a press and release of the key `keysym` (an X key symbol, e.g.
// XK_Escape = 0xff1b) to `window` on `display`.
bool sendKeyToWindow(const std::string& display, std::uint32_t window, unsigned long keysym);

// Waits, at most `bound`, until the display named by DISPLAY shows a visible
// top-level window titled `title` that process `pid` owns; its id, or 0.
std::uint32_t waitForWindow(const std::string& title, pid_t pid, std::chrono::seconds bound);

}  // namespace platform::testing
