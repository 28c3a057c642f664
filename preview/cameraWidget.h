#pragma once

#include <QWidget>

// The preview window. Stand-in: a hidden top-level window with the hub
// handlers the shell relies on; it shows no cast (no cast view exists in this
// build) and says so in the log when asked to play. GUI thread.
class cameraWidget : public QWidget {
    Q_OBJECT

public:
    explicit cameraWidget(QWidget* parent = nullptr);
    ~cameraWidget() override;
    cameraWidget(const cameraWidget&) = delete;
    cameraWidget& operator=(const cameraWidget&) = delete;
    cameraWidget(cameraWidget&&) = delete;
    cameraWidget& operator=(cameraWidget&&) = delete;

public slots:
    void onPlayTotalVideo();
    void onConfirm();
};

// The process-wide preview window (may be null). GUI thread.
cameraWidget* previewWindow();
void setPreviewWindow(cameraWidget* window);
