// The shell's start, stop and reset of the Android Wi-Fi receivers.

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "media/audio/SpeakerLevels.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/SessionFlags.h"
#include "media/tests/support/FrameCollector.h"
#include "receivers/androidwifi/AndroidSessionGeometry.h"
#include "receivers/androidwifi/OzraAudioTcpServer.h"
#include "receivers/androidwifi/OzraVideoTcpServer.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/framing/AndroidCastPacket.h"
#include "shell/casts/CastReceiverControl.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"

namespace {

using media::testing::waitFor;

// QCoreApplication keeps references to argc and argv for as long as it lives, so they are static
// here rather than locals of the first caller. An application that already exists is reused,
// because Qt allows one per process.
QCoreApplication* ensureApp() {
    static int argc = 1;
    static char name[] = "CastReceiverControlTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() != nullptr
                                       ? QCoreApplication::instance()
                                       : new QCoreApplication(argc, argv);
    // Loopback peers only: no system proxy lookup.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    return app;
}

// Builds one framed message: a 16-byte header, then the payload. payloadLength counts the payload
// alone, so record(1, 4 bytes) gives 20 bytes with a length field of 4.
QByteArray record(std::uint32_t type, const QByteArray& payload) {
    receivers::AndroidCastPacketHeader h;
    h.type = type;
    h.payloadLength = static_cast<std::int32_t>(payload.size());
    QByteArray out(16, 0);
    h.write(reinterpret_cast<std::uint8_t*>(out.data()));
    return out + payload;
}

// Gives each test its own hub and control, with counters fed by the hub's signals. The hub, the
// cast source and the shutdown flag are shared by the whole process, so SetUp and TearDown must
// put them back or one test leaks into the next.
class CastReceiverControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        receivers::resetCastSource();
        setOzraHub(&hub);
        QObject::connect(&hub, &OzraIntermidate::startAirPlaySig, &hub,
                         [this] { ++airPlayStarts; });
        QObject::connect(&hub, &OzraIntermidate::startCastSig, &hub, [this] { ++castStarts; });
        QObject::connect(&hub, &OzraIntermidate::stopCastSig, &hub, [this] { ++castStops; });
        QObject::connect(&hub, &OzraIntermidate::changeResolutionSig, &hub,
                         [this] { ++resolutionChanges; });
        // Port 0 lets the system pick a free port, so a port already in use cannot fail the run. A
        // test that connects asks the server for its real port through serverPort().
        control.setPorts({0, 0, 0, 0});
        control.setDiscoveryEnabled(false);
        // Replaces the real thread start with a counter, which shows how often enabling asks for
        // it.
        control.setFrameRateThreadStarter([this] { ++frameRateStarts; });
    }
    // stopAllCasts() does its work only while the shutdown flag is up, so the flag is raised
    // around the call and lowered again for the next test. The global hub pointer is cleared here
    // because the hub dies with the fixture.
    void TearDown() override {
        shutdownInProgress() = true;
        control.stopAllCasts();
        shutdownInProgress() = false;
        setOzraHub(nullptr);
        receivers::resetCastSource();
    }

    // Declared before control, which takes its address: the hub is built first and destroyed last.
    OzraIntermidate hub;
    CastReceiverControl control{&hub};
    int airPlayStarts = 0;
    int castStarts = 0;
    int castStops = 0;
    int resolutionChanges = 0;
    int frameRateStarts = 0;
    // What the steps of the test's sources saw, in order (the fixture's
    // TearDown runs the stop path once more).
    QStringList steps;
};

TEST_F(CastReceiverControlTest, EnableOnceThenStopClosesTheCast) {
    ASSERT_TRUE(control.enableAllCasts());
    ASSERT_NE(control.videoServer(), nullptr);
    ASSERT_NE(control.audioServer(), nullptr);
    EXPECT_TRUE(control.videoServer()->isListening());
    EXPECT_TRUE(control.audioServer()->isListening());
    EXPECT_FALSE(control.appQuitting().load());
    // Kept to show that a second enable returns false and leaves the running server in place
    // instead of building a new one.
    auto* video = control.videoServer();
    EXPECT_FALSE(control.enableAllCasts());
    EXPECT_EQ(control.videoServer(), video);
    EXPECT_EQ(airPlayStarts, 1);
    EXPECT_EQ(frameRateStarts, 1);

    // A phone casts; quitting closes its connection and ends the cast once.
    QTcpSocket phone;
    phone.connectToHost(QHostAddress::LocalHost, control.videoServer()->serverPort());
    ASSERT_TRUE(phone.waitForConnected(5000));
    // All three records go out in one write of 20 + 20 + 55 = 95 bytes, so the receiver has to
    // split the stream by the header lengths. The JSON record carries the width that the next wait
    // looks for.
    phone.write(record(1, QByteArray("\x67\x42\xc0\x1e", 4)) +
                record(2, QByteArray("\x68\xce\x3c\x80", 4)) +
                record(4, R"({"deviceWidth":720,"deviceHeight":1600})"));
    ASSERT_TRUE(waitFor([&] { return receivers::sourceFrameWidth.load() == 720; }, 10000));
    // The result is dropped on purpose: a timeout shows up in the next line as a wrong count.
    waitFor([&] { return castStarts >= 1; }, 5000);  // the hub delivers it queued
    EXPECT_EQ(castStarts, 1);
    // Outside a shutdown (a log-out) the receivers and the cast stay.
    shutdownInProgress() = false;
    EXPECT_FALSE(control.stopAllCasts());
    EXPECT_NE(control.videoServer(), nullptr);
    EXPECT_FALSE(control.appQuitting().load());
    shutdownInProgress() = true;
    EXPECT_TRUE(control.stopAllCasts());
    shutdownInProgress() = false;
    // The quitting flag stays up after the shutdown flag is lowered; only the servers' pointers go
    // back to null.
    EXPECT_TRUE(control.appQuitting().load());
    EXPECT_EQ(control.videoServer(), nullptr);
    EXPECT_EQ(control.audioServer(), nullptr);
    EXPECT_TRUE(waitFor(
        [&] {
            // Gives the client socket up to 10 ms per round to notice that the other end has
            // closed; without it the state might not move to unconnected while the test polls.
            phone.waitForReadyRead(10);
            return phone.state() == QAbstractSocket::UnconnectedState;
        },
        5000));
    // This wait is expected to run out. It leaves 200 ms for a surplus stop signal to arrive;
    // waiting for >= 1 would return at the first signal and miss a second one.
    waitFor([&] { return castStops > 1; }, 200);
    EXPECT_EQ(castStops, 1);
}

