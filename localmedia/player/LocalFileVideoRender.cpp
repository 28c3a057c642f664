#include "localmedia/player/LocalFileVideoRender.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "localmedia/player/LocalFramePublisher.h"
#include "localmedia/player/LocalPlaybackState.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/time.h>
}

namespace localmedia {

namespace {
// Bounds of the threshold beyond which the picture is re-timed to the sound.
constexpr double kSyncThresholdMin = 0.04;
constexpr double kSyncThresholdMax = 0.1;
// A frame longer than this is not doubled when the picture runs ahead.
constexpr double kFrameDuplicationThreshold = 0.1;
// The longest single sleep of the loop, seconds.
constexpr double kRefreshRate = 0.02;
}  // namespace

LocalFileVideoRender::LocalFileVideoRender(LocalPlaybackState& state,
                                           media::OzraScreenCastWidget* castView)
    : state_(state),
      publisher_(std::make_unique<LocalFramePublisher>(state, castView)),
      frame_(av_frame_alloc()) {
}

LocalFileVideoRender::~LocalFileVideoRender() {
    av_frame_free(&frame_);
}

void LocalFileVideoRender::renderLoop() {
    if (frame_ == nullptr) {
        state_.fail();
        emit terminateRenderingThread();
        return;
    }
    publisher_->resetFrameBuffers();
    double remaining = 0.0;
    LocalMediaFrameQueue& frames = *state_.videoFrames;
    while (!state_.abortRequested.load()) {
        if (remaining > 0.0) {
            const auto wait = std::chrono::microseconds(static_cast<long>(remaining * 1000000.0));
            if (frames.remaining() == 0 && !state_.paused.load()) {
                // Nothing to show yet: wake as soon as the decoder queues the
                // next picture. A fixed poll longer than a frame (60 fps
                // files have 16.7 ms frames) would make that picture late.
                frames.waitReadable(wait);
            } else {
                av_usleep(static_cast<unsigned>(wait.count()));
            }
        }
        remaining = kRefreshRate;
        refreshVideo(remaining);
    }
    av_frame_free(&frame_);
    publisher_.reset();
    emit terminateRenderingThread();
}

double LocalFileVideoRender::frameDuration(const LocalMediaQueuedFrame& first,
                                           const LocalMediaQueuedFrame& second) const {
    if (first.serial != second.serial) {
        return 0.0;
    }
    const double duration = second.pts - first.pts;
    if (std::isnan(duration) || duration <= 0.0 ||
        duration > static_cast<double>(state_.maxFrameDuration.load())) {
        return first.duration;
    }
    return duration;
}

double LocalFileVideoRender::targetDelay(double delay) const {
    if (!state_.audioClock || !state_.videoClock || state_.audioClockInvalid.load()) {
        return delay;
    }
    const double diff = state_.videoClock->get() - state_.audioClock->get();
    const double threshold = std::max(kSyncThresholdMin, std::min(kSyncThresholdMax, delay));
    if (!std::isnan(diff) &&
        std::fabs(diff) < static_cast<double>(state_.maxFrameDuration.load())) {
        if (diff <= -threshold) {
            delay = std::max(0.0, delay + diff);
        } else if (diff >= threshold && delay > kFrameDuplicationThreshold) {
            delay = delay + diff;
        } else if (diff >= threshold) {
            delay = 2 * delay;
        }
    }
    return delay;
}

void LocalFileVideoRender::refreshVideo(double& remaining) {
    LocalMediaFrameQueue& frames = *state_.videoFrames;
    const bool synchronised = hasAudio_ && state_.hasAudio;
    while (frames.remaining() != 0) {
        double lastTimer = state_.frameTimer.load();
        LocalMediaQueuedFrame* last = frames.peekLast();
        LocalMediaQueuedFrame* vp = frames.peek();
        if (vp->serial != state_.videoPackets->serial()) {
            // A picture from before a seek.
            frames.next();
            continue;
        }
        if (synchronised && last->serial != vp->serial) {
            lastTimer = nowSeconds();
            state_.frameTimer.store(lastTimer);
        }
        if (state_.paused.load()) {
            break;
        }
        const double lastDuration = frameDuration(*last, *vp);
        const double delay = synchronised ? targetDelay(lastDuration) : lastDuration;
        const double time = nowSeconds();
        if (lastTimer + delay > time) {
            remaining = std::min(remaining, lastTimer + delay - time);
            break;
        }
        double timer = lastTimer + delay;
        if (delay > 0.0 && time - timer > kSyncThresholdMax) {
            timer = time;
        }
        state_.frameTimer.store(timer);
        if (!std::isnan(vp->pts)) {
            state_.videoClock->set(vp->pts, vp->serial);
        }
        if (frames.remaining() > 1) {
            LocalMediaQueuedFrame* following = frames.peekNext();
            const double nextDuration = frameDuration(*vp, *following);
            if (time > timer + nextDuration) {
                state_.lateDrops.fetch_add(1);
                frames.next();
                continue;
            }
        }
        frames.next();
        forceRefresh_ = true;
        // Look again at once for the picture after this one: waiting the
        // full refresh period first would show every picture of a file
        // faster than 50 frames a second later than the last, until one is
        // dropped.
        remaining = 0.0;
        break;
    }
    // Display.
    if (forceRefresh_ && frames.readShown() != 0) {
        LocalMediaQueuedFrame* shown = frames.peekLast();
        if (shown->uploaded == 0) {
            hasFrame_ = true;
            shownPts_ = shown->pts;
            av_frame_unref(frame_);
            av_frame_move_ref(frame_, shown->frame);
            publisher_->updateOutputGeometry(frame_, shownPts_);
            shown->uploaded = 1;
        }
    }
    forceRefresh_ = false;
}

}  // namespace localmedia
