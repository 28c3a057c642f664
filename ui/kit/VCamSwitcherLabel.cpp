#include "ui/kit/VCamSwitcherLabel.h"

#include <QMouseEvent>

#include "media/session/SessionFlags.h"
#include "ui/kit/TeskarText.h"

namespace {
constexpr int kCameraClickLimit = 25;  // x below it switches the camera
constexpr int kCameraTipLimit = 29;    // x up to it shows the camera tooltip
}  // namespace

VCamSwitcherLabel::VCamSwitcherLabel(QWidget* parent) : QLabel(parent) {
    // The tooltip follows the pointer without a button held.
    setMouseTracking(true);
}

int VCamSwitcherLabel::fromPictureStart(double x) const {
    // Right to left, the pill is mirrored: its camera picture is at the end.
    return static_cast<int>(isRightToLeft() ? width() - x : x);
}

void VCamSwitcherLabel::mouseMoveEvent(QMouseEvent* event) {
    const int x = fromPictureStart(event->position().x());
    if (x <= kCameraTipLimit) {
        const bool cameraOn = media::virtualCameraEnabled.load();
        if (!(cameraTipShown && cameraOn == lastCameraState)) {
            setToolTip(cameraOn ? teskarText("相机已开启") : teskarText("相机已关闭"));
            lastCameraState = cameraOn;
        }
        if (zone != 0) {
            cameraTipShown = true;
            resolutionTipShown = false;
            zone = 0;
        }
    } else if (x <= width()) {
        if (!resolutionTipShown && zone != 1) {
            setToolTip(teskarText("切换清晰度"));
            cameraTipShown = false;
            resolutionTipShown = true;
            zone = 1;
        }
    }
    QLabel::mouseMoveEvent(event);
}

void VCamSwitcherLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (fromPictureStart(event->position().x()) < kCameraClickLimit) {
            emit vcamSwitcherClicked();
        } else {
            emit changeResolutionClicked();
        }
    }
    QLabel::mouseReleaseEvent(event);
}
