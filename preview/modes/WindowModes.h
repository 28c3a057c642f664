#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;
class Ui_cameraWidget;

// The preview window's two modes and its layout in each: normal (the
// picture plus the 35-pixel title bar) and maximised (the window covers its
// screen, the picture is fitted to it and the title bar shows only while the
// pointer is near the top). changeWindowSize lays the window out for a new
// picture size (width > 0), the restored normal window (-1) or a maximised
// layout (0, with the height as the reason: -3 crop toggled, -4 reset, -5
// rotated, -6 a new local-media frame, anything else a mode switch). It runs
// under the frame-data lock, widget moves included, so the render loops and
// frame publishers wait until the window is laid out again. The arithmetic
// is in preview/layout/PreviewGeometry.
//
// The mode is mirrored into localmedia::previewWindowMaximized for the
// local-media renderer and the playlist; every change is announced through
// maxStateChanged.
//
// Threads: GUI thread only.
namespace preview {

class PreviewOverlays;

class WindowModes : public QObject {
    Q_OBJECT

public:
    // A child of `window`; `ui` and `overlays` outlive it. Stores the
    // window's geometry as the one to restore.
    WindowModes(QWidget& window, Ui_cameraWidget& ui, PreviewOverlays& overlays);

    bool maximised() const { return isMaxMode_; }
    QRect normalGeometry() const { return normalGeometry_; }
    // The frame-rate label's size after its last fit (kept by the layouts).
    void setFpsLabelSize(QSize size) { fpsLabelSize_ = size; }
    QSize fpsLabelSize() const { return fpsLabelSize_; }

    void changeWindowSize(int windowWidth, int windowHeight);
    // The mode switches: the maximise button (ignored before the picture's
    // geometry is known), the normal button (and Escape, and the floating
    // menu's exit), the double click (toggles; ignored before the geometry
    // is known).
    void enterMaxMode();
    void leaveMaxMode();
    void toggleMaxMode();

    // The pointer is at height `y` of the window (a move, enter or leave on
    // a watched object): in maximised mode the title bar shows for 0..34;
    // for local media the playback bar shows within the bottom 50 pixels.
    void revealForPointer(int y, bool localMedia);

signals:
    void maxStateChanged(bool maximised);

private:
    void setMaximised(bool on);
    void layOutNormal(int w, int h);
    void layOutPlayback(int x, int y, int barY, int panelY);
    void showNormalTitleBar();

    QWidget& window_;
    Ui_cameraWidget& ui_;
    PreviewOverlays& overlays_;
    bool isMaxMode_ = false;
    QRect normalGeometry_;
    QSize fpsLabelSize_{0, 0};
};

}  // namespace preview
