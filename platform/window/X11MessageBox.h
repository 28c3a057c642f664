#pragma once

#include <string>

#include "platform/window/MessagePrompt.h"

namespace platform {

// The message box drawn on an X server: a small always-on-top dialog window
// with a red error sign, the text wrapped to a readable width (Latin and
// Chinese text from the fonts fontconfig offers) and the buttons along the
// bottom. Keys: Enter or Space presses the focused button, Tab and the arrow
// keys move the focus, Escape or closing the window answers Cancel (OK for
// an OK-only message). The window carries _NET_WM_PID, so other programs can
// tell whose it is.
//
// ask() answers NotAsked when the server cannot be reached or the
// connection breaks while the box is open. The process keeps its connection
// to the server from one box to the next.
// Threads: any; one box at a time in the process (ask() waits for a box
// that another thread shows), modal to the calling thread.
class X11MessageBox : public MessagePrompt {
public:
    // `displayName`: as in DISPLAY (":0").
    explicit X11MessageBox(std::string displayName);

    PromptAnswer ask(const PromptMessage& message) override;

private:
    const std::string displayName_;
};

}  // namespace platform
