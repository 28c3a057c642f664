#include "preview/cameraWidget.h"

#include <QDebug>
#include <QVBoxLayout>

#include "media/camera/CameraLibrary.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/session/SessionFlags.h"
#include "preview/LocalPlaybackHost.h"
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
    localPlayback_ = new LocalPlaybackHost(castView_, this);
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
    localPlayback_->closePlayback();
    if (receivers::castViewInstance().view == castView_) {
        receivers::setCastViewInstance(nullptr, nullptr);
    }
    if (gPreviewWindow == this) {
        gPreviewWindow = nullptr;
    }
}

void cameraWidget::onPlayTotalVideo() {
    localPlayback_->onPlayTotalVideo();
}

void cameraWidget::onConfirm() {
    const receivers::CastSourceKind source = receivers::currentCastSource.load();
    if (source == receivers::CastSourceKind::AppleCable ||
        source == receivers::CastSourceKind::AndroidCable) {
        // The cable session's loops end on the flag; the session then gives
        // the phone back.
        receivers::castStopRequested.exchange(true);
    }
    localPlayback_->closePlayback();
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
