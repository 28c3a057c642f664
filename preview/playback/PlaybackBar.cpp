/*
 * Connects the playback widgets of the preview window to LocalPlaybackHost. The host's signals
 * drive the bar: a start resets the slider and runs a timer, each tick copies the playback
 * position into the slider and time text, and idle stops the timer. The playback state is read
 * afresh through activeLocalPlayback, which may be null, so it is checked on every use. Whether
 * the playlist panel is open is a flag shared with the localmedia code, while the item menu's flag
 * is kept here.
 */
#include "preview/playback/PlaybackBar.h"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "localmedia/player/LocalPlaybackPause.h"
#include "localmedia/player/LocalPlaybackState.h"
#include "localmedia/player/LocalPlaybackValues.h"
#include "localmedia/playlist/LocalPlaylist.h"
#include "localmedia/playlist/LocalVideoSlider.h"
#include "localmedia/playlist/MaxPlayItemWidget.h"
#include "localmedia/playlist/PlaylistPanel.h"
#include "preview/LocalPlaybackHost.h"
#include "preview/form/Ui_cameraWidget.h"
#include "preview/menus/MyMenuWidget.h"
#include "preview/modes/WindowModes.h"
#include "receivers/castsource/CastSession.h"
#include "ui/kit/TeskarText.h"

