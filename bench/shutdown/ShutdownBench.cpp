// Shutdown benchmark of ozracast (offscreen, private sandboxes), in
// interleaved rounds (median):
//   ours:  ozracast signed in, so every receiver of the build runs (the
//          Android Wi-Fi video and audio servers, the discovery beacon, the
//          frame-rate counter); two termination signals (SIGTERM, then
//          SIGINT: the second skips the 3000 ms grace of the first stage),
//          then the time until the process has ended after its orderly
//          final stage;
//   idle:  the same program without an account (no receivers), the same
//          way, for what the receivers add;
//   peer:  a minimal Qt Widgets program (bench_minimal_qt --until-term)
//          that quits its event loop on the signal.
// The time inside the program from stage two to the quit is printed too
// (the log lines' own stamps).
//
//   shutdown_bench [rounds] [--no-discovery]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <signal.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "bench/support/Interleaved.h"
#include "bench/support/LogLines.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::Sandbox;

const QString kFinalLine =
    QStringLiteral("Final shutdown cleanup complete; quitting application event loop");
const QString kStageTwoLine = QStringLiteral("[shell/shutdown] stage two: stopping");

double elapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

bool waitFinished(QProcess* process) {
    return shell::testing::waitWhilePumping(
        [process] { return process->state() == QProcess::NotRunning; }, 30000);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rounds = 5;
    bool discovery = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-discovery") == 0) {
            discovery = false;
        } else {
            rounds = std::max(1, atoi(argv[i]));
        }
    }
    bool failed = false;
    std::vector<double> insideMs;

    // One run of the program: signed in or not; the figure is the time from
    // the first signal to the end of the process.
    auto ozracastRound = [&](bool signedIn) -> double {
        Sandbox sandbox;
        const quint16 video = shell::testing::freeTcpPort();
        const quint16 audio = shell::testing::freeTcpPort();
        const quint16 http = shell::testing::freeTcpPort();
        sandbox.writeConfig(QStringLiteral("[Receivers]\ndiscovery=%1\nandroidVideoPort=%2\n"
                                           "androidAudioPort=%3\ndiscoveryHttpPort=%4\n")
                                .arg(discovery ? QStringLiteral("true") : QStringLiteral("false"))
                                .arg(video)
                                .arg(audio)
                                .arg(http)
                                .toUtf8());
        if (signedIn) {
            QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
            QFile ini(sandbox.settingsPath());
            ini.open(QIODevice::WriteOnly);
            ini.write("[UserInfo]\nemail=bench@example.test\nuserid=u-bench\n");
        }
        QProcess* program = sandbox.launch();
        // Settled: the start-up schedule has run, and the receivers listen.
        if (!sandbox.waitForLog(QStringLiteral("1000 ms: phone-app link request"), 1, 30000) ||
            (signedIn && !shell::testing::waitWhilePumping(
                             [&] {
                                 return shell::testing::tcpPortListening(video) &&
                                        shell::testing::tcpPortListening(audio);
                             },
                             30000))) {
            std::fprintf(stderr, "ozracast did not settle\n");
            failed = true;
            return 0.0;
        }
        const auto pid = static_cast<pid_t>(program->processId());
        QElapsedTimer timer;
        timer.start();
        ::kill(pid, SIGTERM);
        ::kill(pid, SIGINT);
        if (!waitFinished(program) || !sandbox.log().contains(kFinalLine)) {
            std::fprintf(stderr, "ozracast did not shut down the orderly way\n");
            failed = true;
            return 0.0;
        }
        const double ms = elapsedMs(timer);
        if (signedIn) {
            const QString log = sandbox.log();
            insideMs.push_back(static_cast<double>(bench::logLineTime(log, kFinalLine) -
                                                   bench::logLineTime(log, kStageTwoLine)));
        }
        return ms;
    };
    bench::Contender ours{"ozracast", [&] { return ozracastRound(true); }, {}};
    bench::Contender idle{"ozracast without receivers", [&] { return ozracastRound(false); }, {}};
    bench::Contender peer{"minimal Qt program", {}, {}};
    peer.round = [&]() -> double {
        Sandbox sandbox;
        QProcess process;
        process.setProcessEnvironment(sandbox.environment());
        process.start(Sandbox::buildFolder() + QStringLiteral("/bench_minimal_qt"),
                      {QStringLiteral("--until-term")});
        if (!shell::testing::waitWhilePumping(
                [&] {
                    return process.bytesAvailable() > 0 || process.state() == QProcess::NotRunning;
                },
                30000) ||
            !process.readAllStandardOutput().startsWith("ready")) {
            std::fprintf(stderr, "bench_minimal_qt did not start\n");
            failed = true;
            return 0.0;
        }
        QElapsedTimer timer;
        timer.start();
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!waitFinished(&process) || process.exitCode() != 0) {
            failed = true;
            return 0.0;
        }
        return elapsedMs(timer);
    };

    bench::runInterleaved({&ours, &idle, &peer}, rounds);
    if (failed) {
        return 1;
    }
    std::printf("shutdown_bench: median of %d interleaved rounds (discovery beacon %s)\n", rounds,
                discovery ? "on" : "off");
    bench::printRatio("termination to process end, all receivers running", ours.median(), peer.name,
                      peer.median(), "ms");
    bench::printRatio("termination to process end, all receivers running", ours.median(), idle.name,
                      idle.median(), "ms");
    std::printf("inside the program, stage two to the quit: %.3f ms\n", bench::median(insideMs));
    return 0;
}
