/*
 * Runs an Android phone session on a worker thread and ties its end to the cast on screen. A start
 * creates the worker and its thread, keeps the worker's stop request and schedules the check for a
 * missing picture. The worker's finish signal takes two paths: directly to the thread's quit, and
 * queued to the GUI thread, where an Android cable cast still showing is ended through the hub. A
 * stop raises both the session's own request and the process-wide flag; the destructor waits for
 * the thread, the final shutdown does not.
 */
#include "shell/cables/AndroidCableControl.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include "media/session/SessionFlags.h"
#include "receivers/androidusb/AndroidAccessory.h"
#include "receivers/androidwifi/AndroidSessionGeometry.h"
#include "receivers/castsource/CableConnection.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"

AndroidCableControl::AndroidCableControl(OzraIntermidate* hub, QObject* parent)
    : QObject(parent), hub_(hub) {
}

AndroidCableControl::~AndroidCableControl() {
    stopAndroidUsbThread();
}

bool AndroidCableControl::startAndroidUsbThread() {
    if (!thread_.isNull() && thread_->isRunning()) {
        qWarning().noquote() << "Android USB receive thread is already running";
        return false;
    }
    if (!thread_.isNull()) {
        // A thread that has ended but whose deferred deletion has not run yet is still held in
        // thread_; it is let go here so the pointer can name the new session.
        thread_->deleteLater();
        thread_.clear();
    }
    receivers::cableSessionPending.store(true);

    auto* worker = new receivers::AndroidAccessory();
    // Taken before the worker moves to its thread. The shared pointer keeps the flag alive after
    // the worker is deleted, so a late stop request still has something to write to.
    sessionStop_ = worker->stopRequest();
    auto* thread = new QThread(this);
    thread->setObjectName(QStringLiteral("aoa-usb"));
    thread_ = thread;
    // The hint belongs to this session: once it has ended (another source
    // may be showing by then) there is no phone app to check.
    QTimer::singleShot(dataReadyDelay_, this, [this, session = QPointer<QThread>(thread)] {
        if (!session.isNull() && thread_.data() == session.data() && session->isRunning()) {
            onAndroidDataReady();
        }
    });
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &receivers::AndroidAccessory::receiveLoop);
    // Direct: the loop has ended when the signal comes, and the GUI thread
    // may be waiting for the thread in stopAndroidUsbThread().
    connect(worker, &receivers::AndroidAccessory::finishRevDataSig, thread, &QThread::quit,
            Qt::DirectConnection);
    // Queued, because the handler reads thread_ and belongs on the GUI thread. The thread pointer
    // is used there for comparison alone and is not dereferenced.
    connect(
        worker, &receivers::AndroidAccessory::finishRevDataSig, this,
        [this, thread] { onSessionFinished(thread); }, Qt::QueuedConnection);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, &AndroidCableControl::threadFinished);
    thread->start(QThread::InheritPriority);
    return true;
}

void AndroidCableControl::onSessionFinished(QThread* thread) {
    // After stopAndroidUsbThread() thread_ is already empty, so a finish that was still queued
    // returns here and emits no stopCastSig.
    if (thread_.data() != thread || shutdownInProgress() || !media::castActive.load() ||
        receivers::currentCastSource.load() != receivers::CastSourceKind::AndroidCable) {
        return;
    }
    receivers::castStopRequested.store(true);
    if (hub_ != nullptr) {
        emit hub_->stopCastSig();
    }
}

void AndroidCableControl::stopAndroidUsbThread() {
    if (thread_.isNull()) {
        return;
    }
    requestSessionStop();
    receivers::libusbKWaitEnabled.store(false);
    // quit() does not interrupt receiveLoop; it is the raised stop requests and the released
    // driver wait that let the loop return.
    thread_->quit();
    // A thread that waited for itself would never get past the wait.
    if (thread_->isRunning() && thread_ != QThread::currentThread()) {
        thread_->wait();
    }
    thread_.clear();
}

bool AndroidCableControl::stopForShutdown() {
    if (thread_.isNull() || !thread_->isRunning()) {
        return false;
    }
    requestSessionStop();
    receivers::libusbKWaitEnabled.store(false);
    thread_->quit();
    return true;
}

void AndroidCableControl::requestSessionStop() {
    if (sessionStop_) {
        sessionStop_->store(true);
    }
    receivers::castStopRequested.store(true);
}

bool AndroidCableControl::threadRunning() const {
    return !thread_.isNull() && thread_->isRunning();
}

void AndroidCableControl::onAndroidDataReady() {
    if (receivers::sourceFrameWidth.load() != 0 && receivers::sourceFrameHeight.load() != 0) {
        return;
    }
    if (previewVisible_ && previewVisible_() && hub_ != nullptr) {
        emit hub_->popupNotificationSig(kMsgCheckPhoneApp);
    }
}
