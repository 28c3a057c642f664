// Start-up benchmark of ozracast (offscreen, private sandboxes):
//   cold start:  process start until the log shows "BOOT: before exec";
//   hand-over:   a second launch without arguments, start until exit 0.
// The reference is the cost of starting and reaping a trivial process
// (/bin/true) in the same run, so the ratio shows what ozracast adds.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include "tests/shell/Sandbox.h"

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double spawnTrueMs() {
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(QStringLiteral("/bin/true"), {});
    process.waitForFinished(10000);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::vector<double> reference;
    std::vector<double> cold;
    std::vector<double> handOver;
    for (int i = 0; i < runs; ++i) {
        reference.push_back(spawnTrueMs());

        shell::testing::Sandbox sandbox;
        QElapsedTimer timer;
        timer.start();
        QProcess* primary = sandbox.launch();
        if (!sandbox.waitForLog(QStringLiteral("BOOT: before exec"), 1, 30000)) {
            std::fprintf(stderr, "primary did not reach its event loop\n");
            return 1;
        }
        cold.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

        // Let the start-up schedule finish so the hand-over meets a settled
        // instance.
        sandbox.waitForLog(QStringLiteral("1000 ms: phone-app link request"), 1, 30000);
        for (int j = 0; j < 3; ++j) {
            timer.restart();
            QProcess* second = sandbox.launch();
            if (!shell::testing::Sandbox::waitForExit(second, 30000) || second->exitCode() != 0) {
                std::fprintf(stderr, "second launch did not hand over\n");
                return 1;
            }
            handOver.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        ::kill(static_cast<pid_t>(primary->processId()), SIGKILL);
    }
    const double ref = median(reference);
    std::printf("startup_bench: %d runs, median milliseconds\n", runs);
    std::printf("  reference (start and reap /bin/true): %8.2f\n", ref);
    std::printf("  cold start to event loop:             %8.2f  (x%.1f reference)\n", median(cold),
                median(cold) / ref);
    std::printf("  second launch hand-over and exit:     %8.2f  (x%.1f reference)\n",
                median(handOver), median(handOver) / ref);
    return 0;
}
