// Account and update figures, against the local stand-in of the service on
// loopback:
//
//  1. QR-code login polls while the service never answers the status poll:
//     polls sent per second (beside a service that answers each one at
//     once: the cadence must not change) and the most requests open at a
//     time (bounded by the 10 s transfer time-out: about 11 at one poll a
//     second).
//  2. The installer download (UpdateWorker) of a 100 MiB file: throughput
//     against curl fetching the same file from the same server, and the
//     download's peak memory growth against the file size (it streams, so
//     the growth stays flat).
//
// Interleaved rounds, medians; prints ours, the peer's figure and the ratio.
#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "account/OzraUser.h"
#include "account/QRCodeLoginManager.h"
#include "account/UpdateWorker.h"
#include "bench/support/Interleaved.h"
#include "platform/signature/tests/TestSigner.h"
#include "shell/hub/OzraIntermidate.h"
#include "tools/account_service/LocalAccountService.h"

namespace {

using tools::account::LocalAccountService;

// Longer than the 10 s transfer time-out, so against a hanging service the number of open polls
// can level off before the window ends.
constexpr int kPollWindowMs = 14000;
constexpr qint64 kFileBytes = qint64{100} << 20;

// Resident memory of this process in KiB.
qint64 residentKiB() {
    // This file exists on Linux. Where it cannot be opened the function gives 0, and the growth
    // figures come out as 0 too.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            // A line such as "VmRSS:   5120 kB" loses its six-character label and the padding, and
            // the first word left, 5120, is the result.
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// Runs a nested event loop for the given time, so network replies and timers that live on this
// thread are handled while the caller waits.
void pumpFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct PollRound {
    double pollsPerSecond = 0;
    int mostOpen = 0;
};

// One window of login polls against `service`; the QR reply is scripted.
PollRound pollRound(const QJsonObject& scenario) {
    PollRound round;
    // Declared before the manager, as is the user, so both are destroyed after the manager that
    // works with them.
    LocalAccountService service;
    if (!service.start(scenario)) {
        std::fprintf(stderr, "the local account service could not be started\n");
        // A service that does not start yields a round of zeros, which still enters the medians.
        return round;
    }
    OzraUser user;
    QRCodeLoginManager manager;
    manager.setService(shell::AccountServiceRequests(service.baseUrl(), service.suffix()));
    manager.setUser(&user);
    // No other call here starts the polling; it has to follow from the reply to this request. The
    // clock starts right afterwards, so the window also contains the time taken to fetch the code.
    manager.requestQRCode();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kPollWindowMs) {
        // The open requests are sampled between slices of 50 ms, so a peak shorter than a slice
        // can be missed.
        pumpFor(50);
        round.mostOpen = std::max(round.mostOpen, manager.repliesAlive());
    }
    manager.stopPolling();
    // Counts what reached the service rather than what the manager believes it sent. With 14
    // requests in the 14 s window the rate is 1.0 a second.
    const auto polls = service.requestsTo(QStringLiteral("/v1/CheckStatus")).size();
    round.pollsPerSecond = static_cast<double>(polls) * 1000.0 / kPollWindowMs;
    return round;
}

void pollBench() {
    const QJsonObject qr{{"code", 200001},
                         {"data", QJsonObject{{"uuid", "bench-attempt"},
                                              {"qrcode", "data:image/png;base64,iVBORw0KGgo="}}}};
    // Just the status path hangs. The QR request is still answered, as the login must get that far
    // before it polls.
    const QJsonObject hanging{{"qrcode", qr}, {"hang", QJsonArray{"/v1/CheckStatus"}}};
    const QJsonObject answering{{"qrcode", qr},
                                {"check_status", QJsonArray{QJsonObject{{"code", 200100}}}}};
    std::vector<double> mostOpen;
    bench::Contender ours{"hanging service", [&] {
                              const PollRound round = pollRound(hanging);
                              // Each round yields a single number to the runner, so the second
                              // figure is collected on the side through the captured vector.
                              mostOpen.push_back(round.mostOpen);
                              return round.pollsPerSecond;
                          }};
    bench::Contender peer{"answering service", [&] { return pollRound(answering).pollsPerSecond; }};
    bench::runInterleaved({&ours, &peer}, 3);
    bench::printRatio("login status polls per second", ours.median(), peer.name, peer.median(),
                      "/s");
    // Requests sent in the last 10 s are still open, plus the one sent just as the oldest expires:
    // at a 1000 ms interval, 10000 / 1000 + 1 = 11.
    const double bound = 10000.0 / QRCodeLoginManager::kPollIntervalMs + 1;
    bench::printRatio("status polls open at once against a hanging service (most)",
                      *std::max_element(mostOpen.begin(), mostOpen.end()),
                      "bound of the 10 s time-out", bound, "requests");
}

void downloadBench() {
    // Holds the served file, the signer's files and both downloads, and removes them all when it
    // goes out of scope. It is declared first so that it outlives the service.
    QTemporaryDir dir;
    const QString served = dir.filePath(QStringLiteral("installer"));
    {
        // The inner scope closes the file, and so flushes it, before the service is asked to serve
        // it.
        QFile file(served);
        if (!file.open(QIODevice::WriteOnly)) {
            return;
        }
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i) {
            // The unsigned product wraps modulo 2^32 and its top byte is kept: i = 1 gives 158, i
            // = 2 gives 60. The block thus holds varied bytes instead of zeros.
            block[i] = static_cast<char>((i * 2654435761u) >> 24);
        }
        // One 1 MiB block is written 100 times, so preparing the file does not put 100 MiB into
        // this process's memory before growth is measured.
        for (qint64 written = 0; written < kFileBytes; written += block.size()) {
            file.write(block);
        }
    }
    platform::testing::TestSigner signer(dir.path().toStdString());
    LocalAccountService service;
    // The signer is checked first, and the service is not started when it is invalid.
    if (!signer.valid() ||
        !service.start(
            QJsonObject{{"files", QJsonObject{{"newversion", QJsonObject{{"path", served}}}}},
                        {"signing_key", QString::fromStdString(signer.keyPath())}})) {
        std::fprintf(stderr, "the local account service could not be started\n");
        return;
    }
    const QString url = service.baseUrl() + QStringLiteral("/files/newversion");
    const QString target = dir.filePath(QStringLiteral("newversion.exe"));
    const double mebibytes = static_cast<double>(kFileBytes) / (1 << 20);
    std::vector<double> growth;
    bench::Contender ours{"ours", [&] {
                              const qint64 before = residentKiB();
                              qint64 peak = before;
                              UpdateWorker worker(url, target);
                              QEventLoop loop;
                              // Both signals end the loop, so this flag tells them apart: a
                              // cancelled download scores 0 MiB/s instead of a rate for bytes that
                              // never arrived.
                              bool finished = false;
                              QObject::connect(&worker, &UpdateWorker::downloadFinishedSig, [&] {
                                  finished = true;
                                  loop.quit();
                              });
                              QObject::connect(&worker, &UpdateWorker::downloadCanceledSig, &loop,
                                               &QEventLoop::quit);
                              // Sampled apart from the download's own signals.
                              QTimer sampler;
                              QObject::connect(&sampler, &QTimer::timeout,
                                               [&] { peak = std::max(peak, residentKiB()); });
                              // Fires from the same event loop as the worker's signals, at most
                              // every 10 ms, so a spike between two ticks is not seen.
                              sampler.start(10);
                              QElapsedTimer clock;
                              clock.start();
                              worker.startDownload();
                              loop.exec();
                              const double seconds = clock.nsecsElapsed() / 1e9;
                              // The peak starts at the baseline, so growth cannot be negative.
                              // Dividing KiB by 1024 gives MiB, the unit of the file size it is
                              // printed against.
                              growth.push_back(static_cast<double>(peak - before) / 1024.0);
                              return finished ? mebibytes / seconds : 0.0;
                          }};
    bench::Contender curl{
        "curl", [&] {
            QProcess process;
            QElapsedTimer clock;
            clock.start();
            // With -f curl exits with an error on an HTTP failure status, so an error page is not
            // scored as a download.
            process.start(QStringLiteral("curl"), {"-sf", "-o", dir.filePath("curl-copy"), url});
            // Blocks this thread without running its event loop, so the service must be able to
            // answer independently of it. The limit is five minutes, and the measured time
            // includes starting the process.
            process.waitForFinished(300000);
            const double seconds = clock.nsecsElapsed() / 1e9;
            return process.exitCode() == 0 ? mebibytes / seconds : 0.0;
        }};
    bench::runInterleaved({&ours, &curl}, 5);
    bench::printRatio("installer download throughput (100 MiB, loopback)", ours.median(), curl.name,
                      curl.median(), "MiB/s");
    bench::printRatio("download's peak memory growth against the file size (median)",
                      bench::median(growth), "file", mebibytes, "MiB");
    bench::printRatio("download's peak memory growth against the file size (most)",
                      *std::max_element(growth.begin(), growth.end()), "file", mebibytes, "MiB");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    OzraIntermidate hub;
    // Installed before either benchmark creates account objects and cleared again before the hub
    // goes out of scope. Passing both "only" options skips both benchmarks.
    setOzraHub(&hub);
    const QStringList arguments = app.arguments();
    if (!arguments.contains(QStringLiteral("--download-only"))) {
        pollBench();
    }
    if (!arguments.contains(QStringLiteral("--polls-only"))) {
        downloadBench();
    }
    setOzraHub(nullptr);
    return 0;
}
