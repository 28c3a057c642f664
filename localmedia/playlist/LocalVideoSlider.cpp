/*
 * Lets the user seek in the active playback by clicking or dragging. A press sends the pause
 * signal if playback is running and jumps the handle, moves only shift the handle, and the release
 * posts one seek and wakes the demuxer. With no active playback or no width, the events go to
 * QSlider instead.
 */
#include "localmedia/playlist/LocalVideoSlider.h"

#include <algorithm>
#include <cstdint>

#include <QMouseEvent>

#include "localmedia/player/LocalPlaybackState.h"
#include "shell/hub/OzraIntermidate.h"

namespace localmedia {

LocalVideoSlider::LocalVideoSlider(QWidget* parent) : QSlider(parent) {
}

LocalVideoSlider::~LocalVideoSlider() = default;

double LocalVideoSlider::fractionAt(const QMouseEvent* event) const {
    const double f = event->position().x() / static_cast<double>(width());
    return std::clamp(f, 0.0, 1.0);
}

// Moves cannot use this test, because a Qt move event reports no button in button().
bool LocalVideoSlider::handles(const QMouseEvent* event) const {
    return event->button() == Qt::LeftButton && activeLocalPlayback.load() != nullptr &&
           width() > 0;
}

void LocalVideoSlider::mousePressEvent(QMouseEvent* event) {
    if (!handles(event)) {
        QSlider::mousePressEvent(event);
        return;
    }
    wasPaused_ = activeLocalPlayback.load()->paused.load();
    if (!wasPaused_) {
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->pauseLocalFileSig();
        }
    }
    pressMinimum_ = minimum();
    pressMaximum_ = maximum();
    pressValue_ =
        pressMinimum_ + static_cast<int>((pressMaximum_ - pressMinimum_) * fractionAt(event));
    setValue(pressValue_);
    event->accept();
}

void LocalVideoSlider::mouseMoveEvent(QMouseEvent* event) {
    if (activeLocalPlayback.load() == nullptr || width() <= 0) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    setValue(pressMinimum_ + static_cast<int>((pressMaximum_ - pressMinimum_) * fractionAt(event)));
    event->accept();
}

void LocalVideoSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!handles(event)) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    LocalPlaybackState* playback = activeLocalPlayback.load();
    if (!playback->seekRequested.load()) {
        // The target is stored before the flag is raised, so a reader that sees the flag finds the
        // new target. A fraction of 0.25 in a 120 s file gives 30000 ms.
        playback->seekTargetMs.store(
            static_cast<std::int64_t>(fractionAt(event) * playback->durationSeconds * 1000.0));
        playback->seekRequested.exchange(true);
        playback->wakeDemuxer();
    }
    // The same signal as at the press, sent again only if playback was running then.
    if (!wasPaused_) {
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->pauseLocalFileSig();
        }
    }
    event->accept();
}

}  // namespace localmedia
