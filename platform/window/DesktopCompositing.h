#pragma once

#include <optional>

#include <QObject>

// Whether the desktop composites the program's windows: only a compositing
// manager blends a translucent window with what lies beneath it. Without
// one, the transparent pixels of a window with a translucent background show
// black, so such windows draw themselves opaque and keep to their visible
// parts (ui/kit/CompositingFallback).
//
// Under X11 a compositing manager owns the selection "_NET_WM_CM_S<screen>"
// of the default screen; the watcher asks the X server for its owner at
// start and follows the owner's changes through the XFixes extension (a
// compositor starting or ending later). Other platforms (Wayland, the
// offscreen platform of tests) always composite.
//
// Threads: GUI thread only; made on first use, after the QGuiApplication.
namespace platform {

class DesktopCompositing : public QObject {
    Q_OBJECT

public:
    // The process's watcher.
    static DesktopCompositing& instance();

    bool active() const;
    // Tests: fixes the answer (and announces a change); nullopt goes back to
    // the X server's.
    void setOverride(std::optional<bool> active);

signals:
    void activeChanged(bool active);

private:
    class Watcher;

    DesktopCompositing();
    ~DesktopCompositing() override;
    void ownerChanged(bool active);

    Watcher* watcher_ = nullptr;  // owned; null off X11
    bool serverActive_ = true;
    std::optional<bool> override_;
};

}  // namespace platform
