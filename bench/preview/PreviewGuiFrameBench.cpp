// GUI-thread CPU milliseconds per presented 1080x1920 frame with the
// preview window open (its cast view at 540x960 under the title bar, with
// the overlays), against the cast view alone at the same size, the figure
// bench_video_gui_frame gives for the view. Per frame: the frame is
// published as a decoder publishes it, the view is told, and the event loop
// runs until the view has presented it; the GUI thread's CPU time over that
// span is the figure (waiting for the platform's update tick costs none).
// Median of the frames in a round, median of interleaved rounds. Goal: at
// most 1.1 times the view alone.
//
//   bench_preview_gui_frame [rounds]     (run under taskset -c 0,1 for 2 cores)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QTimer>

#include "bench/preview/PreviewBenchSupport.h"
#include "bench/support/Interleaved.h"
#include "media/camera/VirtualCameraFrameWorker.h"
#include "media/castview/CastViewPresenter.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/OutputGeometry.h"
#include "preview/cameraWidget.h"

namespace {

using bench::preview::kFrameHeight;
using bench::preview::kFrameWidth;

constexpr int kViewWidth = 540;
constexpr int kViewHeight = 960;
constexpr int kFramesPerRound = 30;

const media::SourceGeometry kGeometry{kFrameWidth,  kFrameHeight, kFrameWidth,
                                      kFrameHeight, 360,          640};

// One view and the notifier its frames are announced on.
struct Road {
    std::unique_ptr<media::MediaNotifier> notifier = std::make_unique<media::MediaNotifier>();
    media::OzraScreenCastWidget* view = nullptr;
};

// Presents one frame through `road` and returns the GUI thread's CPU time.
double presentOne(Road& road, const std::vector<std::uint8_t>& frame) {
    media::MediaNotifier::install(road.notifier.get());
    {
        media::FrameDataGuard guard;
        media::publishLocked(const_cast<std::uint8_t*>(frame.data()), kFrameWidth, kFrameHeight);
    }
    const std::uint64_t before = road.view->presenter().presentCount();
    const double start = bench::preview::threadCpuMs();
    emit road.notifier->renderAppleVideoSig(kFrameWidth, kFrameHeight);
    while (road.view->presenter().presentCount() == before) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return bench::preview::threadCpuMs() - start;
}

}  // namespace

int main(int argc, char** argv) {
    bench::preview::Environment environment(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(bench::preview::makeFrame(i));
    }
    // Wakes the waits should an update tick be coalesced away.
    QTimer ticker;
    ticker.start(50);

    Road alone;
    media::MediaNotifier::install(alone.notifier.get());
    media::OzraScreenCastWidget view;
    view.setCameraWorker(nullptr);
    view.resize(kViewWidth, kViewHeight);
    view.applyDecoderGeometry(kGeometry, false, true);
    view.show();
    alone.view = &view;

    Road preview;
    media::MediaNotifier::install(preview.notifier.get());
    cameraWidget window;
    window.castView()->setCameraWorker(nullptr);
    window.castView()->applyDecoderGeometry(kGeometry, false, true);
    window.changeWindowSize(kViewWidth, kViewHeight, false);
    window.show();
    preview.view = window.castView();

    int next = 0;
    const auto roundOf = [&](Road& road) {
        return [&road, &frames, &next] {
            std::vector<double> times;
            for (int i = 0; i < kFramesPerRound; ++i) {
                times.push_back(presentOne(road, frames[static_cast<std::size_t>(next++ % 3)]));
            }
            return bench::median(times);
        };
    };
    // Warm both roads (first presents allocate their images).
    for (int i = 0; i < 5; ++i) {
        presentOne(alone, frames[0]);
        presentOne(preview, frames[1]);
    }
    bench::Contender ours{"preview window", roundOf(preview), {}};
    bench::Contender peer{"cast view alone", roundOf(alone), {}};
    bench::runInterleaved({&ours, &peer}, rounds);
    std::printf(
        "GUI-thread CPU per presented 1080x1920 frame in a 540x960 view, median of %d "
        "interleaved rounds of %d frames:\n",
        rounds, kFramesPerRound);
    bench::printRatio("preview open", ours.median(), peer.name, peer.median(), "ms");
    std::printf("goal: ratio at most 1.1\n");
    media::MediaNotifier::install(nullptr);
    return 0;
}
