// Publish-thread CPU at 1080p30 6 Mb/s: our publisher sending a 1080p30
// 6 Mb/s H.264 + AAC clip (replayed in real time as the encoders would queue
// it) to nginx's RTMP module, against the ffmpeg program sending the same
// FLV file to the same server with "-re -c copy -f flv". Ours is the CPU
// time of the publish thread ("rtmp-send"); the peer's is the whole ffmpeg
// process. Figure: CPU milliseconds per second of media, median of
// interleaved rounds; goal: at most 1.1x the peer.
//
//   PublishCpuBench [seconds] [rounds]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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
        std::istringstream fields(all.substr(all.rfind(')') + 2));
        std::string skip;
        for (int i = 3; i < 14; ++i) {
            fields >> skip;
        }
        long long user = 0;
        long long system = 0;
        fields >> user >> system;
        return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    return -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    livestream::testing::TempFolder folder;
    const std::string clip = folder.file("clip.flv");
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
    ours.round = [&] {
        bench::ReplayVideo video(media.video, media.videoTimeBase, media.videoParameters);
        bench::ReplayAudio audio(media.audio, media.audioTimeBase, media.audioParameters);
        bench::AlwaysRunning capture;
        livestream::testing::StateLog log;
        livestream::testing::TestPublisher publisher;
        video.start();
        audio.start();
        publisher.startChain(server.url(), "ours", 1, log.callback(), video, audio, capture);
        if (!log.waitFor(livestream::LocalMediaRtmpPublisher::Publishing)) {
            std::fprintf(stderr, "no publishing: %s\n", log.dump().c_str());
            std::exit(1);
        }
        const double before = threadCpuSeconds("rtmp-send");
        const auto t0 = std::chrono::steady_clock::now();
        video.waitFinished();
        const double after = threadCpuSeconds("rtmp-send");
        const double media =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        publisher.publisher().stop();
        return (after - before) * 1000.0 / media;
    };
    bench::Contender peer{"ffmpeg -re -c copy", nullptr, {}};
    peer.round = [&] {
        QProcess shell;
        shell.start(
            QStringLiteral("bash"),
            {"-c", QString("ffmpeg -v error -re -i '%1' -c copy -f flv '%2/peer' && times")
                       .arg(QString::fromStdString(clip), QString::fromStdString(server.url()))});
        shell.waitForFinished(-1);
        // The second line of "times": the children's user and system time.
        const QStringList lines =
            QString::fromUtf8(shell.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        double cpu = 0.0;
        if (lines.size() >= 2) {
            for (const QString& field : lines[1].split(' ', Qt::SkipEmptyParts)) {
                const int m = static_cast<int>(field.indexOf('m'));
                cpu += field.left(m).toDouble() * 60.0 + field.mid(m + 1).chopped(1).toDouble();
            }
        }
        return cpu * 1000.0 / seconds;
    };
    bench::runInterleaved({&ours, &peer}, rounds);
    bench::printRatio("publish CPU at 1080p30 6 Mb/s (per second of media)", ours.median(),
                      peer.name, peer.median(), "ms");
    return 0;
}
