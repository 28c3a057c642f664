// The one reset path: every cast source that exists in this build ends one
// real session through the program's own main window, and after each the
// cast-state reset has run every source's reset step exactly once.
//
//   Android Wi-Fi   the phone simulator on the window's own servers
//   iPhone cable    the simulated iPhone on the simulated USB bus, unplugged
//                   at the end of its clip
//
// Sources that join later (AirPlay, Android cable, local media) add a row.
#include <functional>
#include <map>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "media/session/SessionFlags.h"
#include "media/tests/support/TestStreamMaker.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/UsbContext.h"
#include "receivers/androidwifi/OzraAudioTcpServer.h"
#include "receivers/androidwifi/OzraVideoTcpServer.h"
#include "receivers/castsource/CastSession.h"
#include "shell/cables/AppleCableControl.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/tests/MainWindowFixture.h"
#include "tools/iphone_sim/SimulatedIphone.h"

namespace {

using receivers::CastSourceKind;
using shell::testing::waitUntil;

constexpr int kWidth = 320;
constexpr int kHeight = 640;
constexpr int kFrames = 12;

class CastResetPathTest : public shell::testing::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        const std::string id = std::to_string(::getpid());
        setenv("OZRA_IPC_NAMESPACE", ("resetpath" + id).c_str(), 1);
        setenv("OZRA_REGISTRY_DIR", dir_.filePath(QStringLiteral("registry")).toLocal8Bit(), 1);
        receivers::castStopRequested.store(false);
        receivers::resetCastSource();
        media::testing::StreamRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.frames = kFrames;
        recipe.gop = 6;
        stream_ = media::testing::makeStream(recipe);
        ASSERT_TRUE(stream_.ok());
        bus_ = std::make_shared<platform::usb::SimulatedUsbBus>(
            dir_.filePath(QStringLiteral("usb.sock")).toStdString());
        std::string error;
        ASSERT_TRUE(bus_->start(&error)) << error;
        setenv(platform::usb::kSimulatedBusVariable,
               dir_.filePath(QStringLiteral("usb.sock")).toLocal8Bit(), 1);
        // A stored account: the receivers listen (on free ports).
        writeIni(
            "[UserInfo]\nemail=reset@example.test\nuserid=u-reset\n"
            "[FormatInfo]\ntipWhenClose=false\n");
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        bus_->stop();
        unsetenv(platform::usb::kSimulatedBusVariable);
        receivers::resetCastSource();
    }

    // One Android Wi-Fi session: the phone simulator casts the clip and
    // closes its connections.
    bool castAndroidWifi() {
        const QString clip = dir_.filePath(QStringLiteral("clip.h264"));
        if (!media::testing::writeElementaryStream(stream_, clip.toStdString())) {
            return false;
        }
        CastReceiverControl* casts = window_->castReceivers();
        QProcess sim;
        sim.start(QStringLiteral("python3"),
                  {QDir::currentPath() + QStringLiteral("/phone_sim.py"), "--video-port",
                   QString::number(casts->videoServer()->serverPort()), "--audio-port",
                   QString::number(casts->audioServer()->serverPort()), "--video", clip, "--width",
                   QString::number(kWidth), "--height", QString::number(kHeight), "--fps", "24",
                   "--hold-ms", "300"});
        const bool ended = waitUntil([&] { return sim.state() == QProcess::NotRunning; }, 60000);
        if (!ended) {
            sim.kill();
            sim.waitForFinished(5000);
        }
        EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
        return ended && sim.exitCode() == 0;
    }

    // One iPhone cable session: the phone plays its clip once and is
    // unplugged.
    bool castAppleCable() {
        std::vector<std::uint8_t> annexB;
        for (const auto& unit : stream_.units) {
            annexB.insert(annexB.end(), unit.bytes.begin(), unit.bytes.end());
        }
        tools::iphone::Script script;
        script.clip = tools::iphone::clipFromAnnexB(annexB, kWidth, kHeight);
        script.fps = 24;
        script.loops = 1;
        script.ending = tools::iphone::Script::Ending::Unplug;
        auto phone = std::make_shared<tools::iphone::SimulatedIphone>(bus_, script);
        if (!bus_->attach(phone)) {
            return false;
        }
        AppleCableControl* cable = window_->appleCable();
        if (!cable->startAppleUsbDataTransferThread()) {
            return false;
        }
        return waitUntil([&] { return !cable->threadRunning(); }, 60000);
    }

    std::map<QString, int> resetRuns() const {
        std::map<QString, int> runs;
        const CastSteps& steps = window_->castReceivers()->resetSteps();
        for (const QString& name : steps.names()) {
            runs[name] = steps.runs(name);
        }
        return runs;
    }

    media::testing::EncodedStream stream_;
    std::shared_ptr<platform::usb::SimulatedUsbBus> bus_;
};

TEST_F(CastResetPathTest, EverySourceEndsThroughTheOneResetPath) {
    struct Case {
        const char* name;
        CastSourceKind kind;
        std::function<bool()> castOnce;
    };
    const Case cases[] = {
        {"Android Wi-Fi", CastSourceKind::AndroidWifi, [this] { return castAndroidWifi(); }},
        {"iPhone cable", CastSourceKind::AppleCable, [this] { return castAppleCable(); }},
    };
    if (!QFile::exists(QDir::currentPath() + QStringLiteral("/phone_sim.py"))) {
        GTEST_SKIP() << "the phone simulator is not built";
    }
    build();
    ASSERT_TRUE(waitUntil([&] { return window_->castReceivers()->videoServer() != nullptr; }));
    const QStringList steps = window_->castReceivers()->resetSteps().names();
    ASSERT_TRUE(steps.contains(QStringLiteral("apple-cable")));

    QList<CastSourceKind> started;
    QObject::connect(window_->hub(), &OzraIntermidate::startCastSig, window_.get(),
                     [&] { started.append(receivers::currentCastSource.load()); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        started.clear();
        const std::map<QString, int> before = resetRuns();
        ASSERT_TRUE(c.castOnce());
        ASSERT_TRUE(waitUntil(
            [&] {
                return !started.isEmpty() && !media::castActive.load() &&
                       resetRuns().begin()->second > before.begin()->second;
            },
            30000))
            << "the cast did not start and end";
        EXPECT_EQ(started.first(), c.kind);
        // Settled: nothing else is on its way.
        QCoreApplication::processEvents();
        for (const auto& [name, runs] : resetRuns()) {
            EXPECT_EQ(runs, before.at(name) + 1) << name.toStdString();
        }
        EXPECT_EQ(receivers::currentCastSource.load(), CastSourceKind::None);
        EXPECT_TRUE(window_->isVisible());
    }
}

}  // namespace
