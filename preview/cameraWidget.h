#pragma once

#include <QWidget>

class LocalPlaybackHost;

namespace media {
class OzraScreenCastWidget;
}

// The preview window. Stand-in for the full window: it hosts the cast view
// (the one OzraScreenCastWidget, a child kept for the window's lifetime, which
// every source's sessions report to), follows the hub's window-size
// requests, owns the camera switch and handles the hub signals the shell
// relies on. Its form, menus, overlays, microphone controls and local
// playback controls are not built; local playback itself runs through its
// LocalPlaybackHost (start, switch, pause, stop of playlist entries).
//
// Threads: GUI thread only.
class cameraWidget : public QWidget {
    Q_OBJECT

public:
    explicit cameraWidget(QWidget* parent = nullptr);
    ~cameraWidget() override;
    cameraWidget(const cameraWidget&) = delete;
    cameraWidget& operator=(const cameraWidget&) = delete;
    cameraWidget(cameraWidget&&) = delete;
    cameraWidget& operator=(cameraWidget&&) = delete;

    media::OzraScreenCastWidget* castView() const { return castView_; }
    LocalPlaybackHost* localPlayback() const { return localPlayback_; }

public slots:
    void onPlayTotalVideo();
    void onConfirm();
    // The camera switch: inverts the process-wide virtualCameraEnabled (and
    // the stored default written at shutdown) and turns the camera library's
    // output on or off to match.
    void vcamSlotsSwitcher();
    // Brings the camera library's output in line with the switch (hub
    // updateVcamStatusLabelSig: after the start-up load and at each cast
    // start).
    void onUpdateLiveLogo();
    // Resizes the window for a requested view size; a non-positive size
    // (the full-screen requests) leaves the size alone.
    void changeWindowSize(int width, int height, bool isRotate);

private:
    media::OzraScreenCastWidget* castView_ = nullptr;  // child
    LocalPlaybackHost* localPlayback_ = nullptr;       // child
};

// The process-wide preview window (may be null). GUI thread.
cameraWidget* previewWindow();
void setPreviewWindow(cameraWidget* window);
