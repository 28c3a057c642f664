// The whole program with phones on the USB cable: the built ozracast runs in
// a sandbox with a stored account and the simulated USB bus (hosted by this
// test) behind its USB layer; a capture client in another process reads the
// virtual camera and SDL's disk driver stands in for the speaker.
//
// Android: the phone is plugged in, the program's device watching finds it,
// switches it into accessory mode and casts it; unplugging it ends the cast.
// iPhone: the phone is plugged in, the device watching starts the cable
// session; when the phone falls silent after its clip the session ends, the
// phone is given back and the cast ends; unplugged while it casts, the cast
// ends as well.
// Android phones that cannot cast: the notices the program queues for them.
// The iPhone held by usbmuxd (a process of that name, or a phone whose
// claims answer Busy): notice 30, and the cast once it lets go, without a
// replug. An iPhone this user may not open: the first-cast hint during the
// installation, then notice 31 with the rule, or the cast when access comes.
// Checked for both: the captured pictures carry the clip's painted frame
// indexes and match FFmpeg's own decode of the clip, the speaker played the
// tone, and the program's log tells the cast's start and end.

#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include "media/audio/tests/ToneAnalysis.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "media/tests/support/TestStreamMaker.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/UsbContext.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"
#include "tools/android_usb_sim/SimulatedAndroidPhone.h"
#include "tools/iphone_sim/SimulatedIphone.h"

