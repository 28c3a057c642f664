// CPU time per second of playback of a local file at 1080p30 and 4K30 with
// sound: the local player (demultiplexing, decoding, conversion to NV12 at
// the source tier, publishing into the frame exchange, sound into SDL)
// against the ffmpeg program decoding the same file in real time to nothing
// (ffmpeg -re -i same -f null -), in interleaved rounds of the same run;
// medians. Goal: at most 1.3x (the player also converts and publishes).
//
//   bench_localmedia_playback_cpu [seconds=10] [rounds=3]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QDir>
#include <QTemporaryDir>

#include "bench/localmedia/PlaybackRun.h"
#include "localmedia/tests/support/ClipMaker.h"

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QTemporaryDir folder;
    struct Size {
        const char* name;
        int width;
        int height;
    };
    for (const Size& size : {Size{"1080p30", 1920, 1080}, Size{"4K30", 3840, 2160}}) {
        localmedia::testing::ClipRecipe recipe;
        recipe.width = size.width;
        recipe.height = size.height;
        recipe.seconds = seconds;
        recipe.fps = 30;
        recipe.preset = "veryfast";
        const std::string clip =
            QDir(folder.path()).filePath(QLatin1String(size.name)).toStdString() + ".mp4";
        std::fprintf(stderr, "encoding %s (%.0f s)...\n", size.name, seconds);
        if (!localmedia::testing::makeClip(recipe, clip)) {
            return 1;
        }
        std::vector<double> ours;
        std::vector<double> reference;
        for (int round = 0; round < rounds; ++round) {
            const localmedia::bench::PlaybackFigures figures =
                localmedia::bench::playToEnd(clip, seconds * 3 + 30);
            if (!figures.ended) {
                std::fprintf(stderr, "the playback did not reach its end\n");
            }
            ours.push_back(figures.cpuSeconds / seconds * 1000.0);
            reference.push_back(
                localmedia::bench::runMeasured("ffmpeg -v error -re -i '" + clip + "' -f null -") /
                seconds * 1000.0);
            std::fprintf(stderr, "  round %d: ours %.0f ms/s (%d frames), ffmpeg %.0f ms/s\n",
                         round + 1, ours.back(), figures.published, reference.back());
        }
        const double a = localmedia::bench::median(ours);
        const double b = localmedia::bench::median(reference);
        std::printf("%s playback: %.0f ms CPU per second of media\n", size.name, a);
        std::printf("%s ffmpeg -re -f null: %.0f ms CPU per second of media\n", size.name, b);
        std::printf("%s ratio: %.2fx (goal <= 1.30x)\n", size.name, b > 0 ? a / b : 0.0);
    }
    return 0;
}
