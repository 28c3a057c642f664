// How long the preview's changeWindowSize holds the frame-data lock that
// the decoder and the cast view also take, p99 over the three requests the
// window answers (a source's size, maximise, restore) in turn. The call is
// timed whole, so the figure is an upper bound of the hold (the lock covers
// all of it but reading the view's shape and laying out the overlays).
// Peer: the cast view's take-over of one 1080x1920 frame (swap and snapshot
// copy under the same lock), the lock's established per-frame holder on the
// GUI thread, timed whole the same way. p99 of each interleaved round,
// median of the rounds.
//
//   bench_preview_resize_lock [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/preview/PreviewBenchSupport.h"
#include "bench/support/Interleaved.h"
#include "media/camera/VirtualCameraFrameWorker.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/OutputGeometry.h"
#include "preview/cameraWidget.h"

namespace {

using bench::preview::kFrameHeight;
using bench::preview::kFrameWidth;
using Clock = std::chrono::steady_clock;

constexpr int kCallsPerRound = 300;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Request {
    const char* name;
    int width;
    int height;
};

// A source's size, maximise, restore: every branch that takes the lock.
constexpr Request kRequests[] = {
    {"source size 540x960", 540, 960},
    {"maximise", 0, 0},
    {"restore", -1, -1},
};

}  // namespace

int main(int argc, char** argv) {
    bench::preview::Environment environment(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    media::MediaNotifier notifier;
    media::MediaNotifier::install(&notifier);
    const media::SourceGeometry geometry{kFrameWidth,  kFrameHeight, kFrameWidth,
                                         kFrameHeight, 360,          640};

    cameraWidget window;
    media::OzraScreenCastWidget& view = *window.castView();
    view.setCameraWorker(nullptr);
    view.applyDecoderGeometry(geometry, false, true);
    window.changeWindowSize(540, 960, false);
    window.show();
    QCoreApplication::processEvents();

    std::vector<std::vector<double>> perRequest(std::size(kRequests));
    bench::Contender ours{"changeWindowSize",
                          [&] {
                              std::vector<double> times;
                              for (int i = 0; i < kCallsPerRound; ++i) {
                                  const std::size_t k =
                                      static_cast<std::size_t>(i) % std::size(kRequests);
                                  const Request& r = kRequests[k];
                                  const auto start = Clock::now();
                                  window.changeWindowSize(r.width, r.height, false);
                                  const double ms = msSince(start);
                                  times.push_back(ms);
                                  perRequest[k].push_back(ms);
                                  QCoreApplication::processEvents();
                              }
                              return bench::percentile(times, 0.99);
                          },
                          {}};

    // The take-over needs frames the view has not seen; a separate view, so
    // the preview's own state stays as the requests leave it.
    media::OzraScreenCastWidget peerView;
    peerView.setCameraWorker(nullptr);
    peerView.resize(540, 960);
    peerView.applyDecoderGeometry(geometry, false, true);
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(bench::preview::makeFrame(i));
    }
    bench::Contender peer{"the view's frame take-over",
                          [&] {
                              std::vector<double> times;
                              for (int i = 0; i < kCallsPerRound; ++i) {
                                  {
                                      media::FrameDataGuard guard;
                                      media::publishLocked(
                                          frames[static_cast<std::size_t>(i % 3)].data(),
                                          kFrameWidth, kFrameHeight);
                                  }
                                  const auto start = Clock::now();
                                  peerView.onAppleFrame(kFrameWidth, kFrameHeight);
                                  times.push_back(msSince(start));
                                  QCoreApplication::processEvents();
                              }
                              return bench::percentile(times, 0.99);
                          },
                          {}};

    bench::runInterleaved({&ours, &peer}, rounds);
    std::printf("frame-data lock hold, p99 per round of %d calls, median of %d rounds:\n",
                kCallsPerRound, rounds);
    bench::printRatio("changeWindowSize", ours.median(), peer.name, peer.median(), "ms");
    for (std::size_t k = 0; k < std::size(kRequests); ++k) {
        std::printf("  %s: p50 %.3f ms, p99 %.3f ms\n", kRequests[k].name,
                    bench::percentile(perRequest[k], 0.5), bench::percentile(perRequest[k], 0.99));
    }
    media::MediaNotifier::install(nullptr);
    return 0;
}
