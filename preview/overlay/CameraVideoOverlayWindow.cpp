#include "preview/overlay/CameraVideoOverlayWindow.h"

#include <QPaintEvent>
#include <QPainter>

CameraVideoOverlayWindow::CameraVideoOverlayWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("cameraVideoOverlayWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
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
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
}
