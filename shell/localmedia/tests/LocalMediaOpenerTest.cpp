// Local media opening with a scripted prober: what each batch result does
// to the playlist and which notice it shows, one batch at a time, and the
// start-up hand-off that never leaves the user without a window.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "localmedia/player/LocalPlaybackState.h"
#include "localmedia/playlist/LocalPlaylist.h"
#include "localmedia/tests/support/PlaybackHarness.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/localmedia/LocalMediaOpener.h"

namespace shell {
namespace {

using localmedia::LocalMediaBatchResult;
using localmedia::LocalMediaProbeItem;
using localmedia::testing::waitFor;

// Builds an accepted result. The portrait flag goes on the batch and on each item alike, so the
// two cannot disagree, and errorKind keeps its default.
LocalMediaBatchResult ok(std::initializer_list<const char*> paths, bool portrait = false) {
    LocalMediaBatchResult r;
    r.portrait = portrait;
    for (const char* p : paths) {
        r.items.append(LocalMediaProbeItem{5, QString::fromLatin1(p), QImage(), portrait});
    }
    return r;
}

// Builds a refused result with a path but no items. The kind is a plain int so that a test can
// also send a value outside the named constants, such as 7.
LocalMediaBatchResult failed(int kind) {
    LocalMediaBatchResult r;
    r.errorKind = kind;
    r.failedPath = QStringLiteral("/bad.mp4");
    return r;
}

// A prober that answers from a script and can hold a batch until released.
struct ScriptedProber {
    // Taken by the call on the pool thread and by release(). The tests write hold and next without
    // it, so they must do that before a batch starts, never while a call is waiting.
    std::mutex mutex;
    std::condition_variable changed;
    bool hold = false;
    int calls = 0;
    LocalMediaBatchResult next;
    bool lastCheckOrientation = false;
    // Runs on a pool thread. The call is counted before the wait, so a held batch already shows in
    // calls, while next is read after it. The predicate covers a release() that comes before the
    // wait begins: hold is then false and the call goes straight through.
    LocalMediaBatchResult operator()(const QStringList&, bool checkOrientation, bool) {
        std::unique_lock<std::mutex> lock(mutex);
        ++calls;
        lastCheckOrientation = checkOrientation;
        changed.wait(lock, [this] { return !hold; });
        return next;
    }
    // Leaves hold false, so later batches are not held until a test sets it again. Calling it with
    // no batch waiting does no harm.
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        hold = false;
        changed.notify_all();
    }
};

class LocalMediaOpenerTest : public ::testing::Test {
protected:
    // The playlist, playing index, sign-in flag and settings are process-wide and outlive a test,
    // so each test sets them afresh. The hub is registered before makeOpener() hands it to the
    // opener.
    void SetUp() override {
        localmedia::testing::ensureApplication();
        hub_ = std::make_unique<OzraIntermidate>();
        setOzraHub(hub_.get());
        localmedia::localPlaylist().clear();
        localmedia::localPlaylistPortrait() = false;
        // A value other than 0, so a test that later reads 0 knows the opener's playback wrote it.
        localmedia::playingVideoIndex.store(3);
        accountSignedIn().store(true);
        processSettings().lastMediaFolder.clear();
        prober_ = std::make_shared<ScriptedProber>();
        makeOpener();
        // Plays the part of the player. The connection is direct, so activeLocalPlayback is set
        // before the emit returns; with startPlays_ false it stays as it was, which is how a file
        // that cannot start is scripted.
        QObject::connect(hub_.get(), &OzraIntermidate::startPlayTatalVideoSig, &context_, [this] {
            ++playRequests_;
            if (startPlays_) {
                localmedia::activeLocalPlayback.store(&playback_);
            }
        });
        // Kept apart from notices_, so a test can tell a notice sent through the hub from one sent
        // through Window::notify.
        QObject::connect(hub_.get(), &OzraIntermidate::popupNotificationSig, &context_,
                         [this](testDialogMsgCode code) { hubNotices_.push_back(code); });
    }
    void TearDown() override {
        // playback_ is a member of this fixture, so the global pointer to it must be gone before
        // the fixture is. The opener is then destroyed ahead of the hub it was given.
        localmedia::activeLocalPlayback.store(nullptr);
        opener_.reset();
        localmedia::localPlaylist().clear();
        setOzraHub(nullptr);
        hub_.reset();
    }

