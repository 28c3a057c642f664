// What the encoders put out, checked by the tools of the trade: a phone clip
// made by the ffmpeg program is decoded and handed to the video source at
// jittery rates through the render loop's hand-off, encoded, recorded to MP4
// and examined with ffprobe, the ffmpeg decoder and ffmpeg's SSIM filter
// against the ffmpeg program's own scale and crop of the same clip.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QProcess>
#include <gtest/gtest.h>

#include "livestream/encoders/FrameSinkRegistration.h"
#include "livestream/encoders/device/DeviceRtmpVideoEncoder.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoEncoder.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoSource.h"
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "livestream/recorder/PushRecorder.h"
#include "media/session/LiveStreamFrameSinks.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/TestStreamMaker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace livestream {
namespace {

using testing::TempFolder;

constexpr int kClipWidth = 1080;
constexpr int kClipHeight = 2340;
constexpr int kClipFrames = 150;
// The frame index is also painted in a band at this row, 400 rows high, so
// that it survives the 9:16 crop (which cuts the top band).
constexpr int kBandRow = 900;
constexpr int kBandHeight = 400;

// The clip: the test pattern with the frame index painted twice, encoded by
// the ffmpeg program like a phone's encoder (no B-frames).
bool makeClip(const std::string& path) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v",      "error",    "-y",
                  "-f",      "rawvideo", "-pix_fmt",
                  "yuv420p", "-s",       QStringLiteral("%1x%2").arg(kClipWidth).arg(kClipHeight),
                  "-r",      "30",       "-i",
                  "-",       "-c:v",     "libx264",
                  "-preset", "veryfast", "-crf",
                  "16",      "-g",       "30",
                  "-bf",     "0",        QString::fromStdString(path)});
    if (!ffmpeg.waitForStarted()) {
        return false;
    }
    for (int index = 0; index < kClipFrames; ++index) {
        auto picture = media::testing::makeI420Picture(kClipWidth, kClipHeight, index);
        media::testing::paintFrameIndex(picture.data() + kBandRow * kClipWidth, kClipWidth,
                                        kBandHeight, kClipWidth, index);
        ffmpeg.write(reinterpret_cast<const char*>(picture.data()),
                     static_cast<qint64>(picture.size()));
        ffmpeg.waitForBytesWritten(-1);
    }
    ffmpeg.closeWriteChannel();
    return ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0;
}

// Decodes the clip and hands every picture to the render loop's hand-off of
// `source`, 15 to 55 ms apart (a phone's jittery delivery, 28 fps on
// average).
void castClip(const std::string& path, receivers::CastSourceKind source) {
    AVFormatContext* input = nullptr;
    ASSERT_EQ(avformat_open_input(&input, path.c_str(), nullptr, nullptr), 0);
    avformat_find_stream_info(input, nullptr);
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, input->streams[0]->codecpar);
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::mt19937 random(42);
    std::uniform_int_distribution<int> gapMs(15, 55);
    auto next = std::chrono::steady_clock::now();
    const auto deliver = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) {
            std::this_thread::sleep_until(next);
            media::submitLiveStreamFrame(source, frame);
            next += std::chrono::milliseconds(gapMs(random));
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        deliver();
    }
    avcodec_send_packet(codec, nullptr);
    deliver();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&input);
}

QJsonObject firstStream(const std::string& file) {
    const QJsonObject probe =
        testing::ffprobe({"-select_streams", "v:0", "-show_streams", QString::fromStdString(file)});
    const QJsonArray streams = probe.value("streams").toArray();
    return streams.isEmpty() ? QJsonObject{} : streams.first().toObject();
}

struct PacketSummary {
    std::vector<int> keyFrames;  // display-order frame numbers
    int frames = 0;
    // The rate of the second half of the stream at 30 fps. The rate control
    // starts with its buffer three quarters full and may spend less until
    // it is full; from then on a CBR stream pads every second to the rate.
    double bitsPerSecond = 0.0;
};

PacketSummary summarize(const std::string& file) {
    PacketSummary summary;
    const QJsonObject frames =
        testing::ffprobe({"-select_streams", "v:0", "-show_entries", "frame=key_frame,pkt_size",
                          "-show_frames", QString::fromStdString(file)});
    std::vector<double> sizes;
    for (const auto& value : frames.value("frames").toArray()) {
        const QJsonObject frame = value.toObject();
        if (frame.value("key_frame").toInt() == 1) {
            summary.keyFrames.push_back(summary.frames);
        }
        sizes.push_back(frame.value("pkt_size").toString().toDouble());
        ++summary.frames;
    }
    const std::size_t half = sizes.size() / 2;
    double bytes = 0.0;
    for (std::size_t i = half; i < sizes.size(); ++i) {
        bytes += sizes[i];
    }
    const std::size_t counted = sizes.size() - half;
    summary.bitsPerSecond = counted > 0 ? bytes * 8.0 * 30.0 / static_cast<double>(counted) : 0.0;
    return summary;
}

