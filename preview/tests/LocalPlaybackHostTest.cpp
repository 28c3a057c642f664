// The preview window's local playback against real files: starting the
// playlist, moving between entries (each switch waits for the running
// player to stop), pausing through the hub, files that cannot play or fail
// while playing, and the stop when the window closes.

#include <memory>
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

TEST_F(LocalPlaybackHostTest, FilesThatCannotPlayShowANoticeAndPlayNothing) {
    const std::string sound = localmedia::testing::testFolder() + "/sound.wav";
    ASSERT_TRUE(localmedia::testing::runProgram(
        "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", sound}));
    const std::string tiny = localmedia::testing::testFolder() + "/tiny.mkv";
    ASSERT_TRUE(localmedia::testing::runProgram(
        "ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=16x16:rate=30:duration=1",
         "-vf", "scale=3:3", "-c:v", "ffv1", "-pix_fmt", "yuv444p", tiny}));
    localmedia::localPlaylist()[1].path = QString::fromStdString(sound);
    localmedia::localPlaylist()[2].path = QString::fromStdString(tiny);
    EXPECT_FALSE(host_->startLocalPlayback(1));
    EXPECT_EQ(notices_, std::vector<int>{10}) << "not a video";
    EXPECT_EQ(host_->player(), nullptr);
    // A file that fails after it started: notice 8, the player is released
    // and nothing else starts.
    ASSERT_TRUE(host_->startLocalPlayback(2));
    ASSERT_TRUE(waitFor([&] { return notices_.size() == 2; }, kBoundMs));
    EXPECT_EQ(notices_.back(), 8);
    EXPECT_TRUE(
        waitFor([&] { return localmedia::activeLocalPlayback.load() == nullptr; }, kBoundMs));
    EXPECT_EQ(host_->player(), nullptr);
    // The playing entry cannot be deleted: the window says so.
    emit harness_->hub()->deleNowVideoSig();
    EXPECT_EQ(notices_.back(), 1);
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
