/*
 * Remuxes encoded packets from one video encoder and, when asked, the AAC encoder into a file,
 * without decoding them. The worker thread runs run(), which pulls records through a VideoFeed, a
 * set of callbacks that hides which encoder is behind it, and hands them to an OutputFile that
 * owns the FFmpeg muxer. Video drives the loop: the file is opened at the first usable key frame,
 * and waiting sound is fetched after each written picture. The owner thread sees the outcome
 * through result_ and done_ under mutex_, and ends the worker with stopRequested_ and a join.
 */
#include "livestream/recorder/PushRecorder.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <pthread.h>

#include "livestream/encoders/audio/LocalMediaRtmpAudioEncoder.h"
#include "livestream/encoders/common/FfmpegErrorText.h"
#include "livestream/encoders/device/DeviceRtmpVideoEncoder.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace livestream {

namespace {

// Bounds each wait for a video record, so the worker looks at stopRequested_ about every 10 ms
// even when no picture comes.
constexpr std::int64_t kVideoWaitMs = 10;

// One video record, whichever encoder made it.
struct VideoRecord {
    // Shares ownership of the encoder's bytes instead of copying them, so they stay alive while
    // the record is being written.
    std::shared_ptr<const std::vector<std::uint8_t>> data;
    std::int64_t pts = AV_NOPTS_VALUE;
    std::int64_t dts = AV_NOPTS_VALUE;
    std::int64_t duration = 0;
    // Unit of pts, dts and duration; OutputFile rescales from it to the container's own unit.
    AVRational timeBase{1, 30};
    bool keyFrame = false;
    std::uint64_t sequence = 0;
    std::uint64_t generation = 0;
    std::uint64_t requestId = 0;
};

// What run() needs from an encoder. A false from next() does not mean that the encoder has ended;
// run() asks running() for that.
struct VideoFeed {
    std::function<bool()> running;
    std::function<bool(AVCodecParameters*)> parameters;
    std::function<bool(std::uint64_t after, VideoRecord*, std::int64_t timeoutMs)> next;
};

// Each source has its own encoder type and instance. The callbacks refer to that instance and not
// to anything local, so the feed can be returned by value.
template <DeviceSource S>
VideoFeed deviceFeed() {
    using Encoder = DeviceRtmpVideoEncoder<S>;
    Encoder& encoder = Encoder::instance();
    VideoFeed feed;
    feed.running = [&encoder] { return encoder.isRunning(); };
    feed.parameters = [&encoder](AVCodecParameters* p) { return encoder.copyCodecParameters(p); };
    feed.next = [&encoder](std::uint64_t after, VideoRecord* out, std::int64_t timeoutMs) {
        std::shared_ptr<typename Encoder::Packet> packet;
        if (!encoder.waitForPacket(after, &packet, timeoutMs)) {
            return false;
        }
        *out = {packet->data,     packet->pts,      packet->dts,      packet->duration,
                packet->timeBase, packet->keyFrame, packet->sequence, packet->encoderGeneration,
                packet->requestId};
        return true;
    };
    return feed;
}

VideoFeed localFeed() {
    LocalMediaRtmpVideoEncoder& encoder = LocalMediaRtmpVideoEncoder::instance();
    VideoFeed feed;
    feed.running = [&encoder] { return encoder.isRunning(); };
    feed.parameters = [&encoder](AVCodecParameters* p) { return encoder.copyCodecParameters(p); };
    // Local records get a fixed generation and request number. The generation is 1 because run()
    // reads 0 as "no file opened yet"; the request number is not compared for local media.
    feed.next = [&encoder](std::uint64_t after, VideoRecord* out, std::int64_t timeoutMs) {
        std::shared_ptr<LocalMediaRtmpEncodedVideoPacket> packet;
        if (!encoder.waitForPacket(after, &packet, timeoutMs)) {
            return false;
        }
        *out = {packet->data,
                packet->pts,
                packet->dts,
                packet->duration,
                packet->timeBase,
                packet->keyFrame,
                packet->sequence,
                1,
                0};
        return true;
    };
    return feed;
}

VideoFeed feedFor(RecordedVideo video) {
    // LocalMedia, like a value outside the enumerators, leaves the switch and gets the local feed.
    switch (video) {
        case RecordedVideo::AndroidWifi:
            return deviceFeed<DeviceSource::AndroidWifi>();
        case RecordedVideo::AndroidCable:
            return deviceFeed<DeviceSource::AndroidCable>();
        case RecordedVideo::AppleWifi:
            return deviceFeed<DeviceSource::AppleWifi>();
        case RecordedVideo::AppleCable:
            return deviceFeed<DeviceSource::AppleCable>();
        case RecordedVideo::LocalMedia:
            break;
    }
    return localFeed();
}

// The output file and its streams; each stream's times start at 0.
class OutputFile {
public:
    ~OutputFile() { close(); }

