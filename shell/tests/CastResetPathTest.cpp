// The one reset path: every cast source that exists in this build ends one
// real session through the program's own main window, and after each the
// cast-state reset has run every source's reset step exactly once.
//
//   Android Wi-Fi   the phone simulator on the window's own servers
//   iPhone cable    the simulated iPhone on the simulated USB bus, unplugged
//                   at the end of its clip
//   Android cable   the simulated accessory phone on the same bus, found by
//                   the window's device watching, unplugged at its clip's end
//   AirPlay         the test sender mirrors a clip to the window's receiver
//                   (on ports the system chooses) and leaves
//   local media     a clip made by ffmpeg, opened through the window's file
//                   choice, ended by closing the preview
//
// The test process lives in a network namespace of its own (made before any
// thread starts, its loopback brought up) so that the window's real responder
// host, which the AirPlay receiver needs, announces nothing on the machine's
// networks.
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "airplay/frontend/AirplayFrontEnd.h"
#include "airplay/tests/support/SenderRun.h"
#include "localmedia/playlist/LocalPlaylist.h"
#include "localmedia/tests/support/ClipMaker.h"
#include "media/session/SessionFlags.h"
#include "media/tests/support/TestStreamMaker.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/UsbContext.h"
#include "preview/cameraWidget.h"
#include "receivers/androidwifi/OzraAudioTcpServer.h"
#include "receivers/androidwifi/OzraVideoTcpServer.h"
#include "receivers/castsource/CastSession.h"
#include "shell/AppConfig.h"
#include "shell/cables/AppleCableControl.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/localmedia/LocalMediaOpener.h"
#include "shell/tests/MainWindowFixture.h"
#include "tools/android_usb_sim/SimulatedAndroidPhone.h"
#include "tools/iphone_sim/SimulatedIphone.h"