namespace {

using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;
using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 480;
constexpr int kHeight = 1040;  // the capture size's aspect: no letterbox
constexpr int kFrames = 24;
constexpr int kCaptureWidth = 360;
constexpr int kCaptureHeight = 780;
const QString kCastStarted = QStringLiteral("[shell/window] cast started");
const QString kCastEnded = QStringLiteral("重置投屏对象");

Bytes annexB(const media::testing::EncodedStream& stream) {
    Bytes out;
    for (const auto& unit : stream.units) {
        out.insert(out.end(), unit.bytes.begin(), unit.bytes.end());
    }
    return out;
}

double lumaPsnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

Bytes readAll(const QString& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class CableCastTest : public ::testing::Test {
protected:
    // The cases that look only at the USB side run without the camera.
    virtual bool needsCamera() const { return true; }

    void SetUp() override {
        ensureCoreApplication();
        bin = Sandbox::buildFolder();
        for (const char* needed :
             {"libMorvane.so", "vcam_capture", "../bin32/libMorvane.so", "../bin32/regsvr32"}) {
            if (needsCamera() && !QFile::exists(bin + QLatin1Char('/') + QLatin1String(needed))) {
                GTEST_FAIL() << needed << " is not built";
            }
        }
        work = sandbox.tmpFolder();
        media::testing::StreamRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.frames = kFrames;
        recipe.gop = 12;
        recipe.fps = kFrames;
        stream = media::testing::makeStream(recipe);
        ASSERT_TRUE(stream.ok());
        // FFmpeg's own decode of the clip at the capture size.
        const QString video = work + "/clip.h264";
        const QString ref = work + "/ref.nv12";
        ASSERT_TRUE(media::testing::writeElementaryStream(stream, video.toStdString()));
        ASSERT_TRUE(media::test::runCommand(
            QStringLiteral("ffmpeg -v error -y -threads 1 -i '%1' -vf scale=%2:%3 -f rawvideo "
                           "-pix_fmt nv12 '%4'")
                .arg(video)
                .arg(kCaptureWidth)
                .arg(kCaptureHeight)
                .arg(ref)
                .toStdString()));
        reference = readAll(ref);

        // The bus the program's USB layer uses.
        bus = std::make_shared<platform::usb::SimulatedUsbBus>((work + "/usb.sock").toStdString());
        std::string error;
        ASSERT_TRUE(bus->start(&error)) << error;
        sandbox.setEnvironmentValue(QString::fromLatin1(platform::usb::kSimulatedBusVariable),
                                    QString::fromStdString(bus->socketPath()));

        // The program: its camera library, a stored account, the camera on.
        if (needsCamera()) {
            ASSERT_TRUE(sandbox.copyCameraLibraries());
        }
        QImage placeholder(kCaptureWidth, kCaptureHeight, QImage::Format_RGB888);
        placeholder.fill(QColor(90, 90, 90));
        ASSERT_TRUE(placeholder.save(sandbox.appFolder() + QStringLiteral("/verImg.bmp"), "BMP"));
        QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
        QFile ini(sandbox.settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=true\nfps=30\n"
            "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
            "[CacheInfo]\nlastlanguage=0\nmicIndex=0\nspeakerVolume=100\nmicVolume=50\n"
            "noiseVolume=50\naudioSceneMode=0\n"
            "[UserInfo]\nemail=e2e@example.test\nuserid=u-e2e\ntoken=tok-e2e-0001\n");
        ini.close();
        speaker = work + QStringLiteral("/speaker.raw");
        sandbox.setEnvironmentValue(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
        sandbox.setEnvironmentValue(QStringLiteral("SDL_DISKAUDIOFILE"), speaker);
    }

    void TearDown() override {
        sandbox.killAll();
        if (bus) {
            bus->stop();
        }
        if (::testing::Test::HasFailure()) {
            std::cout << "program log:\n"
                      << sandbox.log().toStdString() << "\ncapture client:\n"
                      << clientOutput.toStdString() << '\n';
        }
    }

    // The program, running with its receivers and camera; then the capture
    // client (10 samples a second for 14 s). The disk driver sleeps whole
    // milliseconds per device period: `diskDelayMs` is about the period of
    // the cast's sound device.
    void launch(int diskDelayMs) {
        launchProgram(diskDelayMs);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        raw = work + QStringLiteral("/capture.raw");
        client.setProcessEnvironment(sandbox.environment());
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(bin + QStringLiteral("/vcam_capture"),
                     {"--media-type", "0", "--size",
                      QStringLiteral("%1x%2").arg(kCaptureWidth).arg(kCaptureHeight), "--interval",
                      "1000000", "--count", "140", "--raw", raw, "--timeout-ms", "60000"});
        ASSERT_TRUE(waitWhilePumping(
            [&] {
                clientOutput += client.readAll();
                return clientOutput.contains("connected") || client.state() == QProcess::NotRunning;
            },
            20000));
        ASSERT_TRUE(clientOutput.contains("connected")) << clientOutput.toStdString();
    }

    // The program alone, once its device watching has made its first scan.
    void launchProgram(int diskDelayMs) {
        sandbox.setEnvironmentValue(QStringLiteral("SDL_DISKAUDIODELAY"),
                                    QString::number(diskDelayMs));
        program = sandbox.launch();
        ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("BOOT: before exec")));
        if (needsCamera()) {
            ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("[shell/camera] camera library started"),
                                           1, 30000));
        }
        ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("获取系统驱动集合..."), 1, 30000));
    }

    static QString noticeLine(int code) {
        return QStringLiteral("[shell/notice] notice %1 queued").arg(code);
    }

    void waitClient() {
        ASSERT_TRUE(waitWhilePumping(
            [&] {
                clientOutput += client.readAll();
                return client.state() == QProcess::NotRunning;
            },
            60000));
        EXPECT_EQ(client.exitCode(), 0) << clientOutput.toStdString();
    }

    // The captured samples: the clip's pictures (it loops) matching FFmpeg's
    // decode, and the placeholder before the cast.
    void checkCapture() {
        const Bytes bytes = readAll(raw);
        const std::size_t sampleBytes =
            static_cast<std::size_t>(kCaptureWidth) * kCaptureHeight * 3 / 2;
        const std::size_t lumaBytes = static_cast<std::size_t>(kCaptureWidth) * kCaptureHeight;
        ASSERT_GE(bytes.size(), sampleBytes * 40);
        std::set<int> seen;
        int unindexed = 0;
        double worst = 99.0;
        for (std::size_t at = 0; at + sampleBytes <= bytes.size(); at += sampleBytes) {
            const int index = media::testing::readFrameIndex(bytes.data() + at, kCaptureWidth,
                                                             kCaptureHeight, kCaptureWidth);
            if (index < 0) {
                ++unindexed;
                continue;
            }
            ASSERT_LT(index, kFrames);
            seen.insert(index);
            const std::size_t refAt = static_cast<std::size_t>(index) * sampleBytes;
            ASSERT_LE(refAt + sampleBytes, reference.size());
            worst =
                std::min(worst, lumaPsnr(bytes.data() + at, reference.data() + refAt, lumaBytes));
        }
        EXPECT_GT(worst, 30.0);
        EXPECT_GE(seen.size(), static_cast<std::size_t>(kFrames / 2));
        EXPECT_GT(unindexed, 0) << "the placeholder was never seen";
    }

    void checkTone(const QString& file, int rate, double minRms) {
        const std::vector<std::int16_t> played = media::test::readS16File(file.toStdString());
        const std::size_t loud = media::test::firstLoudFrame(played, 2, 200);
        ASSERT_LT((loud + static_cast<std::size_t>(rate) / 2) * 2, played.size())
            << "no tone reached the speaker";
        // The playback regulator may stretch the sound by up to 2 % while it
        // steers its fill (a busy machine's speaker falls behind); a wrong
        // rate (44.1 against 48 kHz) is 8 % off.
        EXPECT_NEAR(media::test::loudWindowsFrequency(played, rate, minRms), 1000.0, 25.0);
    }

    Sandbox sandbox;
    QString bin;
    QString work;
    QString speaker;
    QString raw;
    media::testing::EncodedStream stream;
    Bytes reference;  // NV12 at the capture size, frame after frame
    std::shared_ptr<platform::usb::SimulatedUsbBus> bus;
    QProcess* program = nullptr;
    QProcess client;
    QByteArray clientOutput;
};

