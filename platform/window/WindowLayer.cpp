#include "platform/window/WindowLayer.h"

#include <QWidget>
#include <QWindow>

namespace platform {

namespace {
WindowLayer* installedLayer = nullptr;  // GUI thread only.
}  // namespace

WindowLayer& windowLayer() {
    static QtWindowLayer real;
    return installedLayer != nullptr ? *installedLayer : real;
}

void installWindowLayer(WindowLayer* layer) {
    installedLayer = layer;
}

bool QtWindowLayer::setKeptOnTop(QWidget& window, bool onTop) {
    if (!window.isWindow()) {
        return false;
    }
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    QWindow* native = window.windowHandle();
    if (native == nullptr || !window.isVisible()) {
        // Not shown yet: the hint is applied when the native window is made.
        window.setWindowFlags(flags);
        return true;
    }
    // QWidget::setWindowFlags would hide a shown window; the widget's copy
    // of the flags is overridden and the native window changed in place.
    window.overrideWindowFlags(flags);
    native->setFlag(Qt::WindowStaysOnTopHint, onTop);
    return true;
}

bool QtWindowLayer::isKeptOnTop(const QWidget& window) const {
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool RecordingWindowLayer::setKeptOnTop(QWidget& window, bool onTop) {
    if (!window.isWindow()) {
        return false;
    }
    requests_.push_back({&window, onTop});
    return true;
}

bool RecordingWindowLayer::isKeptOnTop(const QWidget& window) const {
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
        if (it->window == &window) {
            return it->onTop;
        }
    }
    return false;
}

}  // namespace platform
