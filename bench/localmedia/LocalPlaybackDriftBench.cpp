// Picture against sound over a long local playback: a flash-and-beep file
// of 10 minutes (by default) is played with its sound on SDL's output; every
// second the video clock's distance to the audio clock is sampled, and the
// audio clock's own pace is compared with the wall clock (the reference of
// the same run: how far the sound device itself runs off real time).
// Printed: the distance at the start, its largest value and at the end, and
// the device's drift.
//
//   bench_localmedia_drift [seconds=600]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QDir>
#include <QTemporaryDir>

#include "bench/localmedia/PlaybackRun.h"
#include "localmedia/tests/support/ClipMaker.h"

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 600.0;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QTemporaryDir folder;
    localmedia::testing::ClipRecipe recipe =
        localmedia::testing::flashAndBeepRecipe(640, 360, seconds);
    recipe.preset = "veryfast";
    const std::string clip = QDir(folder.path()).filePath(QStringLiteral("long.mp4")).toStdString();
    std::fprintf(stderr, "encoding %.0f s...\n", seconds);
    if (!localmedia::testing::makeClip(recipe, clip)) {
        return 1;
    }
    struct Point {
        double wall;
        double video;
        double audio;
    };
    std::vector<Point> points;
    const auto start = std::chrono::steady_clock::now();
    const localmedia::bench::PlaybackFigures figures =
        localmedia::bench::playToEnd(clip, seconds + 60, [&](double video, double audio) {
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (std::isfinite(video) && std::isfinite(audio)) {
                points.push_back({wall, video, audio});
            }
        });
    if (points.size() < 3) {
        std::fprintf(stderr, "too few samples\n");
        return 1;
    }
    double largest = 0;
    for (const Point& p : points) {
        largest = std::max(largest, std::fabs(p.video - p.audio));
    }
    const Point& first = points.front();
    const Point& last = points.back();
    const double deviceDrift =
        ((last.audio - first.audio) - (last.wall - first.wall)) / (last.wall - first.wall);
    std::printf("%.0f s of playback (%s), %d frames shown, %d early and %d late drops\n", last.wall,
                figures.ended ? "to its end" : "cut short", figures.published, figures.earlyDrops,
                figures.lateDrops);
    std::printf("picture minus sound: %.1f ms at the start, %.1f ms at the end, largest %.1f ms\n",
                (first.video - first.audio) * 1000, (last.video - last.audio) * 1000,
                largest * 1000);
    std::printf("reference, the sound device against the wall clock: %+.2f ms per minute\n",
                deviceDrift * 60000);
    std::printf("ratio: the picture's drift against the sound is %.1f ms over %.0f s\n",
                ((last.video - last.audio) - (first.video - first.audio)) * 1000, last.wall);
    return 0;
}
