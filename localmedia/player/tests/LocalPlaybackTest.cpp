// The local player end to end inside one process: real clips made by
// ffmpeg, real FFmpeg demultiplexing and decoding, the real frame exchange
// and cast view, SDL's disk driver as the speaker and a PCM hub as its twin.

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <gtest/gtest.h>

#include "localmedia/player/LocalMediaOutputGeometry.h"
#include "localmedia/player/LocalPlaybackPause.h"
#include "localmedia/player/LocalPlaybackState.h"
#include "localmedia/player/LocalPlaybackValues.h"
#include "localmedia/player/VideoFileManager.h"
#include "localmedia/tests/support/ClipMaker.h"
#include "localmedia/tests/support/PlaybackHarness.h"
#include "media/audio/SpeakerLevels.h"
#include "media/audio/tests/ToneAnalysis.h"
#include "media/frames/FrameExchange.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "media/session/LiveStreamFrameSinks.h"
#include "media/session/MediaNotifier.h"
#include "shell/hub/OzraIntermidate.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

namespace localmedia {
namespace {

using testing::ClipRecipe;
using testing::makeClip;
using testing::PlaybackHarness;
using testing::waitFor;

// Plays generated clips through VideoFileManager and checks what comes out: committed picture
// sizes, the playback position, notices from the hub object, PCM blocks and the speaker file. A
// test makes or reuses a clip, starts it through the fixture, waits on a condition and stops the
// playback before it starts another. Workers report through queued signals, so the waits on the
// test's thread are also what lets commits and failures arrive. The flags, the output tier and the
// PCM hub are shared by the tests of a process, so the fixture or the test itself puts them back.
// This bound, in milliseconds, only limits how long a failing wait takes.
constexpr int kBoundMs = 30000;

std::string folder() {
    return testing::testFolder();
}

std::string clipPath(const std::string& name) {
    return folder() + "/" + name;
}

// Makes a clip once per test program.
std::string clip(const std::string& name, const ClipRecipe& recipe) {
    const std::string path = clipPath(name);
    struct stat info {};
    // The file name alone decides whether a clip is made: an existing file is reused whatever
    // recipe is passed. Tests that share a name, such as av.mp4 with 320x240, 3 s and sound, must
    // therefore pass the same recipe.
    if (stat(path.c_str(), &info) != 0) {
        EXPECT_TRUE(makeClip(recipe, path)) << name;
    }
    return path;
}

// Sets the four values the tests vary most; codec and channel layout keep the defaults of
// ClipRecipe unless the caller changes them afterwards.
ClipRecipe recipe(int width, int height, double seconds, bool audio) {
    ClipRecipe r;
    r.width = width;
    r.height = height;
    r.seconds = seconds;
    r.audio = audio;
    return r;
}

std::string writeFile(const std::string& name, const std::string& bytes) {
    const std::string path = clipPath(name);
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before the path is handed to a player.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened yields an empty string rather than an error.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The process-wide PCM hub is not used: each test has its own.
media::SourcePcmHub& testHub() {
    // Created on first use and never deleted, so it outlives the managers that hold a reference to
    // it. Since the same hub serves one test after another, a test that enables a consumer has to
    // disable it again and end the sessions it began.
    static auto* hub = new media::SourcePcmHub();
    return *hub;
}

class LocalPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so a test that reads its speaker output never finds the
        // sound of another one.
        speakerFile_ =
            clipPath(std::string("speaker-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw");
        // Has to exist before the manager, which is given the harness's cast view; TearDown takes
        // them down in the reverse order.
        harness_ = std::make_unique<PlaybackHarness>(speakerFile_);
        speaker_.outputAvailable.store(true);
        speaker_.volumePercent.store(50);
        speaker_.muted.store(false);
        // These flags are global and some tests change them. They are set here rather than put
        // back at the end of a test, because a failed assertion would skip that.
        localPlaybackStartsCast.store(false);
        localPlaybackClosing.store(false);
        singleLoopPlayback.store(false);
        resetLocalMediaOutputGeometry();
        selectLocalMediaOutputTier(0);
        manager_ = new VideoFileManager(harness_->castView(), speaker_, testHub());
        // With context_ as the receiver the slot runs on the test's thread, so commits_ needs no
        // lock, and the connection ends together with the fixture.
        QObject::connect(media::MediaNotifier::instance(),
                         &media::MediaNotifier::renderAppleVideoSig, &context_,
                         [this](int w, int h) {
                             commits_.push_back({w, h});
                         });
    }

    void TearDown() override {
        // Null when a deferred stop has already deleted the manager. Otherwise a test may have
        // left its playback running, so it is stopped before the manager goes; deleteWhenDone is
        // false because the deletion follows here.
        if (manager_ != nullptr) {
            manager_->stopPlayback(-1, false, false);
            delete manager_.data();
        }
        harness_.reset();
    }

    int start(const std::string& path, std::uint64_t session = 0) {
        // Commits of an earlier playback may still be queued.
        QCoreApplication::processEvents();
        commits_.clear();
        // With the default session 0 the playback writes no sound into the hub.
        return manager_->startPlayback(path.c_str(), session);
    }

    // Null when nothing plays. The record is released by a stop on this same thread, so the
    // pointer stays usable until the test stops the playback or lets a deferred stop complete.
    LocalPlaybackState* playback() const { return activeLocalPlayback.load(); }

    // NaN stands for no position, either without a playback or while its clocks are not set. A
    // comparison with NaN is false, so a wait for position() > 0.3 simply keeps waiting.
    double position() const {
        const LocalPlaybackState* s = playback();
        return s != nullptr ? localPlaybackPosition(*s) : std::nan("");
    }

    bool committed(int w, int h) const {
        for (const auto& c : commits_) {
            if (c.first == w && c.second == h) {
                return true;
            }
        }
        return false;
    }

    std::string speakerFile_;
    std::unique_ptr<PlaybackHarness> harness_;
    media::SpeakerLevels speaker_;
    // A QPointer because a deferred stop may delete the manager by itself; the pointer then turns
    // null and TearDown leaves it alone.
    QPointer<VideoFileManager> manager_;
    QObject context_;
    // The width and height of each committed picture in order of arrival, cleared by start().
    std::vector<std::pair<int, int>> commits_;
};

TEST_F(LocalPlaybackTest, StartRefusesWhatCannotPlay) {
    const std::string good = clip("av.mp4", recipe(320, 240, 3, true));
    const std::string full = readFile(good);
    ASSERT_TRUE(testing::runProgram("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                               "sine=duration=1", clipPath("sound.wav")}));
    // The picture is marked as attached, which makes it cover art: the file does have a video
    // stream, but not one the player may choose.
    ASSERT_TRUE(testing::runProgram("ffmpeg", {"-v",
                                               "error",
                                               "-y",
                                               "-f",
                                               "lavfi",
                                               "-i",
                                               "sine=duration=2",
                                               "-f",
                                               "lavfi",
                                               "-i",
                                               "color=c=blue:size=64x64:duration=1",
                                               "-map",
                                               "0",
                                               "-map",
                                               "1",
                                               "-c:v",
                                               "png",
                                               "-disposition:v",
                                               "attached_pic",
                                               "-frames:v",
                                               "1",
                                               "-c:a",
                                               "libmp3lame",
                                               clipPath("cover.mp3")}));
    std::string unknownSound;
    {
        // Matroska names the codec in plain text, so replacing that text gives a well-formed file
        // whose sound has no decoder. The replacement has the same 13 characters, which leaves the
        // sizes and offsets stored in the container correct.
        ClipRecipe r = recipe(320, 240, 1, true);
        r.audioCodec = "pcm_s16le";
        std::string bytes = readFile(clip("pcm.mkv", r));
        const std::string pcm = "A_PCM/INT/LIT";
        const std::size_t at = bytes.find(pcm);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, pcm.size(), "A_OZR/INT/LIT");
        unknownSound = writeFile("unknown-sound.mkv", bytes);
    }
    struct Case {
        const char* name;
        std::string path;
        int result;
    };
    const Case cases[] = {
        {"missing file", clipPath("nothing-here.mp4"), VideoFileManager::kOpenFailed},
        {"empty path", std::string(), VideoFileManager::kOpenFailed},
        {"text named .mp4", writeFile("text.mp4", "this is not a video\n"),
         VideoFileManager::kOpenFailed},
        {"empty file", writeFile("empty.mp4", ""), VideoFileManager::kOpenFailed},
        // The index of an MP4 is at its end: half a file cannot be opened.
        {"truncated MP4", writeFile("truncated.mp4", full.substr(0, full.size() / 2)),
         VideoFileManager::kOpenFailed},
        {"sound only", clipPath("sound.wav"), VideoFileManager::kNoVideo},
        {"cover art and sound", clipPath("cover.mp3"), VideoFileManager::kNoVideo},
        // A metadata file: a container FFmpeg opens, without any stream.
        {"no streams", writeFile("nostreams.mp4", ";FFMETADATA1\ntitle=nothing\n"),
         VideoFileManager::kNoVideo},
        // Sound of a kind no decoder knows (which the probe refuses too).
        {"sound no decoder knows", unknownSound, VideoFileManager::kNoAudioDecoder},
    };
    // Counts the status notices, to show that a refused start still tells the window about it.
    int updates = 0;
    QObject::connect(harness_->hub(), &OzraIntermidate::updateVcamStatusLabelSig, &context_,
                     [&] { ++updates; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(start(c.path), c.result);
        EXPECT_EQ(playback(), nullptr) << "a failed start leaves nothing running";
    }
    // Exactly one notice for each refused start, whichever step refused it.
    EXPECT_EQ(updates, static_cast<int>(std::size(cases)));

    // A second start while one plays changes nothing.
    ASSERT_EQ(start(good), VideoFileManager::kPlaying);
    LocalPlaybackState* first = playback();
    EXPECT_EQ(start(good), AVERROR(EAGAIN));
    // The same record as before, so the refused second start neither replaced nor restarted the
    // running playback.
    EXPECT_EQ(playback(), first);
}

// The sizes are those of the crop, not of the scaled picture: 1440x1080 in the standard tier is
// scaled to 720x540 and committed as 720x404.
struct GeometryCase {
    int width;
    int height;
    int sizes[3][2];  // committed NV12 size per tier (standard, high, ultra)
};

TEST_F(LocalPlaybackTest, CommitsTheSelectedTiersSizeAndSwitchesWithTheNextPicture) {
    const GeometryCase cases[] = {
        {1920, 1080, {{960, 540}, {1440, 810}, {1920, 1080}}},
        {1440, 1080, {{720, 404}, {1080, 608}, {1440, 810}}},
        {1080, 1440, {{406, 720}, {608, 1080}, {810, 1440}}},
        {1920, 800, {{712, 400}, {1068, 600}, {1424, 800}}},
        {1000, 1000, {{500, 280}, {748, 420}, {1000, 562}}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        const std::string path =
            clip("g" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".mp4",
                 recipe(c.width, c.height, 4, false));
        // The store keeps the tier across playbacks, and the previous case ended on tier 2.
        selectLocalMediaOutputTier(0);
        ASSERT_EQ(start(path), VideoFileManager::kPlaying);
        for (int tier = 0; tier < 3; ++tier) {
            // The first tier was chosen before the start. Later ones are switched while the clip
            // plays, under the frame lock, which is released at the end of this block so that it
            // is not held during the wait. The selection can succeed because the preceding wait
            // has already seen a picture, and with it the published geometry.
            if (tier > 0) {
                media::FrameDataGuard guard;
                ASSERT_TRUE(selectLocalMediaOutputTier(tier));
            }
            const int w = c.sizes[tier][0];
            const int h = c.sizes[tier][1];
            // Any match since the start counts. The three tiers have different sizes in each case,
            // so an earlier tier's commit cannot satisfy the wait for a later one. The switches
            // have to fit into the 4 s the clip lasts, since no new pictures come after its end.
            EXPECT_TRUE(waitFor([&] { return committed(w, h); }, kBoundMs))
                << "tier " << tier << " never committed " << w << "x" << h;
        }
        // Nothing but the selected tiers' sizes was ever committed.
        for (const auto& [w, h] : commits_) {
            // Catches sizes that belong to no tier, such as an uncropped 720x540 slipping out
            // before the crop applies.
            bool known = false;
            for (const auto& size : c.sizes) {
                known = known || (size[0] == w && size[1] == h);
            }
            EXPECT_TRUE(known) << w << "x" << h;
        }
        EXPECT_EQ(manager_->stopPlayback(-1, false, false), 0);
    }
}

TEST_F(LocalPlaybackTest, EveryPublishedPictureIsOfferedToTheLiveStream) {
    // The sink is called from a playback thread while the test polls, hence the atomics. The plain
    // variable last is touched by the sink alone.
    std::atomic<int> offered{0};
    std::atomic<bool> ordered{true};
    std::atomic<bool> sized{true};
    double last = -1.0;
    media::setLocalMediaLiveStreamSink([&](const AVFrame* frame, double ptsSeconds) {
        ordered = ordered && ptsSeconds > last;
        // The live stream gets the full 320x240 picture although the standard tier is selected, so
        // the tier shapes only what is committed.
        sized = sized && frame->width == 320 && frame->height == 240;
        last = ptsSeconds;
        offered.fetch_add(1);
    });
    ASSERT_EQ(start(clip("av.mp4", recipe(320, 240, 3, true))), VideoFileManager::kPlaying);
    EXPECT_TRUE(waitFor([&] { return offered.load() >= 10; }, kBoundMs));
    // The stop comes before the sink is removed: once it returns 0 the threads have ended, and
    // nothing can call the lambda with its references to this test's variables.
    EXPECT_EQ(manager_->stopPlayback(-1, false, false), 0);
    media::setLocalMediaLiveStreamSink({});
    QCoreApplication::processEvents();  // the last commits' notices
    EXPECT_TRUE(ordered.load()) << "in presentation order";
    EXPECT_TRUE(sized.load()) << "as decoded";
    // One picture of slack, for one that was offered just as the stop kept its commit from
    // following.
    EXPECT_GE(static_cast<int>(commits_.size()), offered.load() - 1)
        << "offered as they are published";
}

TEST_F(LocalPlaybackTest, ATinyPictureFailsThePlayback) {
    // The 3x3 picture lies under the smallest playable side. FFV1 with unsubsampled colour is used
    // because it can hold such a size.
    ASSERT_TRUE(testing::runProgram(
        "ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=16x16:rate=30:duration=1",
         "-vf", "scale=3:3", "-c:v", "ffv1", "-pix_fmt", "yuv444p", clipPath("tiny.mkv")}));
    int failures = 0;
    QObject::connect(manager_, &VideoFileManager::playbackFailed, &context_, [&] { ++failures; });
    // The start succeeds, since the picture size is judged only when the first decoded picture
    // reaches the renderer. The refusal then arrives as playbackFailed, with nothing committed.
    ASSERT_EQ(start(clipPath("tiny.mkv")), VideoFileManager::kPlaying);
    EXPECT_TRUE(waitFor([&] { return failures == 1; }, kBoundMs));
    EXPECT_TRUE(
        harness_->logContains(QStringLiteral("Decoded local-media frame size is unsupported:")));
    EXPECT_TRUE(commits_.empty());
}

TEST_F(LocalPlaybackTest, SeekToHalfLandsNearTheTarget) {
    const std::string path = clip("six.mp4", recipe(640, 360, 6, true));
    ASSERT_EQ(start(path), VideoFileManager::kPlaying);
    // Makes sure that the clocks run before the seek, so the position found afterwards is compared
    // with a playback that was really under way.
    ASSERT_TRUE(waitFor([&] { return position() > 0.3; }, kBoundMs));
    LocalPlaybackState* s = playback();
    ASSERT_NE(s, nullptr);
    const double target = s->durationSeconds / 2;
    // The target goes in before the flag, because the demultiplexer reads it once it sees the
    // flag; in the other order it could seek to an old target. The wake-up follows for the case
    // that it sleeps on full queues. For the 6 s clip the target is about 3000 ms.
    s->seekTargetMs.store(static_cast<std::int64_t>(target * 1000));
    s->seekRequested.exchange(true);
    s->wakeDemuxer();
    // The flag drops once the demultiplexer has taken the request, so a position read before that
    // could still belong to the old place.
    ASSERT_TRUE(waitFor([&] { return !s->seekRequested.load(); }, kBoundMs));
    // The first sound and picture after the seek set the clocks again.
    ASSERT_TRUE(waitFor([&] { return !std::isnan(position()); }, kBoundMs));
    const double landed = position();
    // The window around 3 s runs from about 2.5 to 3.7: a seek may land a little early, and
    // playing goes on between the landing and this reading.
    EXPECT_GE(landed, target - 0.5);
    EXPECT_LE(landed, target + 0.7);
}

TEST_F(LocalPlaybackTest, TheEndHoldsThePositionAndAsksForTheNextOrTheSameEntry) {
    const std::string path = clip("one.mp4", recipe(320, 240, 1, true));
    struct Case {
        bool singleLoop;
        bool outputDevice;
    };
    // The last case takes the output device away. The clip still has sound, but the playback runs
    // without it, so its end has to be found from the pictures alone.
    for (const Case& c : {Case{false, true}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(::testing::Message()
                     << "single loop " << c.singleLoop << ", output device " << c.outputDevice);
        singleLoopPlayback.store(c.singleLoop);
        speaker_.outputAvailable.store(c.outputDevice);
        int next = 0;
        int self = 0;
        // Lives for one case only, so its connections end before the counters they refer to go out
        // of scope.
        QObject context;
        QObject::connect(harness_->hub(), &OzraIntermidate::autoPlayNextSig, &context,
                         [&] { ++next; });
        QObject::connect(harness_->hub(), &OzraIntermidate::autoPlaySelfSig, &context,
                         [&] { ++self; });
        ASSERT_EQ(start(path), VideoFileManager::kPlaying);
        EXPECT_EQ(playback()->hasAudio, c.outputDevice);
        // Waits for either notice, so that a wrong one fails the comparisons below at once instead
        // of running into the time limit.
        ASSERT_TRUE(waitFor([&] { return next + self > 0; }, kBoundMs));
        EXPECT_EQ(next, c.singleLoop ? 0 : 1);
        EXPECT_EQ(self, c.singleLoop ? 1 : 0);
        EXPECT_TRUE(playback()->paused.load()) << "the end is held like a pause";
        // The clip lasts 1 s, so the end position is 1, and the reported position must sit on the
        // duration itself rather than run past it with the clock.
        EXPECT_EQ(playback()->endPositionSeconds.load(), 1);
        EXPECT_NEAR(position(), playback()->durationSeconds, 1e-6);
        EXPECT_FALSE(commits_.empty());
        EXPECT_EQ(manager_->stopPlayback(-1, false, false), 0);
    }
}

TEST_F(LocalPlaybackTest, PauseFreezesThePositionAndResumeGoesOnFromIt) {
    const std::string path = clip("av.mp4", recipe(320, 240, 3, true));
    ASSERT_EQ(start(path), VideoFileManager::kPlaying);
    ASSERT_TRUE(waitFor([&] { return position() > 0.3; }, kBoundMs));
    LocalPlaybackState* s = playback();
    // The toggle returns the new state: true when it has paused the playback, false further down
    // when it has resumed it.
    ASSERT_TRUE(toggleLocalPlaybackPause(*s));
    // A frame the renderer had already taken when the pause came may still
    // be committed; what counts is that nothing follows it.
    waitFor([] { return false; }, 150);
    // Taken after the settling time, so that the comparisons below start from a state in which
    // nothing is under way any more.
    const double frozen = position();
    const std::size_t commitsAtPause = commits_.size();
    const std::int64_t lastCallbackAtPause = s->lastAudioCallbackUs.load();
    // Watch a while: nothing may move (the condition never holds).
    waitFor([] { return false; }, 400);
    // Compared for exact equality: a paused position must not creep at all. Events are handled
    // during the wait, so a commit made in that time would have been counted.
    EXPECT_EQ(position(), frozen);
    EXPECT_EQ(commits_.size(), commitsAtPause);
    EXPECT_EQ(s->lastAudioCallbackUs.load(), lastCallbackAtPause)
        << "the paused device stops asking for sound";
    EXPECT_FALSE(toggleLocalPlaybackPause(*s));
    ASSERT_TRUE(waitFor([&] { return position() > frozen + 0.2; }, kBoundMs));
    EXPECT_LT(position(), frozen + 2.0) << "the pause did not count as played time";
}

TEST_F(LocalPlaybackTest, StopReturnsInTimeWhileTheDemultiplexerIsBlockedAndCompletesLater) {
    // A transport stream can be read from front to back and cut anywhere, which an MP4 with its
    // index at the end does not permit. That is what makes it playable from a pipe holding only
    // half of it.
    const std::string ts = clip("ten.ts", [] {
        ClipRecipe r = recipe(320, 240, 6, false);
        return r;
    }());
    const std::string bytes = readFile(ts);
    const std::string fifo = clipPath("blocked.ts");
    ::unlink(fifo.c_str());
    // A pipe left over from an earlier run is removed first, because mkfifo fails when the name
    // exists.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << errno;
    std::atomic<bool> release{false};
    // Needs its own thread: opening a pipe for writing blocks until the player opens it for
    // reading, and a write blocks while the pipe is full. The stream stays open until release is
    // set, since closing it would look like the end of the file and the read would return.
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
        out.flush();
        while (!release.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    ASSERT_EQ(start(fifo), VideoFileManager::kPlaying);
    // Half the file is there: once everything read has been shown, the
    // demultiplexer waits for what the writer holds back, inside its read.
    const bool drained = waitFor(
        [&] {
            const LocalPlaybackState* s = playback();
            // Empty queues after more than a second of playing mean that the demultiplexer has
            // nothing left to hand over and sits in its read. A stop made earlier could find it
            // between two reads and finish in time.
            return position() > 1.0 && s->videoPackets->packetCount() == 0 &&
                   s->videoFrames->remaining() == 0;
        },
        kBoundMs);
    ASSERT_TRUE(drained);
    // A second guarded pointer, used to observe the moment when the manager deletes itself.
    QPointer<VideoFileManager> manager = manager_;
    // Asks to play on and to delete when done. The call uses up its 3000 ms deadline on the
    // blocked thread, then leaves the rest to the retry timer.
    const int result = manager_->stopPlayback(-1, true, true);
    EXPECT_EQ(result, AVERROR(ETIMEDOUT));
    EXPECT_TRUE(harness_->logContains(
        QStringLiteral("local-media demux thread did not stop within playback shutdown deadline")));
    EXPECT_NE(playback(), nullptr) << "nothing is released while a thread runs";
    int playNext = 0;
    QObject::connect(harness_->hub(), &OzraIntermidate::playVideoAfterTermination, &context_,
                     [&](int) { ++playNext; });
    // The writer now closes the pipe, the blocked read returns and the demultiplexer thread can
    // end. One of the 100 ms retries then finds no thread running, releases the playback and
    // deletes the manager.
    release.store(true);
    writer.join();
    EXPECT_TRUE(waitFor([&] { return manager.isNull(); }, kBoundMs))
        << "the deferred stop deletes the manager";
    EXPECT_EQ(playback(), nullptr);
    EXPECT_EQ(playNext, 0) << "no play-on once the manager is to be deleted";
    manager_ = nullptr;
}

TEST_F(LocalPlaybackTest, StopWithoutPlaybackAndPlayOnRules) {
    int after = 0;
    int lastIndex = -1;
    QObject::connect(harness_->hub(), &OzraIntermidate::playVideoAfterTermination, &context_,
                     [&](int index) {
                         ++after;
                         lastIndex = index;
                     });
    // Returns 0 as there is nothing to stop, but playNext has no effect: playing on follows the
    // end of a playback, not the mere call.
    EXPECT_EQ(manager_->stopPlayback(3, true, false), 0);
    EXPECT_EQ(after, 0);
    const std::string path = clip("av.mp4", recipe(320, 240, 3, true));
    ASSERT_EQ(start(path), VideoFileManager::kPlaying);
    // Stands for the preview window being closed; the stop itself must still succeed and release
    // the playback, or the next start would return AVERROR(EAGAIN).
    localPlaybackClosing.store(true);
    EXPECT_EQ(manager_->stopPlayback(2, true, false), 0);
    EXPECT_EQ(after, 0) << "a closing preview window does not play on";
    localPlaybackClosing.store(false);
    ASSERT_EQ(start(path), VideoFileManager::kPlaying);
    EXPECT_EQ(manager_->stopPlayback(2, true, false), 0);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(lastIndex, 2);
    // The exchange is shared with the render side, so it is read under its guard. After a
    // completed stop it holds no picture, hence the width 0, and is ready for display again.
    media::FrameDataGuard guard;
    EXPECT_TRUE(media::frameExchange().displayReady);
    EXPECT_EQ(media::frameExchange().frameWidth, 0);
}

// Collects what the hub's live-stream slot receives while `running` holds.
std::vector<std::int16_t> collectHub(int framesWanted, int* channels, int* rate) {
    std::vector<std::int16_t> samples;
    // Large enough for the biggest block the hub hands out; it is reused for each read.
    std::vector<std::int16_t> block(media::kSourcePcmBlockSamples);
    waitFor(
        [&] {
            media::SourcePcmBlockHeader header;
            // Takes out whatever is ready on each poll, so that blocks do not pile up in the hub
            // between two polls.
            while (testHub().read(media::SourcePcmConsumer::RtmpAudio, block.data(), block.size(),
                                  &header)) {
                *channels = header.channels;
                *rate = header.sampleRate;
                // Only the first frames * channels samples belong to this block; the rest of the
                // buffer may still hold samples of an earlier, longer one.
                samples.insert(samples.end(), block.begin(),
                               block.begin() + header.frames * header.channels);
            }
            // The channel count is 0 until the first block arrives, and 0 wanted samples would end
            // the wait at once with nothing collected. With 2 channels, 48000 frames mean 96000
            // samples.
            return *channels > 0 &&
                   samples.size() >= static_cast<std::size_t>(framesWanted * *channels);
        },
        kBoundMs);
    // After a timeout this is whatever came so far, so callers have to check the size or the
    // channel count.
    return samples;
}

TEST_F(LocalPlaybackTest, SoundReachesTheHubAndTheSpeakerInTheDevicesLayout) {
    struct Case {
        const char* name;
        const char* layout;
    };
    const Case cases[] = {{"stereo", "stereo"}, {"mono", "mono"}, {"5.1", "5.1"}};
    // Enabled before the first start, so that the hub keeps the blocks for this consumer from the
    // beginning of the sound.
    testHub().setConsumerEnabled(media::SourcePcmConsumer::RtmpAudio, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipRecipe r = recipe(320, 240, 3, true);
        r.channelLayout = c.layout;
        const std::string path = clip(std::string("tone-") + c.name + ".mp4", r);
        const std::uint64_t session = testHub().beginSession();
        ASSERT_EQ(start(path, session), VideoFileManager::kPlaying);
        int channels = 0;
        int rate = 0;
        // One second of sound at 48000 Hz.
        const std::vector<std::int16_t> samples = collectHub(48000, &channels, &rate);
        // The mono and the 5.1 clip arrive with two channels as well: the sound is converted for
        // the device first, and the hub gets the converted samples.
        EXPECT_EQ(channels, 2) << "blocks carry the device's channel count";
        EXPECT_EQ(rate, 48000);
        ASSERT_GE(samples.size(), 96000u);
        const std::size_t loud = media::test::firstLoudFrame(samples, 2, 200);
        // At least 9600 frames, or 200 ms, must follow the first loud one, or the frequency would
        // be measured on too little sound. The sample count is halved because two samples make one
        // frame.
        ASSERT_LT(loud + 9600, samples.size() / 2);
        // Measuring starts 480 frames, or 10 ms, after the first loud frame, to skip the onset of
        // the tone.
        EXPECT_NEAR(media::test::leftChannelFrequency(samples, loud + 480, 48000), 1000.0, 20.0);
        // The playback is stopped before its session ends, so that no worker still writes under a
        // session that is over.
        EXPECT_EQ(manager_->stopPlayback(-1, false, false), 0);
        testHub().endSession(session);
    }
    // The speaker (SDL's disk output) played the same tone.
    const std::vector<std::int16_t> played = media::test::readS16File(speakerFile_);
    const std::size_t loud = media::test::firstLoudFrame(played, 2, 200);
    ASSERT_LT(loud + 9600, played.size() / 2);
    EXPECT_NEAR(media::test::leftChannelFrequency(played, loud + 480, 48000), 1000.0, 20.0);
    // The hub is shared, so the consumer is switched off for the tests that follow.
    testHub().setConsumerEnabled(media::SourcePcmConsumer::RtmpAudio, false);
}

TEST_F(LocalPlaybackTest, SpeakerVolumeAndMuteScaleWhatTheHubReceives) {
    const std::string path = clip("av.mp4", recipe(320, 240, 3, true));
    testHub().setConsumerEnabled(media::SourcePcmConsumer::RtmpAudio, true);
    struct Case {
        int volume;
        bool muted;
        double gain;  // against volume 50
    };
    // The gain is the volume divided by 50, so 100 doubles the samples and 25 halves them; mute
    // wins over any volume. The case with volume 50 must stay first, because the others are
    // measured against its level.
    const Case cases[] = {
        {50, false, 1.0}, {100, false, 2.0}, {25, false, 0.5}, {0, false, 0.0}, {100, true, 0.0}};
    double unity = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "volume " << c.volume << " muted " << c.muted);
        speaker_.volumePercent.store(c.volume);
        speaker_.muted.store(c.muted);
        const std::uint64_t session = testHub().beginSession();
        ASSERT_EQ(start(path, session), VideoFileManager::kPlaying);
        int channels = 0;
        int rate = 0;
        // Wait for the sound itself (past the silence before the first
        // block), then measure half a second of it.
        std::vector<std::int16_t> samples = collectHub(72000, &channels, &rate);
        ASSERT_EQ(manager_->stopPlayback(-1, false, false), 0);
        testHub().endSession(session);
        // An index into the interleaved samples, halved below to get a frame. With 72000 frames,
        // or 144000 samples, it is 72000 - 24000 = 48000, so the window covers frames 24000 to
        // 48000, from 0.5 s to 1 s. It needs at least 48000 samples, or the unsigned subtraction
        // would wrap around.
        const std::size_t begin = samples.size() / 2 - 24000;
        const double level =
            media::test::rms(media::test::channel(samples, 2, 0, begin / 2, begin / 2 + 24000));
        if (c.volume == 50 && !c.muted) {
            unity = level;
            // Shows that there is real sound in the reference; without it the comparisons of the
            // other cases would hold for silence.
            EXPECT_GT(unity, 1000.0);
        } else {
            // Allows 5 percent of the reference level, plus 1 so that rounding to whole samples
            // does not matter for the silent cases.
            EXPECT_NEAR(level, unity * c.gain, unity * 0.05 + 1.0);
        }
    }
    testHub().setConsumerEnabled(media::SourcePcmConsumer::RtmpAudio, false);
}

TEST_F(LocalPlaybackTest, SoundThatCannotBeConvertedFailsThePlaybackInsteadOfPlayingSilently) {
    // 65 channels: more than the resampler takes, so it cannot be made for
    // the first frame.
    std::ofstream(clipPath("raw65.pcm"), std::ios::binary) << std::string(48000 * 65 * 2, '\0');
    // The raw input is one second of silence: 48000 frames of 65 channels with 2 bytes each. It is
    // copied into the file without encoding, which keeps the channel count.
    ASSERT_TRUE(testing::runProgram("ffmpeg", {"-v",
                                               "error",
                                               "-y",
                                               "-f",
                                               "lavfi",
                                               "-i",
                                               "testsrc2=size=160x120:rate=30:duration=1",
                                               "-f",
                                               "s16le",
                                               "-ar",
                                               "48000",
                                               "-ac",
                                               "65",
                                               "-i",
                                               clipPath("raw65.pcm"),
                                               "-c:v",
                                               "libx264",
                                               "-preset",
                                               "ultrafast",
                                               "-c:a",
                                               "copy",
                                               "-t",
                                               "1",
                                               clipPath("c65.mkv")}));
    // Failures and normal ends are counted apart, and the wait below takes either. A playback that
    // dropped its sound and ran on would thus show up as an end instead of a timeout.
    int failures = 0;
    QObject::connect(manager_, &VideoFileManager::playbackFailed, &context_, [&] { ++failures; });
    int ends = 0;
    QObject::connect(harness_->hub(), &OzraIntermidate::autoPlayNextSig, &context_,
                     [&] { ++ends; });
    // The start succeeds because a decoder for this sound exists. The resampler is made only for
    // the first decoded frame, so the failure comes from the running audio worker.
    ASSERT_EQ(start(clipPath("c65.mkv")), VideoFileManager::kPlaying);
    EXPECT_TRUE(waitFor([&] { return failures + ends > 0; }, kBoundMs));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(harness_->logContains(QStringLiteral("swr_init failed:")));
}

// Clips damaged the same way on every run: FFmpeg's own tools decode them
// with errors. Damaged pictures and sound are skipped, also when the
// decoder reports the damage only as it hands out the pictures (threaded
// decoding); the file plays on to its end.
TEST_F(LocalPlaybackTest, DamagedPacketsAreSkippedAndTheFilePlaysToItsEnd) {
    const std::string good = clip("damage-source.mp4", recipe(640, 360, 4, true));
    struct Case {
        const char* name;
        // Writes a damaged copy of the good clip to the given path and returns whether that
        // worked; the good clip stays as it is for the next case.
        std::function<bool(const std::string&)> damage;
    };
    const Case cases[] = {
        {"the first unit's size of two pictures",
         [&](const std::string& to) {
             return testing::breakVideoPackets(good, to, {40, 70});
         }},
        {"the first unit's size of a key picture",
         [&](const std::string& to) { return testing::breakVideoPackets(good, to, {60}); }},
        // Reported while the decoder is drained at the end of the file.
        {"the first unit's size of the last pictures",
         [&](const std::string& to) {
             return testing::breakVideoPackets(good, to, {-2, -1});
         }},
        {"a short stretch of inverted bytes",
         [&](const std::string& to) { return testing::damageClip(good, to, 0.3, 4000, 7); }},
        {"a long stretch of inverted bytes",
         [&](const std::string& to) { return testing::damageClip(good, to, 0.5, 60000, 3); }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string damaged = clipPath("damaged-" + std::to_string(index++) + ".mp4");
        ASSERT_TRUE(c.damage(damaged));
        int failures = 0;
        int ends = 0;
        // One per case, so that the counters of a finished case receive nothing from the next one.
        QObject context;
        QObject::connect(manager_, &VideoFileManager::playbackFailed, &context,
                         [&] { ++failures; });
        QObject::connect(harness_->hub(), &OzraIntermidate::autoPlayNextSig, &context,
                         [&] { ++ends; });
        ASSERT_EQ(start(damaged), VideoFileManager::kPlaying);
        // Twice the usual bound, as each damaged clip has to play through to its end.
        EXPECT_TRUE(waitFor([&] { return failures + ends > 0; }, 60000));
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(ends, 1);
        // 4 s at 30 pictures a second; the damaged ones and those that
        // depend on them are lost.
        EXPECT_GT(commits_.size(), 40u);
        EXPECT_EQ(manager_->stopPlayback(-1, false, false), 0);
    }
}

// The one failure in the middle of a playback a file can carry by itself:
// its pictures change shape (the geometry made with the first picture no
// longer fits), after the first ones were shown.
TEST_F(LocalPlaybackTest, APictureThatChangesShapeFailsThePlaybackAfterTheFirstPictures) {
    const std::string path = clipPath("shape-change.mkv");
    // The change happens inside one video stream, so the start and the first pictures are ordinary
    // and only a later picture meets a geometry that does not fit it.
    ASSERT_TRUE(testing::makeShapeChangingClip(320, 240, 2.0, path));
    int failures = 0;
    QObject::connect(manager_, &VideoFileManager::playbackFailed, &context_, [&] { ++failures; });
    ASSERT_EQ(start(path), VideoFileManager::kPlaying);
    EXPECT_TRUE(waitFor([&] { return failures == 1; }, kBoundMs));
    // The record is still there after the failure: playbackFailed only reports, and it takes a
    // stop to release the playback.
    EXPECT_TRUE(playback()->firstPictureShown.load());
    EXPECT_FALSE(commits_.empty()) << "the first pictures were shown";
}

TEST_F(LocalPlaybackTest, APlaylistFileCannotReachTheNetwork) {
    QTcpServer server;
    // Port 0 lets the system pick a free port, which is then written into the playlist, so a
    // request would really reach this server.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, &context_, [&] { ++connections; });
    const std::string playlist = writeFile(
        "remote.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nhttp://127.0.0.1:" +
                           std::to_string(server.serverPort()) + "/segment.ts\n#EXT-X-ENDLIST\n");
    const int result = start(playlist);
    // Any negative code will do, since what matters is that the playlist does not play, not which
    // step of the start turns it away.
    EXPECT_LT(result, 0);
    EXPECT_EQ(playback(), nullptr);
    // Let a connection attempt, had there been one, arrive.
    waitFor([&] { return connections > 0; }, 300);
    EXPECT_EQ(connections, 0);
}

}  // namespace
}  // namespace localmedia
