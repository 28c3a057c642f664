// Device H.264 encoder throughput at 1080p30: the live-stream encoders' codec
// path (the device encoders' libx264 settings, the row copy of each
// published picture into the reused input picture, the send-and-drain that
// queues every access unit as a shared record) on the same 1920x1080
// pictures as the ffmpeg program encoding them from a raw file with the same
// x264 settings. Interleaved rounds, median of each side; goal: at least
// 0.95x. (The encoders themselves run at the source's 30 fps; this measures
// how much head room their codec path has and what it costs over the
// reference.)
//
//   LiveStreamEncodeBench [frames] [rounds]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QtCore/QFile>
#include <QtCore/QProcess>

#include "livestream/encoders/common/CodecPump.h"
#include "livestream/encoders/common/FfmpegCompat.h"
#include "livestream/encoders/common/H264Codec.h"
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "media/tests/support/TestStreamMaker.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using Clock = std::chrono::steady_clock;
// Both sides are built from these two numbers: the picture generator, the encoder settings and the
// size given to ffmpeg. An I420 picture of this size takes 1920 * 1080 * 3 / 2 = 3,110,400 bytes.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// Passed unchanged to both encoders, so neither side can differ in key frame spacing, B-frames or
// buffer model. x264 counts the two vbv values in kilobits: 6000 and 12000 are the 6'000'000 and
// 12'000'000 bits set below.
constexpr const char* kX264Params =
    "nal-hrd=cbr:force-cfr=1:keyint=60:min-keyint=60:scenecut=0:bframes=2:vbv-maxrate=6000:"
    "vbv-bufsize=12000";

// Takes its own copy, so sorting leaves the caller's rounds in order.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // An even count gives the upper of the two middle values: four rounds yield the third
    // smallest. No rounds at all yield 0.0 instead of an index into nothing.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// One round of our codec path; frames per second.
double oursFramesPerSecond(const std::vector<std::vector<std::uint8_t>>& pictures) {
    // These values have a counterpart in the ffmpeg argument list below; a change to rate, buffer,
    // B-frames, profile, level or preset has to be made in both places or the ratio compares
    // different work.
    livestream::H264Settings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.bitRate = 6'000'000;
    settings.bufferSize = 12'000'000;
    // Three quarters of the 12'000'000-bit buffer.
    settings.initialBufferOccupancy = 9'000'000;
    settings.maxBFrames = 2;
    settings.profile = AV_PROFILE_H264_HIGH;
    settings.level = 41;
    settings.x264Options = {{"preset", "veryfast"},
                            {"profile", "high"},
                            {"level", "4.1"},
                            {"forced-idr", "1"},
                            {"x264-params", kX264Params}};
    // The clock starts before the encoder is opened, so each round also pays for its setup; more
    // frames per round make that share smaller.
    const auto start = Clock::now();
    livestream::H264OpenResult opened = livestream::openH264Encoder(settings);
    // A failed open enters the median as a round of 0 frames/s.
    if (opened.codec == nullptr) {
        return 0.0;
    }
    livestream::CodecFailure failure;
    AVFrame* input = livestream::allocateH264Input(kWidth, kHeight, &failure);
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> queued;
    // Copies the bytes, so a record stays valid whatever becomes of the packet afterwards. The
    // copy and the allocation are part of the measured time.
    const livestream::PacketSink sink = [&](const AVPacket& packet) {
        queued.push_back(std::make_shared<const std::vector<std::uint8_t>>(
            packet.data, packet.data + packet.size));
        // Keeps the newest 180 access units, six seconds at 30 fps: the 181st pushes out the
        // oldest, so memory stays bounded however many frames are asked for.
        if (queued.size() > 180) {
            queued.erase(queued.begin());
        }
    };
    // Counts pictures, not milliseconds: 240 pictures get 0 to 239.
    std::int64_t pts = 0;
    for (const auto& picture : pictures) {
        livestream::PlanarPicture planar;
        // Only points into the caller's picture; the pixels are copied once, by
        // copyPictureToInput.
        planar.bytes = picture.data();
        planar.size = picture.size();
        planar.width = kWidth;
        planar.height = kHeight;
        planar.lineSize[0] = kWidth;
        // Rows are packed without padding, and the two chroma planes have half the width: 960
        // bytes a row.
        planar.lineSize[1] = planar.lineSize[2] = kWidth / 2;
        int code = 0;
        livestream::copyPictureToInput(planar, pts++, input, &code);
        // The same input frame serves every picture. With no type asked for, the encoder chooses,
        // and keyint=60 without scene cuts puts key frames at pictures 0, 60, 120 and so on.
        input->pict_type = AV_PICTURE_TYPE_NONE;
        livestream::sendFrameAndDrain(opened.codec, input, livestream::kH264Steps, sink, &failure);
    }
    // A null frame flushes the pictures still held back for B-frames and look-ahead. It comes
    // before the clock is read, so their encoding is counted too.
    livestream::sendFrameAndDrain(opened.codec, nullptr, livestream::kH264Steps, sink, &failure);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    av_frame_free(&input);
    avcodec_free_context(&opened.codec);
    return static_cast<double>(pictures.size()) / seconds;
}

