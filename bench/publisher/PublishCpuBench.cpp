// Publish-thread CPU at 1080p30 6 Mb/s: our publisher sending a 1080p30
// 6 Mb/s H.264 + AAC clip (replayed in real time as the encoders would queue
// it) to nginx's RTMP module, against a libavformat send thread doing the
// same writes: the same FLV output with the same options (flush per packet,
// 250 ms interleave limit, rw_timeout, tcp_nodelay, tcp_keepalive,
// "no_duration_filesize"), each packet of the clip copied into a new
// AVPacket and written with av_interleaved_write_frame when it is due.
// Both figures are the CPU time of one thread ("rtmp-send" and
// "lavf-send"), the packets' pacing included. Figure: CPU milliseconds per
// second of media, median of interleaved rounds; goal: at most 1.1x the
// peer.
//
//   PublishCpuBench [seconds] [rounds]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QProcess>

#include "bench/publisher/ReplayMedia.h"
#include "bench/support/Interleaved.h"
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "livestream/publisher/tests/support/PublishTestSupport.h"

namespace {

// utime + stime of the process's thread named `name`, in seconds; -1 when
// no such thread runs.
double threadCpuSeconds(const char* name) {
    // Linux lists each thread of the process as a folder here, with its name in comm. The kernel
    // keeps at most 15 characters of a name, so a longer one would not match. The first match
    // wins, so only one thread of a given name should run at a time.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream comm(("/proc/self/task/" + tid + "/comm").toStdString());
        std::string line;
        std::getline(comm, line);
        if (line != name) {
            continue;
        }
        std::ifstream stat(("/proc/self/task/" + tid + "/stat").toStdString());
        std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The line looks like "1234 (rtmp-send) S 1 ...". The name may itself hold spaces or
        // brackets, so parsing starts behind the last closing bracket; the 2 skips the bracket and
        // the space and lands on the state, field 3.
        std::istringstream fields(all.substr(all.rfind(')') + 2));
        std::string skip;
        // Skips fields 3 to 13, which leaves the stream at field 14, user time, followed by field
        // 15, system time.
        for (int i = 3; i < 14; ++i) {
            fields >> skip;
        }
        long long user = 0;
        long long system = 0;
        fields >> user >> system;
        // Both values count clock ticks. At 100 ticks per second, 150 user and 50 system ticks
        // give 2.0 s, and the finest step is 10 ms, which is why a round measures over several
        // seconds.
        return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    return -1.0;
}

// The peer: one thread that publishes the clip with libavformat alone, as a
// send loop built on it would. Returns the thread's CPU seconds, or -1.
double libavformatSend(const bench::MediaFile& media, const std::string& url) {
    // Written by the sender thread and read only after the join, so it needs no lock. It stays at
    // -1 when the thread returns before it starts sending, which the caller takes as a failure.
    double cpuSeconds = -1.0;
    std::thread sender([&] {
        // Comes first because the thread later finds its own CPU time by this name.
        pthread_setname_np(pthread_self(), "lavf-send");
        AVFormatContext* output = nullptr;
        if (avformat_alloc_output_context2(&output, nullptr, "flv", url.c_str()) < 0) {
            return;
        }
        output->flags |= AVFMT_FLAG_FLUSH_PACKETS;
        // The unit is microseconds, so this is 250 ms.
        output->max_interleave_delta = 250000;
        AVStream* video = avformat_new_stream(output, nullptr);
        AVStream* audio = avformat_new_stream(output, nullptr);
        avcodec_parameters_copy(video->codecpar, media.videoParameters);
        // A zero tag lets the muxer choose its own; one carried over from an input container may
        // be refused when the header is written.
        video->codecpar->codec_tag = 0;
        // Only a proposal: the muxer may replace a stream's time base when it writes the header,
        // and the FLV muxer works in milliseconds. The packets are therefore rescaled to
        // stream->time_base as it stands after the header.
        video->time_base = AVRational{1, 30};
        video->avg_frame_rate = AVRational{30, 1};
        avcodec_parameters_copy(audio->codecpar, media.audioParameters);
        audio->codecpar->codec_tag = 0;
        audio->time_base = AVRational{1, 48000};
        AVDictionary* options = nullptr;
        // In microseconds, so a blocked read or write gives up after 15 s.
        av_dict_set(&options, "rw_timeout", "15000000", 0);
        av_dict_set(&options, "tcp_nodelay", "1", 0);
        av_dict_set(&options, "tcp_keepalive", "1", 0);
        const int opened = avio_open2(&output->pb, url.c_str(), AVIO_FLAG_WRITE,
                                      &output->interrupt_callback, &options);
        av_dict_free(&options);
        AVDictionary* headerOptions = nullptr;
        av_dict_set(&headerOptions, "flvflags", "no_duration_filesize", 0);
        if (opened < 0 || avformat_write_header(output, &headerOptions) < 0) {
            // The call leaves entries it did not use in the dictionary, so it is freed on this
            // path as well as after success.
            av_dict_free(&headerOptions);
            avio_closep(&output->pb);
            avformat_free_context(output);
            return;
        }
        av_dict_free(&headerOptions);
        // Read after the header is out, so connecting, the handshake and the header are not part
        // of the figure.
        const double before = threadCpuSeconds("lavf-send");
        const auto start = std::chrono::steady_clock::now();
        // Needs at least one unit in each stream, which MediaFile::load guarantees when it returns
        // true.
        const std::int64_t firstVideo = media.video.front().dts;
        const std::int64_t firstAudio = media.audio.front().dts;
        std::size_t v = 0;
        std::size_t a = 0;
        AVPacket* packet = av_packet_alloc();
        while (v < media.video.size() || a < media.audio.size()) {
            // Gives the time in microseconds since the stream's own first unit. With a time base
            // of 1/1000 and a first dts of 1000, a dts of 1033 is due at 33000.
            const auto dueOf = [](const bench::MediaFile::Unit& unit, std::int64_t first,
                                  AVRational timeBase) {
                return av_rescale_q(unit.dts - first, timeBase, AVRational{1, 1000000});
            };
            // Takes the unit that is due first, and video on a tie. Once audio has run out, the
            // loop condition guarantees a video unit; once video has run out, the size test fails
            // before media.video[v] is read past the end.
            const bool takeVideo = a >= media.audio.size() ||
                                   (v < media.video.size() &&
                                    dueOf(media.video[v], firstVideo, media.videoTimeBase) <=
                                        dueOf(media.audio[a], firstAudio, media.audioTimeBase));
            const bench::MediaFile::Unit& unit = takeVideo ? media.video[v++] : media.audio[a++];
            const AVRational from = takeVideo ? media.videoTimeBase : media.audioTimeBase;
            AVStream* stream = takeVideo ? video : audio;
            // Sleeps until a point counted from the common start, so a slow write delays its own
            // packet but the lateness does not add up. A time already past returns at once.
            std::this_thread::sleep_until(
                start +
                std::chrono::microseconds(dueOf(unit, takeVideo ? firstVideo : firstAudio, from)));
            // Each unit needs a new buffer, because av_interleaved_write_frame takes over the
            // packet's reference and leaves the packet blank. The call also resets the other
            // fields, so a key flag from the unit before does not carry over.
            if (av_new_packet(packet, static_cast<int>(unit.data->size())) < 0) {
                break;
            }
            std::memcpy(packet->data, unit.data->data(), unit.data->size());
            packet->stream_index = stream->index;
            packet->pts = av_rescale_q(unit.pts, from, stream->time_base);
            packet->dts = av_rescale_q(unit.dts, from, stream->time_base);
            // A unit without a duration counts as one tick of its source time base.
            packet->duration =
                av_rescale_q(std::max<std::int64_t>(unit.duration, 1), from, stream->time_base);
            packet->pos = -1;
            // Audio packets can each be decoded on their own, so they are marked as key whatever
            // the file said.
            if (unit.key || !takeVideo) {
                packet->flags |= AV_PKT_FLAG_KEY;
            }
            if (av_interleaved_write_frame(output, packet) < 0) {
                break;
            }
        }
        av_packet_free(&packet);
        // Read before the trailer and the close, which stay out of the figure. It has to happen on
        // this thread while it lives, since its /proc entry disappears when it ends.
        cpuSeconds = threadCpuSeconds("lavf-send") - before;
        av_write_trailer(output);
        avio_closep(&output->pb);
        avformat_free_context(output);
    });
    sender.join();
    return cpuSeconds;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    livestream::testing::TempFolder folder;
    const std::string clip = folder.file("clip.flv");
    // Two B-frames make pts and dts differ, so both contenders also carry reordered video. A key
    // frame every 60 frames means one every 2 s at 30 frames per second.
    if (!livestream::testing::runProgram(
            QStringLiteral("ffmpeg"),
            {"-v",
             "error",
             "-y",
             "-f",
             "lavfi",
             "-i",
             QString("testsrc2=size=1920x1080:rate=30:duration=%1").arg(seconds),
             "-f",
             "lavfi",
             "-i",
             QString("sine=frequency=1000:sample_rate=48000:duration=%1").arg(seconds),
             "-c:v",
             "libx264",
             "-preset",
             "veryfast",
             "-b:v",
             "6M",
             "-maxrate",
             "6M",
             "-bufsize",
             "12M",
             "-g",
             "60",
             "-bf",
             "2",
             "-pix_fmt",
             "yuv420p",
             "-c:a",
             "aac",
             "-b:a",
             "128k",
             "-ac",
             "2",
             "-ar",
             "48000",
             QString::fromStdString(clip)})) {
        std::fprintf(stderr, "cannot make the clip\n");
        return 1;
    }
    // Loaded once and only read afterwards, so both contenders send the same bytes in every round.
    bench::MediaFile media;
    if (!media.load(clip)) {
        std::fprintf(stderr, "cannot read the clip\n");
        return 1;
    }
    livestream::testing::NginxRtmpServer server(folder.path());
    if (!server.start()) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }

