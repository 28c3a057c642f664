// Start-up benchmark of ozracast (offscreen, private sandboxes), against a
// minimal Qt Widgets program (bench_minimal_qt) started the same way in the
// same run, in interleaved rounds (median):
//   cold start:  from the launch to the first turn of the event loop (the
//                log line's own millisecond stamp; the peer prints its
//                clock at the same point);
//   hand-over:   a second launch without arguments, from its start until
//                it exits 0 (the peer constructs its application and exits).
//
//   startup_bench [rounds]
#include <algorithm>
#include <cstdio>
#include <vector>

#include <signal.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include "bench/support/Interleaved.h"
#include "tests/shell/Sandbox.h"

namespace {

using shell::testing::Sandbox;

const QString kLoopLine = QStringLiteral("event loop tick (singleShot 0ms)");

// Milliseconds since the epoch of the first log line holding `text`; -1
// when there is none.
qint64 logLineTime(const QString& log, const QString& text) {
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        if (line.contains(text)) {
            const QDateTime time =
                QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
            return time.isValid() ? time.toMSecsSinceEpoch() : -1;
        }
    }
    return -1;
}

double elapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

QString minimalProgram() {
    return Sandbox::buildFolder() + QStringLiteral("/bench_minimal_qt");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    bool failed = false;

    bench::Contender cold{"ozracast", {}, {}};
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
            static_cast<double>(logLineTime(sandbox.log(), kLoopLine) - launchedAt);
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

    bench::runInterleaved({&cold, &minimalCold}, rounds);
    if (failed) {
        return 1;
    }
    std::printf("startup_bench: median of %d interleaved rounds\n", rounds);
    bench::printRatio("cold start to the event loop", cold.median(), minimalCold.name,
                      minimalCold.median(), "ms");
    bench::printRatio("second launch: hand-over and exit", handOver.median(), minimalExit.name,
                      minimalExit.median(), "ms");
    return 0;
}
