// The orderly quit of the whole program while every receiver runs. The
// program runs as installed (everything an install puts beside it, its own
// configuration) with a stored account inside a network namespace the test
// makes, so the Android Wi-Fi receivers, the discovery beacon, the AirPlay
// receiver and its responder host all run. A termination signal takes the
// close button's road (stage one hides the program for its 3000 ms, then
// everything stops); the process must end within that stage plus a bound
// that a loaded two-core machine keeps, the responder host must be gone with
// it, and a second start in the same place must come up the same way and
// quit the same way.

#include <csignal>
#include <iostream>

#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include "bench/support/LogLines.h"
#include "mdns/tests/NetnsHarness.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::ensureCoreApplication;
using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;

constexpr qint64 kHiddenStageMs = 3000;
// The goal is the hidden stage plus 1000 ms; the assertion leaves room for
// a loaded two-core machine and still catches the seconds the stop used to
// wait for a responder that had already gone.
constexpr qint64 kQuitBoundMs = kHiddenStageMs + 3000;

const QString kAirPlayListening = QStringLiteral("开始监听苹果无线投屏...");
const QString kResponderStarted = QStringLiteral("Responder host started, pid=");
const QString kFinal =
    QStringLiteral("Final shutdown cleanup complete; quitting application event loop");

// Whether a process of `pid` exists and is not a zombie waiting for its
// parent.
bool processAlive(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

// The live processes that run this executable (by the path of their image).
QList<qint64> processesOf(const QString& executable) {
    QList<qint64> found;
    const QString target = QFileInfo(executable).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) {
            continue;
        }
        const QString image = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (!image.isEmpty() && image == target && processAlive(pid)) {
            found.append(pid);
        }
    }
    return found;
}

// Whether the process listens on TCP `port` in its own network namespace.
bool listensOn(qint64 pid, quint16 port) {
    const QString wanted = QStringLiteral(":%1 ").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const char* table : {"tcp", "tcp6"}) {
        QFile file(QStringLiteral("/proc/%1/net/%2").arg(pid).arg(QLatin1String(table)));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && QString::fromLatin1(fields[1] + ' ').endsWith(wanted) &&
                fields[3] == "0A") {
                return true;
            }
        }
    }
    return false;
}

qint64 responderPid(const QString& log, int run) {
    const QRegularExpression pattern(QRegularExpression::escape(kResponderStarted) +
                                     QStringLiteral("\\s*(\\d+)"));
    QRegularExpressionMatchIterator it = pattern.globalMatch(log);
    qint64 pid = 0;
    for (int i = 0; i < run && it.hasNext(); ++i) {
        pid = it.next().captured(1).toLongLong();
    }
    return pid;
}

TEST(OzracastQuitE2eTest, SignedInWithEveryReceiverQuitsWithinTheHiddenStageAndStartsAgain) {
    ensureCoreApplication();
    for (const char* needed : {"morvane_mdns", "libMorvaneDnsResponder.so", "libMorvaneMic.so"}) {
        ASSERT_TRUE(
            QFile::exists(Sandbox::buildFolder() + QLatin1Char('/') + QLatin1String(needed)))
            << needed << " is not built";
    }
    mdnstest::NamespacePair network;
    if (!network.ok()) {
        GTEST_FAIL() << "network namespaces cannot be created here";
    }
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.copyInstalledCompanions());
    ASSERT_TRUE(sandbox.writeSignedInSettings());
    sandbox.setNetworkNamespace(QString::fromStdString(network.a()));
    const QString responderProgram = sandbox.appFolder() + QStringLiteral("/morvane_mdns");
    const quint16 androidVideoPort = 3299;  // the installed configuration's

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run == 1 ? "first start" : "second start after the orderly quit");
        QProcess* program = sandbox.launch();
        ASSERT_TRUE(sandbox.waitForLog(kAirPlayListening, run, 60000))
            << sandbox.log().toStdString();
        ASSERT_TRUE(sandbox.waitForLog(kResponderStarted, run, 30000));
        const qint64 responder = responderPid(sandbox.log(), run);
        ASSERT_GT(responder, 0);
        ASSERT_TRUE(processAlive(responder));
        const qint64 pid = program->processId();
        ASSERT_TRUE(waitWhilePumping([&] { return listensOn(pid, androidVideoPort); }, 30000))
            << "the Android Wi-Fi receiver does not listen";
        ASSERT_EQ(processesOf(responderProgram), QList<qint64>{responder});

        QElapsedTimer quitting;
        quitting.start();
        const qint64 signalledAt = QDateTime::currentMSecsSinceEpoch();
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
        ASSERT_TRUE(Sandbox::waitForExit(program, 60000)) << "the program did not end";
        const qint64 quitMs = quitting.elapsed();
        const qint64 endedAt = QDateTime::currentMSecsSinceEpoch();
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);

        const QString log = sandbox.log();
        const QString runLog = log.mid(log.lastIndexOf(kResponderStarted));
        const qint64 stageTwoAt =
            bench::logLineTime(runLog, QStringLiteral("[shell/shutdown] stage two: stopping"));
        const qint64 finalAt = bench::logLineTime(runLog, kFinal);
        std::cout << "run " << run << ": signal to the end of the process " << quitMs
                  << " ms (goal " << kHiddenStageMs + 1000 << " ms): to stage two "
                  << stageTwoAt - signalledAt << " ms, stage two to the final line "
                  << finalAt - stageTwoAt << " ms, the final line to the end " << endedAt - finalAt
                  << " ms" << std::endl;
        RecordProperty(run == 1 ? "quit_ms_first" : "quit_ms_second", std::to_string(quitMs));
        EXPECT_TRUE(runLog.contains(QStringLiteral("mDNS responder process fully stopped")))
            << runLog.toStdString();
        EXPECT_TRUE(runLog.contains(kFinal));
        EXPECT_LT(quitMs, kQuitBoundMs) << runLog.toStdString();

        // The responder host has gone with the program, not after it.
        EXPECT_FALSE(processAlive(responder));
        EXPECT_TRUE(processesOf(responderProgram).isEmpty());
    }
}

}  // namespace
