// The AirPlay road inside one process: the real worker starts the server and
// registers with a stand-in responder; the test sender pairs, sets up and
// mirrors an H.264 clip and then an H.265 clip in one session with a tone on
// RTP audio; the pictures reach the cast view through the video hand-off and
// the render loop, the sound reaches the PCM hub in 960-frame 48 kHz blocks.
// Also: a second client is refused, the preview window's close drops the
// sender and the next sender is accepted, and a sender that comes while
// another source owns the pipeline is turned away.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

#include "airplay/frontend/AirplayFrontEnd.h"
#include "airplay/frontend/AirplayVideoHandoff.h"
#include "airplay/frontend/AppleWifiCastSorvo.h"
#include "airplay/frontend/tests/PipeRecorder.h"
#include "airplay/tests/support/PictureDecoder.h"
#include "airplay/tests/support/SenderRun.h"
#include "media/audio/SpeakerLevels.h"
#include "media/audio/tests/ToneAnalysis.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/OutputGeometry.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "media/session/MediaNotifier.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/castsource/CastViewInstance.h"
#include "shell/hub/OzraIntermidate.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace airplay {
namespace {

// Both sizes are even, so the half-size chroma planes that expectedImage() indexes cover the
// picture exactly, as 160 by 120 samples. SetUp() gives the view the same size.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// The H.265 clip numbers its frames from 100, so with 20 frames its last picture carries index 100
// + 20 - 1 = 119, the value the tests wait for.
constexpr int kFrames = 20;

// QApplication keeps references to argc and argv, so they are static and outlive the call. The
// application is built on the first call, and later calls return the same object.
QApplication* ensureApp() {
    static int argc = 1;
    static char name[] = "AirplayRoadTest";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// The condition is tested before the deadline, so one that already holds returns true without
// turning the event loop. The bound is approximate, because time spent inside the condition or an
// event handler adds to it.
template <typename Condition>
bool waitFor(Condition condition, int boundMs = 30000) {
    QDeadlineTimer deadline(boundMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // Signals queued from other threads and the view's own work are delivered on this thread.
        // Sleeping without this call would leave the counters and the picture unchanged until the
        // deadline.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// The picture as the view draws it: BT.709 limited range to RGB.
QImage expectedImage(const AVFrame* f) {
    QImage image(f->width, f->height, QImage::Format_RGB32);
    for (int y = 0; y < f->height; y++) {
        for (int x = 0; x < f->width; x++) {
            // Limited-range luma is stretched to 0..1. Black, 16, gives 16/255 - 0.0625, about 0,
            // and white, 235, gives 0.859 * 1.1643836, about 1. Rows are stepped by linesize
            // because a decoder may pad them beyond the width.
            const float Y = (f->data[0][y * f->linesize[0] + x] / 255.0f - 0.0625f) * 1.1643836f;
            // Chroma has half the resolution both ways, so pixels (0,0), (1,0), (0,1) and (1,1)
            // share one U and one V sample. Subtracting 0.5 centres the value, so that grey adds
            // almost no colour.
            const float U = f->data[1][(y / 2) * f->linesize[1] + x / 2] / 255.0f - 0.5f;
            const float V = f->data[2][(y / 2) * f->linesize[2] + x / 2] / 255.0f - 0.5f;
            auto clamp = [](float v) {
                // Adding 0.5 before the cast rounds to the nearest level. The clamp is needed
                // because valid YUV triples can fall outside RGB: v = -0.2 gives -50 and becomes
                // 0.
                return std::clamp(static_cast<int>(v * 255.0f + 0.5f), 0, 255);
            };
            image.setPixel(x, y,
                           qRgb(clamp(Y + 1.5748f * V), clamp(Y - 0.1873f * U - 0.4681f * V),
                                clamp(Y + 1.8556f * U)));
        }
    }
    return image;
}

// The last picture of an Annex-B stream decoded by FFmpeg.
QImage lastPicture(const media::testing::EncodedStream& stream) {
    // Each decoded frame overwrites the previous image, which leaves the final one. The pixels are
    // copied by expectedImage(), so nothing refers to the frame afterwards. A stream without
    // pictures yields a null image.
    QImage last;
    testing::decodeAnnexB(stream, [&](const AVFrame* frame) { last = expectedImage(frame); });
    return last;
}

// Walks the size of the first image and reads the second at the same coordinates, so the caller
// must bring both to one size first.
double psnr(const QImage& a, const QImage& b) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height(); y++) {
        for (int x = 0; x < a.width(); x++) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                sum += d * d;
                n++;
            }
        }
    }
    const double mse = sum / std::max(n, 1);
    // Identical images would divide by zero, so they score a fixed 99 dB. Otherwise a mean squared
    // error of 65.025 gives 10 * log10(65025 / 65.025) = 30 dB.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Reads the frame number drawn into the picture itself, which identifies what is on screen
// regardless of how many frames were skipped. The row stride is passed on because QImage aligns
// rows to four bytes.
int presentedIndex(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    return media::testing::readFrameIndex(grey.constBits(), grey.width(), grey.height(),
                                          static_cast<int>(grey.bytesPerLine()));
}

class AirplayRoad : public ::testing::Test {
protected:
    // Encoding is slow, so both clips are made once and shared by the tests through static
    // pointers. The application must exist before SetUp() builds a widget.
    static void SetUpTestSuite() {
        ensureApp();
        dir_ = new std::string(media::test::makeTempDir());
        media::testing::StreamRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.frames = kFrames;
        recipe.gop = 10;
        avc_ = new testing::Mp4Clip(testing::makeMp4Clip(recipe, *dir_, "avc"));
        recipe.encoder = "libx265";
        // Counting from 100 makes index 119 stand for the last H.265 picture, so a test can tell
        // from the view alone that this clip has played to its end.
        recipe.firstIndex = 100;
        hevc_ = new testing::Mp4Clip(testing::makeMp4Clip(recipe, *dir_, "hevc"));
    }
    static void TearDownTestSuite() { media::test::runCommand("rm -rf '" + *dir_ + "'"); }