    bench::Contender ours{"ours", nullptr, {}};
    // The replays, the capture and the log are declared before the publisher and so destroyed
    // after it, which keeps them valid for as long as it exists. The replays start first because
    // their readiness checks do not wait: they only report whether the pacing runs.
    ours.round = [&] {
        bench::ReplayVideo video(media.video, media.videoTimeBase, media.videoParameters);
        bench::ReplayAudio audio(media.audio, media.audioTimeBase, media.audioParameters);
        bench::AlwaysRunning capture;
        livestream::testing::StateLog log;
        livestream::testing::TestPublisher publisher;
        video.start();
        audio.start();
        publisher.startChain(server.url(), "ours", 1, log.callback(), video, audio, capture);
        // The send thread is measured only from the Publishing state on, so connecting is left out
        // here as it is for the peer.
        if (!log.waitFor(livestream::LocalMediaRtmpPublisher::Publishing)) {
            std::fprintf(stderr, "no publishing: %s\n", log.dump().c_str());
            std::exit(1);
        }
        const double before = threadCpuSeconds("rtmp-send");
        const auto t0 = std::chrono::steady_clock::now();
        video.waitFinished();
        // Taken before stop, while the send thread still exists to be found by its name.
        const double after = threadCpuSeconds("rtmp-send");
        // From here on this name means the elapsed seconds and hides the loaded clip. A CPU time
        // of 0.12 s over 10 s gives a result of 12 ms per second.
        const double media =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        publisher.publisher().stop();
        return (after - before) * 1000.0 / media;
    };
    bench::Contender peer{"libavformat send thread", nullptr, {}};
    peer.round = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        // The peer gets the stream name as part of the URL, where startChain takes the two
        // separately.
        const double cpu = libavformatSend(media, server.url() + "/peer");
        if (cpu < 0) {
            std::fprintf(stderr, "the libavformat peer could not publish\n");
            std::exit(1);
        }
        const double mediaSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return cpu * 1000.0 / mediaSeconds;
    };
    // The contenders are passed by address and collect their own results, so the medians are read
    // only after this call.
    bench::runInterleaved({&ours, &peer}, rounds);
    bench::printRatio("publish CPU at 1080p30 6 Mb/s (per second of media)", ours.median(),
                      peer.name, peer.median(), "ms");
    return 0;
}
