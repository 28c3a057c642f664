#include "receivers/androidwifi/ConnectionThreads.h"

#include <QDebug>
#include <QMetaObject>

namespace receivers {

int ConnectionThreads::running() const {
    int n = 0;
    for (const Entry& e : entries_) {
        if (!e.thread.isNull() && e.thread->isRunning()) {
            ++n;
        }
    }
    return n;
}

void ConnectionThreads::closeAll(const QString& slowWarning) {
    // Blocking queued call: a handler's thread runs its own event loop and
    // never waits for the server's thread, so it cannot deadlock.
    for (const Entry& e : entries_) {
        if (!e.handler.isNull() && !e.thread.isNull() && e.thread->isRunning()) {
            QMetaObject::invokeMethod(e.handler.data(), "closeServerSocket",
                                      Qt::BlockingQueuedConnection);
        }
    }
    for (const Entry& e : entries_) {
        if (!e.thread.isNull() && e.thread->isRunning()) {
            e.thread->quit();
        }
    }
    for (const Entry& e : entries_) {
        if (!e.thread.isNull() && e.thread->isRunning() && !e.thread->wait(3000)) {
            qWarning().noquote() << slowWarning;
        }
    }
}

}  // namespace receivers