    void SetUp() override {
        ASSERT_TRUE(avc_->ok() && hevc_->ok()) << "ffmpeg with libx264 and libx265 is needed";
        // The environment is changed before the receiver thread starts, because setenv is not safe
        // while another thread reads the environment.
        setenv("OZRA_AIRPLAY_AUDIO_DECODER", "pcm16", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(responder_.start());
        media::processSpeakerLevels().volumePercent.store(100);
        media::processSpeakerLevels().muted.store(false);
        // The hub is one instance for the process. The virtual microphone is switched on so that
        // drainHub() has a consumer to read as, and TearDown() switches it off again.
        media::SourcePcmHub::instance().setConsumerEnabled(
            media::SourcePcmConsumer::VirtualMicrophone, true);
        media::resolutionTier.store(media::kTierSource);
        receivers::resetCastSource();
        // The previous test's TearDown() leaves this flag true to stop the render loop, so it must
        // be cleared before a new cast can run.
        receivers::castStopRequested.store(false);
        airplay_reset_cast_state();

        hub_ = std::make_unique<OzraIntermidate>();
        setOzraHub(hub_.get());
        // Naming hub_ as the context object makes the lambda run on the hub's thread, which is the
        // test's thread. The plain int counters therefore need no locking, but they change only
        // while events are processed.
        QObject::connect(hub_.get(), &OzraIntermidate::startCastSig, hub_.get(),
                         [this] { ++startCasts_; });
        QObject::connect(hub_.get(), &OzraIntermidate::alreadyHasCastSig, hub_.get(),
                         [this](int type) { alreadyHasCast_ += type == 1 ? 1 : 0; });
        notifier_ = std::make_unique<media::MediaNotifier>();
        media::MediaNotifier::install(notifier_.get());
        // The shell's answer to the end of a cast: the cast-session reset.
        QObject::connect(notifier_.get(), &media::MediaNotifier::stopCastSig, hub_.get(), [this] {
            ++stopCasts_;
            // A source that is still taken turns the next sender away, as the third test shows.
            // Releasing it here lets a second sender start within one test.
            receivers::resetCastSource();
            airplay_reset_cast_state();
        });
        view_ = std::make_unique<media::OzraScreenCastWidget>();
        view_->resize(kWidth, kHeight);
        view_->show();
        receivers::setCastViewInstance(view_.get(), view_.get());

        // Port 0 asks for a free port, so parallel runs do not collide. The number actually chosen
        // is read back through airplay_server_port().
        airplay_set_ports({0, 0, 0, 0, 0});
        worker_ = new AppleWifiCastSorvo();
        thread_ = new QThread();
        worker_->moveToThread(thread_);
        QObject::connect(thread_, &QThread::started, worker_, &AppleWifiCastSorvo::startReceiver);
        // The QThread object belongs to the test's thread, which blocks in thread_->wait() during
        // TearDown(). A queued quit would wait there for events that are not processed and the two
        // would deadlock, so the quit runs directly in the emitting thread.
        QObject::connect(worker_, &AppleWifiCastSorvo::TerminateAppleWifiSig, thread_,
                         &QThread::quit, Qt::DirectConnection);
        // The worker is deleted through its own finished thread, which is why TearDown() deletes
        // just the QThread.
        QObject::connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
        thread_->start();
        ASSERT_TRUE(waitFor([] { return airplay_server_port() != 0; }));
    }

    void TearDown() override {
        // The receiver has to stop before anything it reports to is destroyed. Waiting for its
        // thread first means that the view, notifier and hub below go away after the worker has
        // ended.
        emit hub_->stopAirPlaySig();
        thread_->wait();
        delete thread_;
        receivers::castStopRequested.store(true);
        // The condition cannot become true, so this simply turns the event loop for 100 ms. It
        // gives the render loop time to notice the stop request while the view still exists.
        waitFor([] { return false; }, 100);
        // Global pointers are cleared before their objects are destroyed, here and for the
        // notifier and hub below, so that late lookups do not find a dangling pointer.
        receivers::setCastViewInstance(nullptr, nullptr);
        view_.reset();
        media::MediaNotifier::install(nullptr);
        notifier_.reset();
        setOzraHub(nullptr);
        hub_.reset();
        media::SourcePcmHub::instance().setConsumerEnabled(
            media::SourcePcmConsumer::VirtualMicrophone, false);
        receivers::resetCastSource();
        unsetenv("OZRA_AIRPLAY_AUDIO_DECODER");
    }

    std::vector<std::string> mirrorArguments(std::vector<std::string> extra) {
        std::vector<std::string> args = {"mirror", "--port", std::to_string(airplay_server_port())};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Empties the hub and keeps the sound for later analysis. A block should be 960 stereo frames,
    // 20 ms at 48 kHz, and adds 960 * 2 = 1920 samples. Blocks of another shape are counted, so
    // the test can report them at its end.
    void drainHub() {
        std::vector<int16_t> block(media::kSourcePcmBlockSamples);
        media::SourcePcmBlockHeader header;
        while (media::SourcePcmHub::instance().read(media::SourcePcmConsumer::VirtualMicrophone,
                                                    block.data(), block.size(), &header)) {
            ++hubBlocks_;
            if (header.frames != 960 || header.sampleRate != 48000 || header.channels != 2) {
                ++badHubBlocks_;
            }
            hubPcm_.insert(hubPcm_.end(), block.begin(), block.begin() + header.frames * 2);
        }
    }

    // Runs the sender to its end while the GUI thread turns.
    int runToEnd(testing::SenderRun& sender, int boundMs = 120000) {
        QDeadlineTimer deadline(boundMs);
        // The sender finishes with either step, and the 10 ms wait for the first one paces the
        // loop. Events and hub reads continue meanwhile, because a blocking wait would stall the
        // receiver's work on this thread.
        while (!sender.waitForStep("done", 10) && !sender.waitForStep("refused", 0) &&
               !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            drainHub();
        }
        return sender.wait(30000);
    }

    static inline std::string* dir_ = nullptr;
    static inline testing::Mp4Clip* avc_ = nullptr;
    static inline testing::Mp4Clip* hevc_ = nullptr;
    testing::PipeRecorder responder_;
    std::unique_ptr<OzraIntermidate> hub_;
    std::unique_ptr<media::MediaNotifier> notifier_;
    std::unique_ptr<media::OzraScreenCastWidget> view_;
    AppleWifiCastSorvo* worker_ = nullptr;
    QThread* thread_ = nullptr;
    int startCasts_ = 0;
    int stopCasts_ = 0;
    int alreadyHasCast_ = 0;
    int hubBlocks_ = 0;
    int badHubBlocks_ = 0;
    std::vector<int16_t> hubPcm_;
};

TEST_F(AirplayRoad, MirroredClipsReachTheCastViewAndTheToneTheHub) {
    // The sender holds its session until this file exists. The directory is shared by the suite,
    // so each hold needs its own file name; a leftover file would release a later sender at once.
    const std::string release = *dir_ + "/release-1";
    testing::SenderRun sender(mirrorArguments({"--clip", avc_->path, "--clip", hevc_->path, "--fps",
                                               "20", "--audio-seconds", "3", "--loss", "0.05",
                                               "--reorder", "0.05", "--hold-until", release}));
    ASSERT_TRUE(waitFor(
        [&] {
            // The hub is read during the wait too, so the tone is collected while the clips are
            // still playing.
            drainHub();
            return sender.waitForStep("holding", 5);
        },
        120000))
        << sender.output();
    // The last picture of the H.265 clip stays in the view.
    ASSERT_TRUE(waitFor(
        [&] { return presentedIndex(view_->presentedImage()) == 100 + kFrames - 1; }, 20000))
        << "presented index " << presentedIndex(view_->presentedImage());
    const QImage presented = view_->presentedImage();
    QImage expected = lastPicture(hevc_->stream);
    // The view may present at another size than the clip, for example on a scaled display, and
    // psnr() needs equal sizes.
    if (expected.size() != presented.size()) {
        expected =
            expected.scaled(presented.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const double quality = psnr(presented.convertToFormat(QImage::Format_RGB32), expected);
    RecordProperty("presented_psnr_db", std::to_string(quality));
    // 30 dB corresponds to a root mean square error of about 8 levels out of 255, which tolerates
    // rounding and scaling but not a wrong picture or colour matrix.
    EXPECT_GT(quality, 30.0) << "presented picture against FFmpeg's decode";
    // The two clips hold 40 pictures together. Asking for 20 leaves room for pictures that were
    // replaced before the view took them.
    EXPECT_GE(view_->framesTaken(), static_cast<std::uint64_t>(kFrames));
    EXPECT_EQ(startCasts_, 1) << "one session for both codecs";
    EXPECT_EQ(airplay_video_counts().decodersCreated, 1u);

    // A second client while this one is connected: 409.
    {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(airplay_server_port());
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        const std::string options = "OPTIONS * RTSP/1.0\r\nCSeq: 1\r\n\r\n";
        ASSERT_EQ(send(s, options.data(), options.size(), 0), static_cast<ssize_t>(options.size()));
        char answer[256] = {};
        timeval timeout{10, 0};
        // With a ten-second limit a silent server leaves the zeroed buffer empty, and the check
        // below fails instead of the test hanging. One byte is kept back for the terminating zero.
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        recv(s, answer, sizeof answer - 1, 0);
        EXPECT_EQ(std::string(answer).rfind("RTSP/1.0 409 ", 0), 0u) << answer;
        close(s);
    }

    // The temporary stream closes at the end of the statement, so the file exists before the
    // sender is waited for.
    std::ofstream(release).put('1');
    ASSERT_EQ(runToEnd(sender), 0) << sender.output();
    drainHub();
    // Three seconds of tone make about 3 * 50 = 150 blocks of 20 ms. The lower bound leaves room
    // for the start and for lost packets.
    EXPECT_GT(hubBlocks_, 100);
    EXPECT_EQ(badHubBlocks_, 0);
    // Positions here are in frames, hence the sample count is halved. The measurement starts 4800
    // frames, 100 ms, after the first loud frame to keep the onset out of it.
    const size_t loud = media::test::firstLoudFrame(hubPcm_, 2, 500);
    ASSERT_LT(loud + 48000, hubPcm_.size() / 2);
    EXPECT_NEAR(media::test::leftChannelFrequency(hubPcm_, loud + 4800, 48000), 1000.0, 10.0);
    // The sender's TEARDOWN and close end the cast once.
    EXPECT_TRUE(waitFor([&] { return stopCasts_ == 1; }));
}

TEST_F(AirplayRoad, ClosingTheCastDropsTheSenderAndTheNextIsAccepted) {
    const std::string release = *dir_ + "/release-2";
    testing::SenderRun first(mirrorArguments(
        {"--clip", avc_->path, "--hold-until", release, "--wait-close", "20", "--no-teardown"}));
    ASSERT_TRUE(waitFor([&] { return first.waitForStep("holding", 5); }, 60000)) << first.output();
    // The cast has to be active before it is dropped, otherwise the close would not exercise the
    // end of a running session.
    ASSERT_TRUE(waitFor([&] { return receivers::castSessionActive.load(); }));
    // The preview window's confirmed close of an AirPlay cast.
    ASSERT_TRUE(receivers::dropAirplayClient());
    ASSERT_TRUE(waitFor([&] { return first.waitForStep("dropped-by-receiver", 5); }, 20000))
        << first.output();
    // The release comes after the drop was seen, so the sender's end can be put down to the
    // receiver and not to its own hold running out.
    std::ofstream(release).put('1');
    ASSERT_EQ(runToEnd(first), 0) << first.output();
    ASSERT_TRUE(waitFor([&] { return stopCasts_ == 1; })) << "the render loop reported the end";

    // Decoders are counted relative to this value, because the first sender has already raised the
    // counter.
    const uint64_t created = airplay_video_counts().decodersCreated;
    // The next sender holds its session until its last picture is shown: a
    // TEARDOWN right after its last send ends the receiver before it has
    // read everything when the machine is busy.
    const std::string releaseNext = *dir_ + "/release-3";
    testing::SenderRun next(mirrorArguments({"--clip", hevc_->path, "--hold-until", releaseNext}));
    EXPECT_TRUE(
        waitFor([&] { return presentedIndex(view_->presentedImage()) == 100 + kFrames - 1; }));
    std::ofstream(releaseNext).put('1');
    ASSERT_EQ(runToEnd(next), 0) << next.output();
    EXPECT_EQ(airplay_video_counts().decodersCreated, created + 1);
    EXPECT_EQ(startCasts_, 2);
}

TEST_F(AirplayRoad, SenderIsTurnedAwayWhileAnotherSourceCasts) {
    // The other source is taken before the sender starts, so the refusal does not depend on which
    // of them is faster.
    ASSERT_TRUE(receivers::takeCastSourceFromNone(receivers::CastSourceKind::AndroidWifi));
    const uint64_t refused = airplay_video_counts().unitsRefused;
    testing::SenderRun sender(mirrorArguments({"--clip", avc_->path, "--wait-close", "20"}));
    ASSERT_EQ(runToEnd(sender), 0) << sender.output();
    EXPECT_TRUE(sender.steps()["dropped-by-receiver"]["closed"].toBool()) << sender.output();
    EXPECT_TRUE(waitFor([&] { return alreadyHasCast_ >= 1; }));
    EXPECT_GT(airplay_video_counts().unitsRefused, refused);
    EXPECT_EQ(startCasts_, 0);
    // Turning the sender away must leave the running source in place; a reset here would end
    // somebody else's cast.
    EXPECT_EQ(receivers::currentCastSource.load(), receivers::CastSourceKind::AndroidWifi);
}

}  // namespace
}  // namespace airplay
