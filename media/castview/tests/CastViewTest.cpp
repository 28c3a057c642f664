#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "media/camera/VirtualCameraFrameWorker.h"
#include "media/castview/CastViewPresenter.h"
#include "media/castview/EdgeResize.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/FrameExchange.h"
#include "media/session/MediaNotifier.h"
#include "media/session/SessionFlags.h"
#include "media/tests/support/FrameCollector.h"
#include "receivers/castsource/CastSession.h"

namespace {

using media::EdgeDrag;
using media::RequestedSize;
using media::testing::waitFor;
using receivers::CastSourceKind;

QApplication* ensureApp() {
    static int argc = 1;
    static char name[] = "CastViewTest";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

TEST(EdgeResizeTest, RequestTable) {
    struct Case {
        EdgeDrag drag;
        int x, y, rotation;
        bool horizontal, landscapeCrop, portraitCrop;
        int shortSide, longSide;
        RequestedSize expected;
    };
    const Case cases[] = {
        {EdgeDrag::Right, 400, 0, 0, true, true, false, 1080, 1920, {533, 300}},
        {EdgeDrag::Right, 800, 0, 0, true, true, false, 1080, 1920, {800, 450}},
        {EdgeDrag::Right, 400, 0, 0, true, false, false, 1080, 2400, {666, 300}},
        {EdgeDrag::Right, 900, 0, 0, true, false, false, 1080, 2400, {900, 405}},
        {EdgeDrag::Bottom, 0, 200, 0, false, false, false, 1080, 1920, {300, 533}},
        {EdgeDrag::Bottom, 0, 800, 0, false, false, true, 1080, 1920, {450, 800}},
        // A portrait source rotated to 270 degrees counts as wide.
        {EdgeDrag::Corner, 1000, 10, 270, false, false, false, 1080, 1920, {1000, 562}},
        {EdgeDrag::Corner, 10, 1000, 0, false, false, false, 1080, 1920, {562, 1000}},
    };
    for (const auto& c : cases) {
        media::EdgeResizeInput in{
            c.x,         c.y,       c.rotation, c.horizontal, c.landscapeCrop, c.portraitCrop,
            c.shortSide, c.longSide};
        const auto size = media::edgeResizeRequest(c.drag, in);
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(*size, c.expected) << c.x << "," << c.y;
    }
    // Before any source size is known nothing is requested (no division by 0).
    EXPECT_FALSE(media::edgeResizeRequest(EdgeDrag::Right, {400, 0, 0, true, false, false, 0, 0})
                     .has_value());
    EXPECT_EQ(media::hitTestEdge(100, 50, 100, 100), media::EdgeHit::Right);
    EXPECT_EQ(media::hitTestEdge(50, 97, 100, 100), media::EdgeHit::Bottom);
    EXPECT_EQ(media::hitTestEdge(95, 95, 100, 100), media::EdgeHit::Corner);
    EXPECT_EQ(media::hitTestEdge(50, 50, 100, 100), media::EdgeHit::None);
}

// A camera double that records what reaches it.
struct FakeCamera {
    std::mutex mutex;
    std::vector<int> widths;
    int formats = 0;
    media::CameraFrameOutput output() {
        return {[this](int, int, int) {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++formats;
                    return 0u;
                },
                [this](const std::uint8_t*, int w, int, int) {
                    std::lock_guard<std::mutex> lock(mutex);
                    widths.push_back(w);
                    return 0u;
                }};
    }
    std::size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return widths.size();
    }
};

class CastViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        media::MediaNotifier::install(&notifier);
        receivers::setCastSource(CastSourceKind::AndroidWifi);
        media::virtualCameraEnabled.store(true);
        media::resetFrameExchangeForSession();
    }
    void TearDown() override {
        media::MediaNotifier::install(nullptr);
        receivers::setCastSource(CastSourceKind::None);
        media::virtualCameraEnabled.store(false);
        media::resetFrameExchangeForSession();
        {
            media::FrameDataGuard guard;
            media::frameExchange().displayedBuffer = nullptr;
        }
    }
    // Publishes a uniform NV12 frame (luma y) the way a producer does.
    bool publish(int w, int h, std::uint8_t y) {
        auto& buffer = buffers[next++ % buffers.size()];
        buffer.assign(static_cast<std::size_t>(w) * h * 3 / 2, 128);
        std::fill_n(buffer.begin(), static_cast<std::size_t>(w) * h, y);
        media::FrameDataGuard guard;
        return media::publishLocked(buffer.data(), w, h);
    }
    media::MediaNotifier notifier;
    std::array<std::vector<std::uint8_t>, 3> buffers;
    std::size_t next = 0;
};

