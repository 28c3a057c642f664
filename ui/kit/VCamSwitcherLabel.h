#pragma once

#include <cstdint>

#include <QLabel>

// The preview window's combined camera-switch and resolution label. A left
// release left of x = 25 emits vcamSwitcherClicked, elsewhere
// changeResolutionClicked. Its tooltip follows the pointer: up to x = 29 the
// camera state ("相机已开启" / "相机已关闭"), from 30 to 74 "切换清晰度"; it is
// rewritten only when the pointer crosses into the other zone or the camera
// was switched since. The click and tooltip zones differ on purpose.
// GUI thread.
class VCamSwitcherLabel : public QLabel {
    Q_OBJECT

public:
    explicit VCamSwitcherLabel(QWidget* parent = nullptr);

    bool cameraTipShown = false;
    bool resolutionTipShown = false;
    int16_t zone = -1;
    bool lastCameraState = false;

signals:
    void changeResolutionClicked();
    void vcamSwitcherClicked();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The pointer's distance from the camera picture's side of the pill.
    int fromPictureStart(double x) const;
};
