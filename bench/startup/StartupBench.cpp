// Start-up benchmark of ozracast (offscreen, private sandboxes), against a
// minimal Qt Widgets program (bench_minimal_qt) started the same way in the
// same run, in interleaved rounds (median):
//   cold start:  from the launch to the first turn of the event loop (the
//                log line's own millisecond stamp; the peer prints its
//                clock at the same point), without and with a stored
//                account (a settings file with a signed-in user, which
//                starts the receivers at start-up);
//   shown:       from the launch to the main window shown ("BOOT: after
//                show000", which every build logs);
//   hand-over:   a second launch without arguments, from its start until
//                it exits 0 (the peer constructs its application and exits).
//
// With --baseline, an earlier build of the program (its ozracast binary)
// runs as a third contender in the same rounds, started the same way, and
// the shown figure is also given against it.
//
//   startup_bench [rounds] [--baseline <older ozracast>]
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
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "bench/support/Interleaved.h"
#include "bench/support/LogLines.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::Sandbox;

const QString kLoopLine = QStringLiteral("event loop tick (singleShot 0ms)");
const QString kShownLine = QStringLiteral("BOOT: after show000");

double elapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

QString minimalProgram() {
    return Sandbox::buildFolder() + QStringLiteral("/bench_minimal_qt");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rounds = 5;
    QString baseline;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--baseline") == 0 && i + 1 < argc) {
            baseline = QString::fromLocal8Bit(argv[++i]);
        } else {
            rounds = std::max(1, atoi(argv[i]));
        }
    }
    bool failed = false;

    bench::Contender cold{"ozracast", {}, {}};
    bench::Contender shown{"ozracast", {}, {}};
    bench::Contender handOver{"ozracast", {}, {}};
    cold.round = [&]() -> double {
        Sandbox sandbox;
        const qint64 launchedAt = QDateTime::currentMSecsSinceEpoch();
        QProcess* primary = sandbox.launch();
        if (!sandbox.waitForLog(kLoopLine, 1, 30000)) {
            std::fprintf(stderr, "ozracast did not reach its event loop\n");
            failed = true;
            return 0.0;
        }
        const double coldMs =
            static_cast<double>(bench::logLineTime(sandbox.log(), kLoopLine) - launchedAt);
        shown.figures.push_back(
            static_cast<double>(bench::logLineTime(sandbox.log(), kShownLine) - launchedAt));
        // The hand-over meets a settled instance: the start-up schedule has
        // run.
        sandbox.waitForLog(QStringLiteral("1000 ms: phone-app link request"), 1, 30000);
        std::vector<double> times;
        for (int j = 0; j < 3; ++j) {
            QElapsedTimer timer;
            timer.start();
            QProcess* second = sandbox.launch();
            if (!Sandbox::waitForExit(second, 30000) || second->exitCode() != 0) {
                std::fprintf(stderr, "second launch did not hand over\n");
                failed = true;
                break;
            }
            times.push_back(elapsedMs(timer));
        }
        handOver.figures.push_back(bench::median(times));
        ::kill(static_cast<pid_t>(primary->processId()), SIGKILL);
        return coldMs;
    };

    bench::Contender coldAccount{"ozracast with a stored account", {}, {}};
    coldAccount.round = [&]() -> double {
        Sandbox sandbox;
        QDir().mkpath(QFileInfo(sandbox.settingsPath()).absolutePath());
        QFile settings(sandbox.settingsPath());
        if (!settings.open(QIODevice::WriteOnly) ||
            settings.write("[UserInfo]\nemail=bench@example.com\nnickname=bench\n"
                           "userid=1\ntoken=bench-token\n") < 0) {
            std::fprintf(stderr, "the stored account could not be written\n");
            failed = true;
            return 0.0;
        }
        settings.close();
        const qint64 launchedAt = QDateTime::currentMSecsSinceEpoch();
        QProcess* primary = sandbox.launch();
        if (!sandbox.waitForLog(kLoopLine, 1, 30000)) {
            std::fprintf(stderr, "ozracast with an account did not reach its event loop\n");
            failed = true;
            return 0.0;
        }
        const double coldMs =
            static_cast<double>(bench::logLineTime(sandbox.log(), kLoopLine) - launchedAt);
        ::kill(static_cast<pid_t>(primary->processId()), SIGKILL);
        return coldMs;
    };

    bench::Contender minimalCold{"minimal Qt program", {}, {}};
    bench::Contender minimalExit{"minimal Qt program", {}, {}};
    minimalCold.round = [&]() -> double {
        Sandbox sandbox;  // the same environment as ozracast's launches
        QProcess process;
        process.setProcessEnvironment(sandbox.environment());
        const qint64 launchedAt = QDateTime::currentMSecsSinceEpoch();
        process.start(minimalProgram(), {});
        if (!process.waitForFinished(30000)) {
            failed = true;
            return 0.0;
        }
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("ready (\\d+)"))
                .match(QString::fromLatin1(process.readAllStandardOutput()));
        if (!match.hasMatch()) {
            std::fprintf(stderr, "bench_minimal_qt did not start\n");
            failed = true;
            return 0.0;
        }
        std::vector<double> times;
        for (int j = 0; j < 3; ++j) {
            QProcess exiting;
            exiting.setProcessEnvironment(sandbox.environment());
            QElapsedTimer timer;
            timer.start();
            exiting.start(minimalProgram(), {QStringLiteral("--exit")});
            if (!exiting.waitForFinished(30000) || exiting.exitCode() != 0) {
                failed = true;
                break;
            }
            times.push_back(elapsedMs(timer));
        }
        minimalExit.figures.push_back(bench::median(times));
        return static_cast<double>(match.captured(1).toLongLong() - launchedAt);
    };

    bench::Contender earlier{"the earlier build", {}, {}};
    earlier.round = [&]() -> double {
        Sandbox sandbox;
        const QString program = sandbox.appFolder() + QStringLiteral("/ozracast");
        if (!QFile::remove(program) || !QFile::copy(baseline, program)) {
            std::fprintf(stderr, "the earlier build could not be put in place\n");
            failed = true;
            return 0.0;
        }
        const qint64 launchedAt = QDateTime::currentMSecsSinceEpoch();
        QProcess* primary = sandbox.launch();
        if (!sandbox.waitForLog(kLoopLine, 1, 30000)) {
            std::fprintf(stderr, "the earlier build did not reach its event loop\n");
            failed = true;
            return 0.0;
        }
        const double shownMs =
            static_cast<double>(bench::logLineTime(sandbox.log(), kShownLine) - launchedAt);
        ::kill(static_cast<pid_t>(primary->processId()), SIGKILL);
        return shownMs;
    };

    std::vector<bench::Contender*> contenders{&cold, &coldAccount, &minimalCold};
    if (!baseline.isEmpty()) {
        contenders.push_back(&earlier);
    }
    bench::runInterleaved(contenders, rounds);
    if (failed) {
        return 1;
    }
    std::printf("startup_bench: median of %d interleaved rounds\n", rounds);
    bench::printRatio("cold start to the event loop", cold.median(), minimalCold.name,
                      minimalCold.median(), "ms");
    bench::printRatio("cold start to the event loop with a stored account", coldAccount.median(),
                      minimalCold.name, minimalCold.median(), "ms");
    bench::printRatio("cold start to the shown main window", shown.median(), minimalCold.name,
                      minimalCold.median(), "ms");
    if (!baseline.isEmpty()) {
        bench::printRatio("cold start to the shown main window", shown.median(), earlier.name,
                          earlier.median(), "ms");
    }
    bench::printRatio("second launch: hand-over and exit", handOver.median(), minimalExit.name,
                      minimalExit.median(), "ms");
    return 0;
}
