// The Wi-Fi row of the main window through the real program, with
// NetworkManager played by a stand-in on a private bus (the program's
// system bus through DBUS_SYSTEM_BUS_ADDRESS): a NetworkManager whose
// connection objects never answer holds neither the window nor its
// language change at start, and the row fills once the stand-in answers;
// without NetworkManager the row still comes from the kernel as before.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "platform/net/tests/NetworkManagerStandIn.h"
#include "shell/tests/TestApp.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using platform::testing::NetworkManagerStandIn;
using shell::testing::Sandbox;

const QString kShown = QStringLiteral("[shell/window] main window shown");
const QString kRow = QStringLiteral("[shell/mainwindow] network row:");

// Settings that apply an interface language at start (a language change
// of the window while it is built).
bool writeLanguage(const Sandbox& sandbox) {
    QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
    QFile ini(sandbox.settingsPath());
    return ini.open(QIODevice::WriteOnly) && ini.write("[CacheInfo]\nlastlanguage=0\n") > 0;
}

bool machineHasWirelessInterface() {
    for (const QFileInfo& entry :
         QDir(QStringLiteral("/sys/class/net"))
             .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        if (QFileInfo::exists(entry.filePath() + QStringLiteral("/wireless"))) {
            return true;
        }
    }
    return false;
}

// 80 active connections; every call to one of them waits for the program's
// time-out (500 ms) while the stand-in holds them, about 40 s for the whole
// chain. The last connection is the Wi-Fi one.
NetworkManagerStandIn::Objects hangingNetwork() {
    NetworkManagerStandIn::Objects objects = NetworkManagerStandIn::manyConnections(80);
    const QString last = QString::fromLatin1(NetworkManagerStandIn::kConnectionPrefix) + "80";
    objects[last] = NetworkManagerStandIn::active("802-11-wireless", 2, "profile",
                                                  "/org/freedesktop/NetworkManager/AccessPoint/3");
    objects[QStringLiteral("/org/freedesktop/NetworkManager/AccessPoint/3")] =
        NetworkManagerStandIn::accessPoint(QByteArrayLiteral("Caf\xc3\xa9 Net"));
    return objects;
}

TEST(WifiNameLaunch, AHangingNetworkManagerHoldsNeitherTheWindowNorItsRow) {
    shell::testing::testApp();
    platform::testing::PrivateBus bus;
    ASSERT_TRUE(bus.start()) << "dbus-daemon";
    NetworkManagerStandIn standIn;
    ASSERT_TRUE(standIn.serve(bus.address(), hangingNetwork()));
    standIn.holdPathsUnder(QLatin1String(NetworkManagerStandIn::kConnectionPrefix));

    Sandbox sandbox;
    ASSERT_TRUE(
        sandbox.writeConfig("[Receivers]\ndiscovery=false\nandroidVideoPort=0\n"
                            "androidAudioPort=0\ndiscoveryHttpPort=0\n"));
    ASSERT_TRUE(writeLanguage(sandbox));
    sandbox.setEnvironmentValue(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
    QProcess* program = sandbox.launch();
    ASSERT_TRUE(sandbox.waitForLog(kShown, 1, 30000)) << sandbox.log().toStdString();
    // Shown (its language applied) while the program still asks: the
    // stand-in has not yet had the calls of one whole chain, and the row
    // has no answer.
    EXPECT_GE(standIn.calls(), 1);
    EXPECT_LT(standIn.calls(), 80);
    EXPECT_FALSE(sandbox.log().contains(kRow)) << sandbox.log().toStdString();
    EXPECT_TRUE(sandbox.waitForLog(QStringLiteral("event loop tick"), 1, 30000));

    // The stand-in answers from now on: the same ask goes on to the Wi-Fi
    // connection and the row fills.
    standIn.holdPathsUnder(QString());
    EXPECT_TRUE(sandbox.waitForLog(kRow + QStringLiteral(" Wi-Fi \"Café Net\""), 1, 30000))
        << sandbox.log().toStdString();
    EXPECT_EQ(program->state(), QProcess::Running);
    sandbox.killAll();
    EXPECT_TRUE(Sandbox::waitForExit(program));
}

TEST(WifiNameLaunch, WithoutNetworkManagerTheRowComesFromTheKernel) {
    shell::testing::testApp();
    struct Case {
        const char* name;
        bool bus;  // a bus without NetworkManager, or none at all
    };
    const Case cases[] = {{"a bus without NetworkManager", true}, {"no bus", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::testing::PrivateBus bus;
        Sandbox sandbox;
        QString address = QStringLiteral("unix:path=") + sandbox.tmpFolder() + "/no-bus";
        if (c.bus) {
            ASSERT_TRUE(bus.start()) << "dbus-daemon";
            address = bus.address();
        }
        ASSERT_TRUE(
            sandbox.writeConfig("[Receivers]\ndiscovery=false\nandroidVideoPort=0\n"
                                "androidAudioPort=0\ndiscoveryHttpPort=0\n"));
        sandbox.setEnvironmentValue(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        QProcess* program = sandbox.launch();
        ASSERT_TRUE(sandbox.waitForLog(kShown, 1, 30000)) << sandbox.log().toStdString();
        // The kernel's wireless interfaces answer; this machine's tell no
        // Wi-Fi name unless it has one.
        EXPECT_TRUE(sandbox.waitForLog(
            machineHasWirelessInterface() ? kRow : kRow + " no Wi-Fi name (Ethernet)", 1, 30000))
            << sandbox.log().toStdString();
        sandbox.killAll();
        EXPECT_TRUE(Sandbox::waitForExit(program));
    }
}

}  // namespace
