/*
 * Turns a publisher state into what the window shows. showPushStatus is the entry: it stops the
 * notice's countdown, then either hides everything when there is no cast or sets the spinner, the
 * live button and the notice in turn. While the spinner shows, the overlays' tick signal draws its
 * frames, with the phase kept here between ticks. The widgets belong to the overlays and may be
 * null, which the show and hide methods check before they touch them.
 */
#include "preview/push/PushStatusDisplay.h"

#include <algorithm>

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>

#include "media/castview/OzraScreenCastWidget.h"
#include "preview/form/Ui_cameraWidget.h"
#include "preview/overlay/PreviewOverlays.h"
#include "preview/overlay/RoundedStatusOverlayLabel.h"
#include "preview/push/PushSpinner.h"
#include "preview/push/PushTexts.h"
#include "receivers/castsource/CastSession.h"
#include "ui/kit/TeskarText.h"
#include "ui/kit/ozradragablewidget.h"

namespace preview {

namespace {

// The cast to unsigned folds two range checks into one: sources 0 to 4 are casts, and a negative
// value such as -1 becomes huge and counts as no cast.
bool noCast() {
    return static_cast<unsigned>(static_cast<int>(receivers::currentCastSource.load())) > 4U;
}

}  // namespace

PushStatusDisplay::PushStatusDisplay(PreviewOverlays& overlays, Ui_cameraWidget& ui,
                                     QObject* parent)
    : QObject(parent), overlays_(overlays), ui_(ui) {
    connect(&overlays_, &PreviewOverlays::spinnerTick, this,
            &PushStatusDisplay::drawPushSpinnerFrame);
}

void PushStatusDisplay::showPushStatus(int state) {
    RoundedStatusOverlayLabel* notice = overlays_.statusLabel();
    QTimer* noticeTimer = overlays_.statusTimer();
    if (notice == nullptr || noticeTimer == nullptr) {
        return;
    }
    // A countdown begun for the previous state must not run out during the new one, for instance 3
    // seconds of Publishing reaching into a Reconnecting notice that should stay.
    noticeTimer->stop();
    if (noCast()) {
        notice->hide();
        if (overlays_.spinnerLabel() != nullptr && overlays_.spinnerTimer() != nullptr) {
            overlays_.spinnerLabel()->hide();
            overlays_.spinnerTimer()->stop();
            spinnerPhase_ = 0;
            ui_.dx11Widget->update();
        }
        setLiveButtonVisible(false);
        return;
    }
    setPushSpinnerVisible(state == kPublisherConnecting || state == kPublisherReconnecting);
    setLiveButtonVisible(state == kPublisherPublishing);
    struct Look {
        const char* text;
        QColor color;
        int timeMs;
    };
    // These values serve Idle and any number outside the known states; the switch replaces them
    // for the others.
    Look look{"推流已停止", QColor(70, 78, 92, 220), 2000};
    switch (state) {
        case kPublisherConnecting:
            look = {"正在连接推流服务器...", QColor(35, 111, 219, 220), 0};
            break;
        case kPublisherPublishing:
            look = {"推流已开始", QColor(24, 151, 96, 220), 3000};
            break;
        case kPublisherReconnecting:
            look = {"网络中断，正在重新连接...", QColor(213, 126, 24, 225), 0};
            break;
        case kPublisherStopping:
            look = {"正在停止推流...", QColor(70, 78, 92, 220), 0};
            break;
        case kPublisherFailed:
            look = {"推流已停止", QColor(197, 57, 57, 225), 4000};
            break;
        default:
            break;
    }
    notice->setText(teskarText(look.text));
    notice->setBackgroundColor(look.color);
    overlays_.layoutOverlays();
    overlays_.updateOverlayVisibility();
    notice->raise();
    notice->show();
    // A time of 0 means the notice stays until the next state. Starting the timer with 0 would
    // instead make it fire at once.
    if (look.timeMs != 0) {
        noticeTimer->start(look.timeMs);
    }
}

// Both directions reset the phase, so each showing begins with the head spoke at the top. A change
// from Connecting to Reconnecting also restarts the turn from there.
void PushStatusDisplay::setPushSpinnerVisible(bool visible) {
    QLabel* spinner = overlays_.spinnerLabel();
    QTimer* timer = overlays_.spinnerTimer();
    if (spinner == nullptr || timer == nullptr) {
        return;
    }
    if (!visible) {
        spinner->hide();
        timer->stop();
        spinnerPhase_ = 0;
        ui_.dx11Widget->update();
        return;
    }
    overlays_.layoutOverlays();
    spinnerPhase_ = 0;
    // The first frame is drawn before the label is shown, so no picture from an earlier run
    // appears. It leaves the phase at 1 for the first tick.
    drawPushSpinnerFrame();
    spinner->show();
    spinner->raise();
    // Starting an active QTimer would restart its interval, so a running one is left to keep its
    // rhythm.
    if (!timer->isActive()) {
        timer->start();
    }
}

void PushStatusDisplay::drawPushSpinnerFrame() {
    overlays_.placeSpinner();
    QLabel* spinner = overlays_.spinnerLabel();
    // A label without an area gets no frame, and the phase does not advance either.
    if (spinner->width() == 0 || spinner->height() == 0) {
        return;
    }
    if (spinnerPhase_ > 11) {
        spinnerPhase_ = 0;
    }
    // The smaller side gives the largest square that fits the label: 120 by 90 yields a spinner of
    // 90 logical pixels.
    spinner->setPixmap(drawPushSpinner(std::min(spinner->width(), spinner->height()),
                                       spinner->devicePixelRatioF(), spinnerPhase_));
    spinnerPhase_ = (spinnerPhase_ + 1) % 12;
}

void PushStatusDisplay::setLiveButtonVisible(bool visible) {
    QPushButton* button = overlays_.liveButton();
    QGraphicsOpacityEffect* opacity = overlays_.liveButtonOpacity();
    QPropertyAnimation* pulse = overlays_.liveButtonPulse();
    if (button == nullptr || opacity == nullptr || pulse == nullptr) {
        return;
    }
    if (visible) {
        overlays_.layoutOverlays();
        button->raise();
        button->show();
        if (pulse->state() != QAbstractAnimation::Running) {
            pulse->start();
        }
        return;
    }
    pulse->stop();
    // Stopping the pulse can leave the button half faded; full opacity is restored so that the
    // next showing does not begin from there.
    opacity->setOpacity(1.0);
    button->hide();
    ui_.widget->repaint(button->geometry());
}

// With no cast the entry is only hidden and keeps its old text, which is set afresh the next time
// the entry is made visible.
void PushStatusDisplay::updateStreamPushAction(QAction& action, int state) {
    if (noCast()) {
        action.setVisible(false);
        return;
    }
    action.setVisible(true);
    action.setText(pushActionText(state));
}

}  // namespace preview
