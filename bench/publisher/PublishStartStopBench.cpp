// Start-to-publishing time and stop latency of our publisher against the
// ffmpeg program ("-re -c copy -f flv") with the same media and the same
// nginx server. Start: from the start call (ours) or the program's launch
// (peer) until nginx announces the publish on its on_publish hook. Stop:
// from the stop call (ours) or the termination signal (peer), both of which
// end the stream with its trailer, until the publisher has joined its thread
// or the program has exited. Median of interleaved rounds.
//
//   PublishStartStopBench [rounds]

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QtCore/QProcess>

#include "bench/publisher/ReplayMedia.h"
#include "bench/support/Interleaved.h"
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "livestream/publisher/tests/support/PublishTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// Serves both the figures and the one-second wait in the peer's round; steady time keeps either
// from jumping.
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    livestream::testing::TempFolder folder;
    const std::string clip = folder.file("clip.flv");
    // Six seconds is ample, since the peer is stopped about one second after its announcement and
    // ours sooner. A key frame every 30 frames means one per second.
    if (!livestream::testing::runProgram(QStringLiteral("ffmpeg"),
                                         {"-v",
                                          "error",
                                          "-y",
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          "testsrc2=size=1920x1080:rate=30:duration=6",
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          "sine=frequency=1000:sample_rate=48000:duration=6",
                                          "-c:v",
                                          "libx264",
                                          "-preset",
                                          "veryfast",
                                          "-b:v",
                                          "6M",
                                          "-g",
                                          "30",
                                          "-pix_fmt",
                                          "yuv420p",
                                          "-c:a",
                                          "aac",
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
        return 1;
    }
    // Has to exist before the server, whose publish hook is pointed at this port.
    livestream::testing::HttpNoticeReceiver notices;
    livestream::testing::NginxRtmpServer server(folder.path(), notices.port());
    if (!server.start()) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    int streamNumber = 0;
    // Blocks the calling thread for up to 20 s and ends the program if no notice comes, so a round
    // never returns a figure for a failed start. The ampersand closes the name, so that "name=s1"
    // is not found in a notice for s10.
    const auto waitNotice = [&](const std::string& name) {
        if (!notices.waitForBody("name=" + name + "&", 20000)) {
            std::fprintf(stderr, "no on_publish for %s\n", name.c_str());
            std::exit(1);
        }
    };

    bench::Contender oursStart{"ours", nullptr, {}};
    bench::Contender peerStart{"ffmpeg -re -c copy", nullptr, {}};
    // A round can return only one figure, the start time, so the stop times are collected beside
    // it, one for each finished round.
    std::vector<double> oursStop;
    std::vector<double> peerStop;
    // A replay hands its units out only once, so each round builds new ones. They are started
    // before the clock, which keeps the launch of the pacing threads out of the figure, and they
    // are declared before the publisher so that they outlive it.
    oursStart.round = [&] {
        const std::string name = "s" + std::to_string(++streamNumber);
        bench::ReplayVideo video(media.video, media.videoTimeBase, media.videoParameters);
        bench::ReplayAudio audio(media.audio, media.audioTimeBase, media.audioParameters);
        bench::AlwaysRunning capture;
        livestream::testing::StateLog log;
        livestream::testing::TestPublisher publisher;
        video.start();
        audio.start();
        const auto t0 = Clock::now();
        publisher.startChain(server.url(), name, 1, log.callback(), video, audio, capture);
        waitNotice(name);
        // Taken right after the notice: the wait for our own Publishing state that follows belongs
        // to neither figure.
        const double start = msSince(t0);
        // Without this wait, stop could meet a publisher that has not yet reached Publishing, and
        // the latency would be that of a broken-off start.
        if (!log.waitFor(livestream::LocalMediaRtmpPublisher::Publishing)) {
            std::exit(1);
        }
        const auto t1 = Clock::now();
        publisher.publisher().stop();
        oursStop.push_back(msSince(t1));
        return start;
    };
    // The clock starts before the launch, so loading the program and opening the clip count
    // towards its start time.
    peerStart.round = [&] {
        const std::string name = "s" + std::to_string(++streamNumber);
        QProcess peer;
        const auto t0 = Clock::now();
        peer.start(QStringLiteral("ffmpeg"),
                   {"-v", "error", "-re", "-i", QString::fromStdString(clip), "-c", "copy", "-f",
                    "flv", QString::fromStdString(server.url() + "/" + name)});
        waitNotice(name);
        const double start = msSince(t0);
        // Media flows once the first packets are out; then stop it.
        const auto flowing = Clock::now();
        // Waits in slices of at most 50 ms, about 20 of them for the full second, and leaves early
        // if the program exits by itself. The pause lies between the two measurements and counts
        // in neither.
        while (msSince(flowing) < 1000.0 && peer.state() == QProcess::Running) {
            peer.waitForFinished(50);
        }
        const auto t1 = Clock::now();
        peer.terminate();
        // No time limit: the default one of 30 s could end the wait before the program has exited
        // and record too short a latency.
        peer.waitForFinished(-1);
        peerStop.push_back(msSince(t1));
        return start;
    };
    // Fills the start times and, as a side effect of the rounds, both stop lists, so it has to
    // come before either ratio is printed.
    bench::runInterleaved({&oursStart, &peerStart}, rounds);
    bench::printRatio("start to publishing (connect, handshake, publish)", oursStart.median(),
                      peerStart.name, peerStart.median(), "ms");
    // The stop times were not collected by a contender, so their medians are worked out here from
    // the lists.
    bench::printRatio("stop latency (trailer written, connection closed)", bench::median(oursStop),
                      peerStart.name, bench::median(peerStop), "ms");
    return 0;
}
