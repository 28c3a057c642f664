/*
 * Moves frames into an FFmpeg encoder and hands each finished packet to the sink before returning.
 * sendFrameAndDrain relies on drainPackets both to make room and to collect output, and both
 * report through failWith, whose constant false lets a failing step be recorded and returned in
 * one statement.
 */
#include "livestream/encoders/common/CodecPump.h"

extern "C" {
#include <libavutil/error.h>
}

namespace livestream {

namespace {

bool failWith(CodecFailure* failure, int code, const char* step) {
    if (failure != nullptr) {
        failure->code = code;
        failure->step = step;
    }
    return false;
}

}  // namespace

bool drainPackets(AVCodecContext* codec, const CodecSteps& steps, const PacketSink& sink,
                  CodecFailure* failure) {
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) {
        return failWith(failure, AVERROR(ENOMEM), steps.allocatePacket);
    }
    bool ok = true;
    for (;;) {
        const int result = avcodec_receive_packet(codec, packet);
        // EAGAIN means the codec wants more input, EOF that a flush has completed; both end the
        // drain as a success.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            break;
        }
        if (result < 0) {
            ok = failWith(failure, result, steps.receivePacket);
            break;
        }
        if (sink) {
            sink(*packet);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return ok;
}

bool sendFrameAndDrain(AVCodecContext* codec, const AVFrame* frame, const CodecSteps& steps,
                       const PacketSink& sink, CodecFailure* failure) {
    int result = avcodec_send_frame(codec, frame);
    if (result == AVERROR(EAGAIN)) {
        if (!drainPackets(codec, steps, sink, failure)) {
            return false;
        }
        // The drain made room, so a second EAGAIN counts as a failed send.
        result = avcodec_send_frame(codec, frame);
    }
    // EOF means the codec was flushed earlier, so repeating the flush still succeeds.
    if (result >= 0 || result == AVERROR_EOF) {
        return drainPackets(codec, steps, sink, failure);
    }
    return failWith(failure, result, steps.sendFrame);
}

}  // namespace livestream
