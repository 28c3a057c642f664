#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QString>

class QWidget;

namespace shell {

// The program's staged shutdown, so the user sees the window go at once
// while receivers, threads, child processes and devices wind down in order,
// and a new launch in the first seconds brings the same instance back.
//
//   stage one (closeWindow): hide everything, wait 3000 ms; a launch
//     request cancels (cancelPendingShutdown)
//   stage two (beginFinalShutdown): shutdownInProgress set, notices
//     dropped, receivers stopped, then the final stage
//   final stage (finishShutdown, entered again by every waited-for
//     thread's end): the once-only stops, a wait while any waiter or any
//     QThread among the window's children still runs, the responder host
//     stopped once, the settings saved, the window closed, the event loop
//     quit
//
// The window's modules join through the steps and waiters given here; the
// stages themselves keep the order and the once-only rules.
//
// Threads: GUI thread only; the threads' finished signals arrive queued.
class StagedShutdown : public QObject {
    Q_OBJECT

public:
    struct Steps {
        std::function<void()> hideProgram;  // exit dialog, tray icon, main window
        std::function<void()> showProgram;  // the cancelled shutdown's way back
        std::function<void()> dropNotices;  // queue emptied, open dialogs rejected
        std::function<void()> stopReceivers;
        std::function<void()> stopOnce;           // update download, USB, microphone
        std::function<bool()> stopResponderHost;  // true: it ended
        std::function<void()> saveSettings;
    };

    // `window` is the main window: its child QThreads are waited for, and it
    // is closed at the end.
    StagedShutdown(QWidget& window, Steps steps, QObject* parent = nullptr);

    // Something the final stage waits for besides the window's threads
    // (a session thread that belongs to no widget); `running` is asked on
    // every entry, and its end must call finishShutdown().
    void addWaiter(const QString& what, std::function<bool()> running);

    bool requested() const { return requested_; }
    bool started() const { return started_; }
    bool complete() const { return complete_; }

    // Stage one; nothing while a shutdown is pending.
    void closeWindow();
    // A launch request during stage one; false when nothing was cancelled.
    bool cancelPendingShutdown();
    void beginFinalShutdown();
    void finishShutdown();
    // Asks every running child QThread of the window to end (interruption
    // requested, event loop quit), connects its end to the final stage;
    // true while one runs.
    bool waitOwnedThreads();
    // The destructor's unbounded wait for the window's threads.
    void waitOwnedThreadsBeforeDestroy();

private:
    struct Waiter {
        QString what;
        std::function<bool()> running;
    };

    QWidget& window_;
    Steps steps_;
    std::vector<Waiter> waiters_;
    bool requested_ = false;
    bool started_ = false;
    bool complete_ = false;
    bool threadsStoppedOnce_ = false;
    bool responderStoppedOnce_ = false;
};

}  // namespace shell
