#pragma once

#include <QWidget>

// The transparent, frameless tool window that the preview window keeps
// exactly over itself. It lets every mouse event through and paints
// nothing of its own, so only its children show: the frame-rate label, the
// 16:9 badge, the push status notice, the busy spinner and the stream-mode
// notice float above the cast picture.
//
// Threads: GUI thread only.
class CameraVideoOverlayWindow : public QWidget {
    Q_OBJECT

public:
    explicit CameraVideoOverlayWindow(QWidget* parent = nullptr);
    ~CameraVideoOverlayWindow() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
