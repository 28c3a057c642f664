// GUI-thread cost of one 1080x1920 frame in a 540x960 cast view, and
// whether the view keeps up with 60 frames a second.
//
// Per frame, in interleaved rounds (median of the round medians):
//   take-over  swap, copy into the camera snapshot, hand the snapshot to
//              the presenter (one copy of the frame);
//              peer: one memcpy of the frame into one of three buffers;
//   draw       scaling, conversion and presentation into the view's image;
//              peer: libyuv doing the same work (ScalePlane of the luma to
//              the view's size, UVScale of the chroma to half of it, both
//              bilinear, then NV12ToARGBMatrix with limited-range BT.709)
//              into an image of the view's size; also the per-pixel
//              rasteriser (the pixel program run per pixel, the reference);
//   paint      Qt painting the view (draw plus the blit into the widget).
// Then a producer thread publishes 600 frames at 60 per second to the
// shown view and the frames presented are counted.
//
//   bench_video_gui_frame [rounds]     (run under taskset -c 0,1 for 2 cores)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>
#include <libyuv/scale_uv.h>

#include "bench/support/Interleaved.h"
#include "media/camera/VirtualCameraFrameWorker.h"
#include "media/castview/CastViewPresenter.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/FrameExchange.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/MediaNotifier.h"
#include "platform/render/Nv12Rasterizer.h"
#include "receivers/castsource/CastSession.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kViewWidth = 540;
constexpr int kViewHeight = 960;