    // A fresh opener, as the main window makes one per program run.
    void makeOpener() {
        LocalMediaOpener::Window window;
        window.notify = [this](int code) { notices_.push_back(code); };
        window.setOpenControlEnabled = [this](bool enabled) { controlEnabled_ = enabled; };
        window.resetCastState = [this] { ++resets_; };
        window.showMainWindow = [this] {
            ++mainShown_;
            visible_ = true;
        };
        window.anyWindowVisible = [this] { return visible_; };
        // The new opener is built before the assignment deletes the previous one, so for a moment
        // both exist on the same hub.
        opener_ = std::make_unique<LocalMediaOpener>(std::move(window), hub_.get());
        // Captured by value: the callable shares ownership of the script, which therefore lives as
        // long as any copy of the callable.
        auto prober = prober_;
        opener_->setProber(
            [prober](const QStringList& p, bool c, bool o) { return (*prober)(p, c, o); });
        opener_->setFileChooser([this](QWidget*, const QString&, const QString&, const QString&) {
            ++dialogs_;
            return chosen_;
        });
    }

    // Lets the held probe go and waits for its result to be applied or refused. The connection is
    // made before the release so the signal cannot be missed, and context dies before the counter
    // it guards. A failed assertion leaves only this helper, not the calling test.
    void finishBatch() {
        int finished = 0;
        QObject context;
        QObject::connect(opener_.get(), &LocalMediaOpener::batchFinished, &context,
                         [&] { ++finished; });
        prober_->release();
        ASSERT_TRUE(waitFor([&] { return finished > 0; }, 30000));
    }

    std::vector<QString> playlist() const {
        std::vector<QString> out;
        for (const auto& item : localmedia::localPlaylist()) {
            out.push_back(item.path);
        }
        return out;
    }