TEST_F(CastViewTest, TakesFramesDrawsThemAndFeedsTheCamera) {
    FakeCamera camera;
    media::OzraScreenCastWidget view;
    view.resize(400, 200);
    view.show();
    auto worker = std::make_unique<media::VirtualCameraFrameWorker>(camera.output());
    ASSERT_TRUE(worker->start());
    view.setCameraWorker(std::move(worker));

    // Before any geometry: not drawn, not sent, producer released.
    publish(64, 32, 235);
    view.onAppleFrame(0, 0);
    EXPECT_EQ(view.framesTaken(), 0u);
    {
        media::FrameDataGuard guard;
        EXPECT_TRUE(media::frameExchange().displayReady);
    }

    view.applyDecoderGeometry(media::SourceGeometry{64, 32, 64, 32, 720, 360, 0, 0, 0, 0, 0, 0},
                              true, true);
    EXPECT_TRUE(view.videoReady.load());
    EXPECT_EQ(view.sourceWidth.load(), 64);

    struct Case {
        int w, h;
        bool accepted;
    };
    const Case cases[] = {{64, 32, true}, {63, 32, false}, {64, 31, false}, {4098, 2, false}};
    for (const auto& c : cases) {
        const auto before = view.framesTaken();
        publish(c.w, c.h, 235);
        view.onAppleFrame(0, 0);
        EXPECT_EQ(view.framesTaken() - before, c.accepted ? 1u : 0u) << c.w << "x" << c.h;
        media::FrameDataGuard guard;
        EXPECT_TRUE(media::frameExchange().displayReady);
    }
    ASSERT_TRUE(waitFor([&] { return camera.count() >= 1; }, 5000));
    EXPECT_EQ(camera.widths.front(), 64);

    // The last presented image: a white 2:1 picture fitted into 400x200.
    (void)view.grab();
    const QImage image = view.presentedImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 400);
    EXPECT_EQ(image.pixel(200, 100), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(5, 5), 0xFFFFFFFFu);

    // Rotated by 90 degrees the picture is fitted as 1:2, with black bars.
    view.rotation = 90;
    view.modelMatrix.setToIdentity();
    view.modelMatrix.rotate(90, 0, 0, 1);
    (void)view.grab();
    const QImage rotated = view.presentedImage();
    EXPECT_EQ(rotated.pixel(200, 100), 0xFFFFFFFFu);
    EXPECT_EQ(rotated.pixel(5, 100), 0xFF000000u);

    // Camera off: nothing more is sent.
    media::virtualCameraEnabled.store(false);
    const auto sent = camera.count();
    publish(64, 32, 16);
    view.onAppleFrame(0, 0);
    (void)view.grab();
    EXPECT_EQ(view.presentedImage().pixel(200, 100), 0xFF000000u);
    EXPECT_EQ(camera.count(), sent);
}

TEST_F(CastViewTest, TexturesFollowTheFrameSize) {
    media::OzraScreenCastWidget view;
    view.resize(320, 180);
    view.applyDecoderGeometry(media::SourceGeometry{1920, 1080, 1920, 1080, 640, 360}, true, true);
    publish(1920, 1080, 128);
    view.onAppleFrame(0, 0);
    EXPECT_EQ(view.presenter().textureWidth(), 1920);
    EXPECT_EQ(view.presenter().textureHeight(), 1080);
    EXPECT_EQ(view.presenter().chromaWidth(), 960);
    EXPECT_EQ(view.presenter().chromaHeight(), 540);
    EXPECT_EQ(view.presenter().currentTextureSet(), 0);
    publish(1920, 1080, 128);
    view.onAppleFrame(0, 0);
    EXPECT_EQ(view.presenter().currentTextureSet(), 1);
    // The first frame was replaced before any present showed it; a frame
    // presented before the next upload is not counted.
    EXPECT_EQ(view.presenter().framesReplacedUnpresented(), 1u);
    view.presenter().renderFrame();
    publish(1920, 1080, 128);
    view.onAppleFrame(0, 0);
    EXPECT_EQ(view.presenter().framesReplacedUnpresented(), 1u);
}

