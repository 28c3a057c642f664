#pragma once

#include <QObject>

class CameraVideoOverlayWindow;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QTimer;
class QWidget;
class RoundedStatusOverlayLabel;
class Ui_cameraWidget;

// What floats over the preview window's picture, and where: the overlay
// window (a transparent tool window kept exactly over the preview window)
// with the frame-rate label, the 16:9 badge, the push status notice, the
// busy spinner and the stream-mode notice, plus the pulsing live button in
// the title bar. It builds these widgets, keeps the overlay over the window
// (geometry and visibility: hidden while a modal window blocks the preview,
// while the preview is hidden or minimised) and places every child on each
// move and resize. What the widgets say is the business of their owners:
// the push status display (preview::PushStatusDisplay) and the camera
// controls (the stream-mode notice's text).
//
// Threads: GUI thread only.
namespace preview {

class PreviewOverlays : public QObject {
    Q_OBJECT

public:
    // Builds the overlay window, the notice, the spinner and the live button
    // (hidden) for `window` and its form; a child of `window`.
    PreviewOverlays(QWidget& window, Ui_cameraWidget& ui);
    ~PreviewOverlays() override;
    PreviewOverlays(const PreviewOverlays&) = delete;
    PreviewOverlays& operator=(const PreviewOverlays&) = delete;
    PreviewOverlays(PreviewOverlays&&) = delete;
    PreviewOverlays& operator=(PreviewOverlays&&) = delete;

    CameraVideoOverlayWindow* overlayWindow() const { return overlayWindow_; }
    RoundedStatusOverlayLabel* statusLabel() const { return statusOverlayLabel_; }
    QTimer* statusTimer() const { return statusOverlayTimer_; }
    QLabel* spinnerLabel() const { return spinnerLabel_; }
    QTimer* spinnerTimer() const { return spinnerTimer_; }
    QPushButton* liveButton() const { return streamLiveButton_; }
    QGraphicsOpacityEffect* liveButtonOpacity() const { return liveButtonOpacity_; }
    QPropertyAnimation* liveButtonPulse() const { return liveButtonPulse_; }

    // Moves the form's frame-rate label and 16:9 badge onto the overlay
    // window, keeping their place and their shown or hidden state.
    void adoptFloatingLabels();

    // A modal window blocks the preview window (the overlay hides) or stops
    // blocking it (the overlay's own rules apply again, on the next turn of
    // the event loop).
    void setWindowBlocked(bool blocked);
    bool windowBlocked() const { return windowBlocked_; }

    void syncOverlayGeometry();
    void updateOverlayVisibility();
    void placeSpinner();
    void layoutOverlays();

    // The notice "推流中，无法执行此操作。" over the middle of the window for
    // 3000 ms (made on first use).
    void showStreamModeLockedNotice();

signals:
    void liveButtonClicked();
    // Each 80 ms tick of the running spinner.
    void spinnerTick();

private:
    QWidget& window_;
    Ui_cameraWidget& ui_;
    bool windowBlocked_ = false;
    CameraVideoOverlayWindow* overlayWindow_ = nullptr;
    RoundedStatusOverlayLabel* statusOverlayLabel_ = nullptr;
    QTimer* statusOverlayTimer_ = nullptr;
    QLabel* spinnerLabel_ = nullptr;
    QTimer* spinnerTimer_ = nullptr;
    QPushButton* streamLiveButton_ = nullptr;
    QGraphicsOpacityEffect* liveButtonOpacity_ = nullptr;
    QPropertyAnimation* liveButtonPulse_ = nullptr;
};

}  // namespace preview
