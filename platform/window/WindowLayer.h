#pragma once

#include <vector>

class QWidget;

// Keeping a top-level window above the others ("keep on top"), in the
// system's terms: a window is kept on top or returned among the normal
// windows, its position and size unchanged and without activating it.
//
// The real layer sets Qt's stay-on-top hint. On a window that is already
// shown it does so on the native window only (no hide and re-show); the
// platform plugin then asks the window manager for the "above" state
// (_NET_WM_STATE_ABOVE under X11). A window manager that does not honour it
// leaves the window where it is; nothing reports that.
//
// Tests install a RecordingWindowLayer, which records every request and
// answers isKeptOnTop() from what it recorded.
//
// Threads: GUI thread only.
namespace platform {

class WindowLayer {
public:
    virtual ~WindowLayer() = default;
    // False when `window` is not a top-level window.
    virtual bool setKeptOnTop(QWidget& window, bool onTop) = 0;
    virtual bool isKeptOnTop(const QWidget& window) const = 0;
};

// The layer in use: the installed one, else the real one.
WindowLayer& windowLayer();
// Replaces the layer for the process (tests); null restores the real one.
// The caller keeps ownership and keeps the object alive while installed.
void installWindowLayer(WindowLayer* layer);

// The stay-on-top hint of Qt.
class QtWindowLayer final : public WindowLayer {
public:
    bool setKeptOnTop(QWidget& window, bool onTop) override;
    bool isKeptOnTop(const QWidget& window) const override;
};

// Records requests instead of making them.
class RecordingWindowLayer final : public WindowLayer {
public:
    struct Request {
        const QWidget* window = nullptr;
        bool onTop = false;
    };

    bool setKeptOnTop(QWidget& window, bool onTop) override;
    bool isKeptOnTop(const QWidget& window) const override;
    const std::vector<Request>& requests() const { return requests_; }
    void clear() { requests_.clear(); }

private:
    std::vector<Request> requests_;
};

}  // namespace platform