namespace preview {

PlaybackBar::PlaybackBar(QWidget& window, Ui_cameraWidget& ui, LocalPlaybackHost& host,
                         const WindowModes& modes, Window parts)
    : QObject(&window),
      window_(window),
      ui_(ui),
      host_(host),
      modes_(modes),
      parts_(std::move(parts)) {
    connect(&host_, &LocalPlaybackHost::playbackStarted, this, &PlaybackBar::onPlaybackStarted);
    connect(&host_, &LocalPlaybackHost::pauseToggled, this, [this](bool paused) {
        ui_.localFilePauseBtn->setIcon(QIcon(paused ? QStringLiteral(":/images/camera/pause.svg")
                                                    : QStringLiteral(":/images/camera/play.svg")));
    });
    connect(&host_, &LocalPlaybackHost::playbackIdle, this, &PlaybackBar::stopSliderTimer);
}

void PlaybackBar::setUpControls() {
    ui_.horizontalSlider->setTracking(false);
    ui_.localFilevVideoPlayInfoWidget->hide();
    ui_.localFilePreVideoBtn->setIcon(QIcon(QStringLiteral(":/images/camera/preVideo.svg")));
    ui_.localFileNextVideoBtn->setIcon(QIcon(QStringLiteral(":/images/camera/nextVideo.svg")));
    ui_.localFilePauseBtn->setIcon(QIcon(QStringLiteral(":/images/camera/play.svg")));
    ui_.localFileVideoListBtn->setIcon(QIcon(QStringLiteral(":/images/camera/videolist.svg")));
    for (QPushButton* b : {ui_.localFilePreVideoBtn, ui_.localFileNextVideoBtn,
                           ui_.localFilePauseBtn, ui_.localFileVideoListBtn}) {
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    }
}

void PlaybackBar::retranslate() {
    ui_.localFilePreVideoBtn->setToolTip(teskarText("上一个"));
    ui_.localFileNextVideoBtn->setToolTip(teskarText("下一个"));
    ui_.localFilePauseBtn->setToolTip(teskarText("暂停"));
    ui_.localFileVideoListBtn->setToolTip(teskarText("素材列表"));
}

// The timer is made on first use, so playback can go idle before there is one.
void PlaybackBar::stopSliderTimer() {
    if (sliderTimer_ != nullptr) {
        sliderTimer_->stop();
    }
}

void PlaybackBar::closeItemMenu() {
    itemMenuShown_ = false;
    ui_.menuWidget->hide();
    ui_.maxVideoListItemMenuWidget->hide();
}

// Makes the timer once and leaves it stopped; onPlaybackStarted is what starts it. Later calls
// keep the same timer, so the timeout is connected a single time and a tick never runs
// updateSlider twice.
void PlaybackBar::ensureSliderTimer() {
    if (sliderTimer_ != nullptr) {
        return;
    }
    sliderTimer_ = new QTimer(&window_);
    sliderTimer_->setInterval(200);
    connect(sliderTimer_, &QTimer::timeout, this, &PlaybackBar::updateSlider);
}

void PlaybackBar::onPlaybackStarted() {
    localmedia::LocalPlaybackState* state = localmedia::activeLocalPlayback.load();
    const double seconds = state != nullptr ? state->durationSeconds : 0.0;
    // An unknown duration (no state, NaN, infinite, zero or negative) gives 0. Otherwise seconds
    // become milliseconds, capped to what an int holds: 12.5 s gives 12500, and 3,000,000 s would
    // be 3,000,000,000 and is cut to 2147483647.
    const int ms = !std::isfinite(seconds) || seconds <= 0
                       ? 0
                       : static_cast<int>(std::min(seconds * 1000, 2147483647.0));
    // Goes back to 0 before the range changes, because onSetSliderRange carries the current value
    // over and would otherwise keep the last video's position.
    ui_.horizontalSlider->setValue(0);
    onSetSliderRange(ms);
    ui_.localFileVideoTimeIndicatorLabel->setText(localmedia::formatPlaybackTime(0) +
                                                  QStringLiteral(" / ") +
                                                  localmedia::localMediaDurationText());
    ui_.localFilePauseBtn->setIcon(QIcon(QStringLiteral(":/images/camera/play.svg")));
    ensureSliderTimer();
    sliderTimer_->start();
}

void PlaybackBar::onPlayTotalVideo() {
    if (localmedia::localPlaylist().empty() || host_.switching()) {
        return;
    }
    ui_.videoListWidget->show();
    if (parts_.titleMenu != nullptr && parts_.cropAction != nullptr) {
        parts_.titleMenu->removeAction(parts_.cropAction);
    }
    ensureSliderTimer();
    // Must be read before the host is called, since that call may create the playback. It
    // separates a start from nothing from a call made while something already plays.
    const bool fresh = localmedia::activeLocalPlayback.load() == nullptr && !host_.player();
    if (fresh && parts_.opened) {
        parts_.opened();
    }
    host_.onPlayTotalVideo();
    ui_.videoListWidget->reloadItems();
    // The info bar appears only if the host really has an active playback now; a start that failed
    // leaves it as it was.
    if (fresh && localmedia::activeLocalPlayback.load() != nullptr) {
        ui_.localFilevVideoPlayInfoWidget->show();
    }
}

void PlaybackBar::onShowVideoList() {
    // A reference to the shared flag, so toggling it here is what onWindowPressed and other
    // readers see.
    bool& shown = localmedia::playlistPanelShown();
    shown = !shown;
    ui_.videoListWidget->setVisible(shown);
}

// The list takes the right edge of the window, so a press counts as outside when 0 < x < width -
// list width. With a 1000 wide window and a 300 wide list, 699 closes it and 700 does not.
void PlaybackBar::onWindowPressed(int x) {
    if (receivers::currentCastSource.load() == receivers::CastSourceKind::LocalMedia &&
        localmedia::playlistPanelShown() && x > 0 &&
        x < window_.width() - ui_.videoListWidget->listWidth()) {
        onShowVideoList();
    }
}

// Keeps the current position when the maximum changes, cut to the new range: value 9000 with
// maximum 5000 becomes 5000. A negative maximum counts as 0.
void PlaybackBar::onSetSliderRange(int maximumMs) {
    const int m = std::max(maximumMs, 0);
    const int position = std::clamp(ui_.horizontalSlider->value(), 0, m);
    ui_.horizontalSlider->setRange(0, m);
    ui_.horizontalSlider->setValue(position);
}

void PlaybackBar::updateSlider() {
    localmedia::LocalPlaybackState* state = localmedia::activeLocalPlayback.load();
    // While the user holds the handle the tick must not move it, or the drag would be pulled back
    // every 200 ms. A paused or aborting playback keeps its last shown position.
    if (state == nullptr || state->abortRequested.load() || state->paused.load() ||
        ui_.horizontalSlider->isSliderDown()) {
        return;
    }
    const double t = localmedia::localPlaybackPosition(*state);
    if (!std::isfinite(t)) {
        return;
    }
    // The slider works in milliseconds and the label in whole seconds: 12.34 s sets the slider to
    // 12340 and formats 12.
    const int ms = t > 0 ? static_cast<int>(std::min(t * 1000, 2147483647.0)) : 0;
    ui_.horizontalSlider->setValue(ms);
    ui_.localFileVideoTimeIndicatorLabel->setText(
        localmedia::formatPlaybackTime(static_cast<std::int64_t>(t)) + QStringLiteral(" / ") +
        localmedia::localMediaDurationText());
}

void PlaybackBar::onShowMaxVideoItemMenu(QContextMenuEvent* event, int index) {
    if (!modes_.maximised() || event == nullptr) {
        return;
    }
    ui_.menuWidget->hide();
    localmedia::MaxPlayItemWidget* menu = ui_.maxVideoListItemMenuWidget;
    menu->showForItem(index);
    const QPoint at = event->globalPos();
    QScreen* screen = QGuiApplication::screenAt(at);
    // screenAt gives null when the point lies on no screen, and there may be no primary screen
    // either. The area then is a menu-sized rectangle at the click, and the clamping below ends at
    // the click point itself.
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(at, menu->size());
    int x = at.x();
    // Shifts the menu left when it would cross the right edge: right 1919, width 200 and a click
    // at 1800 give 1719. The left limit is applied last, so a menu wider than the screen still
    // shows its left side. The vertical case works the same way.
    if (x + menu->width() > area.right()) {
        x = area.right() - menu->width();
    }
    x = std::max(x, area.left());
    int y = at.y();
    if (y + menu->height() > area.bottom()) {
        y = area.bottom() - menu->height();
    }
    y = std::max(y, area.top());
    // The clamping is done in screen coordinates, but move() on a child widget takes its parent's.
    menu->move(window_.mapFromGlobal(QPoint(x, y)));
    itemMenuShown_ = true;
    menu->show();
    menu->raise();
}

}  // namespace preview