TEST_F(CableCastTest, AndroidPhonePluggedInCastsAndUnpluggingEndsTheCast) {
    launch(5);
    const QString tone = work + QStringLiteral("/tone.aac");
    // The receiver ignores AAC frames under 500 bytes: a rate that makes
    // them larger.
    ASSERT_TRUE(media::test::runCommand(
        ("ffmpeg -v error -y -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=4 "
         "-ac 2 -c:a aac -b:a 256k -f adts '" +
         tone + "'")
            .toStdString()));
    tools::android::Script script;
    script.vendorId = 0x04E8;
    script.productId = 0x6860;
    script.clip = tools::clip::clipFromAnnexB(annexB(stream), kWidth, kHeight);
    script.fps = kFrames / 2;  // two-second loops, so the client's samples meet every picture
    script.loops = 0;          // until unplugged
    script.audio = media::test::readAdtsFrames(tone.toStdString());
    auto phone = std::make_shared<tools::android::SimulatedAndroidPhone>(bus, script);
    ASSERT_TRUE(bus->attach(phone));

    ASSERT_TRUE(sandbox.waitForLog(QStringLiteral("安卓有已连接"), 1, 30000));
    EXPECT_EQ(phone->accessoryProductId(), 0x2D04);
    // Casting until the capture client has its samples.
    waitClient();
    EXPECT_GE(phone->framesSent(), 2 * kFrames);

    // Unplugged: the cast ends, through the device watching's removal or
    // the session's failed read, whichever comes first.
    phone->stopStream();
    bus->detach(*phone);
    ASSERT_TRUE(sandbox.waitForLog(kCastEnded, 1, 15000));
    EXPECT_TRUE(sandbox.log().contains(QStringLiteral("the cast's phone was unplugged")) ||
                sandbox.log().contains(QStringLiteral("[androidusb] read failed: no device")));
    EXPECT_EQ(program->state(), QProcess::Running);

    checkCapture();
    checkTone(speaker, 44100, 1500.0);
}