double msSince(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// A picture with detail in every plane (ramps and a moving block), so no
// road profits from uniform input.
std::vector<std::uint8_t> makeFrame(int index) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kWidth) * kHeight * 3 / 2);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool block = std::abs(x - (index * 37) % kWidth) < 100 && std::abs(y - 900) < 100;
            frame[static_cast<std::size_t>(y) * kWidth + x] =
                static_cast<std::uint8_t>(block ? 235 : 16 + (x + y + index) % 200);
        }
    }
    std::uint8_t* uv = frame.data() + static_cast<std::size_t>(kWidth) * kHeight;
    for (int y = 0; y < kHeight / 2; ++y) {
        for (int x = 0; x < kWidth; x += 2) {
            uv[static_cast<std::size_t>(y) * kWidth + x] = static_cast<std::uint8_t>(64 + y % 128);
            uv[static_cast<std::size_t>(y) * kWidth + x + 1] =
                static_cast<std::uint8_t>(64 + (x / 2) % 128);
        }
    }
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    constexpr int kFramesPerRound = 20;
    constexpr int kRasteriserFramesPerRound = 2;

    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(makeFrame(i));
    }
    media::MediaNotifier notifier;
    media::MediaNotifier::install(&notifier);
    receivers::setCastSource(receivers::CastSourceKind::AndroidWifi);
    media::resetFrameExchangeForSession();
    media::OzraScreenCastWidget view;
    view.setCameraWorker(nullptr);
    view.resize(kViewWidth, kViewHeight);
    view.applyDecoderGeometry(media::SourceGeometry{kWidth, kHeight, kWidth, kHeight, 360, 640},
                              false, true);

    std::vector<double> takeMs;
    std::vector<double> drawMs;
    std::vector<double> paintMs;
    int next = 0;
    bench::Contender takeOver{"take-over", {}, {}};
    bench::Contender draw{"draw", {}, {}};
    bench::Contender paint{"paint", {}, {}};
    // One round of the view's own work gives all three of its figures.
    auto viewRound = [&] {
        std::vector<double> take;
        std::vector<double> render;
        std::vector<double> painted;
        for (int i = 0; i < kFramesPerRound; ++i) {
            {
                media::FrameDataGuard guard;
                media::publishLocked(frames[static_cast<std::size_t>(next++ % 3)].data(), kWidth,
                                     kHeight);
            }
            QElapsedTimer timer;
            timer.start();
            view.onAppleFrame(kWidth, kHeight);
            take.push_back(msSince(timer));
            timer.start();
            view.presenter().renderFrame();
            render.push_back(msSince(timer));
            timer.start();
            (void)view.grab();
            painted.push_back(msSince(timer));
        }
        takeOver.figures.push_back(bench::median(take));
        draw.figures.push_back(bench::median(render));
        paint.figures.push_back(bench::median(painted));
        return 0.0;
    };
    bench::Contender ours{"ours", viewRound, {}};

    // Three targets in turn, as the view's snapshot pool has.
    std::vector<std::vector<std::uint8_t>> copyTargets(3,
                                                       std::vector<std::uint8_t>(frames[0].size()));
    bench::Contender memcpyPeer{"one memcpy of the frame",
                                [&] {
                                    std::vector<double> times;
                                    for (int i = 0; i < kFramesPerRound; ++i) {
                                        const auto& frame = frames[static_cast<std::size_t>(i % 3)];
                                        auto& target = copyTargets[static_cast<std::size_t>(i % 3)];
                                        QElapsedTimer timer;
                                        timer.start();
                                        std::memcpy(target.data(), frame.data(), frame.size());
                                        times.push_back(msSince(timer));
                                    }
                                    return bench::median(times);
                                },
                                {}};

    // libyuv's chain for the same picture: the view's scratch planes and
    // one BGRA image of the view's size.
    std::vector<std::uint8_t> scaledY(static_cast<std::size_t>(kViewWidth) * kViewHeight);
    std::vector<std::uint8_t> scaledUv(static_cast<std::size_t>(kViewWidth) * kViewHeight / 2);
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(kViewWidth) * kViewHeight * 4);
    bench::Contender libyuvPeer{
        "libyuv (ScalePlane, UVScale, NV12ToARGBMatrix BT.709)",
        [&] {
            std::vector<double> times;
            for (int i = 0; i < kFramesPerRound; ++i) {
                const auto& frame = frames[static_cast<std::size_t>(i % 3)];
                const std::uint8_t* uv = frame.data() + static_cast<std::size_t>(kWidth) * kHeight;
                QElapsedTimer timer;
                timer.start();
                libyuv::ScalePlane(frame.data(), kWidth, kWidth, kHeight, scaledY.data(),
                                   kViewWidth, kViewWidth, kViewHeight, libyuv::kFilterBilinear);
                libyuv::UVScale(uv, kWidth, kWidth / 2, kHeight / 2, scaledUv.data(), kViewWidth,
                                kViewWidth / 2, kViewHeight / 2, libyuv::kFilterBilinear);
                libyuv::NV12ToARGBMatrix(scaledY.data(), kViewWidth, scaledUv.data(), kViewWidth,
                                         bgra.data(), kViewWidth * 4, &libyuv::kYuvH709Constants,
                                         kViewWidth, kViewHeight);
                times.push_back(msSince(timer));
            }
            return bench::median(times);
        },
        {}};

    // The per-pixel rasteriser on the same textures and viewport.
    std::vector<std::uint32_t> target(static_cast<std::size_t>(kViewWidth) * kViewHeight);
    const std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    const platform::Viewport viewport =
        platform::fitViewport(kViewWidth, kViewHeight, kWidth, kHeight, 0);
    bench::Contender rasteriser{
        "per-pixel rasteriser",
        [&] {
            std::vector<double> times;
            for (int i = 0; i < kRasteriserFramesPerRound; ++i) {
                const auto& frame = frames[static_cast<std::size_t>(i % 3)];
                const platform::TextureView luma{frame.data(), kWidth, kHeight, kWidth,
                                                 platform::TextureFormat::R8};
                const platform::TextureView chroma{
                    frame.data() + static_cast<std::size_t>(kWidth) * kHeight, kWidth / 2,
                    kHeight / 2, kWidth, platform::TextureFormat::R8G8};
                QElapsedTimer timer;
                timer.start();
                platform::rasterizeNv12Quad(luma, chroma, identity, viewport, target.data(),
                                            kViewWidth, kViewHeight, kViewWidth);
                times.push_back(msSince(timer));
            }
            return bench::median(times);
        },
        {}};

    bench::runInterleaved({&ours, &memcpyPeer, &libyuvPeer, &rasteriser}, rounds);

    std::printf(
        "GUI thread per 1080x1920 frame in a 540x960 view, median of %d interleaved "
        "rounds:\n",
        rounds);
    bench::printRatio("take-over (swap, snapshot copy, hand-over)", takeOver.median(),
                      memcpyPeer.name, memcpyPeer.median(), "ms");
    bench::printRatio("draw (scale, convert, present)", draw.median(), libyuvPeer.name,
                      libyuvPeer.median(), "ms");
    bench::printRatio("draw against the per-pixel rasteriser", draw.median(), rasteriser.name,
                      rasteriser.median(), "ms");
    std::printf(
        "paint (draw and Qt's blit): %.3f ms; take-over + paint: %.3f ms (60 fps budget "
        "16.7 ms)\n",
        paint.median(), takeOver.median() + paint.median());

    // 60 frames a second into the shown view, from a producer thread, as a
    // decoder's render loop publishes them.
    view.show();
    const std::uint64_t takenBefore = view.framesTaken();
    const std::uint64_t unpresentedBefore = view.presenter().framesReplacedUnpresented();
    constexpr int kPacedFrames = 600;
    std::atomic<int> published{0};
    std::atomic<int> signalled{0};
    std::atomic<bool> done{false};
    std::thread producer([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPacedFrames; ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000LL / 60));
            bool wasReady = false;
            {
                media::FrameDataGuard guard;
                wasReady = media::publishLocked(frames[static_cast<std::size_t>(i % 3)].data(),
                                                kWidth, kHeight);
            }
            published.fetch_add(1);
            if (wasReady) {
                signalled.fetch_add(1);
                emit notifier.renderAppleVideoSig(kWidth, kHeight);
            }
        }
        done = true;
    });
    // Wakes the loop below when no frame comes any more.
    QTimer ticker;
    ticker.start(50);
    while (!done.load() ||
           view.framesTaken() - takenBefore < static_cast<std::uint64_t>(signalled.load())) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();
    producer.join();
    // A frame is dropped when a newer one replaces it before the view takes
    // it over, or before a present shows it.
    const std::uint64_t taken = view.framesTaken() - takenBefore;
    const std::uint64_t unpresented =
        view.presenter().framesReplacedUnpresented() - unpresentedBefore;
    std::printf(
        "60 fps into the shown view: %d published, %llu replaced before take-over, "
        "%llu taken over, %llu replaced before a present, %llu shown\n",
        published.load(),
        static_cast<unsigned long long>(static_cast<std::uint64_t>(published.load()) - taken),
        static_cast<unsigned long long>(taken), static_cast<unsigned long long>(unpresented),
        static_cast<unsigned long long>(taken - unpresented));
    media::MediaNotifier::install(nullptr);
    return 0;
}