// ffmpeg's SSIM ("All:") of two raw YUV 4:2:0 files of the same size.
double ffmpegSsim(const std::string& ours, const std::string& reference, int width, int height) {
    const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
    QByteArray output;
    testing::runProgram(QStringLiteral("ffmpeg"),
                        {"-hide_banner",
                         "-f",
                         "rawvideo",
                         "-pix_fmt",
                         "yuv420p",
                         "-s",
                         size,
                         "-i",
                         QString::fromStdString(ours),
                         "-f",
                         "rawvideo",
                         "-pix_fmt",
                         "yuv420p",
                         "-s",
                         size,
                         "-i",
                         QString::fromStdString(reference),
                         "-lavfi",
                         "ssim",
                         "-f",
                         "null",
                         "-"},
                        &output);
    const int at = output.lastIndexOf("All:");
    return at < 0 ? 0.0 : output.mid(at + 4, 8).toDouble();
}

class EncoderOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        clip_ = folder_->file("phone.h264");
        clipMade_ = makeClip(clip_);
        installLiveStreamFrameSinks();
    }
    static void TearDownTestSuite() {
        removeLiveStreamFrameSinks();
        delete folder_;
    }

    static TempFolder* folder_;
    static std::string clip_;
    static bool clipMade_;
};

TempFolder* EncoderOutputTest::folder_ = nullptr;
std::string EncoderOutputTest::clip_;
bool EncoderOutputTest::clipMade_ = false;

TEST_F(EncoderOutputTest, APhoneClipBecomesTheFixedH264Profile) {
    ASSERT_TRUE(clipMade_);
    struct Case {
        bool proportion16_9;
        int width;
        int height;
        const char* referenceFilter;  // the ffmpeg program's scale and crop
    };
    const Case cases[] = {
        {false, 886, 1920, "scale=886:1920:flags=bilinear"},
        {true, 1080, 1920, "scale=1080:2340:flags=bilinear,crop=1080:1920:0:210"},
    };
    using Source = AppleWifiRtmpVideoSource;
    using Encoder = AppleWifiRtmpVideoEncoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string recording = folder_->file("push-" + std::to_string(c.width) + ".mp4");
        TeskarStream::VideoEncodingParameters settings;
        QString error;
        ASSERT_TRUE(Source::instance().start(settings, 7, c.proportion16_9, &error));
        ASSERT_TRUE(Encoder::instance().start(settings, 7, &error));
        PushRecorder recorder;
        ASSERT_TRUE(recorder.start(RecordedVideo::AppleWifi, false, recording, 7));
        castClip(clip_, receivers::CastSourceKind::AppleWifi);
        // The clip's last picture is shown for a few frame times, as a phone's
        // would be, before the cast ends.
        const std::uint64_t encoded = Encoder::instance().stats().picturesEncoded;
        ASSERT_TRUE(testing::waitFor(
            [&] { return Encoder::instance().stats().picturesEncoded >= encoded + 3; }));
        Source::instance().stop();
        ASSERT_TRUE(recorder.finish(60000));
        Encoder::instance().stop();
        EXPECT_TRUE(Encoder::instance().lastError().empty()) << Encoder::instance().lastError();
        const auto result = recorder.result();
        EXPECT_TRUE(result.error.empty()) << result.error;
        EXPECT_EQ(result.skippedVideoPackets, 0u);

        const QJsonObject stream = firstStream(recording);
        EXPECT_EQ(stream.value("codec_name").toString(), "h264");
        EXPECT_EQ(stream.value("profile").toString(), "High");
        EXPECT_EQ(stream.value("level").toInt(), 41);
        EXPECT_EQ(stream.value("width").toInt(), c.width);
        EXPECT_EQ(stream.value("height").toInt(), c.height);
        EXPECT_EQ(stream.value("pix_fmt").toString(), "yuv420p");
        EXPECT_EQ(stream.value("color_range").toString(), "tv");
        EXPECT_EQ(stream.value("color_space").toString(), "bt709");
        EXPECT_EQ(stream.value("color_transfer").toString(), "bt709");
        EXPECT_EQ(stream.value("color_primaries").toString(), "bt709");
        EXPECT_EQ(stream.value("r_frame_rate").toString(), "30/1");

        // The stream is re-timed against the clock: a busy machine can cost
        // it ticks, so only ask for enough pictures to hold two key frames.
        const PacketSummary summary = summarize(recording);
        ASSERT_GE(summary.frames, 61);
        ASSERT_GE(summary.keyFrames.size(), 2u);
        for (std::size_t i = 0; i < summary.keyFrames.size(); ++i) {
            EXPECT_EQ(summary.keyFrames[i], static_cast<int>(i) * 60);
        }
        EXPECT_NEAR(summary.bitsPerSecond, 6e6, 0.6e6);

        bool decodeErrors = false;
        const auto pictures = testing::decodeVideoFile(recording, &decodeErrors);
        EXPECT_FALSE(decodeErrors);
        ASSERT_EQ(static_cast<int>(pictures.size()), summary.frames);

        // Pictures of the clip in order, ending with its last frame; twelve of
        // them, spread over the stream, against the reference.
        const double scale =
            static_cast<double>(c.height) / (c.proportion16_9 ? 1920 : kClipHeight);
        const int bandRow = c.proportion16_9 ? kBandRow - 210 : static_cast<int>(kBandRow * scale);
        const int bandHeight = static_cast<int>(kBandHeight * (c.proportion16_9 ? 1.0 : scale));
        std::map<int, const testing::DecodedPicture*> byIndex;
        int previous = -1;
        for (const auto& picture : pictures) {
            const int index = media::testing::readFrameIndex(
                picture.planes.data() + static_cast<std::size_t>(bandRow) * c.width, c.width,
                bandHeight, c.width);
            ASSERT_GE(index, previous) << "pictures out of order";
            previous = index;
            byIndex.emplace(index, &picture);
        }
        EXPECT_EQ(previous, kClipFrames - 1);
        // Pictures that arrive within one frame time of each other replace
        // one another; at 28 fps of jittery input most are shown.
        EXPECT_GE(byIndex.size(), static_cast<std::size_t>(kClipFrames * 2 / 3));

        std::vector<int> chosen;
        for (const auto& [index, picture] : byIndex) {
            if (index >= 0 && (chosen.empty() || index >= chosen.back() + kClipFrames / 12)) {
                chosen.push_back(index);
            }
        }
        QString select;
        QFile ours(QString::fromStdString(folder_->file("ours.yuv")));
        ASSERT_TRUE(ours.open(QIODevice::WriteOnly));
        for (int index : chosen) {
            select += (select.isEmpty() ? "" : "+") + QStringLiteral("eq(n\\,%1)").arg(index);
            ours.write(reinterpret_cast<const char*>(byIndex[index]->planes.data()),
                       static_cast<qint64>(byIndex[index]->planes.size()));
        }
        ours.close();
        const std::string reference = folder_->file("reference.yuv");
        ASSERT_TRUE(testing::runProgram(
            QStringLiteral("ffmpeg"),
            {"-v", "error", "-y", "-i", QString::fromStdString(clip_), "-vf",
             QStringLiteral("select='%1',%2").arg(select, c.referenceFilter), "-vsync", "0",
             "-pix_fmt", "yuv420p", "-f", "rawvideo", QString::fromStdString(reference)}));
        ASSERT_EQ(QFile(QString::fromStdString(reference)).size(),
                  static_cast<qint64>(chosen.size()) * c.width * c.height * 3 / 2);
        const double ssim = ffmpegSsim(folder_->file("ours.yuv"), reference, c.width, c.height);
        RecordProperty("ssim" + std::to_string(c.width), std::to_string(ssim));
        std::printf("%dx%d: SSIM %.4f, %.2f Mb/s, %d frames\n", c.width, c.height, ssim,
                    summary.bitsPerSecond / 1e6, summary.frames);
        EXPECT_GT(ssim, 0.95);
    }
}

