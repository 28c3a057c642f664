#pragma once

#include <QMovie>
#include <QObject>
#include <QPixmap>

class QAction;
class QTimer;
class QWidget;
class Ui_cameraWidget;

// What the virtual camera shows and in which size, from the preview window:
// the camera switch (the left part of "liveStatusLabel", the menus), the
// output tier with its popup (standard, high, ultra = the source size), the
// 16:9 crop of the cast picture (refused with a notice during a device
// push), the 16:9 badge, and the rotation and reset of the picture in the
// cast view (a display matter only: the camera and the push are never
// rotated).
//
// It writes the process-wide switches the render loops read for every frame
// (the camera switch, the crop flags, the tier and OutputGeometry, the last
// under the frame-data lock), tells the camera library the new output size
// at once (its results are ignored: an unbound library or an empty
// geometry changes nothing but the library's picture) and keeps the labels
// and menu entries in step.
//
// Threads: GUI thread only.
namespace preview {

class PreviewOverlays;
class PushControl;
class WindowModes;

class CameraControls : public QObject {
    Q_OBJECT

public:
    // A child of `window`; the other parts outlive it. `cameraSwitchAction`
    // is the title-bar menu's camera entry.
    CameraControls(QWidget& window, Ui_cameraWidget& ui, WindowModes& modes,
                   PreviewOverlays& overlays, const PushControl& push, QAction& cameraSwitchAction);

    void vcamSlotsSwitcher();
    void onUpdateLiveLogo();
    // Tier 0 standard, 1 high, 2 ultra.
    void applyTier(int tier);
    void onChangeReslution();
    void onChangeResLabelClicked();
    void onProportion16_9();
    void onUpdate169Label();
    void hide169Label();
    void rotateVideo();
    void resetCamWindow();

    QTimer* hide169Timer() const { return hide169Timer_; }
    // Sizes the camera pill of the title bar to the tier's word (in the
    // interface language) and redraws it.
    void fitTierPill();

private:
    QPixmap fittedPill(const QPixmap& picture) const;

    QWidget& window_;
    Ui_cameraWidget& ui_;
    WindowModes& modes_;
    PreviewOverlays& overlays_;
    const PushControl& push_;
    QAction& cameraSwitchAction_;
    QTimer* hide169Timer_ = nullptr;
    QMovie liveMovie_;
    QPixmap notLivePixmap_;
    bool liveFramesFollowed_ = false;
};

// The local-media layout (the selected one, or that of `tier`) into
// OutputGeometry and to the camera; true when the camera library accepted
// the size, false also when the layout is unusable (then nothing changes).
bool applyLocalMediaLayoutToCamera();
bool applyLocalMediaTierToCamera(int tier);

}  // namespace preview