// The view draws from the frame's snapshot itself, without a second copy.
// While the camera holds the other two snapshots of the pool, the drawn frame
// moves into the presenter's own textures so the next frame still gets one,
// and a failed upload leaves the previous frame on screen.
TEST_F(CastViewTest, DrawsFromTheSnapshotAndLendsItBackToThePool) {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> entered{0};
    std::atomic<bool> mapFails{false};
    media::OzraScreenCastWidget view(nullptr, [&](platform::RenderStep step) -> std::int32_t {
        return step == platform::RenderStep::Map && mapFails ? platform::kRenderFail : 0;
    });
    view.resize(64, 32);
    // A camera that holds the frame it works on until the test opens it.
    auto worker = std::make_unique<media::VirtualCameraFrameWorker>(
        media::CameraFrameOutput{[](int, int, int) { return 0u; },
                                 [&](const std::uint8_t*, int, int, int) {
                                     ++entered;
                                     std::unique_lock<std::mutex> lock(mutex);
                                     opened.wait(lock, [&] { return open; });
                                     return 0u;
                                 }});
    ASSERT_TRUE(worker->start());
    view.setCameraWorker(std::move(worker));
    view.applyDecoderGeometry(media::SourceGeometry{64, 32, 64, 32, 720, 360, 0, 0, 0, 0, 0, 0},
                              true, true);

    const auto centre = [&] {
        view.presenter().renderFrame();
        return view.presenter().lastPresented()->at(16 * 64 + 32) & 0xFF;
    };
    publish(64, 32, 235);  // white: in work at the camera
    view.onAppleFrame(0, 0);
    ASSERT_TRUE(waitFor([&] { return entered.load() == 1; }, 5000));
    EXPECT_TRUE(view.presenter().holdsSnapshot());
    EXPECT_EQ(centre(), 255u);
    publish(64, 32, 126);  // grey: pending at the camera, and drawn
    view.onAppleFrame(0, 0);
    EXPECT_NEAR(static_cast<int>(centre()), 128, 3);
    // A failed map: black becomes the camera's pending frame, grey stays on
    // screen.
    mapFails = true;
    publish(64, 32, 16);
    view.onAppleFrame(0, 0);
    EXPECT_NEAR(static_cast<int>(centre()), 128, 3);
    mapFails = false;
    // All three snapshots are held (white, grey, black): grey is lent back
    // and the next frame is taken over and shown.
    const auto taken = view.framesTaken();
    publish(64, 32, 235);
    view.onAppleFrame(0, 0);
    EXPECT_EQ(view.framesTaken(), taken + 1);
    EXPECT_EQ(centre(), 255u);
    // Lent back, the frame is still drawn from the presenter's copy.
    EXPECT_TRUE(view.presenter().releaseSnapshot());
    EXPECT_FALSE(view.presenter().holdsSnapshot());
    EXPECT_EQ(centre(), 255u);
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    opened.notify_all();
}

TEST_F(CastViewTest, FullScreenWindowRequest) {
    media::OzraScreenCastWidget view;
    std::vector<std::array<int, 2>> requests;
    QObject::connect(&notifier, &media::MediaNotifier::changeWindowSizeSig,
                     [&](int w, int h, bool) {
                         requests.push_back({w, h});
                     });
    view.updateFullScreenState(true);
    media::requestWindowSizeForFrame(&view, 1080, 1920);
    media::requestWindowSizeForFrame(&view, 1920, 1080);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], (std::array<int, 2>{0, -2}));
    EXPECT_EQ(requests[1], (std::array<int, 2>{0, -1}));
}