// After type 1 the test checks that the servers listen, not that the pointer changed: a new server
// may be given the address of a freed one, so comparing addresses would prove nothing.
TEST_F(CastReceiverControlTest, RestartRecreatesTheServersForTypeOneOnly) {
    ASSERT_TRUE(control.enableAllCasts());
    const auto* before = control.videoServer();
    control.onRestartCastDaemon(2);
    EXPECT_EQ(control.videoServer(), before);
    control.onRestartCastDaemon(1);
    ASSERT_NE(control.videoServer(), nullptr);
    EXPECT_TRUE(control.videoServer()->isListening());
    EXPECT_TRUE(control.audioServer()->isListening());
}

// Each round first sets the shared values to something a reset must change, so a value that the
// reset forgets fails the check. The stop request is the exception: it is raised to show that the
// reset leaves it alone.
TEST_F(CastReceiverControlTest, ResetReturnsCastValuesToIdle) {
    struct Case {
        const char* setting;
        int tier;
        int chosenSpeakerLevel;
    };
    // The settings 1080, 2K and 4K map to tiers 0, 1 and 2. The speaker level 0 is there because a
    // user's choice of silence must survive like any other level.
    const Case cases[] = {{"1080", 0, 50}, {"2K", 1, 65}, {"4K", 2, 0}, {"", 2, 50}};
    int hookCalls = 0;
    control.addResetStep(QStringLiteral("probe"), [&] { ++hookCalls; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        receivers::setCastSource(receivers::CastSourceKind::AndroidWifi);
        receivers::castSessionActive.store(true);
        receivers::castStopRequested.store(true);
        receivers::sourceFrameWidth.store(1080);
        media::castActive.store(true);
        // Starts lowered, unlike the flags around it, because the reset is expected to raise it.
        media::parameterSetResendPending.store(false);
        media::sourceIs16x9.store(true);
        // The live level 80 differs from every chosen level in the table, so a reset that kept it
        // would be caught.
        media::processSpeakerLevels().volumePercent.store(80);
        media::processSpeakerLevels().muted.store(true);
        processSettings().speakerVolume = c.chosenSpeakerLevel;
        control.setResolutionSetting(c.setting);
        control.resetCastState();
        EXPECT_EQ(receivers::currentCastSource.load(), receivers::CastSourceKind::None);
        EXPECT_FALSE(receivers::castSessionActive.load());
        EXPECT_TRUE(receivers::castStopRequested.load());  // left as it was
        EXPECT_EQ(receivers::sourceFrameWidth.load(), 0);
        EXPECT_FALSE(media::castActive.load());
        EXPECT_TRUE(media::parameterSetResendPending.load());
        EXPECT_FALSE(media::sourceIs16x9.load());
        // Back to the level the user chose, not to the cast's live one.
        EXPECT_EQ(media::processSpeakerLevels().volumePercent.load(), c.chosenSpeakerLevel);
        EXPECT_FALSE(media::processSpeakerLevels().muted.load());
        EXPECT_EQ(media::resolutionTier.load(), c.tier);
    }
    // The settings outlive this test, and the last round need not leave the level that others
    // expect.
    processSettings().speakerVolume = 50;
    // Four cases make four resets, and each runs the added step once, counts it under its name and
    // signals one resolution change.
    EXPECT_EQ(hookCalls, 4);
    EXPECT_EQ(control.resetSteps().runs(QStringLiteral("probe")), 4);
    EXPECT_EQ(resolutionChanges, 4);
    // The reset does not lower this flag, so the test does it for those that follow.
    receivers::castStopRequested.store(false);
}

// Every source's steps join the three paths in their place: the account
// step on every enable, the start steps once, the stop steps around the
// Android Wi-Fi servers.
TEST_F(CastReceiverControlTest, SourcesStepsRunInTheirPlace) {
    control.setAccountStep([this] { steps << QStringLiteral("account"); });
    control.addStartStep(QStringLiteral("links"), [this] { steps << QStringLiteral("links"); });
    // The later stage is registered first, so the expected order can come only from the stage and
    // not from the order of registration. Each step looks at videoServer() to tell which side of
    // the servers' teardown it runs on.
    control.addStopStep(
        QStringLiteral("airplay"), CastReceiverControl::StopStage::AfterReceivers, [this] {
            steps << (control.videoServer() == nullptr ? QStringLiteral("airplay after servers")
                                                       : QStringLiteral("airplay too early"));
        });
    control.addStopStep(
        QStringLiteral("unlink"), CastReceiverControl::StopStage::BeforeReceivers, [this] {
            steps << (control.videoServer() != nullptr ? QStringLiteral("unlink before servers")
                                                       : QStringLiteral("unlink too late"));
        });
    ASSERT_TRUE(control.enableAllCasts());
    // Returns false because the receivers already run, yet the account step runs again; that is
    // the second "account" in the list below.
    EXPECT_FALSE(control.enableAllCasts());
    shutdownInProgress() = true;
    EXPECT_TRUE(control.stopAllCasts());
    shutdownInProgress() = false;
    EXPECT_EQ(steps, (QStringList{"account", "links", "account", "unlink before servers",
                                  "airplay after servers"}));
}

// localIpFrom() gets adapters and routes as arguments, so the table needs no real network. Default
// routes are tried in order first, whatever the adapter is called; then adapters whose name fits
// the wanted kind. With no match the result is empty.
TEST(CastReceiverControlNetTest, LocalIpPrefersTheDefaultRouteThenTheWantedKindOfAdapter) {
    auto iface = [](const char* name, QList<QHostAddress> a, bool up = true) {
        receivers::SsdpInterfaceInfo info;
        info.name = name;
        info.up = info.running = up;
        info.addresses = a;
        return info;
    };
    auto routes = [](std::initializer_list<const char*> names) {
        std::vector<platform::DefaultRoute> out;
        for (const char* name : names) {
            out.push_back(platform::DefaultRoute{name, 0});
        }
        return out;
    };
    const QHostAddress home("192.168.1.7"), office("10.1.2.3"), wifi("192.168.8.9"),
        hotspot("172.20.10.4"), outside("172.32.0.9"), test("192.0.2.5"), v6("fe80::1");
    struct Case {
        const char* name;
        QList<receivers::SsdpInterfaceInfo> interfaces;
        std::vector<platform::DefaultRoute> defaultRoutes;
        // Chooses wired (true) or wireless (false) names, and matters only when no default route
        // gives an address: with false, the route on enp3s0 still wins over wlan0.
        bool ethernet;
        QString expected;
    };
    const Case cases[] = {
        {"windows ethernet name", {iface("Ethernet 2", {office, home})}, {}, true, "10.1.2.3"},
        {"linux wired name", {iface("enp3s0", {home})}, {}, true, "192.168.1.7"},
        {"wired in 10/8", {iface("eth0", {v6, office})}, {}, true, "10.1.2.3"},
        {"wired in 172.16/12", {iface("eth0", {hotspot})}, {}, true, "172.20.10.4"},
        {"public and documentation ranges are not private",
         {iface("eth0", {outside, test})},
         {},
         true,
         ""},
        {"virtual adapter skipped",
         {iface("VMware Virtual Ethernet", {home}), iface("eth1", {wifi})},
         {},
         true,
         "192.168.8.9"},
        {"down adapter skipped", {iface("eth0", {home}, false)}, {}, true, ""},
        {"wireless wanted",
         {iface("eth0", {home}), iface("wlan0", {wifi})},
         {},
         false,
         "192.168.8.9"},
        {"chinese wireless name", {iface("无线网络连接", {wifi})}, {}, false, "192.168.8.9"},
        {"vpn skipped", {iface("wlan-vpn", {wifi})}, {}, false, ""},
        {"the default route's interface, whatever its name",
         {iface("dummy0", {home}), iface("veth-a", {office})},
         routes({"veth-a"}),
         false,
         "10.1.2.3"},
        {"the default route's interface before the wanted kind",
         {iface("wlan0", {wifi}), iface("enp3s0", {hotspot})},
         routes({"enp3s0"}),
         false,
         "172.20.10.4"},
        {"default route without a private address: the wanted kind",
         {iface("ppp0", {outside}), iface("wlan0", {wifi})},
         routes({"ppp0"}),
         false,
         "192.168.8.9"},
        {"default route on a down interface: the next one",
         {iface("eth0", {home}, false), iface("eth1", {office})},
         routes({"eth0", "eth1"}),
         true,
         "10.1.2.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CastReceiverControl::localIpFrom(c.interfaces, c.defaultRoutes, c.ethernet),
                  c.expected);
    }
}

}  // namespace
