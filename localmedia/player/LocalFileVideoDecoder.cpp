/*
 * Decodes the video packets of a local playback into the video frame queue on a thread of its own.
 * prepare() and then openCodec() must succeed before decodeLoop() runs; the loop draws pictures
 * from decodeFrame(), drops those already late against the audio clock, and queues the rest with
 * their time and duration in seconds. The packet queue's serial decides what is current: when it
 * changes, as after a seek, old packets are released and the decoder is flushed. Errors and the
 * end of the stream are passed on through the shared playback state.
 */
#include "localmedia/player/LocalFileVideoDecoder.h"

#include <cerrno>
#include <cmath>
#include <limits>

#include <QDebug>

#include "localmedia/player/LocalPlaybackState.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace localmedia {

namespace {
// A difference between the clocks beyond which no correction is tried.
constexpr double kNoSyncThresholdSeconds = 10.0;
}  // namespace

LocalFileVideoDecoder::LocalFileVideoDecoder(LocalPlaybackState& state) : state_(state) {
}

// Covers a decoder whose loop never ran. After a finished loop the pointers are already null and
// this does nothing.
LocalFileVideoDecoder::~LocalFileVideoDecoder() {
    releaseCodec();
}

void LocalFileVideoDecoder::releaseCodec() {
    av_packet_free(&packet_);
    avcodec_free_context(&codecContext_);
}

// Must precede openCodec(), which reads stream_. The serials start at -1, meaning that no packet
// has been taken yet. The guessed frame rate may come out as 0/0, which decodeLoop() checks before
// dividing.
int LocalFileVideoDecoder::prepare(AVFormatContext* formatContext, AVStream* stream) {
    if (formatContext == nullptr || stream == nullptr) {
        return AVERROR(EINVAL);
    }
    packet_ = av_packet_alloc();
    if (packet_ == nullptr) {
        return AVERROR(ENOMEM);
    }
    stream_ = stream;
    finishedSerial_ = -1;
    state_.videoFinishedSerial.store(-1);
    packetPending_ = false;
    state_.videoPacketSerial.store(-1);
    timeBase_ = stream->time_base;
    frameRate_ = av_guess_frame_rate(formatContext, stream, nullptr);
    return 0;
}

int LocalFileVideoDecoder::openCodec() {
    codec_ = avcodec_find_decoder(stream_->codecpar->codec_id);
    if (codec_ == nullptr) {
        return -4;
    }
    codecContext_ = avcodec_alloc_context3(codec_);
    if (codecContext_ == nullptr ||
        avcodec_parameters_to_context(codecContext_, stream_->codecpar) < 0) {
        return -5;
    }
    codecContext_->pkt_timebase = stream_->time_base;
    // Frame and slice threads on every core: a 4K file decodes in time on
    // most machines only this way. A file is not latency bound.
    codecContext_->thread_count = 0;
    // Frame threads hold pictures back, so a picture or an error may surface several packets after
    // its cause. decodeFrame() therefore handles damage both when submitting and when collecting.
    codecContext_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(codecContext_, codec_, nullptr) < 0) {
        return -6;
    }
    return 0;
}