    // The streams must exist before the header, which describes them. Returns an empty string on
    // success; after a failure the half-built context stays in context_ for close() to release.
    std::string open(const std::string& path, const AVCodecParameters& video,
                     AVRational videoTimeBase, const AVCodecParameters* audio) {
        int result = avformat_alloc_output_context2(&context_, nullptr, nullptr, path.c_str());
        if (result < 0 || context_ == nullptr) {
            return "cannot choose a container for " + path + ": " + ffmpegErrorText(result);
        }
        video_ = addStream(video, videoTimeBase);
        if (audio != nullptr) {
            audio_ = addStream(*audio, AVRational{1, 48000});
        }
        if (video_ == nullptr || (audio != nullptr && audio_ == nullptr)) {
            return "cannot add the recording's streams";
        }
        // Formats flagged AVFMT_NOFILE do their own input and output, so no pb is opened for them
        // here and none is closed in close().
        if (!(context_->oformat->flags & AVFMT_NOFILE)) {
            result = avio_open(&context_->pb, path.c_str(), AVIO_FLAG_WRITE);
            if (result < 0) {
                return "cannot create " + path + ": " + ffmpegErrorText(result);
            }
        }
        // The muxer may replace a stream's time_base while writing the header, so write() reads it
        // from the stream afterwards.
        result = avformat_write_header(context_, nullptr);
        if (result < 0) {
            return "cannot write the recording's header: " + ffmpegErrorText(result);
        }
        headerWritten_ = true;
        return {};
    }

    // Shifts a packet by its stream's origin, the first dts, and rescales it. For a first record
    // with time base 1/30, dts 10 and pts 12, the origin is 10; in a stream with time base 1/15360
    // it is written at dts 0 and pts 1024. One origin serves both values, which keeps the distance
    // between them.
    std::string write(bool isVideo, const std::vector<std::uint8_t>& data, std::int64_t pts,
                      std::int64_t dts, std::int64_t duration, AVRational timeBase, bool keyFrame) {
        AVStream* stream = isVideo ? video_ : audio_;
        std::int64_t& origin = isVideo ? videoOrigin_ : audioOrigin_;
        if (stream == nullptr) {
            return {};
        }
        if (dts == AV_NOPTS_VALUE) {
            dts = pts;
        }
        if (origin == AV_NOPTS_VALUE) {
            origin = dts;
        }
        AVPacket* packet = av_packet_alloc();
        if (packet == nullptr || av_new_packet(packet, static_cast<int>(data.size())) < 0) {
            av_packet_free(&packet);
            return "cannot allocate a recording packet";
        }
        std::copy(data.begin(), data.end(), packet->data);
        packet->stream_index = stream->index;
        packet->pts = av_rescale_q(pts - origin, timeBase, stream->time_base);
        packet->dts = av_rescale_q(dts - origin, timeBase, stream->time_base);
        packet->duration = av_rescale_q(duration, timeBase, stream->time_base);
        packet->flags = keyFrame ? AV_PKT_FLAG_KEY : 0;
        // Takes over the reference to the data and may hold it back to order the streams by dts.
        // The AVPacket struct itself still has to be freed here.
        const int result = av_interleaved_write_frame(context_, packet);
        av_packet_free(&packet);
        return result < 0 ? "cannot write a recording packet: " + ffmpegErrorText(result)
                          : std::string{};
    }

    // A trailer is valid only after a written header, and must come before pb is closed because it
    // still writes to the file. Clearing context_ makes a second call do nothing, as when the
    // destructor follows the explicit close in run().
    void close() {
        if (context_ == nullptr) {
            return;
        }
        if (headerWritten_) {
            av_write_trailer(context_);
        }
        if (!(context_->oformat->flags & AVFMT_NOFILE)) {
            avio_closep(&context_->pb);
        }
        avformat_free_context(context_);
        context_ = nullptr;
    }

private:
    // The context owns the new stream, so nothing is released here when copying the parameters
    // fails.
    AVStream* addStream(const AVCodecParameters& parameters, AVRational timeBase) {
        AVStream* stream = avformat_new_stream(context_, nullptr);
        if (stream == nullptr || avcodec_parameters_copy(stream->codecpar, &parameters) < 0) {
            return nullptr;
        }
        // With 0 the muxer picks the tag that fits its container; a tag meant for another one
        // could be refused.
        stream->codecpar->codec_tag = 0;
        stream->time_base = timeBase;
        if (parameters.codec_type == AVMEDIA_TYPE_VIDEO) {
            stream->avg_frame_rate = AVRational{30, 1};
        }
        return stream;
    }

    AVFormatContext* context_ = nullptr;
    AVStream* video_ = nullptr;
    AVStream* audio_ = nullptr;
    // AV_NOPTS_VALUE in an origin means that no packet of that stream has set its start yet.
    std::int64_t videoOrigin_ = AV_NOPTS_VALUE;
    std::int64_t audioOrigin_ = AV_NOPTS_VALUE;
    bool headerWritten_ = false;
};

}  // namespace

// The worker uses this object's members and must end before they go; destroying a joinable
// std::thread would also terminate the program.
PushRecorder::~PushRecorder() {
    stop();
}

