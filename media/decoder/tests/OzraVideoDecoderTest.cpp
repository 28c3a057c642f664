/*
 * Checks the decoder's hand-off, render loop, parameter set resend and view link by feeding it
 * synthetic pictures instead of a phone stream. A typical test builds an I420 frame whose content
 * carries an index, gives it to handOverFrame(), runs runRenderLoop() on a second thread and waits
 * until a collector has seen the result. Stop flag, cast source, notifier, vacant-image callback
 * and frame exchange are process-wide, so the fixture resets most of them before a test and tests
 * must not run in parallel within one process. Threads started here are joined before the final
 * expectations read their results.
 */
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "media/camera/CameraExportTable.h"
#include "media/decoder/OzraVideoDecoder.h"
#include "media/frames/FrameExchange.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/LiveStreamFrameSinks.h"
#include "media/session/MediaNotifier.h"
#include "media/session/SessionFlags.h"
#include "media/tests/support/FrameCollector.h"
#include "media/tests/support/TestStreamMaker.h"
#include "receivers/castsource/CastSession.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace {

using media::testing::FrameCollector;
using media::testing::waitFor;
using receivers::CastSourceKind;

// QCoreApplication keeps a reference to argc and uses argv for its whole life, so both are static
// like the application itself. The first call creates the application and later calls return the
// same one, because a process may hold only one.
QCoreApplication* ensureApp() {
    static int argc = 1;
    static char name[] = "OzraVideoDecoderTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// Returns a frame the caller owns and must release with av_frame_free(), even after
// handOverFrame() has emptied it. Sizes used here are even, so halving for the chroma planes loses
// nothing.
AVFrame* makeFrame(int width, int height, int index) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    const auto picture = media::testing::makeI420Picture(width, height, index);
    const std::uint8_t* src = picture.data();
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane == 0 ? width : width / 2;
        const int h = plane == 0 ? height : height / 2;
        for (int r = 0; r < h; ++r) {
            // Copied row by row because FFmpeg may pad rows: linesize can exceed the width, while
            // the source picture is tightly packed. One memcpy of a whole plane would then skew
            // the image.
            std::memcpy(frame->data[plane] + r * frame->linesize[plane], src + r * w,
                        static_cast<std::size_t>(w));
        }
        // Steps over one packed plane. For 108x192 that is 20736 bytes of Y, then 5184 bytes
        // (54x96) each for U and V.
        src += static_cast<std::size_t>(w) * h;
    }
    return frame;
}

// Guards vacantImages, which the render thread's callback appends to while the test thread clears
// and reads it.
std::mutex vacantMutex;
std::vector<std::u16string> vacantImages;
// Installed as a plain function pointer, which cannot carry a fixture, hence the list at namespace
// scope. The path is copied, so the entry stays valid whatever happens to the caller's string.
std::uint32_t recordVacantImage(const char16_t* path) {
    std::lock_guard<std::mutex> lock(vacantMutex);
    vacantImages.emplace_back(path);
    return 0;
}

