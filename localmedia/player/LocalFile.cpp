/*
 * Reads packets of an opened media file into the video and audio queues of a shared
 * LocalPlaybackState, and decides when playback has ended. prepare() hands over the streams and
 * must succeed before readPackets(), the loop that does the rest: a pass checks for abort, failure
 * and a stalled audio device, carries out a requested seek, waits while the queues hold enough,
 * and then reads one packet. Requests from outside arrive as atomic flags in that state and are
 * looked at between packets. When the loop is over, signals tell whether playback ended, failed or
 * was just stopped.
 */
#include "localmedia/player/LocalFile.h"

#include <chrono>
#include <cmath>
#include <limits>

#include <QDebug>
#include <SDL.h>

#include "localmedia/player/LocalPlaybackState.h"
#include "localmedia/player/LocalPlaybackValues.h"
#include "shell/hub/OzraIntermidate.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace localmedia {

namespace {

// Read-ahead budget over both queues.
constexpr int kMaxQueueBytes = 15 * 1024 * 1024;
// A queue with more packets than this has enough.
constexpr int kMinPacketsEnough = 25;
// No audio callback for this long while playing: the device stalled.
constexpr std::int64_t kAudioStallUs = 5000000;
// Short enough that abort, seek and pause flags are noticed soon even when nobody signals
// wakeCondition.
constexpr auto kWakeWait = std::chrono::milliseconds(10);

// Adds without passing the largest value: with a 10 below the maximum and b at 100, the result is
// the maximum. b must not be negative, or the subtraction in the test would itself overflow.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    return a > std::numeric_limits<std::int64_t>::max() - b
               ? std::numeric_limits<std::int64_t>::max()
               : a + b;
}

}  // namespace

int seekLocalMedia(AVFormatContext* formatContext, std::int64_t target) {
    if (formatContext == nullptr) {
        return AVERROR(EINVAL);
    }
    constexpr std::int64_t kPreciseWindow = 100000;
    constexpr std::int64_t kWideWindow = 5000000;
    const int precise = avformat_seek_file(formatContext, -1,
                                           target <= kPreciseWindow ? 0 : target - kPreciseWindow,
                                           target, saturatingAdd(target, kPreciseWindow), 0);
    if (precise >= 0) {
        return precise;
    }
    const int expanded =
        avformat_seek_file(formatContext, -1, target <= kWideWindow ? 0 : target - kWideWindow,
                           target, saturatingAdd(target, kWideWindow), AVSEEK_FLAG_BACKWARD);
    if (expanded >= 0) {
        qInfo() << "seek 使用扩展窗口成功 target=" << target << "preciseRet=" << precise;
        return expanded;
    }
    const int fullRange =
        avformat_seek_file(formatContext, -1, std::numeric_limits<std::int64_t>::min(), target,
                           std::numeric_limits<std::int64_t>::max(), AVSEEK_FLAG_BACKWARD);
    if (fullRange >= 0) {
        qInfo() << "seek 使用完整时间范围成功 target=" << target << "preciseRet=" << precise
                << "expandedRet=" << expanded;
        return fullRange;
    }
    const int fallback = av_seek_frame(formatContext, -1, target, AVSEEK_FLAG_BACKWARD);
    if (fallback >= 0) {
        qInfo() << "seek 使用 av_seek_frame 回退成功 target=" << target << "preciseRet=" << precise
                << "expandedRet=" << expanded << "fullRangeRet=" << fullRange;
    } else {
        qInfo() << "seek 所有策略均失败 target=" << target << "preciseRet=" << precise
                << "expandedRet=" << expanded << "fullRangeRet=" << fullRange
                << "avSeekFrameRet=" << fallback;
    }
    return fallback;
}

// Freezes both clocks at one final position: the known duration, else the video clock, else the
// audio clock, else 0. A missing clock counts as NaN and is passed over like one that has no valid
// time.
void holdLocalClocksAtEnd(LocalPlaybackState& state) {
    double position = 0.0;
    const double video = state.videoClock ? state.videoClock->get() : std::nan("");
    const double audio = state.audioClock ? state.audioClock->get() : std::nan("");
    if (state.durationSeconds > 0.0) {
        position = state.durationSeconds;
    } else if (!std::isnan(video) && video > 0.0) {
        position = video;
    } else if (!std::isnan(audio) && audio > 0.0) {
        position = audio;
    }
    if (state.videoClock && state.videoPackets) {
        // The clock takes the queue's present serial, so the final position belongs to the packets
        // now being played.
        state.videoClock->set(position, state.videoPackets->serial());
        state.videoClock->setPaused(true);
    }
    if (state.audioClock && state.audioPackets) {
        state.audioClock->set(position, state.audioPackets->serial());
        state.audioClock->setPaused(true);
    }
    state.paused.store(true);
    // The cast drops the fraction: an end at 12.9 s is stored as 12.
    state.endPositionSeconds.store(static_cast<int>(position));
}

LocalFile::LocalFile(LocalPlaybackState& state) : state_(state) {
}

