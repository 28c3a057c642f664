// The start-up bench's peer: the smallest Qt Widgets program that does what
// a program's start must do, a window shown and the event loop running.
//
//   bench_minimal_qt            prints "ready <ms since the epoch>" at the
//                               first turn of the event loop, then exits
//   bench_minimal_qt --exit     constructs the application and exits
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--exit") == 0) {
        return 0;
    }
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("ready"), &window));
    window.resize(640, 480);
    window.show();
    QTimer::singleShot(0, [] {
        std::printf("ready %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}