// Gives each test a known global state: source resolution tier, no stop request, no cast source
// and an empty image list. The notifier is a member, so a fresh one is installed for each test.
class OzraVideoDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        media::resolutionTier.store(media::kTierSource);
        receivers::castStopRequested.store(false);
        receivers::setCastSource(CastSourceKind::None);
        media::MediaNotifier::install(&notifier);
        // A direct connection runs the collector on the emitting thread, so frames are counted
        // without this thread's event loop.
        QObject::connect(&notifier, &media::MediaNotifier::renderAppleVideoSig, &collector,
                         &FrameCollector::onAppleFrame, Qt::DirectConnection);
        // With no context object the lambda also runs on the emitting thread, which is why the
        // counters are atomic.
        QObject::connect(&notifier, &media::MediaNotifier::onDefaultUltrRes,
                         [this] { defaultRequests.fetch_add(1); });
        QObject::connect(&notifier, &media::MediaNotifier::stopCastSig,
                         [this] { stopCasts.fetch_add(1); });
        media::camera_detail::cameraExportTable().setVacantImg.store(&recordVacantImage);
        std::lock_guard<std::mutex> lock(vacantMutex);
        vacantImages.clear();
    }
    void TearDown() override {
        // The callback and the notifier are unregistered here because the notifier dies with the
        // fixture, and the global pointer must not outlive it.
        media::camera_detail::cameraExportTable().setVacantImg.store(nullptr);
        media::MediaNotifier::install(nullptr);
        receivers::setCastSource(CastSourceKind::None);
    }

    // Runs the render loop on its own thread until `done`, then stops it.
    void renderUntil(media::OzraVideoDecoder& decoder, const std::function<bool()>& done) {
        // An earlier call leaves the flag set, so it is cleared before the thread starts;
        // otherwise the next loop would see a stop request at once.
        receivers::castStopRequested.store(false);
        std::thread render([&decoder] { decoder.runRenderLoop(); });
        // EXPECT rather than ASSERT: a timeout must still reach the stop and join below, since
        // destroying a joinable std::thread terminates the process.
        EXPECT_TRUE(waitFor(done, 5000));
        receivers::castStopRequested.store(true);
        render.join();
    }

    media::MediaNotifier notifier;
    FrameCollector collector;
    std::atomic<int> defaultRequests{0};
    std::atomic<int> stopCasts{0};
};

// Every decoder opens with the low-delay flag and its codec's thread
// setting: never frame threads, which would hold pictures back.
TEST(DecoderThreadsTest, DecodersOpenWithTheirCodecsSetting) {
    // In FFmpeg a thread count of 0 lets the library choose the number, while 1 means no extra
    // threads.
    struct Case {
        int codecId;
        int threads;
    } cases[] = {{AV_CODEC_ID_H264, 0}, {AV_CODEC_ID_HEVC, 1}};
    for (const Case& c : cases) {
        media::OzraVideoDecoder decoder;
        ASSERT_TRUE(decoder.openDecoder(c.codecId));
        const AVCodecContext* context = decoder.codecContext();
        EXPECT_EQ(context->thread_count, c.threads) << c.codecId;
        EXPECT_EQ(context->thread_type, FF_THREAD_SLICE) << c.codecId;
        EXPECT_NE(context->flags & AV_CODEC_FLAG_LOW_DELAY, 0) << c.codecId;
        ASSERT_TRUE(decoder.openCodec());
        // active_thread_type is filled in when the codec is opened, so it shows what is really in
        // use, unlike the requested thread_type checked above.
        EXPECT_EQ(decoder.codecContext()->active_thread_type & FF_THREAD_FRAME, 0) << c.codecId;
    }
}

TEST_F(OzraVideoDecoderTest, NewestFrameWinsAndFirstFrameIsASizeChange) {
    media::OzraVideoDecoder decoder;
    ASSERT_TRUE(decoder.openH264Decoder());
    AVFrame* first = makeFrame(108, 192, 1);
    AVFrame* second = makeFrame(108, 192, 2);
    // Both frames are handed over before the render thread exists, so the second replaces the
    // first in the single slot. The loop then finds one frame, giving a count of 1 and index 2.
    decoder.handOverFrame(first);
    decoder.handOverFrame(second);
    av_frame_free(&first);
    av_frame_free(&second);
    renderUntil(decoder, [&] { return collector.frameCount() >= 1; });
    EXPECT_EQ(decoder.renderedFrames(), 1u);
    EXPECT_EQ(collector.lastIndex(), 2);
    EXPECT_EQ(defaultRequests.load(), 1);
    std::lock_guard<std::mutex> lock(vacantMutex);
    ASSERT_EQ(vacantImages.size(), 1u);
    EXPECT_EQ(vacantImages[0], u"verImg.bmp");
}