LocalFile::~LocalFile() {
    av_packet_free(&packet_);
}

// Keeps the pointers without taking ownership; only packet_ is allocated and freed by this object.
// A negative result means that readPackets() must not be run, since it uses packet_ unchecked.
int LocalFile::prepare(AVFormatContext* formatContext, int videoStreamIndex, AVStream* videoStream,
                       int audioStreamIndex, AVStream* audioStream) {
    formatContext_ = formatContext;
    videoStreamIndex_ = videoStreamIndex;
    videoStream_ = videoStream;
    audioStreamIndex_ = audioStreamIndex;
    audioStream_ = audioStream;
    packet_ = av_packet_alloc();
    return packet_ == nullptr ? AVERROR(ENOMEM) : 0;
}

bool LocalFile::streamNeedsPackets(int index, const AVStream* stream, bool queueExists) const {
    if (index < 0 || !queueExists || stream == nullptr) {
        return false;
    }
    // An index other than the video one is taken to be audio, so callers pass just these two.
    const LocalMediaPacketQueue& queue =
        index == videoStreamIndex_ ? *state_.videoPackets : *state_.audioPackets;
    // An attached picture is cover art with no run of packets to read ahead, so it must not keep
    // the loop reading. For other streams, 25 queued packets still ask for more and 26 do not.
    return !queue.aborted() && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0 &&
           queue.packetCount() <= kMinPacketsEnough;
}

// True once the decoders have finished, no frames remain and, with audio, the device has drained
// and its deadline has passed. A finish noted under an older queue serial does not count. A
// deadline of 0 or less means there is none to wait for.
bool LocalFile::endReached(bool withAudio) const {
    const bool videoDone = state_.videoFinishedSerial.load() == state_.videoPackets->serial() &&
                           state_.videoFrames->remaining() == 0;
    if (!withAudio) {
        return videoDone;
    }
    const std::int64_t deadline = state_.audioDrainDeadlineUs.load();
    return videoDone && state_.audioFinishedSerial.load() == state_.audioPackets->serial() &&
           state_.audioFrames->remaining() == 0 && state_.audioDrained.load() &&
           (deadline <= 0 || nowMicroseconds() >= deadline);
}

// Converts the target from milliseconds: 2500 becomes 2500000 for the seek and 2.5 s for the
// clocks. If the seek fails, queues and clocks stay as they were and playback goes on from its old
// place.
void LocalFile::seekNow(bool withAudio) {
    const std::int64_t target = state_.seekTargetMs.load() * 1000;
    const int result = seekLocalMedia(formatContext_, target);
    if (result < 0) {
        qInfo() << "seek 失败 ret=" << result << " target=" << target;
    } else {
        // The queues are flushed before the clocks are set below, so that the clocks read the
        // serials that hold after the flush.
        if (withAudio) {
            state_.audioPackets->flush();
        }
        if (videoStreamIndex_ >= 0) {
            state_.videoPackets->flush();
        }
        if (withAudio) {
            const SDL_AudioDeviceID device = state_.audioDevice.load();
            // The SDL lock keeps the audio callback from running while its buffer fields are
            // reset, so it cannot see a new pointer with an old size. Device 0 means that none is
            // open and there is nothing to lock.
            if (device != 0) {
                SDL_LockAudioDevice(device);
            }
            state_.audioBuffer = nullptr;
            state_.audioBufferIndex = 0;
            state_.audioBufferSize = 0;
            state_.audioPendingBytes = 0;
            state_.audioBlockEndPts = std::numeric_limits<double>::quiet_NaN();
            state_.audioBlockSerial = -1;
            state_.audioClockInvalid.store(true);
            // Marks the sound from before the seek as played out, so that endReached() does not
            // wait for it.
            state_.audioDrained.store(true);
            state_.audioDrainDeadlineUs.store(0);
            if (device != 0) {
                SDL_UnlockAudioDevice(device);
            }
        }
        // Lets the loop queue new end markers when it reaches the end again after this seek.
        endOfFile_ = false;
        const double t = static_cast<double>(target) / 1000000.0;
        const double now = nowSeconds();
        if (state_.audioClock) {
            state_.audioClock->setAt(t, state_.audioPackets->serial(), now);
        }
        if (state_.videoClock) {
            state_.videoClock->set(t, state_.videoPackets->serial());
        }
        state_.frameTimer.store(now);
    }
    // Cleared after a failed seek as well, or the loop would try the same target again on every
    // pass.
    state_.seekRequested.exchange(false);
}

void LocalFile::holdClocksAtEnd() {
    holdLocalClocksAtEnd(state_);
}

// Has no predicate, so it may return early or without cause; callers go back to the top of the
// loop and test everything again. A missed signal costs at most about 10 ms.
void LocalFile::waitForWake() {
    std::unique_lock<std::mutex> lock(waitMutex_);
    state_.wakeCondition.wait_for(lock, kWakeWait);
}