// Collects a picture if one is ready, otherwise submits one packet and tries again. Returns 1 for
// a picture, 0 at the end of the stream and a negative value on abort or error. While the last
// packet's serial is out of date nothing is collected, so no picture from before a seek gets out.
int LocalFileVideoDecoder::decodeFrame(AVFrame* frame) {
    LocalMediaPacketQueue& packets = *state_.videoPackets;
    for (;;) {
        if (packets.serial() == state_.videoPacketSerial.load()) {
            if (packets.aborted()) {
                return -1;
            }
            const int received = avcodec_receive_frame(codecContext_, frame);
            if (received >= 0) {
                // The decoder's best estimate also covers files whose pictures lack usable
                // timestamps of their own.
                frame->pts = frame->best_effort_timestamp;
                return 1;
            }
            // Once the end marker has been submitted, a request for more input also counts as the
            // end. Without that, the loop would go on to wait for a packet that need not come. The
            // flush makes the decoder accept packets again after a later seek.
            if (received == AVERROR_EOF || (received == AVERROR(EAGAIN) && drainSubmitted_)) {
                drainSubmitted_ = false;
                finishedSerial_ = state_.videoPacketSerial.load();
                state_.videoFinishedSerial.store(finishedSerial_);
                avcodec_flush_buffers(codecContext_);
                return 0;
            }
            if (received == AVERROR_INVALIDDATA) {
                // A damaged packet, reported as its picture is collected
                // (threaded decoding, and while the decoder is drained at
                // the end): skipped like a damaged packet at submission.
                av_log(codecContext_, AV_LOG_WARNING, "Skipping invalid local-media picture: %d\n",
                       received);
                continue;
            }
            if (received != AVERROR(EAGAIN)) {
                return received;
            }
        }
        // The next packet of the current serial; older ones are released.
        for (;;) {
            if (packets.packetCount() == 0) {
                state_.wakeDemuxer();
            }
            // A packet the decoder refused is still in packet_ and is offered again before another
            // is fetched. If the serial has moved on since, the check below releases it.
            if (packetPending_) {
                packetPending_ = false;
            } else {
                const int previousSerial = state_.videoPacketSerial.load();
                int serial = 0;
                if (packets.get(packet_, true, &serial) < 0) {
                    return -1;
                }
                state_.videoPacketSerial.store(serial);
                if (previousSerial != serial) {
                    avcodec_flush_buffers(codecContext_);
                    // A marker from the old serial must not count for the new one, or the first
                    // request for input would be taken as the end.
                    drainSubmitted_ = false;
                    finishedSerial_ = -1;
                    state_.videoFinishedSerial.store(-1);
                }
            }
            if (packets.serial() == state_.videoPacketSerial.load()) {
                break;
            }
            av_packet_unref(packet_);
        }
        // Must be read before the packet is released: an emptied packet has no data and no size
        // either, so each one would look like the end marker.
        const bool endMarker = packet_->data == nullptr && packet_->size == 0;
        const int sent = avcodec_send_packet(codecContext_, packet_);
        if (sent == AVERROR(EAGAIN)) {
            av_log(codecContext_, AV_LOG_ERROR,
                   "Receive_frame and send_packet both returned EAGAIN, which is an API "
                   "violation.\n");
            packetPending_ = true;
            continue;
        }
        av_packet_unref(packet_);
        // Stays set until the end is reported or a new serial begins, because collecting the
        // remaining pictures can take many rounds.
        drainSubmitted_ = drainSubmitted_ || endMarker;
        if (sent == AVERROR_INVALIDDATA) {
            // Also at the end marker: a decoder with few threads decodes
            // the last held packets as it takes the marker, and reports
            // their damage there; the drain goes on as it collects.
            av_log(codecContext_, AV_LOG_WARNING, "Skipping invalid local-media packet: %d\n",
                   sent);
            continue;
        }
        // AVERROR_EOF only says that the decoder is already draining, so the loop goes on
        // collecting. Other errors end the playback through decodeLoop().
        if (sent < 0 && sent != AVERROR_EOF) {
            av_log(codecContext_, AV_LOG_ERROR, "Local-media packet submission failed: %d\n", sent);
            return sent;
        }
    }
}

void LocalFileVideoDecoder::decodeLoop() {
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) {
        state_.fail();
        emit terminateDecodingThread();
        return;
    }
    int result = 0;
    for (;;) {
        result = decodeFrame(frame);
        if (result < 0) {
            break;
        }
        // The end of the stream does not end the thread: the next call waits for packets, so
        // playback can go on after a seek.
        if (result == 0) {
            continue;
        }
        double pts = std::numeric_limits<double>::quiet_NaN();
        if (frame->pts != AV_NOPTS_VALUE) {
            pts = static_cast<double>(frame->pts) * av_q2d(timeBase_);
        }
        // Saves the queueing of pictures that are already too late. A picture at 5.00 s with the
        // audio at 5.08 s is dropped, but one 12 s behind is kept, as such a gap is no ordinary
        // lag. Another packet must be waiting, so the last picture is not lost, and the video
        // clock must already carry the serial being decoded.
        if (dropEarly_ && !std::isnan(pts) && state_.hasAudio && state_.audioClock &&
            state_.videoClock && !state_.audioClockInvalid.load()) {
            const double diff = pts - state_.audioClock->get();
            if (!std::isnan(diff) && std::fabs(diff) < kNoSyncThresholdSeconds &&
                state_.videoClock->serial() == state_.videoPacketSerial.load() && diff < 0 &&
                state_.videoPackets->packetCount() > 0) {
                state_.earlyDrops.fetch_add(1);
                av_frame_unref(frame);
                continue;
            }
        }
        // The inverse of the frame rate: 25/1 gives 0.04 s. The numerator is tested too because it
        // becomes the divisor; an unknown rate gives 0.
        const double duration = (frameRate_.num != 0 && frameRate_.den != 0)
                                    ? av_q2d(AVRational{frameRate_.den, frameRate_.num})
                                    : 0.0;
        LocalMediaQueuedFrame* slot = state_.videoFrames->peekWritable();
        if (slot == nullptr) {
            result = -1;
            break;
        }
        slot->uploaded = 0;
        // The size and format must be copied before the move below, which resets the source frame.
        slot->width = frame->width;
        slot->height = frame->height;
        slot->format = frame->format;
        slot->pts = pts;
        slot->duration = duration;
        slot->position = 0;
        slot->serial = state_.videoPacketSerial.load();
        av_frame_move_ref(slot->frame, frame);
        state_.videoFrames->push();
    }
    // An abort is an ordinary stop and is not reported as a failure. Otherwise the current serial
    // is marked finished even after an error.
    if (!state_.abortRequested.load()) {
        if (result < 0) {
            state_.fail();
        }
        finishedSerial_ = state_.videoPacketSerial.load();
        state_.videoFinishedSerial.store(finishedSerial_);
    }
    av_frame_free(&frame);
    releaseCodec();
    // Sent last, when the decoder's resources are already released.
    emit terminateDecodingThread();
}

}  // namespace localmedia