    std::unique_ptr<OzraIntermidate> hub_;
    std::shared_ptr<ScriptedProber> prober_;
    std::unique_ptr<LocalMediaOpener> opener_;
    QObject context_;
    std::vector<int> notices_;
    std::vector<int> hubNotices_;
    // One path by default, as if the user had confirmed the dialog; an empty list stands for a
    // cancel.
    QStringList chosen_{QStringLiteral("/v/new.mp4")};
    localmedia::LocalPlaybackState playback_;
    bool controlEnabled_ = true;
    bool visible_ = true;
    bool startPlays_ = true;
    int resets_ = 0;
    int mainShown_ = 0;
    int playRequests_ = 0;
    int dialogs_ = 0;
};

TEST_F(LocalMediaOpenerTest, EachRefusedBatchShowsOneNoticeAndKeepsThePlaylist) {
    struct Case {
        const char* name;
        LocalMediaBatchResult result;
        bool replace;
        int notice;
    };
    // A notice of 0 is a code like the others, so one entry is expected there too. Kind 7 and a
    // result with neither files nor error both end in 8, the notice for an unreadable file. In the
    // last case the probe succeeds and the refusal comes from comparing with the playlist.
    const Case cases[] = {
        {"unreadable file", failed(LocalMediaBatchResult::kUnreadable), true, 8},
        {"no usable video", failed(LocalMediaBatchResult::kNoUsableVideo), true, 25},
        {"mixed orientation", failed(LocalMediaBatchResult::kOrientationConflict), false, 0},
        {"an unknown error kind", failed(7), false, 8},
        {"no files and no error", LocalMediaBatchResult{}, true, 8},
        {"portrait appended to a landscape playlist", ok({"/v/tall.mp4"}, true), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded again for each case, so a playlist changed by one case cannot affect the next.
        localmedia::addBatchToPlaylist(ok({"/v/a.mp4", "/v/b.mp4"}), true);
        notices_.clear();
        playRequests_ = 0;
        prober_->hold = true;
        prober_->next = c.result;
        if (c.replace) {
            opener_->onOpenLocalFile();
        } else {
            opener_->openMultipleFiles({QStringLiteral("/v/x.mp4")});
        }
        EXPECT_TRUE(opener_->localMediaBatchRunning());
        EXPECT_FALSE(controlEnabled_) << "the control is disabled while probing";
        finishBatch();
        EXPECT_TRUE(controlEnabled_);
        EXPECT_EQ(notices_, std::vector<int>{c.notice});
        EXPECT_EQ(playlist(), (std::vector<QString>{"/v/a.mp4", "/v/b.mp4"}));
        EXPECT_EQ(playRequests_, 0);
    }
}

TEST_F(LocalMediaOpenerTest, DialogReplacesAndPlaysHandOverAppends) {
    // The seed is portrait, so the false expected below must come from the replacing batch.
    localmedia::addBatchToPlaylist(ok({"/v/a.mp4"}, true), true);
    prober_->next = ok({"/films/x.mp4", "/films/y.mp4"});
    opener_->onOpenLocalFile();
    // Nothing is held in this test, but the watcher reports through the event loop, so the wait is
    // still needed.
    finishBatch();
    EXPECT_EQ(playlist(), (std::vector<QString>{"/films/x.mp4", "/films/y.mp4"}));
    EXPECT_FALSE(localmedia::localPlaylistPortrait()) << "a replacing batch sets the orientation";
    EXPECT_EQ(localmedia::playingVideoIndex.load(), 0);
    EXPECT_EQ(playRequests_, 1);
    // The folder is taken from the files: /films/x.mp4 gives /films. The appending batch below
    // moves it to /more as well.
    EXPECT_EQ(processSettings().lastMediaFolder, QStringLiteral("/films"));

    prober_->next = ok({"/more/z.mp4"});
    opener_->openMultipleFiles({QStringLiteral("/more/z.mp4")});
    finishBatch();
    EXPECT_TRUE(prober_->lastCheckOrientation);
    EXPECT_EQ(playlist(), (std::vector<QString>{"/films/x.mp4", "/films/y.mp4", "/more/z.mp4"}));
    EXPECT_EQ(playRequests_, 1) << "handed-over files are only added";
    EXPECT_EQ(processSettings().lastMediaFolder, QStringLiteral("/more"));
    EXPECT_TRUE(notices_.empty());
}

// Three requests, one probe. A queued batch would show up as a second call or as an extra path in
// the playlist.
TEST_F(LocalMediaOpenerTest, ABatchArrivingWhileAnotherIsProbedIsDropped) {
    prober_->hold = true;
    prober_->next = ok({"/v/a.mp4"});
    opener_->onOpenLocalFile();
    opener_->openMultipleFiles({QStringLiteral("/v/handed-over.mp4")});
    opener_->onOpenLocalFile();
    EXPECT_EQ(dialogs_, 1) << "no dialog while probing";
    finishBatch();
    EXPECT_EQ(prober_->calls, 1);
    EXPECT_EQ(playlist(), std::vector<QString>{"/v/a.mp4"});
}

TEST_F(LocalMediaOpenerTest, DialogNeedsAnAccountAndACancelChangesNothing) {
    accountSignedIn().store(false);
    opener_->onOpenLocalFile();
    // The account is checked before the dialog opens, and this notice goes through the hub.
    EXPECT_EQ(hubNotices_, std::vector<int>{18});
    EXPECT_EQ(dialogs_, 0);
    accountSignedIn().store(true);
    chosen_.clear();
    opener_->onOpenLocalFile();
    EXPECT_EQ(dialogs_, 1);
    EXPECT_FALSE(opener_->localMediaBatchRunning());
    EXPECT_TRUE(controlEnabled_);
}

TEST_F(LocalMediaOpenerTest, StartupFilesPlayWithoutShowingTheMainWindow) {
    visible_ = false;
    struct Case {
        const char* name;
        bool probeOutlastsTheStep;
    };
    for (const Case& c : {Case{"probe done before 800 ms", false},
                          Case{"probe slower than the start-up step", true}}) {
        SCOPED_TRACE(c.name);
        localmedia::localPlaylist().clear();
        // The previous round left this pointing at playback_, which would look like a playback
        // already running.
        localmedia::activeLocalPlayback.store(nullptr);
        playRequests_ = 0;
        makeOpener();
        prober_->hold = true;
        prober_->next = ok({"/clips/one.mp4"});
        opener_->openStartupFiles({QStringLiteral("/clips/one.mp4")});
        if (c.probeOutlastsTheStep) {
            // The step comes while the probe is held, so it can only be noted; the batch's result
            // then starts the playback.
            opener_->playStartupFiles();
            EXPECT_EQ(playRequests_, 0);
            finishBatch();
        } else {
            finishBatch();
            EXPECT_EQ(playRequests_, 0) << "the start-up step plays";
            opener_->playStartupFiles();
        }
        EXPECT_EQ(playRequests_, 1);
        EXPECT_EQ(localmedia::playingVideoIndex.load(), 0);
        EXPECT_EQ(mainShown_, 0);
        // The first picture starts the cast; a later notice does not bring
        // up the main window.
        emit hub_->startCastSig();
        // The next test sends the same notice without startCastSig before it, and there the main
        // window does appear.
        emit hub_->popupNotificationSig(kMsgVideoInfoUnreadable);
        EXPECT_EQ(mainShown_, 0);
    }
    // Not zeroed between the rounds: one reset for each of the two playbacks.
    EXPECT_EQ(resets_, 2);
}

TEST_F(LocalMediaOpenerTest, AStartThatCannotPlayShowsTheMainWindow) {
    struct Case {
        const char* name;
        LocalMediaBatchResult result;
        bool signedIn;
        bool playbackStarts;
        bool failsBeforeFirstPicture;
        std::vector<int> notices;
    };
    // Each case stops the hand-off one stage later: at the probe result, at the account check, at
    // the play request, and after playback has begun. The last column lists Window::notify codes
    // only, so a notice sent by the hub is not in it.
    const Case cases[] = {
        {"refused batch", failed(LocalMediaBatchResult::kNoUsableVideo), true, true, false, {25}},
        {"no signed-in account", ok({"/c/a.mp4"}), false, true, false, {18}},
        {"the file cannot start", ok({"/c/a.mp4"}), true, false, false, {}},
        {"the file fails before its first picture", ok({"/c/a.mp4"}), true, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        localmedia::localPlaylist().clear();
        localmedia::activeLocalPlayback.store(nullptr);
        notices_.clear();
        mainShown_ = 0;
        visible_ = false;
        makeOpener();
        accountSignedIn().store(c.signedIn);
        startPlays_ = c.playbackStarts;
        prober_->next = c.result;
        prober_->hold = true;
        opener_->openStartupFiles({QStringLiteral("/c/a.mp4")});
        finishBatch();
        // Called after a refused batch too, so the count of 1 below also proves that batch and
        // step together show the window once.
        opener_->playStartupFiles();
        if (c.failsBeforeFirstPicture) {
            EXPECT_EQ(mainShown_, 0);
            emit hub_->popupNotificationSig(kMsgVideoInfoUnreadable);
        }
        EXPECT_EQ(mainShown_, 1);
        EXPECT_EQ(notices_, c.notices);
    }
}

}  // namespace
}  // namespace shell
