// The main window's AirPlay start, restart and stop: one worker at a time,
// no worker without a responder host, one restart for any number of restart
// requests, and nothing restarted once the program quits.

#include <memory>
#include <string>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <gtest/gtest.h>

#include "airplay/frontend/AirplayFrontEnd.h"
#include "airplay/frontend/tests/PipeRecorder.h"
#include "airplay/tests/support/SenderRun.h"
#include "media/audio/tests/ToneAnalysis.h"
#include "shell/airplay/AirPlayControl.h"
#include "shell/hub/OzraIntermidate.h"

namespace {

QCoreApplication* ensureApp() {
    static int argc = 1;
    static char name[] = "AirPlayControlTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

template <typename Condition>
bool waitFor(Condition condition, int boundMs = 15000) {
    QDeadlineTimer deadline(boundMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

class AirPlayControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        ASSERT_TRUE(responder_.start());
        hub_ = std::make_unique<OzraIntermidate>();
        setOzraHub(hub_.get());
        shell::AirPlayControl::Hooks hooks;
        hooks.startResponderHost = [this] { return responderUp_; };
        hooks.shutdownInProgress = [this] { return quitting_; };
        control_ = std::make_unique<shell::AirPlayControl>(hub_.get(), hooks);
        control_->setPorts({0, 0, 0, 0, 0});
        control_->setRestartDelayMs(50);
        QObject::connect(hub_.get(), &OzraIntermidate::restartAirPlaySig, control_.get(),
                         &shell::AirPlayControl::onRestartAirPlay);
    }
    void TearDown() override {
        quitting_ = true;
        if (control_) {
            control_->stopForShutdown();
            waitFor([this] { return control_->runningThread() == nullptr; });
            control_.reset();
        }
        setOzraHub(nullptr);
        hub_.reset();
    }

    bool serving() { return airplay::airplay_server_port() != 0; }

    airplay::testing::PipeRecorder responder_;
    std::unique_ptr<OzraIntermidate> hub_;
    std::unique_ptr<shell::AirPlayControl> control_;
    bool responderUp_ = true;
    bool quitting_ = false;
};

TEST_F(AirPlayControlTest, OneWorkerAtATimeAndNoneWithoutResponder) {
    responderUp_ = false;
    control_->onStartAirPlay();
    EXPECT_EQ(control_->workersStarted(), 0);
    EXPECT_EQ(control_->runningThread(), nullptr);

    responderUp_ = true;
    control_->onStartAirPlay();
    ASSERT_TRUE(waitFor([this] { return serving(); }));
    EXPECT_EQ(control_->workersStarted(), 1);
    const std::uint64_t generation = control_->airPlayGeneration();
    control_->onStartAirPlay();
    EXPECT_EQ(control_->workersStarted(), 1);
    EXPECT_EQ(control_->airPlayGeneration(), generation);
    // Both services were registered through the responder's pipe.
    const auto lines = responder_.take(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("REGISTER _raop._tcp ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("REGISTER _airplay._tcp ", 0), 0u);
}

TEST_F(AirPlayControlTest, RestartRequestsStartOneNewWorker) {
    control_->onStartAirPlay();
    ASSERT_TRUE(waitFor([this] { return serving(); }));
    // Guarded: a new thread may be made where the deleted one was.
    const QPointer<QThread> first = control_->runningThread();
    emit hub_->restartAirPlaySig();
    emit hub_->restartAirPlaySig();
    EXPECT_TRUE(control_->airPlayRestartPending());
    ASSERT_TRUE(waitFor([this, first] {
        return control_->workersStarted() == 2 && control_->runningThread() != nullptr &&
               control_->runningThread() != first.data() && serving();
    }));
    EXPECT_FALSE(control_->airPlayRestartPending());
    // A later request (after this one was served) restarts once more.
    emit hub_->restartAirPlaySig();
    ASSERT_TRUE(waitFor([this] { return control_->workersStarted() == 3 && serving(); }));
}

TEST_F(AirPlayControlTest, NothingRestartsOnceQuitting) {
    control_->onStartAirPlay();
    ASSERT_TRUE(waitFor([this] { return serving(); }));
    emit hub_->restartAirPlaySig();
    // The stop of the quitting program overtakes the pending restart.
    quitting_ = true;
    control_->stopForShutdown();
    ASSERT_TRUE(waitFor([this] { return control_->runningThread() == nullptr; }));
    EXPECT_FALSE(serving());
    // The restart's single shot, when it fires, finds no restart pending.
    EXPECT_FALSE(control_->airPlayRestartPending());
    EXPECT_EQ(control_->workersStarted(), 1);
}

TEST_F(AirPlayControlTest, ASendersResetRestartsTheReceiverOnce) {
    const std::string dir = media::test::makeTempDir();
    media::testing::StreamRecipe recipe;
    recipe.frames = 3;
    const airplay::testing::Mp4Clip clip = airplay::testing::makeMp4Clip(recipe, dir, "clip");
    ASSERT_TRUE(clip.ok());
    control_->setRestartDelayMs(3000);
    control_->onStartAirPlay();
    ASSERT_TRUE(waitFor([this] { return serving(); }));
    // Guarded: a new thread may be made where the deleted one was.
    const QPointer<QThread> first = control_->runningThread();
    // The sender's session stays open after the reset, as it does when a
    // sender's network goes away: a session it ended itself would stop the
    // mirroring before the reset was read, and nothing would be lost.
    const std::string held = dir + "/restarted";
    airplay::testing::SenderRun sender(
        {"mirror", "--port", std::to_string(airplay::airplay_server_port()), "--clip", clip.path,
         "--reset-mirror", "--no-teardown", "--hold-until", held});
    ASSERT_TRUE(waitFor([&] { return sender.waitForStep("reset", 5); }, 60000)) << sender.output();
    // The reset reached the receiver, which asked for one restart: the old
    // worker stops, a new one serves after the pause.
    ASSERT_TRUE(waitFor(
        [&] {
            return control_->workersStarted() == 2 && control_->runningThread() != first.data();
        },
        60000));
    ASSERT_TRUE(waitFor([this] { return serving(); }, 60000));
    EXPECT_FALSE(control_->airPlayRestartPending());
    ASSERT_TRUE(media::test::runCommand("touch '" + held + "'"));
    ASSERT_TRUE(waitFor([&] { return sender.waitForStep("done", 5); }, 60000)) << sender.output();
    EXPECT_EQ(sender.wait(10000), 0);
    EXPECT_EQ(control_->workersStarted(), 2) << "one restart for one reset";
    media::test::runCommand("rm -rf '" + dir + "'");
}

// The main window deletes its hub before its children: a control that goes
// after the hub, its worker still running, stops that worker without
// touching the hub that is gone.
TEST_F(AirPlayControlTest, AControlOutlivingItsHubStopsItsWorker) {
    control_->onStartAirPlay();
    ASSERT_TRUE(waitFor([this] { return serving(); }));
    QPointer<QThread> thread = control_->runningThread();
    ASSERT_FALSE(thread.isNull());
    setOzraHub(nullptr);
    hub_.reset();
    control_.reset();
    EXPECT_TRUE(thread.isNull() || thread->isFinished());
}

}  // namespace
