#include "preview/cameraWidget.h"

#include <QDebug>
#include <QVBoxLayout>

#include "media/camera/CameraLibrary.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/session/SessionFlags.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/castsource/CastViewInstance.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"

namespace {
cameraWidget* gPreviewWindow = nullptr;  // GUI thread only.
}  // namespace

cameraWidget::cameraWidget(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Morvane"));
    castView_ = new media::OzraScreenCastWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(castView_);
    resize(360, 780);
    receivers::setCastViewInstance(castView_, castView_);
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::startPlayTatalVideoSig, this,
                &cameraWidget::onPlayTotalVideo);
        connect(hub, &OzraIntermidate::closeCameraWidgetSig, this, &cameraWidget::onConfirm);
        connect(hub, &OzraIntermidate::changeWindowSizeSig, this, &cameraWidget::changeWindowSize);
        connect(hub, &OzraIntermidate::updateVcamStatusLabelSig, this,
                &cameraWidget::onUpdateLiveLogo);
    }
}

cameraWidget::~cameraWidget() {
    if (receivers::castViewInstance().view == castView_) {
        receivers::setCastViewInstance(nullptr, nullptr);
    }
    if (gPreviewWindow == this) {
        gPreviewWindow = nullptr;
    }
}

void cameraWidget::onPlayTotalVideo() {
    qWarning().noquote() << "[preview] local playback is not available in this build; "
                            "the playlist is not played";
}

void cameraWidget::onConfirm() {
    OzraIntermidate* hub = ozraHub();
    if (hub != nullptr) {
        emit hub->writeMicSpeakerSettingSig();
    }
    // An AirPlay cast ends by dropping the sender: its streams stop, the
    // render loop ends and reports the end itself.
    if (receivers::currentCastSource.load() == receivers::CastSourceKind::AppleWifi &&
        receivers::dropAirplayClient()) {
        return;
    }
    if (hub != nullptr) {
        emit hub->stopCastSig();
    }
}

void cameraWidget::vcamSlotsSwitcher() {
    bool was = media::virtualCameraEnabled.load();
    while (!media::virtualCameraEnabled.compare_exchange_weak(was, !was)) {
    }
    const bool on = !was;
    processSettings().virtualCameraEnabled.store(on);
    media::Morvane_setVcamOn(on);
    qInfo().noquote() << "[preview] virtual camera switched" << (on ? "on" : "off");
}

void cameraWidget::onUpdateLiveLogo() {
    const bool on = media::virtualCameraEnabled.load();
    media::Morvane_setVcamOn(on);
    qInfo().noquote() << "[preview] virtual camera" << (on ? "on" : "off");
}

void cameraWidget::changeWindowSize(int width, int height, bool isRotate) {
    Q_UNUSED(isRotate);
    if (width <= 0 || height <= 0) {
        return;
    }
    resize(width, height);
}

cameraWidget* previewWindow() {
    return gPreviewWindow;
}

void setPreviewWindow(cameraWidget* window) {
    gPreviewWindow = window;
}
