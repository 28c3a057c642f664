#pragma once

#include <functional>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>

namespace shell::testing {

// The one QApplication of a test program (offscreen platform).
inline QApplication& testApp() {
    static int argc = 1;
    static char name[] = "shell-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Runs the event loop until the condition holds or the bound passes.
inline bool waitUntil(const std::function<bool()>& condition, int boundMs = 5000) {
    QDeadlineTimer deadline(boundMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace shell::testing