// One round of the ffmpeg program on the same pictures; frames per second
// from its own "-benchmark" real time.
double ffmpegFramesPerSecond(const std::string& raw, int frames) {
    QProcess ffmpeg;
    // ffmpeg logs to standard error, its benchmark line included; merging the channels lets the
    // single readAll below find it.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // A raw file has no header, so format, size and rate must stand before "-i", where they
    // describe the input. Equal "-b:v", "-minrate" and "-maxrate" ask for a constant rate, and the
    // null output keeps disk writes out of the time.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner",
                                            "-nostats",
                                            "-benchmark",
                                            "-f",
                                            "rawvideo",
                                            "-pix_fmt",
                                            "yuv420p",
                                            "-s",
                                            QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                                            "-r",
                                            "30",
                                            "-i",
                                            QString::fromStdString(raw),
                                            "-c:v",
                                            "libx264",
                                            "-preset",
                                            "veryfast",
                                            "-profile:v",
                                            "high",
                                            "-level",
                                            "4.1",
                                            "-b:v",
                                            "6M",
                                            "-minrate",
                                            "6M",
                                            "-maxrate",
                                            "6M",
                                            "-bufsize",
                                            "12M",
                                            "-g",
                                            "60",
                                            "-keyint_min",
                                            "60",
                                            "-bf",
                                            "2",
                                            "-forced-idr",
                                            "1",
                                            "-x264-params",
                                            kX264Params,
                                            "-f",
                                            "null",
                                            "-"});
    // Ten minutes, since QProcess's default of 30 seconds could cut off a long run.
    ffmpeg.waitForFinished(600000);
    const QByteArray out = ffmpeg.readAll();
    const int at = out.indexOf("rtime=");
    // Also reached when ffmpeg could not be started: the output is then empty, and the round
    // counts as 0.0.
    if (at < 0) {
        std::fprintf(stderr, "%s\n", out.constData());
        return 0.0;
    }
    const double seconds = std::atof(out.constData() + at + 6);  // "rtime=1.234s"
    // 240 frames in 1.234 s give 194.5 frames/s.
    return seconds > 0 ? frames / seconds : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 240;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    livestream::testing::TempFolder folder;
    const std::string raw = folder.file("pictures.yuv");
    // Made before the rounds and kept in memory, so generating them is not timed. The default 240
    // pictures take about 750 MB.
    std::vector<std::vector<std::uint8_t>> pictures;
    {
        // The inner scope closes the file, which writes out what QFile still buffers, before
        // ffmpeg first reads it.
        QFile file(QString::fromStdString(raw));
        if (!file.open(QIODevice::WriteOnly)) {
            return 1;
        }
        for (int i = 0; i < frames; ++i) {
            pictures.push_back(media::testing::makeI420Picture(kWidth, kHeight, i));
            file.write(reinterpret_cast<const char*>(pictures.back().data()),
                       static_cast<qint64>(pictures.back().size()));
        }
    }
    std::vector<double> ours;
    std::vector<double> reference;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(oursFramesPerSecond(pictures));
        reference.push_back(ffmpegFramesPerSecond(raw, frames));
        std::fprintf(stderr, "round %d: ours %.1f fps, ffmpeg %.1f fps\n", round + 1, ours.back(),
                     reference.back());
    }
    // Each side has its own median, so the ratio may pair figures from different rounds.
    const double a = median(ours);
    const double b = median(reference);
    std::printf(
        "device H.264 encode 1080p (veryfast, 6 Mb/s CBR, 2 B-frames), %d frames, "
        "median of %d rounds\n",
        frames, rounds);
    std::printf("ours:   %.1f frames/s\n", a);
    std::printf("ffmpeg: %.1f frames/s\n", b);
    // Prints 0.00x if the ffmpeg median is zero; 190 against 200 frames/s would just meet the goal
    // at 0.95x.
    std::printf("ratio:  %.2fx (goal >= 0.95x)\n", b > 0 ? a / b : 0.0);
    return 0;
}
