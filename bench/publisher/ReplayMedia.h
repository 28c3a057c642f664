/*
 * Reads a media file into memory and plays its packets back at their own pace through the calls a
 * publisher makes on its encoders. MediaFile::load sorts the packets into video and audio units; a
 * Replay turns one of these lists into records, which its PacedSource releases when they are due
 * and waitForPacket passes on. The payload bytes are shared between unit and record, not copied. A
 * Replay only refers to the loaded file, so the file has to outlive it, and its state calls report
 * running only after start().
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "livestream/encoders/audio/LocalMediaRtmpEncodedAudioPacket.h"
#include "livestream/encoders/device/DeviceRtmpEncodedVideoPacket.h"
#include "livestream/publisher/tests/support/PacedSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// Stand-ins of the live-stream encoders for the publisher benchmarks: they
// hand out the packets of an FLV file in real time, as the encoders queue
// theirs, so the publisher under test does exactly the work of a push of
// that file. Threads: one pacing thread per stand-in (PacedSource).
namespace bench {

// Pass it by reference: the destructor frees both parameter blocks, and a copy would hold the same
// pointers.
struct MediaFile {
    // Times are in the time base of the stream the unit came from.
    struct Unit {
        std::shared_ptr<const std::vector<std::uint8_t>> data;
        std::int64_t pts = 0;
        std::int64_t dts = 0;
        std::int64_t duration = 0;
        bool key = false;
    };
    std::vector<Unit> video;
    std::vector<Unit> audio;
    AVCodecParameters* videoParameters = avcodec_parameters_alloc();
    AVCodecParameters* audioParameters = avcodec_parameters_alloc();
    // Placeholders in milliseconds until load puts in the time base of the stream it found.
    AVRational videoTimeBase{1, 1000};
    AVRational audioTimeBase{1, 1000};

    ~MediaFile() {
        avcodec_parameters_free(&videoParameters);
        avcodec_parameters_free(&audioParameters);
    }

    // True only if both streams gave at least one unit, which lets callers use front() without a
    // test. Units are appended, so an object is meant to be loaded once.
    bool load(const std::string& path) {
        AVFormatContext* input = nullptr;
        if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(input, nullptr) < 0) {
            return false;
        }
        // With several streams of one kind the last one wins. An index left at -1 matches no
        // packet.
        int videoIndex = -1;
        int audioIndex = -1;
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            const AVStream* s = input->streams[i];
            if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                videoIndex = static_cast<int>(i);
                avcodec_parameters_copy(videoParameters, s->codecpar);
                videoTimeBase = s->time_base;
            } else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                audioIndex = static_cast<int>(i);
                avcodec_parameters_copy(audioParameters, s->codecpar);
                audioTimeBase = s->time_base;
            }
        }
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(input, packet) >= 0) {
            Unit unit;
            // The bytes are copied because av_packet_unref below releases the packet's own buffer.
            unit.data = std::make_shared<const std::vector<std::uint8_t>>(
                packet->data, packet->data + packet->size);
            unit.pts = packet->pts;
            unit.dts = packet->dts;
            unit.duration = packet->duration;
            unit.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            // Packets of other streams are dropped; the rest keep the order in which the file
            // delivers them.
            if (packet->stream_index == videoIndex) {
                video.push_back(unit);
            } else if (packet->stream_index == audioIndex) {
                audio.push_back(unit);
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&input);
        return !video.empty() && !audio.empty();
    }
};

// Hands out one stream of the file in real time from start(), once.
template <typename Record>
class Replay {
public:
    using Packet = Record;
    // Keeps a reference to the units and the bare parameter pointer, so both must stay valid for
    // the life of the replay.
    Replay(const std::vector<MediaFile::Unit>& units, AVRational timeBase,
           const AVCodecParameters* parameters)
        : units_(units), timeBase_(timeBase), parameters_(parameters) {}

    void start() {
        const std::int64_t first = units_.empty() ? 0 : units_.front().dts;
        source_.start(
            [this, first](std::int64_t index, Record& record, std::chrono::microseconds* due) {
                // Returning false ends the replay; an empty list does so at the first call.
                if (index >= static_cast<std::int64_t>(units_.size())) {
                    return false;
                }
                // Due times count from this stream's own first dts, while the record keeps the
                // file's timestamps. With a time base of 1/1000 and a first dts of 21, a dts of 42
                // is due after 21000 microseconds and still reads 42.
                const MediaFile::Unit& unit = units_[static_cast<std::size_t>(index)];
                *due = std::chrono::microseconds(
                    av_rescale_q(unit.dts - first, timeBase_, AVRational{1, 1000000}));
                record.data = unit.data;
                record.pts = unit.pts;
                record.dts = unit.dts;
                record.duration = unit.duration;
                record.timeBase = timeBase_;
                // Decided at compile time, so one template serves record types with and without
                // these fields.
                if constexpr (requires { record.keyFrame; }) {
                    record.keyFrame = unit.key;
                }
                if constexpr (requires { record.requestId; }) {
                    // The generation matches what encoderGeneration() reports while the replay
                    // runs.
                    record.requestId = 1;
                    record.encoderGeneration = 1;
                }
                return true;
            });
    }
    void stop() { source_.stop(); }
    // Waits until every unit was handed out.
    void waitFinished() { source_.waitFinished(); }

    bool isRunning() const { return source_.isRunning(); }
    bool isEncoderReady() const { return isRunning(); }
    // Does not wait: the timeout is ignored, and a replay not yet started gives false at once.
    bool waitUntilReady(std::int64_t) { return isRunning(); }
    std::uint64_t encoderGeneration() const { return isRunning() ? 1 : 0; }
    std::uint64_t lastPacketSequence() const { return source_.lastPacketSequence(); }
    // The key frames are fixed by the file, so a request changes nothing and only reports whether
    // the replay runs.
    bool requestKeyFrame() { return isRunning(); }
    std::string lastError() const { return {}; }
    bool copyCodecParameters(AVCodecParameters* out) const {
        return out != nullptr && avcodec_parameters_copy(out, parameters_) >= 0;
    }
    bool waitForPacket(std::uint64_t after, std::shared_ptr<Packet>* out, std::int64_t timeoutMs) {
        return source_.waitForPacket(after, out, timeoutMs);
    }

private:
    const std::vector<MediaFile::Unit>& units_;
    const AVRational timeBase_;
    const AVCodecParameters* parameters_;
    // Declared last and so destroyed first, while the members its callback reads still exist.
    livestream::testing::PacedSource<Record> source_;
};

using ReplayVideo = Replay<livestream::AndroidCableRtmpEncodedVideoPacket>;
using ReplayAudio = Replay<livestream::LocalMediaRtmpEncodedAudioPacket>;

// Takes the place of a capture that neither stops nor reports an error, so only the replays decide
// when the media ends.
struct AlwaysRunning {
    bool isRunning() const { return true; }
    std::string lastError() const { return {}; }
};

}  // namespace bench
