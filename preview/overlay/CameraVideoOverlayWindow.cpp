/*
 * Sets up a see-through tool window that takes neither focus nor input, and clears its own
 * background on each paint so that only its children remain visible. It starts hidden; its owner
 * decides when it shows.
 */
#include "preview/overlay/CameraVideoOverlayWindow.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/kit/CompositingFallback.h"

CameraVideoOverlayWindow::CameraVideoOverlayWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("cameraVideoOverlayWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // Showing the overlay must not take activation away from the window beneath it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral(
        "QWidget#cameraVideoOverlayWindow {  background: transparent; border: none;}"));
    hide();
}

CameraVideoOverlayWindow::~CameraVideoOverlayWindow() = default;

void CameraVideoOverlayWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // Source mode replaces the pixels, alpha included. With the default blending, a transparent
    // fill would change nothing and old content would stay.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Without a compositor only the shown children's parts of the window
    // are on screen, on an opaque dark ground.
    painter.fillRect(event->rect(), CompositingFallback::opaqueWindows() ? QColor(32, 35, 41)
                                                                         : QColor(Qt::transparent));
}