TEST_F(OzraVideoDecoderTest, PlaceholderAndLiveStreamFollowTheSource) {
    // The 64x64 case fixes the tie: a square picture gets the horizontal placeholder, and only a
    // height above the width selects the vertical one.
    struct Case {
        CastSourceKind source;
        int width, height;
        const char16_t* placeholder;
        bool liveStream;
        bool stopCast;
    };
    const Case cases[] = {
        {CastSourceKind::None, 64, 64, u"horImg.bmp", false, false},
        {CastSourceKind::LocalMedia, 64, 96, u"verImg.bmp", false, false},
        {CastSourceKind::AndroidWifi, 96, 64, u"horImg.bmp", true, false},
        {CastSourceKind::AndroidCable, 96, 64, u"horImg.bmp", false, false},
        {CastSourceKind::AppleWifi, 96, 64, u"horImg.bmp", true, true},
        {CastSourceKind::AppleCable, 64, 96, u"verImg.bmp", true, false},
    };
    for (const auto& c : cases) {
        std::atomic<int> submitted{0};
        for (auto kind :
             {CastSourceKind::AndroidWifi, CastSourceKind::AndroidCable, CastSourceKind::AppleWifi,
              CastSourceKind::AppleCable, CastSourceKind::LocalMedia}) {
            // Sinks are set for LocalMedia and AndroidCable too, so a zero count there means that
            // the frame was not submitted, not that no sink was present.
            media::setLiveStreamFrameSink(kind, [&submitted](const AVFrame*) { ++submitted; });
        }
        {
            std::lock_guard<std::mutex> lock(vacantMutex);
            vacantImages.clear();
        }
        stopCasts.store(0);
        receivers::setCastSource(c.source);
        // The collector keeps counting across the cases, so each one waits for growth over this
        // value.
        const std::size_t before = collector.frameCount();
        media::OzraVideoDecoder decoder;
        ASSERT_TRUE(decoder.openH264Decoder());
        AVFrame* frame = makeFrame(c.width, c.height, 7);
        decoder.handOverFrame(frame);
        av_frame_free(&frame);
        renderUntil(decoder, [&] { return collector.frameCount() > before; });
        EXPECT_EQ(submitted.load() > 0, c.liveStream) << static_cast<int>(c.source);
        EXPECT_EQ(stopCasts.load() > 0, c.stopCast) << static_cast<int>(c.source);
        std::lock_guard<std::mutex> lock(vacantMutex);
        ASSERT_EQ(vacantImages.size(), 1u);
        EXPECT_EQ(vacantImages[0], c.placeholder);
    }
    for (auto kind :
         {CastSourceKind::AndroidWifi, CastSourceKind::AndroidCable, CastSourceKind::AppleWifi,
          CastSourceKind::AppleCable, CastSourceKind::LocalMedia}) {
        // The sinks capture a counter local to the loop body; replacing them with empty ones keeps
        // later tests from writing to a dead variable.
        media::setLiveStreamFrameSink(kind, {});
    }
}

TEST_F(OzraVideoDecoderTest, ParameterSetResendWaitsForTheSessionScratch) {
    media::OzraVideoDecoder decoder;
    ASSERT_TRUE(decoder.openH264Decoder());
    ASSERT_TRUE(decoder.openCodec());
    media::closeParameterSetScratch();
    // While the scratch is closed the resend leaves the mark set, so the request is not lost and
    // is handled by the first call after opening.
    media::parameterSetResendPending.store(true);
    decoder.resendParameterSets();
    EXPECT_TRUE(media::parameterSetResendPending.load());
    media::openParameterSetScratch();
    decoder.resendParameterSets();  // nothing stored yet: sends nothing, clears
    EXPECT_FALSE(media::parameterSetResendPending.load());
    media::closeParameterSetScratch();
}

TEST_F(OzraVideoDecoderTest, ParameterSetsSwappedWhileResendingAreReadUnderTheLock) {
    // A receiver replaces the sets while the decode thread resends them; run
    // under the thread sanitizer this shows any unlocked read.
    media::testing::StreamRecipe recipe;
    recipe.frames = 1;
    const auto stream = media::testing::makeStream(recipe);
    ASSERT_TRUE(stream.ok());
    media::OzraVideoDecoder decoder;
    ASSERT_TRUE(decoder.openH264Decoder());
    ASSERT_TRUE(decoder.openCodec());
    media::openParameterSetScratch();
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        for (int i = 0; i < 300; ++i) {
            decoder.storeAppleCableParameterSets(stream.sps, stream.pps);
            media::parameterSetResendPending.store(true);
        }
        done.store(true);
    });
    int resends = 0;
    // The body runs before the condition is tested, so at least one resend happens even if the
    // receiver thread finishes its 300 rounds first.
    do {
        decoder.resendParameterSets();
        ++resends;
    } while (!done.load());
    receiver.join();
    EXPECT_GT(resends, 0);
    media::closeParameterSetScratch();
}

