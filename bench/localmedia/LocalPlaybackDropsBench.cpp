// Frames the local player drops (early, before queueing, and late, before
// display) while it plays a 1080p60 file with sound on 2 cores, against the
// ffmpeg program on the same 2 cores: its real-time decoding of the same
// file (ffmpeg -re -i same -f null -, the speed it kept) and its decoding
// capacity without pacing (times real time), in interleaved rounds; medians.
//
//   bench_localmedia_drops [seconds=10] [rounds=3]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sched.h>

#include <QDir>
#include <QTemporaryDir>

#include "bench/localmedia/PlaybackRun.h"
#include "localmedia/tests/support/ClipMaker.h"

namespace {

// Keeps this process (and the programs it starts) on two of its cores.
bool pinToTwoCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
        return false;
    }
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    return taken == 2 && sched_setaffinity(0, sizeof(two), &two) == 0;
}

// The last "speed=" ffmpeg printed in its progress line.
double lastSpeed(const std::string& output) {
    const auto at = output.rfind("speed=");
    return at == std::string::npos ? 0.0 : std::atof(output.c_str() + at + 6);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QTemporaryDir folder;
    localmedia::testing::ClipRecipe recipe;
    recipe.width = 1920;
    recipe.height = 1080;
    recipe.fps = 60;
    recipe.seconds = seconds;
    recipe.preset = "veryfast";
    const std::string clip = QDir(folder.path()).filePath(QStringLiteral("p60.mp4")).toStdString();
    std::fprintf(stderr, "encoding 1080p60 (%.0f s)...\n", seconds);
    if (!localmedia::testing::makeClip(recipe, clip)) {
        return 1;
    }
    if (!pinToTwoCores()) {
        std::fprintf(stderr, "cannot keep to two cores\n");
        return 1;
    }
    std::vector<double> early;
    std::vector<double> late;
    std::vector<double> shown;
    std::vector<double> realTimeSpeed;
    std::vector<double> capacity;
    const double frames = seconds * 60;
    for (int round = 0; round < rounds; ++round) {
        const localmedia::bench::PlaybackFigures figures =
            localmedia::bench::playToEnd(clip, seconds * 3 + 30);
        early.push_back(figures.earlyDrops);
        late.push_back(figures.lateDrops);
        shown.push_back(figures.published);
        std::string output;
        localmedia::bench::runMeasured("ffmpeg -v info -stats -re -i '" + clip + "' -f null - 2>&1",
                                       &output);
        realTimeSpeed.push_back(lastSpeed(output));
        localmedia::bench::runMeasured("ffmpeg -v info -stats -i '" + clip + "' -f null - 2>&1",
                                       &output);
        capacity.push_back(lastSpeed(output));
        std::fprintf(stderr,
                     "  round %d: ours early %d late %d shown %d of %.0f; ffmpeg -re %.2fx, "
                     "unpaced %.2fx\n",
                     round + 1, figures.earlyDrops, figures.lateDrops, figures.published, frames,
                     realTimeSpeed.back(), capacity.back());
    }
    using localmedia::bench::median;
    std::printf(
        "1080p60 on 2 cores, player: %.0f early drops, %.0f late drops, %.0f of %.0f "
        "frames shown (%.1f%%)\n",
        median(early), median(late), median(shown), frames, 100.0 * median(shown) / frames);
    std::printf(
        "1080p60 on 2 cores, ffmpeg -re -f null: kept %.2fx real time; unpaced decoding "
        "%.2fx real time\n",
        median(realTimeSpeed), median(capacity));
    std::printf(
        "ratio: player shows %.2f of the frames at 1x; ffmpeg decodes %.2fx of the "
        "needed rate\n",
        median(shown) / frames, median(capacity));
    return 0;
}
