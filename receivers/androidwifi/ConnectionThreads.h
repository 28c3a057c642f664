#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

// The per-connection threads of one Android Wi-Fi server: every accepted
// connection gets a handler object running on a thread of its own, which
// ends when the handler reports the end of its stream.
//
// Threads: the owning server's thread (the GUI thread) only.
namespace receivers {

class ConnectionThreads {
public:
    // Moves `handler` to a new thread named `threadName`, calls `startSlot`
    // when the thread starts and quits the thread on `finishedSignal`; the
    // thread and the handler delete themselves when the thread ends. `owner`
    // is the context of the bookkeeping connection (the server).
    template <typename Handler, typename StartSlot, typename FinishedSignal>
    void start(QObject* owner, const QString& threadName, Handler* handler, StartSlot startSlot,
               FinishedSignal finishedSignal) {
        auto* thread = new QThread();
        thread->setObjectName(threadName);
        handler->moveToThread(thread);
        entries_.append(Entry{thread, handler});
        QObject::connect(thread, &QThread::started, handler, startSlot);
        QObject::connect(handler, finishedSignal, thread, &QThread::quit);
        QObject::connect(thread, &QThread::finished, handler, &QObject::deleteLater);
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        QObject::connect(thread, &QThread::finished, owner, [this, thread] {
            entries_.removeIf(
                [thread](const Entry& e) { return e.thread.isNull() || e.thread == thread; });
            if (ended_) {
                ended_();
            }
        });
        thread->start(QThread::InheritPriority);
    }

    // Called (on the owner's thread) after a connection's thread has ended
    // and left the list.
    void setEndedCallback(std::function<void()> ended) { ended_ = std::move(ended); }

    // Threads still running.
    int running() const;

    // Asks every handler to close its socket (its "closeServerSocket" slot),
    // quits every thread and waits up to 3000 ms for each; logs
    // `slowWarning` for a thread that does not end in time.
    void closeAll(const QString& slowWarning);

private:
    struct Entry {
        QPointer<QThread> thread;
        QPointer<QObject> handler;
    };
    QList<Entry> entries_;
    std::function<void()> ended_;
};

}  // namespace receivers