namespace {

using receivers::CastSourceKind;
using shell::testing::waitUntil;

constexpr int kWidth = 320;
constexpr int kHeight = 640;
constexpr int kFrames = 12;

// The process has a network namespace of its own (see main).
bool gIsolated = false;

std::vector<std::uint8_t> annexB(const media::testing::EncodedStream& stream) {
    std::vector<std::uint8_t> bytes;
    for (const auto& unit : stream.units) {
        bytes.insert(bytes.end(), unit.bytes.begin(), unit.bytes.end());
    }
    return bytes;
}

class CastResetPathTest : public shell::testing::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        const std::string id = std::to_string(::getpid());
        setenv("OZRA_IPC_NAMESPACE", ("resetpath" + id).c_str(), 1);
        setenv("OZRA_REGISTRY_DIR", dir_.filePath(QStringLiteral("registry")).toLocal8Bit(), 1);
        // The responder host's pipe in a folder of this test's own.
        QDir().mkpath(dir_.filePath(QStringLiteral("run")));
        QFile::setPermissions(dir_.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv("XDG_RUNTIME_DIR", dir_.filePath(QStringLiteral("run")).toLocal8Bit(), 1);
        // The AirPlay receiver on ports the system chooses.
        shell::appConfig().airplayMirrorPort = 0;
        shell::appConfig().airplayServerPort = 0;
        shell::appConfig().airplayTimingPort = 0;
        shell::appConfig().airplayAudioControlPort = 0;
        shell::appConfig().airplayAudioDataPort = 0;
        // The real responder host beside the window, which starts it before
        // the AirPlay receiver; only where it can announce nothing outside.
        if (gIsolated) {
            for (const char* file : {MDNS_HOST_BINARY, MDNS_RESPONDER_LIBRARY}) {
                const QString from = QString::fromLocal8Bit(file);
                ASSERT_TRUE(QFile::copy(from, dir_.filePath(QFileInfo(from).fileName()))) << file;
            }
        }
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
        localmedia::localPlaylist().clear();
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
        tools::iphone::Script script;
        script.clip = tools::iphone::clipFromAnnexB(annexB(stream_), kWidth, kHeight);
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

    // One Android cable session: the phone is plugged in, the window's
    // device watching switches it into accessory mode and casts it; at the
    // end of its clip the phone is unplugged.
    bool castAndroidCable() {
        tools::android::Script script;
        script.vendorId = 0x04E8;  // a listed phone maker
        script.productId = 0x6860;
        script.clip = tools::clip::clipFromAnnexB(annexB(stream_), kWidth, kHeight);
        script.fps = 24;
        script.loops = 1;
        script.ending = tools::android::Script::Ending::Unplug;
        auto phone = std::make_shared<tools::android::SimulatedAndroidPhone>(bus_, script);
        if (!bus_->attach(phone)) {
            return false;
        }
        const bool done = waitUntil([&] { return phone->streamDone(); }, 60000);
        EXPECT_GE(phone->framesSent(), 1);
        return done;
    }

    // One AirPlay session: the test sender mirrors the clip to the window's
    // receiver and tears the session down.
    bool castAirPlay() {
        if (!waitUntil([] { return airplay::airplay_server_port() != 0; }, 30000)) {
            ADD_FAILURE() << "the AirPlay receiver did not start";
            return false;
        }
        media::testing::StreamRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.frames = kFrames;
        recipe.gop = 6;
        const airplay::testing::Mp4Clip clip =
            airplay::testing::makeMp4Clip(recipe, dir_.path().toStdString(), "airplay");
        if (!clip.ok()) {
            ADD_FAILURE() << "no clip for the sender";
            return false;
        }
        airplay::testing::SenderRun sender({"mirror", "--port",
                                            std::to_string(airplay::airplay_server_port()),
                                            "--clip", clip.path, "--fps", "24"});
        const bool done = waitUntil([&] { return sender.waitForStep("done", 5); }, 60000);
        EXPECT_TRUE(done) << sender.output();
        return done && sender.wait(30000) == 0;
    }

    // One local media session: a clip chosen in the window's file choice
    // plays in the preview, which the user closes.
    bool playLocalMedia() {
        localmedia::testing::ClipRecipe recipe;
        recipe.seconds = 20;  // still playing when the preview closes
        const QString clip = dir_.filePath(QStringLiteral("local.mp4"));
        if (!localmedia::testing::makeClip(recipe, clip.toStdString())) {
            ADD_FAILURE() << "no local clip";
            return false;
        }
        window_->localMedia()->setFileChooser([clip](QWidget*, const QString&, const QString&,
                                                     const QString&) { return QStringList{clip}; });
        window_->onOpenLocalFile();
        if (!waitUntil(
                [] {
                    const cameraWidget* preview = previewWindow();
                    return preview != nullptr && preview->isVisible() &&
                           receivers::currentCastSource.load() == CastSourceKind::LocalMedia;
                },
                60000)) {
            ADD_FAILURE() << "the clip did not play\n"
                          << shell::testing::capturedLines().join(QLatin1Char('\n')).toStdString();
            return false;
        }
        previewWindow()->onConfirm();
        return true;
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
    std::vector<Case> cases = {
        {"Android Wi-Fi", CastSourceKind::AndroidWifi, [this] { return castAndroidWifi(); }},
        {"iPhone cable", CastSourceKind::AppleCable, [this] { return castAppleCable(); }},
        {"Android cable", CastSourceKind::AndroidCable, [this] { return castAndroidCable(); }},
        {"AirPlay", CastSourceKind::AppleWifi, [this] { return castAirPlay(); }},
        {"local media", CastSourceKind::LocalMedia, [this] { return playLocalMedia(); }},
    };
    if (!gIsolated) {
        // Without a namespace of its own the responder host would announce
        // on the machine's networks: no AirPlay session then.
        std::erase_if(cases, [](const Case& c) { return c.kind == CastSourceKind::AppleWifi; });
        std::cout << "no network namespace of its own: the AirPlay row is left out\n";
    }
    if (!QFile::exists(QDir::currentPath() + QStringLiteral("/phone_sim.py"))) {
        GTEST_FAIL() << "the phone simulator is not built";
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

int main(int argc, char** argv) {
    // A network namespace of its own before any thread exists, with its
    // loopback up for the senders on this machine.
    gIsolated = unshare(CLONE_NEWNET) == 0;
    if (gIsolated) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
        if (fd >= 0) {
            close(fd);
        }
        if (!up) {
            std::cerr << "the namespace's loopback could not be brought up: "
                      << std::strerror(errno) << '\n';
            return 1;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
