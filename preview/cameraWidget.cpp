#include "preview/cameraWidget.h"

#include <QDebug>
#include <QVBoxLayout>

#include "media/camera/CameraLibrary.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/session/SessionFlags.h"
#include "receivers/androidwifi/AndroidWifiCastView.h"
#include "receivers/castsource/CastSession.h"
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
    receivers::setAndroidWifiCastView(castView_, castView_);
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
    if (receivers::androidWifiCastView().view == castView_) {
        receivers::setAndroidWifiCastView(nullptr, nullptr);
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
    castClosedByUser() = true;
    const receivers::CastSourceKind source = receivers::currentCastSource.load();
    if (source == receivers::CastSourceKind::AppleCable ||
        source == receivers::CastSourceKind::AndroidCable) {
        // The cable session's loops end on the flag; the session then gives
        // the phone back.
        receivers::castStopRequested.exchange(true);
    }
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->writeMicSpeakerSettingSig();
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