TEST_F(OzraVideoDecoderTest, DestroyingTheDecoderReleasesItsDisplayedBuffer) {
    auto decoder = std::make_unique<media::OzraVideoDecoder>();
    ASSERT_TRUE(decoder->openH264Decoder());
    AVFrame* frame = makeFrame(64, 64, 3);
    decoder->handOverFrame(frame);
    av_frame_free(&frame);
    renderUntil(*decoder, [&] { return collector.frameCount() >= 1; });
    {
        // The block ends this guard before reset(), so the frame-data lock is not held while the
        // destructor changes the exchange.
        media::FrameDataGuard guard;
        ASSERT_NE(media::frameExchange().displayedBuffer, nullptr);
        // Set to false so that the final check proves the destructor restored it, rather than
        // finding it still true from before.
        media::frameExchange().displayReady = false;
    }
    decoder.reset();
    media::FrameDataGuard guard;
    EXPECT_EQ(media::frameExchange().displayedBuffer, nullptr);
    EXPECT_TRUE(media::frameExchange().displayReady);
}

TEST_F(OzraVideoDecoderTest, AndroidUsbLinkStopsNoticesAfterDetach) {
    media::OzraVideoDecoder decoder;
    ASSERT_TRUE(decoder.createAndroidUsbViewLink());
    decoder.enableAndroidUsbMode();
    ASSERT_TRUE(decoder.openH264Decoder());
    FrameCollector view;
    decoder.attachAndroidUsbView(&view, &view);
    AVFrame* frame = makeFrame(64, 64, 5);
    decoder.handOverFrame(frame);
    av_frame_free(&frame);
    // Started directly instead of through renderUntil(), because the detach has to end the loop
    // without the cast stop flag being set.
    std::thread render([&decoder] { decoder.runRenderLoop(); });
    // Notices are queued to the view's thread (this one).
    EXPECT_TRUE(waitFor([&] { return view.frameCount() == 1; }, 5000));
    EXPECT_GE(view.geometryCount(), 1);
    // Detach: the render loop ends by itself, and a later notice does nothing.
    decoder.detachAndroidUsbView();
    render.join();
    // Emitted by hand after the detach; processing events then would deliver any notice still
    // queued for the view, and the count must stay at 1.
    emit decoder.androidUsbFrameReady(64, 64);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.frameCount(), 1u);
    EXPECT_EQ(collector.frameCount(), 0u);  // nothing went through the notifier
}

TEST_F(OzraVideoDecoderTest, AndroidUsbWithoutViewKeepsProducersUnblocked) {
    media::OzraVideoDecoder decoder;
    ASSERT_TRUE(decoder.createAndroidUsbViewLink());
    decoder.enableAndroidUsbMode();
    ASSERT_TRUE(decoder.openH264Decoder());
    // The link exists but has no view, so nothing will take the published picture.
    decoder.attachAndroidUsbView(nullptr, nullptr);
    AVFrame* frame = makeFrame(64, 64, 5);
    decoder.handOverFrame(frame);
    av_frame_free(&frame);
    std::thread render([&decoder] { decoder.runRenderLoop(); });
    EXPECT_TRUE(waitFor(
        [&] {
            media::FrameDataGuard guard;
            return media::frameExchange().pendingBuffer != nullptr;
        },
        5000));
    decoder.stopAndroidUsbRender();
    render.join();
    media::FrameDataGuard guard;
    EXPECT_NE(media::frameExchange().pendingBuffer, nullptr);
    // The flag must remain true although no view confirmed the picture, so that code waiting for
    // it is not held up.
    EXPECT_TRUE(media::frameExchange().displayReady);
}

}  // namespace
