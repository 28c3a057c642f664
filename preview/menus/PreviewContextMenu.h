#pragma once

#include <QPoint>

class cameraWidget;

// The preview window's right-click menu, built afresh on every opening as
// the window's child "previewContextMenu" (it frees itself after it hides):
// one row per command, in this order: camera switch, rotate, 16:9 crop (not
// for local media), speaker mute, microphone mute, push (only during a
// cast; its text by the push state), frame rate, full screen or its exit,
// reset, loop mode (local media only), end the cast. Each row shows the
// state it switches (muted, camera on, ...), and its width fits the widest
// text (at least 150 pixels). A chosen row closes the menu and then runs
// the window's own command.
//
// Threads: GUI thread only.
namespace preview {

void showPreviewContextMenu(cameraWidget& window, QPoint globalPosition);

}  // namespace preview
