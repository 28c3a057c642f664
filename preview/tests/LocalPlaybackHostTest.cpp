// The preview window's local playback against real files: starting the
// playlist, moving between entries (each switch waits for the running
// player to stop), pausing through the hub, files that cannot play or fail
// while playing (the list goes on, and stops after a round of failures),
// and the stop when the window closes.

#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <QFile>
#include <QObject>
#include <gtest/gtest.h>

#include "localmedia/player/LocalPlaybackState.h"
#include "localmedia/player/LocalPlaybackValues.h"
#include "localmedia/playlist/LocalPlaylist.h"
#include "localmedia/tests/support/ClipMaker.h"
#include "localmedia/tests/support/PlaybackHarness.h"
#include "preview/LocalPlaybackHost.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/OzraIntermidate.h"

namespace {

using localmedia::testing::waitFor;

constexpr int kBoundMs = 30000;

QString clip(const std::string& name, int width, int height) {
    const std::string path = localmedia::testing::testFolder() + "/" + name;
    if (!QFile::exists(QString::fromStdString(path))) {
        localmedia::testing::ClipRecipe r;
        r.width = width;
        r.height = height;
        r.seconds = 20;
        EXPECT_TRUE(localmedia::testing::makeClip(r, path));
    }
    return QString::fromStdString(path);
}

class LocalPlaybackHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness_ = std::make_unique<localmedia::testing::PlaybackHarness>();
        localmedia::localPlaylist().clear();
        for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
            localmedia::localPlaylist().push_back({20, clip(name, 320, 240), QPixmap()});
        }
        localmedia::playingVideoIndex.store(0);
        localmedia::localPlaybackClosing.store(false);
        receivers::castStopRequested.store(false);
        receivers::setCastSource(receivers::CastSourceKind::LocalMedia);
        host_ = std::make_unique<LocalPlaybackHost>(harness_->castView());
        QObject::connect(harness_->hub(), &OzraIntermidate::popupNotificationSig, &context_,
                         [this](testDialogMsgCode code) { notices_.push_back(code); });
    }
    void TearDown() override {
        host_.reset();
        localmedia::localPlaylist().clear();
        receivers::resetCastSource();
        harness_.reset();
    }

    // The entry that plays now, once a switch has completed.
    bool playing(int index) const {
        return localmedia::activeLocalPlayback.load() != nullptr && !host_->switching() &&
               localmedia::playingVideoIndex.load() == index;
    }

    std::unique_ptr<localmedia::testing::PlaybackHarness> harness_;
    std::unique_ptr<LocalPlaybackHost> host_;
    QObject context_;
    std::vector<int> notices_;
};

