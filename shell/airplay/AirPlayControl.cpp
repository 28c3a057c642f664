/*
 * Keeps at most one receiver worker running and replaces it on request. A start creates a worker
 * and a thread that delete themselves once the thread finishes. A restart asks the old worker to
 * stop, and its finished signal arms a timer that leads back to the start. A start that goes
 * ahead, a restart and the shutdown stop each advance the generation, which lets callbacks made
 * earlier recognise that they are outdated.
 */
#include "shell/airplay/AirPlayControl.h"

#include <chrono>

#include <QDebug>
#include <QTimer>

#include "airplay/frontend/AppleWifiCastSorvo.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/responder/ResponderHostControl.h"

namespace shell {

namespace {
constexpr auto kResponderQuitPipeWait = std::chrono::milliseconds(1200);
}  // namespace

AirPlayControl::AirPlayControl(OzraIntermidate* hub, Hooks hooks, QObject* parent)
    : QObject(parent), hub_(hub), hooks_(std::move(hooks)) {
}

AirPlayControl::~AirPlayControl() {
    // A worker still running when the window goes is stopped and waited for:
    // its thread must not outlive the program's objects.
    if (QThread* thread = runningThread()) {
        if (hub_ != nullptr) {
            emit hub_->stopAirPlaySig();
        }
        // quit() is called even when the hub is gone and no stop signal could be sent. wait() has
        // no time limit, so destruction blocks until the thread has ended.
        thread->quit();
        thread->wait();
    }
}

QThread* AirPlayControl::runningThread() const {
    QThread* thread = airPlayThread_.data();
    // A finished thread can exist until its deferred deletion runs, so a non-null guard alone does
    // not mean it is running.
    return thread != nullptr && !thread->isFinished() ? thread : nullptr;
}

void AirPlayControl::onStartAirPlay() {
    // An unset shutdown hook counts as not quitting, while an unset responder hook below counts as
    // a failed start.
    if (hooks_.shutdownInProgress && hooks_.shutdownInProgress()) {
        return;
    }
    if (runningThread() != nullptr) {
        qInfo().noquote() << "苹果无线监听线程已在运行，忽略重复启动请求";
        return;
    }
    airPlayWorker_.clear();
    airPlayThread_.clear();
    if (!hooks_.startResponderHost || !hooks_.startResponderHost()) {
        qCritical().noquote() << "mdns started failed!";
        return;
    }
    // Refused starts return above and leave the generation unchanged.
    const std::uint64_t generation = ++airPlayGeneration_;
    airplay::airplay_set_ports(ports_);
    auto* worker = new AppleWifiCastSorvo();
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("ap-worker"));
    airPlayWorker_ = worker;
    airPlayThread_ = thread;
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &AppleWifiCastSorvo::startReceiver);
    // The thread object lives on the GUI thread, so a queued quit would need that event loop,
    // which is blocked while the destructor waits. The direct call runs on the emitting thread
    // instead.
    connect(worker, &AppleWifiCastSorvo::TerminateAppleWifiSig, thread, &QThread::quit,
            Qt::DirectConnection);
    const QPointer<AppleWifiCastSorvo> workerGuard(worker);
    const QPointer<QThread> threadGuard(thread);
    connect(thread, &QThread::finished, this, [this, workerGuard, threadGuard, generation] {
        // The worker's deferred deletion runs right after finished, on its
        // own thread; waiting for the thread's very end keeps its teardown
        // from overlapping what comes next.
        if (QThread* finished = threadGuard.data()) {
            finished->wait();
        }
        // After a restart or shutdown stop the generation differs and the guards are left alone;
        // the next start clears them.
        if (airPlayGeneration_ == generation && airPlayWorker_ == workerGuard &&
            airPlayThread_ == threadGuard) {
            airPlayWorker_.clear();
            airPlayThread_.clear();
        }
    });
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    // Connected after the handler above, so that handler runs first and still finds the thread
    // object.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    ++workersStarted_;
    thread->start(QThread::InheritPriority);
}

// If a first start makes the generation 1 and a restart makes it 2, the timer carries 2. A
// shutdown stop then makes it 3 and clears the pending flag, so the timer does nothing when it
// fires.
void AirPlayControl::armRestart(std::uint64_t generation) {
    QTimer::singleShot(restartDelayMs_, this, [this, generation] {
        const bool quitting = hooks_.shutdownInProgress && hooks_.shutdownInProgress();
        if (quitting || !airPlayRestartPending_ || airPlayGeneration_ != generation) {
            return;
        }
        // Cleared before the start, so new restart requests are accepted again even if this start
        // is refused.
        airPlayRestartPending_ = false;
        onStartAirPlay();
    });
}

void AirPlayControl::onRestartAirPlay() {
    if ((hooks_.shutdownInProgress && hooks_.shutdownInProgress()) || airPlayRestartPending_) {
        return;
    }
    airPlayRestartPending_ = true;
    const std::uint64_t generation = ++airPlayGeneration_;
    // Only a running AirPlay cast is ended here; a cast from another source goes on.
    if (receivers::castSessionActive.load() &&
        receivers::currentCastSource.load() == receivers::CastSourceKind::AppleWifi) {
        receivers::castStopRequested.store(true);
        receivers::dropAirplayClient();
    }
    if (QThread* thread = runningThread()) {
        qInfo().noquote() << "重建苹果无线监听会话";
        // Connected before the stop is requested, so a quick finish is not missed.
        connect(thread, &QThread::finished, this, [this, generation] { armRestart(generation); });
        ResponderHostControl::sendResponderPipeQuit(hooks_.responderPipe, kResponderQuitPipeWait);
        if (hub_ != nullptr) {
            emit hub_->stopAirPlaySig();
        }
        return;
    }
    // Without a running thread no finished signal will come, so the timer is armed directly.
    ResponderHostControl::sendResponderPipeQuit(hooks_.responderPipe, kResponderQuitPipeWait);
    armRestart(generation);
}

// Only asks the worker to stop and returns without waiting for its thread; the destructor does the
// waiting.
void AirPlayControl::stopForShutdown() {
    ++airPlayGeneration_;
    airPlayRestartPending_ = false;
    if (QThread* thread = runningThread()) {
        qInfo().noquote() << "退出苹果无线监听线程";
        ResponderHostControl::sendResponderPipeQuit(hooks_.responderPipe, kResponderQuitPipeWait);
        if (hub_ != nullptr) {
            emit hub_->stopAirPlaySig();
        }
        thread->quit();
    }
}

void AirPlayControl::resetCastState() {
    airplay::airplay_reset_cast_state();
}

}  // namespace shell
