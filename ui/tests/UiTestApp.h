#pragma once

#include <functional>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>

#include "shell/hub/OzraIntermidate.h"

namespace uitest {

// The one QApplication of a ui test program (offscreen platform).
inline QApplication& app() {
    static int argc = 1;
    static char name[] = "ui-test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *application;
}

// Runs the event loop until the condition holds or the bound passes.
inline bool waitUntil(const std::function<bool()>& condition, int boundMs = 10000) {
    QDeadlineTimer deadline(boundMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A process-wide hub for one test, removed at its end.
class HubScope {
public:
    HubScope() {
        app();
        setOzraHub(&hub);
    }
    ~HubScope() { setOzraHub(nullptr); }
    HubScope(const HubScope&) = delete;
    HubScope& operator=(const HubScope&) = delete;
    OzraIntermidate hub;
};

}  // namespace uitest