// The local-media stream: 5 Mb/s CBR without B-frames, High profile, or Main
// in the destination compatibility mode.
TEST_F(EncoderOutputTest, LocalMediaIsFiveMegabitsWithoutBFrames) {
    struct Case {
        bool compatible;
        const char* profile;
    };
    for (const Case& c : {Case{false, "High"}, Case{true, "Main"}}) {
        SCOPED_TRACE(c.profile);
        const std::string recording = folder_->file(std::string("local-") + c.profile + ".mp4");
        ASSERT_TRUE(LocalMediaRtmpVideoSource::instance().start(1920, 1080));
        ASSERT_TRUE(LocalMediaRtmpVideoEncoder::instance().start(c.compatible));
        PushRecorder recorder;
        ASSERT_TRUE(recorder.start(RecordedVideo::LocalMedia, false, recording, 0));
        auto next = std::chrono::steady_clock::now();
        for (int index = 0; index < 120; ++index) {
            std::this_thread::sleep_until(next);
            const auto picture = testing::makePicture(1280, 720, index);
            media::submitLocalMediaLiveStreamFrame(picture.get(), index / 30.0);
            next += std::chrono::milliseconds(33);
        }
        LocalMediaRtmpVideoSource::instance().stop();
        ASSERT_TRUE(recorder.finish(60000));
        LocalMediaRtmpVideoEncoder::instance().stop();
        EXPECT_TRUE(recorder.result().error.empty()) << recorder.result().error;

        const QJsonObject stream = firstStream(recording);
        EXPECT_EQ(stream.value("profile").toString(), c.profile);
        EXPECT_EQ(stream.value("has_b_frames").toInt(), 0);
        EXPECT_EQ(stream.value("width").toInt(), 1920);
        EXPECT_EQ(stream.value("height").toInt(), 1080);
        // Paced against the clock: a busy machine can cost it pictures.
        const PacketSummary summary = summarize(recording);
        ASSERT_GE(summary.frames, 61);
        EXPECT_NEAR(summary.bitsPerSecond, 5e6, 0.5e6);
        bool decodeErrors = false;
        testing::decodeVideoFile(recording, &decodeErrors);
        EXPECT_FALSE(decodeErrors);
    }
}

}  // namespace
}  // namespace livestream