// Phones that cannot cast: the codes the program shows for them. A phone
// the user may not open yet gets a driver installation; unplugged while it
// runs, the disconnect check reports 26. A phone with USB debugging on comes
// back from the accessory switch as 2D05 and is refused with 28.
TEST_F(CableCastTest, AndroidPhonesThatCannotCastAreReportedWithTheirCodes) {
    launchProgram(5);
    tools::android::Script locked;
    locked.vendorId = 0x2717;
    locked.productId = 0xFF48;
    locked.normalAccessDenied = true;
    auto first = std::make_shared<tools::android::SimulatedAndroidPhone>(bus, locked);
    ASSERT_TRUE(bus->attach(first));
    ASSERT_TRUE(waitWhilePumping([&] { return first->refusedOpens() > 0; }, 30000));
    bus->detach(*first);
    ASSERT_TRUE(sandbox.waitForLog(noticeLine(26), 1, 15000));
    EXPECT_FALSE(sandbox.log().contains(noticeLine(28)));

    tools::android::Script debugging;
    debugging.vendorId = 0x04E8;
    debugging.productId = 0x6860;
    debugging.debugging = true;
    debugging.clip = tools::clip::clipFromAnnexB(annexB(stream), kWidth, kHeight);
    auto second = std::make_shared<tools::android::SimulatedAndroidPhone>(bus, debugging);
    ASSERT_TRUE(bus->attach(second));
    ASSERT_TRUE(sandbox.waitForLog(noticeLine(28), 1, 30000));
    EXPECT_EQ(second->accessoryProductId(), 0x2D05);
    // Refused before any stream: the phone is given back unclaimed.
    ASSERT_TRUE(waitWhilePumping([&] { return second->openHandles() == 0; }, 15000));
    EXPECT_EQ(second->claims(), 0);
    EXPECT_FALSE(sandbox.log().contains(QStringLiteral("安卓有已连接")));
    EXPECT_EQ(program->state(), QProcess::Running);
    bus->detach(*second);
}

// A program that holds the iPhone: reported with its code (16), and the
// phone left alone; once it is unplugged the disconnect check reports 26 and
// clears the conflict. A program the watching ends instead (the phone's own
// service) is ended, and the next iPhone casts.
TEST_F(CableCastTest, ProgramsHoldingTheIphoneAreReportedOrEnded) {
    const auto runCopyOfSleep = [&](const QString& name) {
        const QString copy = work + QLatin1Char('/') + name;
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
        auto process = std::make_unique<QProcess>();
        process->start(copy, {QStringLiteral("120")});
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    };
    const QString arrival = QStringLiteral("**********USB\\VID_05AC&PID_12A8");
    tools::iphone::Script script;
    script.clip = tools::clip::clipFromAnnexB(annexB(stream), kWidth, kHeight);
    script.fps = kFrames / 2;
    script.loops = 0;
    launchProgram(25);

    auto holder = runCopyOfSleep(QStringLiteral("i4Tools.exe"));
    auto first = std::make_shared<tools::iphone::SimulatedIphone>(bus, script);
    ASSERT_TRUE(bus->attach(first));
    ASSERT_TRUE(sandbox.waitForLog(noticeLine(16), 1, 30000));
    EXPECT_EQ(first->packetsSent(), 0);
    EXPECT_EQ(holder->state(), QProcess::Running);
    holder->kill();
    holder->waitForFinished(5000);
    bus->detach(*first);
    ASSERT_TRUE(sandbox.waitForLog(noticeLine(26), 1, 15000));

    auto service = runCopyOfSleep(QStringLiteral("AppleMobileDeviceService.exe"));
    auto second = std::make_shared<tools::iphone::SimulatedIphone>(bus, script);
    ASSERT_TRUE(bus->attach(second));
    ASSERT_TRUE(sandbox.waitForLog(arrival, 2, 30000));
    EXPECT_TRUE(waitWhilePumping([&] { return service->state() == QProcess::NotRunning; }, 30000));
    ASSERT_TRUE(waitWhilePumping([&] { return second->framesSent() > 0; }, 30000))
        << second->failure();
    EXPECT_EQ(program->state(), QProcess::Running);
    bus->detach(*second);
    ASSERT_TRUE(sandbox.waitForLog(kCastEnded, 1, 15000));
}

// How the iPhone leaves: it falls silent after its clip (the session ends on
// its own), or it is unplugged while it casts (the device watching ends the
// cast).
enum class IphoneLeaving { FallsSilent, Unplugged };

class IphoneCableCastTest : public CableCastTest,
                            public ::testing::WithParamInterface<IphoneLeaving> {};

