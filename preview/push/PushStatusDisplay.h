#pragma once

#include <QObject>

class QAction;
class Ui_cameraWidget;

// The push's state as the preview window shows it (0 Idle .. 5 Failed): a
// rounded notice near the bottom of the picture in the state's colour and
// for the state's time (Connecting and Reconnecting with the turning
// spinner over the picture), the pulsing live button in the title bar while
// publishing, and the push entry of the menus. With no cast everything is
// hidden. The widgets are those of preview::PreviewOverlays.
//
// Threads: GUI thread only.
namespace preview {

class PreviewOverlays;

class PushStatusDisplay : public QObject {
    Q_OBJECT

public:
    // A child of `parent`; `overlays` and `ui` outlive it.
    PushStatusDisplay(PreviewOverlays& overlays, Ui_cameraWidget& ui, QObject* parent);

    void showPushStatus(int state);
    void setPushSpinnerVisible(bool visible);
    void drawPushSpinnerFrame();
    void setLiveButtonVisible(bool visible);
    // Before the title-bar menu shows: the push entry is hidden with no cast,
    // otherwise it names what it does in `state`.
    static void updateStreamPushAction(QAction& action, int state);

    int spinnerPhase() const { return spinnerPhase_; }

private:
    PreviewOverlays& overlays_;
    Ui_cameraWidget& ui_;
    int spinnerPhase_ = 0;
};

}  // namespace preview