TEST_F(LocalPlaybackHostTest, PlaysTheListAndMovesBetweenEntries) {
    host_->onPlayTotalVideo();
    ASSERT_TRUE(playing(0));
    EXPECT_TRUE(localmedia::localPlaybackStartsCast.load()) << "the first picture starts the cast";
    struct Step {
        const char* name;
        void (LocalPlaybackHost::*action)();
        int expected;
    };
    const Step steps[] = {
        {"previous from the first wraps to the last", &LocalPlaybackHost::onPreVideoClicked, 2},
        {"next from the last wraps to the first", &LocalPlaybackHost::onNextVideoClicked, 0},
        {"next", &LocalPlaybackHost::onNextVideoClicked, 1},
        {"the same again (single loop)", &LocalPlaybackHost::onSelfVideoClicked, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The stopped player is deleted only later, so a new one has
        // another address.
        const localmedia::VideoFileManager* before = host_->player();
        (host_.get()->*step.action)();
        ASSERT_TRUE(
            waitFor([&] { return playing(step.expected) && host_->player() != before; }, kBoundMs));
        EXPECT_FALSE(localmedia::localPlaybackStartsCast.load())
            << "changing entries never restarts the cast";
    }
    // The hub's requests reach the same operations.
    emit harness_->hub()->doubleclickToPlaySig(2);
    EXPECT_TRUE(waitFor([&] { return playing(2); }, kBoundMs));
    // The end of an entry that showed its pictures plays the next.
    ASSERT_TRUE(waitFor(
        [&] {
            const localmedia::LocalPlaybackState* p = localmedia::activeLocalPlayback.load();
            return p != nullptr && p->firstPictureShown.load();
        },
        kBoundMs));
    emit harness_->hub()->autoPlayNextSig();
    EXPECT_TRUE(waitFor([&] { return playing(0); }, kBoundMs));
    EXPECT_TRUE(notices_.empty());
}

TEST_F(LocalPlaybackHostTest, PauseTogglesOnlyForLocalMedia) {
    host_->onPlayTotalVideo();
    localmedia::LocalPlaybackState* playback = localmedia::activeLocalPlayback.load();
    ASSERT_NE(playback, nullptr);
    receivers::setCastSource(receivers::CastSourceKind::AndroidWifi);
    emit harness_->hub()->pauseLocalFileSig();
    EXPECT_FALSE(playback->paused.load()) << "a phone cast is not paused";
    receivers::setCastSource(receivers::CastSourceKind::LocalMedia);
    emit harness_->hub()->pauseLocalFileSig();
    EXPECT_TRUE(playback->paused.load());
    emit harness_->hub()->pauseLocalFileSig();
    EXPECT_FALSE(playback->paused.load());
}

// Files the player cannot play, each failing its own way: at its start,
// with its first picture, after its first pictures, or by reaching its end
// without a single picture.
struct BrokenFiles {
    QString notVideo;      // sound only: refused at the start (notice 10)
    QString unreadable;    // not a media file: refused at the start (notice 8)
    QString tinyPicture;   // 3 x 3: fails with its first picture
    QString changesShape;  // fails after 2 s of pictures
    QString noPicture;     // every picture damaged: ends with sound alone
};

const BrokenFiles& brokenFiles() {
    static const BrokenFiles files = [] {
        namespace t = localmedia::testing;
        const std::string folder = t::testFolder();
        BrokenFiles f;
        f.notVideo = QString::fromStdString(folder + "/sound.wav");
        EXPECT_TRUE(t::runProgram("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                             "sine=duration=1", f.notVideo.toStdString()}));
        f.unreadable = QString::fromStdString(folder + "/text.mp4");
        std::ofstream(f.unreadable.toStdString()) << "not a video\n";
        f.tinyPicture = QString::fromStdString(folder + "/tiny.mkv");
        EXPECT_TRUE(t::runProgram(
            "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                       "color=c=red:size=16x16:rate=30:duration=1", "-vf", "scale=3:3", "-c:v",
                       "ffv1", "-pix_fmt", "yuv444p", f.tinyPicture.toStdString()}));
        f.changesShape = QString::fromStdString(folder + "/shape.mkv");
        EXPECT_TRUE(t::makeShapeChangingClip(320, 240, 2.0, f.changesShape.toStdString()));
        // Two seconds at 30 pictures a second, every one damaged.
        t::ClipRecipe r;
        r.seconds = 2;
        const std::string whole = folder + "/whole.mp4";
        EXPECT_TRUE(t::makeClip(r, whole));
        std::vector<int> all(60);
        std::iota(all.begin(), all.end(), 0);
        f.noPicture = QString::fromStdString(folder + "/no-picture.mp4");
        EXPECT_TRUE(t::breakVideoPackets(whole, f.noPicture.toStdString(), all));
        return f;
    }();
    return files;
}

// The playlist goes on past an entry that cannot be played: its notice,
// then the entry after it, wrapping at the end, in either repeat mode.
// Before the cast has started (the failed entry showed no picture) the
// next entry still starts it.
TEST_F(LocalPlaybackHostTest, AnEntryThatCannotPlayShowsItsNoticeAndTheNextOnePlays) {
    const BrokenFiles& broken = brokenFiles();
    const QString a = clip("a.mp4", 320, 240);
    const QString c = clip("c.mp4", 320, 240);
    struct Case {
        const char* name;
        std::vector<QString> list;
        bool singleLoop;
        bool wholeList;  // start the list (the cast starts) or switch to entry 1
        int notice;
        int next;
        bool castStartsWithNext;
    };
    const Case cases[] = {
        {"not a video, at its start", {a, broken.notVideo, c}, false, false, 10, 2, false},
        {"not a media file, at its start", {a, broken.unreadable, c}, false, false, 8, 2, false},
        {"with its first picture", {a, broken.tinyPicture, c}, false, false, 8, 2, false},
        {"after its first pictures", {a, broken.changesShape, c}, false, false, 8, 2, false},
        {"after its first pictures, single loop",
         {a, broken.changesShape, c},
         true,
         false,
         8,
         2,
         false},
        {"ends without a picture", {a, broken.noPicture, c}, false, false, 8, 2, false},
        {"the last entry: round to the first",
         {a, c, broken.changesShape},
         false,
         false,
         8,
         0,
         false},
        {"first of the list, at its start", {broken.notVideo, a}, false, true, 10, 1, true},
        {"first of the list, with its first picture",
         {broken.tinyPicture, a},
         false,
         true,
         8,
         1,
         true},
        {"first of the list, after its first pictures",
         {broken.changesShape, a},
         false,
         true,
         8,
         1,
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        host_.reset();
        localmedia::localPlaybackClosing.store(false);
        localmedia::localPlaybackStartsCast.store(false);
        localmedia::singleLoopPlayback.store(k.singleLoop);
        localmedia::localPlaylist().clear();
        for (const QString& path : k.list) {
            localmedia::localPlaylist().push_back({20, path, QPixmap()});
        }
        localmedia::playingVideoIndex.store(0);
        host_ = std::make_unique<LocalPlaybackHost>(harness_->castView());
        notices_.clear();
        int castStarts = 0;
        QObject context;
        QObject::connect(harness_->hub(), &OzraIntermidate::startCastSig, &context,
                         [&] { ++castStarts; });
        const int failing = k.wholeList ? 0 : (k.next == 0 ? 2 : 1);
        if (k.wholeList) {
            host_->onPlayTotalVideo();
        } else {
            host_->switchToVideo(failing);
        }
        ASSERT_TRUE(waitFor([&] { return playing(k.next) && !notices_.empty(); }, kBoundMs));
        EXPECT_EQ(notices_, std::vector<int>{k.notice});
        if (k.wholeList) {
            EXPECT_EQ(localmedia::localPlaybackStartsCast.load(), k.castStartsWithNext)
                << "the next entry starts the cast only when the failed one did not";
            EXPECT_TRUE(waitFor([&] { return castStarts == 1; }, kBoundMs)) << "one cast start";
        }
        // The next entry plays on (it does not fail in turn).
        waitFor([] { return false; }, 500);
        EXPECT_TRUE(playing(k.next));
        EXPECT_EQ(notices_.size(), 1u);
        EXPECT_EQ(castStarts, k.wholeList ? 1 : 0);
    }
    localmedia::singleLoopPlayback.store(false);
    // The playing entry cannot be deleted: the window says so.
    emit harness_->hub()->deleNowVideoSig();
    EXPECT_EQ(notices_.back(), 1);
}

// A list in which every entry fails ends after one round: nothing plays,
// nothing starts again by itself, and the user can start it again.
TEST_F(LocalPlaybackHostTest, AListInWhichEveryEntryFailsStopsAfterOneRound) {
    const BrokenFiles& broken = brokenFiles();
    struct Case {
        const char* name;
        std::vector<QString> list;
    };
    const Case cases[] = {
        {"at their start", {broken.unreadable, broken.notVideo, broken.unreadable}},
        {"with their first picture", {broken.tinyPicture, broken.tinyPicture}},
        {"after their first pictures", {broken.changesShape, broken.changesShape}},
        {"without a picture, and at the start", {broken.noPicture, broken.notVideo}},
        {"one entry", {broken.tinyPicture}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        localmedia::localPlaylist().clear();
        for (const QString& path : k.list) {
            localmedia::localPlaylist().push_back({20, path, QPixmap()});
        }
        int starts = 0;
        QObject context;
        QObject::connect(harness_->hub(), &OzraIntermidate::updateVcamStatusLabelSig, &context,
                         [&] { ++starts; });
        notices_.clear();
        const int n = static_cast<int>(k.list.size());
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first round" : "started again by the user");
            host_->onPlayTotalVideo();
            ASSERT_TRUE(waitFor(
                [&] {
                    return starts == n * (round + 1) &&
                           static_cast<int>(notices_.size()) == n * (round + 1) &&
                           localmedia::activeLocalPlayback.load() == nullptr && !host_->switching();
                },
                kBoundMs));
            // Nothing more starts by itself.
            waitFor([] { return false; }, 1500);
            EXPECT_EQ(starts, n * (round + 1));
            EXPECT_EQ(localmedia::activeLocalPlayback.load(), nullptr);
            EXPECT_EQ(host_->player(), nullptr);
        }
    }
}

TEST_F(LocalPlaybackHostTest, ClosingStopsThePlaybackForGood) {
    host_->onPlayTotalVideo();
    ASSERT_NE(localmedia::activeLocalPlayback.load(), nullptr);
    host_->closePlayback();
    EXPECT_EQ(localmedia::activeLocalPlayback.load(), nullptr);
    EXPECT_TRUE(localmedia::localPlaybackClosing.load());
    EXPECT_FALSE(host_->startLocalPlayback(0)) << "a closing window starts nothing";
    // A new cast's playlist start is a fresh start.
    host_->onPlayTotalVideo();
    EXPECT_NE(localmedia::activeLocalPlayback.load(), nullptr);
    EXPECT_FALSE(localmedia::localPlaybackClosing.load());
}

}  // namespace
