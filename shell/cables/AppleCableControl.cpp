/*
 * Runs an iPhone session on a thread of its own and reports its end to the shell. A start creates
 * the manager and the thread, and the thread's start signal begins the session. When the manager
 * finishes, it quits the thread directly and leaves behind whether the phone was held elsewhere;
 * the thread's own finish then reaches the GUI thread, which clears the pointers, reports a busy
 * phone, ends an iPhone cable cast still showing and announces threadFinished last. Stopping goes
 * through the process-wide castStopRequested flag.
 */
#include "shell/cables/AppleCableControl.h"

#include <atomic>
#include <memory>

#include <QDebug>

#include "media/session/SessionFlags.h"
#include "receivers/applecable/AppleCableStreamState.h"
#include "receivers/applecable/apple_cable_manager.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"

AppleCableControl::AppleCableControl(OzraIntermidate* hub, QObject* parent)
    : QObject(parent), hub_(hub) {
}

AppleCableControl::~AppleCableControl() {
    if (!thread_.isNull() && thread_->isRunning()) {
        // The session ends on the flag (within one read) and quits its thread.
        receivers::castStopRequested.store(true);
        // The thread quits through the direct finishSig connection, so this wait can end although
        // the GUI thread's event loop is blocked.
        thread_->wait();
    }
}

bool AppleCableControl::startAppleUsbDataTransferThread() {
    if (!thread_.isNull() && thread_->isRunning()) {
        qWarning().noquote() << "Apple USB receive thread is already running";
        return false;
    }
    if (!thread_.isNull()) {
        thread_->deleteLater();
    }
    thread_.clear();
    manager_.clear();
    receivers::cableSessionPending.store(true);

    // No parent, because Qt refuses to move an object that has one to another thread.
    auto* manager = new apple_cable_manager(nullptr, companionProgram_.toStdString());
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("acable-session"));
    manager_ = manager;
    thread_ = thread;
    manager->moveToThread(thread);
    connect(thread, &QThread::started, manager, &apple_cable_manager::startSession);
    connect(manager, &apple_cable_manager::finishSig, thread, &QThread::quit, Qt::DirectConnection);
    // The manager is deleted on its own thread as that thread finishes,
    // possibly before the finish reaches this object: what it has to tell
    // is taken on its thread when it finishes.
    auto heldElsewhere = std::make_shared<std::atomic<bool>>(false);
    // Both lambdas share the flag, so it outlives the manager. This one runs within the emission
    // of finishSig, before the session thread leaves its event loop, so onThreadFinished gets the
    // final value.
    connect(
        manager, &apple_cable_manager::finishSig, manager,
        [manager, heldElsewhere] { heldElsewhere->store(manager->phoneHeldElsewhere()); },
        Qt::DirectConnection);
    connect(thread, &QThread::finished, this,
            [this, thread, heldElsewhere] { onThreadFinished(thread, heldElsewhere->load()); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, manager, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
    return true;
}

// If a newer session has already replaced the thread, the pointers and the pending flag belong to
// that session and stay as they are; the old thread's end is still announced.
void AppleCableControl::onThreadFinished(QThread* thread, bool phoneHeldElsewhere) {
    // The thread object lives on this thread and goes later; the manager
    // may already be gone.
    if (thread_.data() == thread) {
        manager_.clear();
        thread_.clear();
        // Lowered here as well, since a session can end without having started a cast.
        receivers::cableSessionPending.store(false);
        if (phoneHeldElsewhere && !shutdownInProgress()) {
            emit sessionRefusedBusy();
        }
        if (!shutdownInProgress() && media::castActive.load() &&
            receivers::currentCastSource.load() == receivers::CastSourceKind::AppleCable) {
            receivers::castStopRequested.store(true);
            if (hub_ != nullptr) {
                emit hub_->stopCastSig();
            }
        }
    }
    emit threadFinished();
}

bool AppleCableControl::stopForShutdown() {
    if (thread_.isNull() || !thread_->isRunning()) {
        return false;
    }
    // No wait here: the GUI thread goes on running its event loop, which is what delivers the
    // thread's finish.
    receivers::castStopRequested.store(true);
    return true;
}

bool AppleCableControl::threadRunning() const {
    return !thread_.isNull() && thread_->isRunning();
}

void AppleCableControl::resetCastState() {
    receivers::resetAppleCableStreamState();
}
