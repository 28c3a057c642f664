// GUI-thread milliseconds per frame at 1080x1920: taking a published frame
// over (swap, copy into the snapshot, upload) and drawing it into a
// 540x960 view, as the cast view does for every frame.
//
//   bench_video_gui_frame [frames]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>

#include "media/camera/VirtualCameraFrameWorker.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/FrameExchange.h"
#include "media/frames/OutputGeometry.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 120;
    constexpr int w = 1080;
    constexpr int h = 1920;
    std::vector<std::vector<std::uint8_t>> buffers(3);
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        buffers[i].assign(static_cast<std::size_t>(w) * h * 3 / 2, 128);
        std::fill_n(buffers[i].begin(), static_cast<std::size_t>(w) * h,
                    static_cast<std::uint8_t>(40 + 60 * i));
    }
    media::OzraScreenCastWidget view;
    view.setCameraWorker(nullptr);
    view.resize(540, 960);
    view.applyDecoderGeometry(media::SourceGeometry{w, h, w, h, 360, 640}, false, true);
    std::vector<double> takeMs;
    std::vector<double> paintMs;
    QElapsedTimer timer;
    for (int i = 0; i < frames; ++i) {
        {
            media::FrameDataGuard guard;
            media::publishLocked(buffers[static_cast<std::size_t>(i) % 3].data(), w, h);
        }
        timer.start();
        view.onAppleFrame(w, h);
        takeMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.start();
        (void)view.grab();
        paintMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double take = median(takeMs);
    const double paint = median(paintMs);
    std::printf(
        "GUI thread per 1080x1920 frame (median of %d): take-over %.2f ms, "
        "draw %.2f ms, total %.2f ms (frame budget at 30 fps: 33.3 ms)\n",
        frames, take, paint, take + paint);
    return 0;
}