void LocalFile::readPackets() {
    AVPacket* videoEnd = av_packet_alloc();
    AVPacket* audioEnd = av_packet_alloc();
    // Formats flagged AVFMT_TS_DISCONT may have jumps in their timestamps, so a long gap between
    // frames is believed far less readily there.
    if (formatContext_->iformat != nullptr &&
        (formatContext_->iformat->flags & AVFMT_TS_DISCONT) != 0) {
        state_.maxFrameDuration.store(10);
    } else {
        state_.maxFrameDuration.store(3600);
    }
    const bool withAudio = audioStreamIndex_ >= 0 && state_.hasAudio;
    bool lastPaused = state_.paused.load();

    while (!state_.abortRequested.load()) {
        if (state_.failed.load()) {
            failed_ = true;
            break;
        }
        const bool paused = state_.paused.load();
        if (withAudio) {
            const std::int64_t now = nowMicroseconds();
            // Restarts the stall timer on resuming. Without this, a pause of 8 s would exceed the
            // 5 s limit and be taken for a stalled device.
            if (lastPaused && !paused) {
                state_.lastAudioCallbackUs.store(now);
            }
            const std::int64_t lastCallback = state_.lastAudioCallbackUs.load();
            if (!paused && state_.audioDevice.load() != 0 && lastCallback > 0 &&
                now - lastCallback > kAudioStallUs) {
                // The `continue` leads back to the check at the top of the loop, which sets
                // failed_ and leaves.
                state_.failed.store(true);
                lastPaused = paused;
                continue;
            }
        }
        lastPaused = paused;

        if (state_.seekRequested.load()) {
            seekNow(withAudio);
        }

        // The byte limit covers both queues together and wins over the packet counts, so a few
        // very large packets also stop the reading.
        const bool overBudget =
            (withAudio ? state_.audioPackets->byteSize() : 0) + state_.videoPackets->byteSize() >
            kMaxQueueBytes;
        const bool wantsPackets =
            streamNeedsPackets(videoStreamIndex_, videoStream_, true) ||
            (withAudio && streamNeedsPackets(audioStreamIndex_, audioStream_, true));
        if (overBudget || !wantsPackets) {
            waitForWake();
            continue;
        }

        // The end of the input is not yet the end of playback, as queued packets and frames still
        // have to be played. While paused the end is not declared, and a seek can still take
        // playback back.
        if (endOfFile_) {
            if (paused) {
                waitForWake();
                continue;
            }
            if (endReached(withAudio)) {
                ended_ = true;
                holdClocksAtEnd();
                if (withAudio) {
                    if (const SDL_AudioDeviceID device = state_.audioDevice.load(); device != 0) {
                        SDL_PauseAudioDevice(device, 1);
                    }
                }
                state_.wakeDemuxer();
                break;
            }
        }

        const int read = av_read_frame(formatContext_, packet_);
        if (read < 0) {
            if (state_.abortRequested.load()) {
                break;
            }
            // Errors other than AVERROR(EAGAIN) count as the end of the input, so what is already
            // queued still plays out after a read error.
            const bool inputEnded =
                read == AVERROR_EOF ||
                (formatContext_->pb != nullptr && avio_feof(formatContext_->pb)) ||
                read != AVERROR(EAGAIN);
            // The null packets mark the end in each queue. They are put there once per end,
            // because later passes read again and get the same result until a seek clears
            // endOfFile_.
            if (inputEnded && !endOfFile_) {
                if (videoStreamIndex_ >= 0) {
                    state_.videoPackets->putNull(videoEnd, videoStreamIndex_);
                }
                if (withAudio) {
                    state_.audioPackets->putNull(audioEnd, audioStreamIndex_);
                }
                endOfFile_ = true;
            }
            waitForWake();
            continue;
        }
        int queued = 0;
        if (withAudio && packet_->stream_index == audioStreamIndex_) {
            queued = state_.audioPackets->put(packet_);
        } else if (packet_->stream_index == videoStreamIndex_) {
            queued = state_.videoPackets->put(packet_);
        } else {
            // No queue takes packets of other streams, so their data is released here before
            // packet_ is used for the next read.
            av_packet_unref(packet_);
        }
        if (queued < 0) {
            // A queue may refuse a packet because playback is being aborted, and that is not
            // reported as a failure.
            if (state_.abortRequested.load()) {
                break;
            }
            qCritical() << "Local-media packet enqueue failed:" << queued;
            failed_ = true;
            state_.failed.store(true);
            break;
        }
    }

    av_packet_free(&videoEnd);
    av_packet_free(&audioEnd);
    av_packet_free(&packet_);
    // An aborted run has neither flag set and sends just finishSig(), which comes last in the
    // other cases too.
    if (ended_) {
        if (OzraIntermidate* hub = ozraHub()) {
            if (singleLoopPlayback.load()) {
                emit hub->autoPlaySelfSig();
            } else {
                emit hub->autoPlayNextSig();
            }
        }
    } else if (failed_) {
        emit playbackFailedSig();
    }
    emit finishSig();
}

}  // namespace localmedia
