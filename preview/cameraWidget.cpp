#include "preview/cameraWidget.h"

#include <QDebug>

#include "shell/hub/OzraIntermidate.h"

namespace {
cameraWidget* gPreviewWindow = nullptr;  // GUI thread only.
}  // namespace

cameraWidget::cameraWidget(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Morvane"));
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::startPlayTatalVideoSig, this,
                &cameraWidget::onPlayTotalVideo);
        connect(hub, &OzraIntermidate::closeCameraWidgetSig, this, &cameraWidget::onConfirm);
    }
}

cameraWidget::~cameraWidget() {
    if (gPreviewWindow == this) {
        gPreviewWindow = nullptr;
    }
}

void cameraWidget::onPlayTotalVideo() {
    qWarning().noquote() << "[preview] local playback is not available in this build; "
                            "the playlist is not played";
}

void cameraWidget::onConfirm() {
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->writeMicSpeakerSettingSig();
        emit hub->stopCastSig();
    }
}

cameraWidget* previewWindow() {
    return gPreviewWindow;
}

void setPreviewWindow(cameraWidget* window) {
    gPreviewWindow = window;
}
