// The start-up bench's peer: the smallest Qt Widgets program that does what
// a program's start must do, a window shown and the event loop running.
//
//   bench_minimal_qt            prints "ready <ms since the epoch>" at the
//                               first turn of the event loop, then exits
//   bench_minimal_qt --exit     constructs the application and exits
//   bench_minimal_qt --until-term
//                               prints "ready" once the window is shown and
//                               the loop runs, then quits the loop orderly
//                               on SIGTERM (the shutdown bench's peer)
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTimer>

namespace {

int termPipe[2] = {-1, -1};

void onTerm(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(termPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--exit") == 0) {
        return 0;
    }
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("ready"), &window));
    window.resize(640, 480);
    window.show();
    const bool untilTerm = argc > 1 && std::strcmp(argv[1], "--until-term") == 0;
    std::unique_ptr<QSocketNotifier> term;
    if (untilTerm) {
        if (::pipe(termPipe) != 0) {
            return 1;
        }
        std::signal(SIGTERM, onTerm);
        term = std::make_unique<QSocketNotifier>(termPipe[0], QSocketNotifier::Read);
        QObject::connect(term.get(), &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    }
    QTimer::singleShot(0, [untilTerm] {
        std::printf("ready %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
        if (!untilTerm) {
            QCoreApplication::quit();
        }
    });
    return app.exec();
}
