// Start-up benchmark of ozracast (offscreen, private sandboxes), against a
// minimal Qt Widgets program (bench_minimal_qt) started the same way in the
// same run, in interleaved rounds (median):
//   cold start:  from the launch to the first turn of the event loop (the
//                log line's own millisecond stamp; the peer prints its
//                clock at the same point), without and with a stored
//                account (the settings file and protected-store key that a
//                first run with a signed-in user left behind; the account
//                starts the receivers at start-up);
//   shown:       from the launch to the main window shown ("BOOT: after
//                show000", which every build logs);
//   hand-over:   a second launch without arguments, from its start until
//                it exits 0 (the peer constructs its application and exits).
//
// Every launch of ozracast has everything an install puts beside it (the
// camera library and its registration program, the microphone, responder
// and audio-driver libraries with their host programs, the configuration,
// the translations, the 32-bit twin), as the build lists it. The launches,
// the peer's too, run in a network namespace the bench makes (linked to a
// second one by a veth pair), so that what the installed program announces
// (mDNS, the discovery beacon) and the ports it takes stay inside: needs
// root.
//
// With --baseline, an earlier build of the program (its ozracast binary)
// runs as a further contender in the same rounds, started the same way with
// the stored account, and that figure is also given against it.
//
//   startup_bench [rounds] [--baseline <older ozracast>]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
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
#include "mdns/tests/NetnsHarness.h"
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

QString keyPathOf(const Sandbox& sandbox) {
    return sandbox.environment().value(QStringLiteral("XDG_DATA_HOME")) +
           QStringLiteral("/morvane/protected-store.key");
}

bool writeFile(const QString& path, const QByteArray& contents, QFileDevice::Permissions mode) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(contents) == contents.size() && file.setPermissions(mode);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The network namespace of every launch (set in main).
QString launchNamespace;

// The program as installed: everything an install puts beside it (without
// the translations it would show the Chinese source texts, which a user's
// start does not draw; without the libraries it would skip their loading).
bool installAsInstalled(Sandbox& sandbox) {
    sandbox.setNetworkNamespace(launchNamespace);
    return sandbox.copyInstalledCompanions() &&
           QFile::exists(sandbox.appFolder() + QStringLiteral("/translations")) &&
           QFile::exists(sandbox.appFolder() + QStringLiteral("/libMorvaneMic.so")) &&
           QFile::exists(sandbox.appFolder() + QStringLiteral("/morvane_mdns"));
}

// The settings file and the protected store's key of a signed-in user.
struct StoredAccount {
    QByteArray settings;
    QByteArray key;

    bool placeInto(const Sandbox& sandbox) const {
        return writeFile(sandbox.settingsPath(), settings,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
               writeFile(keyPathOf(sandbox), key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

// A first run with the settings a sign-in writes (plain token), ended the
// orderly way.
std::optional<StoredAccount> storedAccountAfterFirstRun() {
    Sandbox sandbox;
    if (!installAsInstalled(sandbox) ||
        !writeFile(sandbox.settingsPath(),
                   "[UserInfo]\nemail=bench@example.com\nnickname=bench\nuserid=1\n"
                   "token=bench-token\n",
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return std::nullopt;
    }
    QProcess* primary = sandbox.launch();
    if (!sandbox.waitForLog(QStringLiteral("the account token was moved into the protected store"),
                            1, 30000) ||
        !sandbox.waitForLog(QStringLiteral("[shell/startup] 300 ms:"), 1, 30000)) {
        return std::nullopt;
    }
    sandbox.killAll();
    if (primary->state() != QProcess::NotRunning || primary->exitCode() != 0) {
        return std::nullopt;
    }
    StoredAccount stored{readFile(sandbox.settingsPath()), readFile(keyPathOf(sandbox))};
    if (stored.settings.contains("bench-token") || !stored.settings.contains("userid") ||
        stored.key.isEmpty()) {
        std::fprintf(stderr, "the first run left no protected account behind\n");
        return std::nullopt;
    }
    return stored;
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
    const mdnstest::NamespacePair network;
    if (!network.ok()) {
        std::fprintf(stderr, "network namespaces cannot be created here (root is needed)\n");
        return 1;
    }
    launchNamespace = QString::fromStdString(network.a());

    bench::Contender cold{"ozracast", {}, {}};
    bench::Contender shown{"ozracast", {}, {}};
    bench::Contender handOver{"ozracast", {}, {}};
    cold.round = [&]() -> double {
        Sandbox sandbox;
        if (!installAsInstalled(sandbox)) {
            std::fprintf(stderr, "the program's companions could not be installed\n");
            failed = true;
            return 0.0;
        }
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
                std::fprintf(stderr, "second launch did not hand over (exit %d): %s\n%s\n",
                             second->exitCode(),
                             second->readAllStandardError().right(2000).constData(),
                             sandbox.log().right(3000).toLocal8Bit().constData());
                failed = true;
                break;
            }
            times.push_back(elapsedMs(timer));
        }
        handOver.figures.push_back(bench::median(times));
        ::kill(static_cast<pid_t>(primary->processId()), SIGKILL);
        return coldMs;
    };

    // The stored account as the program leaves it after its first run: the
    // sign-in wrote a plain token, the first start moved it into the
    // protected store and the orderly end saved the settings. Every round
    // starts from that file and key, like a user's later starts.
    const std::optional<StoredAccount> stored = storedAccountAfterFirstRun();
    if (!stored) {
        std::fprintf(stderr, "the stored account could not be prepared\n");
        return 1;
    }
    bench::Contender coldAccount{"ozracast with a stored account", {}, {}};
    coldAccount.round = [&]() -> double {
        Sandbox sandbox;
        if (!installAsInstalled(sandbox)) {
            std::fprintf(stderr, "the program's companions could not be installed\n");
            failed = true;
            return 0.0;
        }
        if (!stored->placeInto(sandbox)) {
            std::fprintf(stderr, "the stored account could not be written\n");
            failed = true;
            return 0.0;
        }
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
        sandbox.setNetworkNamespace(launchNamespace);
        QProcess process;
        sandbox.prepareLaunch(process);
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
            sandbox.prepareLaunch(exiting);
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
        if (!installAsInstalled(sandbox)) {
            std::fprintf(stderr, "the program's companions could not be installed\n");
            failed = true;
            return 0.0;
        }
        const QString program = sandbox.appFolder() + QStringLiteral("/ozracast");
        if (!QFile::remove(program) || !QFile::copy(baseline, program) ||
            !stored->placeInto(sandbox)) {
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
        const double coldMs =
            static_cast<double>(bench::logLineTime(sandbox.log(), kLoopLine) - launchedAt);
        ::kill(static_cast<pid_t>(primary->processId()), SIGKILL);
        return coldMs;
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
        bench::printRatio("cold start to the event loop with a stored account",
                          coldAccount.median(), earlier.name, earlier.median(), "ms");
    }
    bench::printRatio("second launch: hand-over and exit", handOver.median(), minimalExit.name,
                      minimalExit.median(), "ms");
    return 0;
}