TEST_P(IphoneCableCastTest, PluggedInCastsAndItsEndGivesThePhoneBack) {
    const bool unplugged = GetParam() == IphoneLeaving::Unplugged;
    launch(25);
    tools::iphone::Script script;
    script.clip = tools::clip::clipFromAnnexB(annexB(stream), kWidth, kHeight);
    script.fps = kFrames / 2;
    script.loops = unplugged ? 0 : 6;  // until unplugged, or 12 s, then "stop" and silence
    script.pcm = tools::iphone::pcmTone(1000.0, unplugged ? 30.0 : 12.0);
    auto phone = std::make_shared<tools::iphone::SimulatedIphone>(bus, script);
    ASSERT_TRUE(bus->attach(phone));

    waitClient();
    if (unplugged) {
        EXPECT_FALSE(phone->conversationDone());
        bus->detach(*phone);
        // Ended by the device watching's removal or the session's failed
        // read, whichever comes first.
        ASSERT_TRUE(sandbox.waitForLog(kCastEnded, 1, 15000));
        EXPECT_TRUE(sandbox.log().contains(QStringLiteral("the cast's phone was unplugged")) ||
                    sandbox.log().contains(QStringLiteral("断开连接")));
        // The session lets go of the phone it lost.
        ASSERT_TRUE(waitWhilePumping([&] { return phone->openHandles() == 0; }, 30000));
    } else {
        // After the clip the phone falls silent; the program ends the session,
        // gives the phone back and ends the cast.
        ASSERT_TRUE(waitWhilePumping(
            [&] {
                return phone->conversationDone() && phone->interfaceReleases() == 1 &&
                       phone->openHandles() == 0;
            },
            60000))
            << phone->failure();
        EXPECT_EQ(phone->failure(), "");
        ASSERT_TRUE(sandbox.waitForLog(kCastEnded, 1, 15000));
        bus->detach(*phone);
    }
    EXPECT_TRUE(sandbox.log().contains(QStringLiteral("**********USB\\VID_05AC&PID_12A8")));
    EXPECT_EQ(program->state(), QProcess::Running);

    checkCapture();
    checkTone(speaker, 48000, 3000.0);
}

// usbmuxd holds the iPhone: it runs (a renamed copy of sleep), or the phone's
// claims answer Busy (a daemon the process list does not show). Reported
// with notice 30 and left alone; once it lets go the cast starts on the
// phone that stayed plugged in.
enum class DaemonHold { Process, Claim };

class UsbmuxdCableCastTest : public CableCastTest,
                             public ::testing::WithParamInterface<DaemonHold> {
protected:
    bool needsCamera() const override { return false; }
};

TEST_P(UsbmuxdCableCastTest, ReportedAndTheCastStartsWhenItLetsGo) {
    const bool process = GetParam() == DaemonHold::Process;
    tools::iphone::Script script;
    script.clip = tools::clip::clipFromAnnexB(annexB(stream), kWidth, kHeight);
    script.fps = kFrames / 2;
    script.loops = 0;
    script.heldByDaemon = !process;
    std::unique_ptr<QProcess> daemon;
    if (process) {
        const QString copy = work + QStringLiteral("/usbmuxd");
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
        daemon = std::make_unique<QProcess>();
        daemon->start(copy, {QStringLiteral("120")});
        ASSERT_TRUE(daemon->waitForStarted(10000));
    }
    launchProgram(25);
    auto phone = std::make_shared<tools::iphone::SimulatedIphone>(bus, script);
    ASSERT_TRUE(bus->attach(phone));
    ASSERT_TRUE(sandbox.waitForLog(noticeLine(30), 1, 30000));
    EXPECT_TRUE(sandbox.log().contains(QStringLiteral("[shell/usb] usbmuxd holds the iPhone")));
    EXPECT_EQ(phone->packetsSent(), 0);
    EXPECT_FALSE(phone->interfaceClaimed(tools::iphone::SimulatedIphone::kScreenCaptureInterface));

    // The user stops it (the program never does).
    if (process) {
        EXPECT_EQ(daemon->state(), QProcess::Running);
        daemon->kill();
        daemon->waitForFinished(5000);
    } else {
        phone->setHeldByDaemon(false);
    }
    ASSERT_TRUE(
        sandbox.waitForLog(QStringLiteral("[shell/usb] usbmuxd let go of the iPhone"), 1, 15000));
    ASSERT_TRUE(waitWhilePumping([&] { return phone->framesSent() > 0; }, 30000))
        << phone->failure();
    // Unplugged once the program has taken the cast (before, the loss is a
    // failed start: notice 26, no cast to end).
    ASSERT_TRUE(sandbox.waitForLog(kCastStarted, 1, 30000));
    EXPECT_EQ(sandbox.log().count(noticeLine(30)), 1);
    EXPECT_FALSE(sandbox.log().contains(noticeLine(29)));
    EXPECT_EQ(program->state(), QProcess::Running);
    bus->detach(*phone);
    ASSERT_TRUE(sandbox.waitForLog(kCastEnded, 1, 15000));
}

