/*
 * Runs the program's exit as a chain of guarded steps on one event loop. Closing hides the program
 * and arms a timer; until it fires, a cancel restores everything, and afterwards the final stage
 * cannot be turned back. The final stage never blocks: finishShutdown returns while something
 * still runs and is entered again when that thing ends, with once-only flags keeping earlier steps
 * from repeating. The flags requested_, started_ and complete_ decide which calls still have an
 * effect, so late or repeated calls fall through.
 */
#include "shell/shutdown/StagedShutdown.h"

#include <QApplication>
#include <QDebug>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "shell/hub/ProcessValues.h"

namespace shell {
namespace {

constexpr int kStageOneWaitMs = 3000;

const char* parentName(const QThread* thread) {
    return thread->parent() != nullptr ? thread->parent()->metaObject()->className()
                                       : "<no parent>";
}

}  // namespace

StagedShutdown::StagedShutdown(QWidget& window, Steps steps, QObject* parent)
    : QObject(parent), window_(window), steps_(std::move(steps)) {
}

void StagedShutdown::addWaiter(const QString& what, std::function<bool()> running) {
    waiters_.push_back(Waiter{what, std::move(running)});
}

void StagedShutdown::closeWindow() {
    if (requested_) {
        return;
    }
    requested_ = true;
    started_ = false;
    mainPopupOpen() = false;
    // With the windows hidden, Qt could otherwise end the event loop when the last one closes,
    // before the final stage has run.
    QApplication::setQuitOnLastWindowClosed(false);
    if (steps_.hideProgram) {
        steps_.hideProgram();
    }
    qInfo().noquote() << "[shell/shutdown] stage one: hidden, final shutdown in 3000 ms";
    QTimer::singleShot(kStageOneWaitMs, this, [this] {
        if (requested_ && !started_) {
            beginFinalShutdown();
        }
    });
}

bool StagedShutdown::cancelPendingShutdown() {
    // Only the span between the request and the start of stage two can be undone; once the
    // receivers are being stopped, the caller gets false.
    if (!requested_ || started_ || complete_) {
        return false;
    }
    requested_ = false;
    shutdownInProgress() = false;
    mainPopupOpen() = false;
    QApplication::setQuitOnLastWindowClosed(true);
    qInfo() << "Pending final shutdown cancelled by a new launch request";
    if (steps_.showProgram) {
        steps_.showProgram();
    }
    return true;
}

void StagedShutdown::beginFinalShutdown() {
    if (!requested_ || started_ || complete_) {
        return;
    }
    started_ = true;
    shutdownInProgress() = true;
    qInfo().noquote() << "[shell/shutdown] stage two: stopping";
    if (steps_.dropNotices) {
        steps_.dropNotices();
    }
    if (steps_.stopReceivers) {
        steps_.stopReceivers();
    }
    finishShutdown();
}

bool StagedShutdown::waitOwnedThreads() {
    bool running = false;
    QSet<QThread*> seen;
    for (QThread* thread : window_.findChildren<QThread*>()) {
        if (seen.contains(thread) || thread == QThread::currentThread()) {
            continue;
        }
        seen.insert(thread);
        // Connected before isRunning is asked, so a thread ending between the two lines still
        // leads back to finishShutdown. The unique connection keeps repeated passes from adding a
        // second call for the same thread.
        connect(thread, &QThread::finished, this, &StagedShutdown::finishShutdown,
                Qt::UniqueConnection);
        if (thread->isRunning()) {
            thread->requestInterruption();
            thread->quit();
            qInfo() << "等待主窗口所属线程完成清理:" << parentName(thread) << thread;
            running = true;
        }
    }
    return running;
}

void StagedShutdown::waitOwnedThreadsBeforeDestroy() {
    for (QThread* thread : window_.findChildren<QThread*>()) {
        if (thread != QThread::currentThread() && thread->isRunning()) {
            qWarning() << "析构前等待仍在运行的所属线程:" << parentName(thread) << thread;
            thread->requestInterruption();
            thread->quit();
            // Blocks with no time limit, so each thread must react to the interruption request or
            // to quit() for this to return. The current thread is left out because it cannot wait
            // for itself.
            thread->wait();
        }
    }
}

void StagedShutdown::finishShutdown() {
    // Only the second stage leads here; a thread that ends earlier changes
    // nothing.
    if (complete_ || !started_) {
        return;
    }
    if (!threadsStoppedOnce_) {
        // Set before the call, so an entry made from within stopOnce does not run it a second
        // time.
        threadsStoppedOnce_ = true;
        if (steps_.stopOnce) {
            steps_.stopOnce();
        }
    }
    // The first waiter still running ends this pass. With two waiters and the first running, the
    // second is not asked and no window thread is told to quit; the first one's end enters again,
    // skips stopOnce and goes on to the second.
    for (const Waiter& waiter : waiters_) {
        if (waiter.running && waiter.running()) {
            qInfo().noquote() << "[shell/shutdown] waiting for" << waiter.what << "to end";
            return;
        }
    }
    if (waitOwnedThreads()) {
        return;
    }
    if (!responderStoppedOnce_) {
        responderStoppedOnce_ = true;
        // A missing step counts as a success. A failed stop is only logged, so it cannot hold up
        // the exit.
        if (!steps_.stopResponderHost || steps_.stopResponderHost()) {
            qInfo() << "mDNS responder process fully stopped";
        } else {
            qWarning() << "mDNS responder did not complete normal shutdown; the kill-on-close "
                          "job remains as the final guard";
        }
    }
    if (steps_.saveSettings) {
        steps_.saveSettings();
    }
    // Set before the window closes, so a finished signal that is still queued returns at the top
    // instead of saving and quitting again.
    complete_ = true;
    window_.close();
    qInfo() << "Final shutdown cleanup complete; quitting application event loop";
    QCoreApplication::quit();
}

}  // namespace shell