// A request from another thread is carried out on the view's thread, and
// not at all when the view is gone by then.
TEST_F(CastViewTest, WindowRequestFromAnotherThreadIsPosted) {
    int requests = 0;
    QObject::connect(&notifier, &media::MediaNotifier::changeWindowSizeSig,
                     [&](int w, int h, bool) {
                         EXPECT_GT(w, 0);
                         EXPECT_GT(h, 0);
                         ++requests;
                     });
    auto view = std::make_unique<media::OzraScreenCastWidget>();
    std::thread([&] { media::requestWindowSizeForFrame(view.get(), 1080, 1920); }).join();
    EXPECT_EQ(requests, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 1);
    std::thread([&] { media::requestWindowSizeForFrame(view.get(), 1080, 1920); }).join();
    view.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 1);
}

// The local-media recovery schedule, with failing presents, an injected clock
// and timers the test fires itself.
TEST_F(CastViewTest, LocalMediaRecoveryRetriesOnSchedule) {
    media::allocateGlobalFrameBuffers();
    receivers::setCastSource(CastSourceKind::LocalMedia);
    std::uint64_t now = 1000;
    std::vector<int> delays;
    std::vector<std::function<void()>> timers;
    std::atomic<bool> presentFails{false};
    std::atomic<bool> deviceFails{false};
    int deviceAttempts = 0;
    media::OzraScreenCastWidget view(nullptr, [&](platform::RenderStep step) -> std::int32_t {
        if (step == platform::RenderStep::Present && presentFails) {
            return platform::kRenderDeviceRemoved;
        }
        if (step == platform::RenderStep::CreateDevice) {
            ++deviceAttempts;
            return deviceFails ? platform::kRenderFail : 0;
        }
        return 0;
    });
    view.setTickSource([&] { return now; });
    view.setTimerStarter([&](int delay, std::function<void()> fire) {
        delays.push_back(delay);
        timers.push_back(std::move(fire));
    });
    view.resize(64, 64);
    view.show();
    view.applyDecoderGeometry(media::SourceGeometry{64, 64, 64, 64, 360, 360}, false, true);
    // A local-media frame in one of the static buffers.
    std::uint8_t* global = media::globalFrameBuffer(2);
    std::fill_n(global, 64 * 64, 200);
    std::fill_n(global + 64 * 64, 64 * 32, 128);
    {
        media::FrameDataGuard guard;
        media::publishLocked(global, 64, 64);
    }
    view.onAppleFrame(0, 0);
    presentFails = true;
    deviceFails = true;
    (void)view.grab();
    EXPECT_TRUE(view.presenter().recovering());
    EXPECT_FALSE(view.presenter().ready());
    // Before the retry time nothing is tried.
    const int attemptsBefore = deviceAttempts;
    (void)view.grab();
    EXPECT_EQ(deviceAttempts, attemptsBefore);
    // Each fired timer, once its time has come, tries again and fails.
    for (int i = 0; i < 6; ++i) {
        now += static_cast<std::uint64_t>(delays.back());
        timers.back()();
        (void)view.grab();
    }
    EXPECT_EQ(delays, (std::vector<int>{100, 200, 400, 800, 1600, 2000, 2000}));
    // Recovery: the device comes back and the saved frame is presented.
    presentFails = false;
    deviceFails = false;
    now += 2000;
    timers.back()();
    (void)view.grab();
    EXPECT_FALSE(view.presenter().recovering());
    // Luma 200 in limited range is 0.84 after conversion (215), within
    // libyuv's fixed-point rounding.
    EXPECT_NEAR(static_cast<int>(view.presentedImage().pixel(32, 32) & 0xFF), 215, 2);

    // A device-source frame ends a recovery that is still marked.
    presentFails = true;
    (void)view.grab();
    EXPECT_TRUE(view.presenter().recovering());
    receivers::setCastSource(CastSourceKind::AppleCable);
    publish(64, 64, 100);
    view.onAppleFrame(0, 0);
    EXPECT_FALSE(view.presenter().recovering());
}

}  // namespace