INSTANTIATE_TEST_SUITE_P(Hold, UsbmuxdCableCastTest,
                         ::testing::Values(DaemonHold::Process, DaemonHold::Claim),
                         [](const ::testing::TestParamInfo<DaemonHold>& info) {
                             return info.param == DaemonHold::Process ? "Process" : "Claim";
                         });

// An iPhone whose node this user may not open: the installation shows the
// first-cast hint; the node stays closed, so notice 31 gives the rule and the
// file it was written to, and the hint goes (no time-out). Plugged in again
// with access arriving during the installation (udev applying the rule), the
// hint shows until the cast starts.
class CableAccessTest : public CableCastTest {
protected:
    bool needsCamera() const override { return false; }
};

TEST_F(CableAccessTest, AnIphoneWithoutAccessGetsItsRuleOrCastsWhenAccessComes) {
    const QString shown = QStringLiteral("[shell/mainwindow] first-cast hint shown");
    const QString hidden = QStringLiteral("[shell/mainwindow] first-cast hint hidden");
    tools::iphone::Script script;
    script.clip = tools::clip::clipFromAnnexB(annexB(stream), kWidth, kHeight);
    script.fps = kFrames / 2;
    script.loops = 0;
    script.accessDenied = true;
    launchProgram(25);

    auto closed = std::make_shared<tools::iphone::SimulatedIphone>(bus, script);
    ASSERT_TRUE(bus->attach(closed));
    ASSERT_TRUE(sandbox.waitForLog(shown, 1, 30000));
    ASSERT_TRUE(sandbox.waitForLog(noticeLine(31), 1, 30000));
    ASSERT_TRUE(sandbox.waitForLog(hidden, 1, 5000));
    QString log = sandbox.log();
    EXPECT_LT(log.indexOf(shown), log.indexOf(hidden));
    const QRegularExpressionMatch rule =
        QRegularExpression(QStringLiteral("access rule is in (\\S+\\.inf)")).match(log);
    ASSERT_TRUE(rule.hasMatch()) << log.toStdString();
    QFile package(rule.captured(1));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly)) << rule.captured(1).toStdString();
    EXPECT_TRUE(package.readAll().contains(
        "Rule=SUBSYSTEM==\"usb\", ATTR{idVendor}==\"05ac\", ATTR{idProduct}==\"12a8\""));
    EXPECT_EQ(closed->packetsSent(), 0);
    bus->detach(*closed);
    ASSERT_TRUE(sandbox.waitForLog(noticeLine(26), 1, 15000));

    auto late = std::make_shared<tools::iphone::SimulatedIphone>(bus, script);
    ASSERT_TRUE(bus->attach(late));
    ASSERT_TRUE(sandbox.waitForLog(shown, 2, 30000));
    late->setAccessDenied(false);
    ASSERT_TRUE(waitWhilePumping([&] { return late->framesSent() > 0; }, 30000)) << late->failure();
    ASSERT_TRUE(sandbox.waitForLog(hidden, 2, 15000));
    log = sandbox.log();
    EXPECT_EQ(log.count(noticeLine(31)), 1);
    EXPECT_FALSE(log.contains(noticeLine(29)));
    EXPECT_EQ(program->state(), QProcess::Running);
    bus->detach(*late);
    ASSERT_TRUE(sandbox.waitForLog(kCastEnded, 1, 15000));
}

INSTANTIATE_TEST_SUITE_P(Leaving, IphoneCableCastTest,
                         ::testing::Values(IphoneLeaving::FallsSilent, IphoneLeaving::Unplugged),
                         [](const ::testing::TestParamInfo<IphoneLeaving>& info) {
                             return info.param == IphoneLeaving::Unplugged ? "Unplugged"
                                                                           : "FallsSilent";
                         });

}  // namespace