bool PushRecorder::start(RecordedVideo video, bool withAudio, const std::string& path,
                         std::uint64_t requestId) {
    // A worker that has ended by itself stays joinable, so stop() or finish() has to come before
    // the next start().
    if (worker_.joinable()) {
        return false;
    }
    // Cleared before the thread exists, or the stop of an earlier recording would end the new one
    // at once.
    stopRequested_.store(false);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        result_ = {};
        done_ = false;
    }
    worker_ = std::thread(
        [this, video, withAudio, path, requestId] { run(video, withAudio, path, requestId); });
    return true;
}

// With no worker to wait for, the predicate holds at once and the result is true.
bool PushRecorder::finish(int timeoutMs) {
    bool finished = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finished = doneCondition_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                           [&] { return done_ || !worker_.joinable(); });
    }
    // Runs after mutex_ is released: the worker locks it before ending, so a join under the lock
    // would deadlock.
    stop();
    return finished;
}

// The join also waits for the worker to close the file, so the file is no longer being written
// when this returns.
void PushRecorder::stop() {
    stopRequested_.store(true);
    if (worker_.joinable()) {
        worker_.join();
    }
}

PushRecorder::Result PushRecorder::result() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return result_;
}

void PushRecorder::run(RecordedVideo video, bool withAudio, std::string path,
                       std::uint64_t requestId) {
    pthread_setname_np(pthread_self(), "push-record");
    const VideoFeed feed = feedFor(video);
    LocalMediaRtmpAudioEncoder& aac = LocalMediaRtmpAudioEncoder::instance();
    // Keeps the first error, so the general message after the loop does not replace a more exact
    // one.
    const auto setError = [this](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (result_.error.empty()) {
            result_.error = text;
        }
    };

    OutputFile file;
    bool opened = false;
    bool started = false;  // a key frame of our push has been written
    // Generation of the record that opened the file; 0 until then.
    std::uint64_t generation = 0;
    std::uint64_t lastVideo = 0;
    std::uint64_t lastAudio = 0;
    while (!stopRequested_.load()) {
        VideoRecord record;
        if (!feed.next(lastVideo, &record, kVideoWaitMs)) {
            // Asked only after a wait that brought nothing, so records still to be had from a
            // stopped encoder are written first.
            if (!feed.running()) {
                break;
            }
            continue;
        }
        // A lost packet (a gap in the sequence) restarts at the next key frame.
        if (lastVideo != 0 && record.sequence != lastVideo + 1) {
            started = false;
        }
        // Moves on for skipped records too, so that they do not look like a gap. After 7, record 8
        // follows on, while 9 clears `started` and the file resumes at the next key frame.
        lastVideo = record.sequence;
        const bool otherPush = video != RecordedVideo::LocalMedia && record.requestId != requestId;
        const bool otherOpening = generation != 0 && record.generation != generation;
        // Records of another push or codec opening may not fit the parameters in the header, and a
        // picture whose key frame is absent cannot be decoded properly.
        if (otherPush || otherOpening || (!started && !record.keyFrame)) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++result_.skippedVideoPackets;
            continue;
        }
        if (!opened) {
            AVCodecParameters* videoParameters = avcodec_parameters_alloc();
            AVCodecParameters* audioParameters = withAudio ? avcodec_parameters_alloc() : nullptr;
            std::string error;
            if (videoParameters == nullptr || !feed.parameters(videoParameters)) {
                error = "the video encoder has no open codec";
            } else if (withAudio &&
                       (audioParameters == nullptr || !aac.copyCodecParameters(audioParameters))) {
                error = "the AAC encoder has no open codec";
            } else {
                error = file.open(path, *videoParameters, record.timeBase, audioParameters);
                // Sound made before the first picture is left out.
                lastAudio = aac.lastPacketSequence();
            }
            // The streams hold their own copies by now, so both sets are freed on success and
            // failure alike; the call accepts null, as for a recording without sound.
            avcodec_parameters_free(&videoParameters);
            avcodec_parameters_free(&audioParameters);
            if (!error.empty()) {
                setError(error);
                break;
            }
            opened = true;
            generation = record.generation;
        }
        started = true;
        std::string error = file.write(true, *record.data, record.pts, record.dts, record.duration,
                                       record.timeBase, record.keyFrame);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++result_.videoPackets;
        }
        std::shared_ptr<LocalMediaRtmpEncodedAudioPacket> sound;
        // The time-out of 0 takes the sound already waiting without holding up the video. Moving
        // lastAudio on keeps a packet from being fetched twice.
        while (error.empty() && withAudio && aac.waitForPacket(lastAudio, &sound, 0)) {
            lastAudio = sound->sequence;
            error = file.write(false, *sound->data, sound->pts, sound->dts, sound->duration,
                               sound->timeBase, true);
            std::lock_guard<std::mutex> lock(mutex_);
            ++result_.audioPackets;
        }
        if (!error.empty()) {
            setError(error);
            break;
        }
    }
    if (!opened) {
        setError("no video packet was recorded");
    }
    // Must come before done_ is set, because finish() takes done_ to mean that the file is closed.
    file.close();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    doneCondition_.notify_all();
}

}  // namespace livestream
