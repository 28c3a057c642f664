/*
 * Builds, runs and tears down one cable session at a time in the process. The constructor claims
 * the single live slot and prepares the decoder and transformer on threads that are not yet
 * started; startSession() opens the phone and starts the USB reader and the dispatcher, which are
 * joined by the byte queue. The sink starts the decode and render threads once a video format
 * arrives. The end of either USB-side worker, or a failure to open, leads through finishOnce() to
 * stopSession(), which ends the threads from the source of the data onwards.
 */
#include "receivers/applecable/apple_cable_manager.h"

#include <chrono>
#include <thread>

#include <QDebug>

#include "media/audio/CastAudioDecoder.h"
#include "media/decoder/OzraVideoDecoder.h"
#include "media/session/SessionFlags.h"
#include "media/transformer/OzraPktTransformer.h"
#include "platform/usb/UsbDeviceHandle.h"
#include "receivers/applecable/AppleCableDevice.h"
#include "receivers/applecable/AppleCableMediaSink.h"
#include "receivers/applecable/AppleCableStreamState.h"
#include "receivers/applecable/NamedSharedFlag.h"
#include "receivers/applecable/ios_revdata_worker.h"
#include "receivers/applecable/ios_senddata_worker.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/qtcapture/AppleCableProtocol.h"
#include "shell/hub/OzraIntermidate.h"

using receivers::castStopRequested;

namespace {

// Claimed in the constructor and given back at the end of stopSession(); null means that a new
// session may start.
std::atomic<apple_cable_manager*> liveAppleCableManager{nullptr};

// A reply that cannot be written within this time ends the session instead
// of holding up its stop.
constexpr std::chrono::milliseconds kWriteTimeout{1000};
constexpr std::chrono::milliseconds kReadyPoll{100};
// With kReadyPoll this gives the flag about 20 seconds to be raised.
constexpr int kReadyPolls = 200;

}  // namespace

// Everything one session owns; all of it is created in the constructor or
// startSession() and released by stopSession() and the destructor.
class apple_cable_manager::Session {
public:
    std::string companionPath;
    std::unique_ptr<receivers::NamedSharedFlag> stopUsbmuxdFlag;
    std::unique_ptr<receivers::NamedSharedFlag> screencastFlag;
    std::unique_ptr<receivers::AppleCableDevice> device;
    std::unique_ptr<receivers::qtcapture::AppleCableProtocol> protocol;
    std::unique_ptr<receivers::AppleCableMediaSink> sink;
    std::unique_ptr<media::CastAudioDecoder> audioDecoder;
    bool audioOpen = false;
    // Deleted by their own threads' finished signals once those ran; by
    // stopSession() when the cast never started them.
    QPointer<media::OzraVideoDecoder> videoDecoder;
    QPointer<media::OzraPktTransformer> transformer;
    QPointer<receivers::ios_revdata_worker> reader;
    QPointer<receivers::ios_senddata_worker> dispatcher;
    // Children of the manager.
    QPointer<QThread> renderThread;
    QPointer<QThread> decodeThread;
    QPointer<QThread> readerThread;
    QPointer<QThread> dispatcherThread;
};

apple_cable_manager* apple_cable_manager::liveInstance() {
    return liveAppleCableManager.load();
}

apple_cable_manager::apple_cable_manager(QObject* parent, std::string companionPath)
    : QObject(parent), session_(std::make_unique<Session>()), byteQueue_(1024) {
    session_->companionPath = std::move(companionPath);
    apple_cable_manager* expected = nullptr;
    // An instance that loses the claim returns before it touches the shared flags, because they
    // belong to the running session. It stays inert, and its startSession() just reports the end.
    if (!liveAppleCableManager.compare_exchange_strong(expected, this)) {
        qWarning().noquote() << "苹果有线旧会话尚未退出，忽略重复启动";
        return;
    }
    ownsLiveClaim_ = true;
    castStopRequested.store(false);
    receivers::resetAppleCableStreamState();
    media::parameterSetResendPending.store(true);
    media::closeParameterSetScratch();

    session_->stopUsbmuxdFlag = std::make_unique<receivers::NamedSharedFlag>(kStopUsbmuxdFlagName);
    // Both flags start at zero: a section that already exists may hold an earlier value, which
    // waitScreencastReady() would take as ready.
    session_->stopUsbmuxdFlag->write(0);
    session_->screencastFlag = std::make_unique<receivers::NamedSharedFlag>(kScreencastFlagName);
    session_->screencastFlag->write(0);

    // No parent, because Qt refuses to move an object that has one to another thread.
    auto* decoder = new media::OzraVideoDecoder();
    session_->videoDecoder = decoder;
    session_->audioDecoder = std::make_unique<media::CastAudioDecoder>();
    session_->audioDecoder->setFeedsHub(true);
    decoder->enableAppleCableMode();
    decoder->openH264Decoder();
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->updateVcamStatusLabelSig();
    }

    auto* render = new QThread(this);
    render->setObjectName(QStringLiteral("acable-render"));
    session_->renderThread = render;
    decoder->moveToThread(render);
    connect(render, &QThread::started, decoder, &media::OzraVideoDecoder::runRenderLoop);
    // Direct, so quit() runs in the emitting thread; the QThread object belongs to the manager's
    // thread, which may be blocked in stopSession() and unable to deliver a queued call.
    connect(decoder, &media::OzraVideoDecoder::finishPktToFrmSig, render, &QThread::quit,
            Qt::DirectConnection);
    connect(render, &QThread::finished, decoder, &QObject::deleteLater);

    auto* transformer = new media::OzraPktTransformer(decoder);
    session_->transformer = transformer;
    transformer->enableAppleCableMode();
    transformer->resetAppleCableQueueState();

    auto* decode = new QThread(this);
    decode->setObjectName(QStringLiteral("acable-decode"));
    session_->decodeThread = decode;
    transformer->moveToThread(decode);
    connect(decode, &QThread::started, transformer, &media::OzraPktTransformer::runDecodeLoop);
    connect(transformer, &media::OzraPktTransformer::finishFrmToRenderSig, decode, &QThread::quit,
            Qt::DirectConnection);
    connect(decode, &QThread::finished, transformer, &QObject::deleteLater);
}

apple_cable_manager::~apple_cable_manager() {
    stopSession();
    // stopSession() has already cleared ownsLiveClaim_ for a real owner, so the missing device and
    // flag are what tell an inert instance apart.
    if (!ownsLiveClaim_ && session_->device == nullptr && session_->stopUsbmuxdFlag == nullptr) {
        return;  // an inert instance built nothing
    }
    session_->audioDecoder.reset();
    if (session_->stopUsbmuxdFlag) {
        session_->stopUsbmuxdFlag->close();
    }
    if (session_->screencastFlag) {
        session_->screencastFlag->close();
    }
    if (session_->device) {
        session_->device->close();
    }
    session_->device.reset();
    session_->protocol.reset();
    qInfo().noquote() << "销毁苹果有线对象";
}

// Blocks its caller until the flag is nonzero; false means that time ran out or a stop was
// requested. The stop is checked once per poll, so it may take about 100 ms to be noticed.
bool apple_cable_manager::waitScreencastReady() {
    for (int poll = 0; poll < kReadyPolls && !castStopRequested.load(); ++poll) {
        if (session_->screencastFlag && session_->screencastFlag->read() != 0) {
            return true;
        }
        std::this_thread::sleep_for(kReadyPoll);
    }
    return false;
}

void apple_cable_manager::requestUsbmuxdStop() {
    if (session_->stopUsbmuxdFlag) {
        session_->stopUsbmuxdFlag->write(1);
    }
}

// Both workers report their end, so the second report must do nothing. finished_ is set first to
// stop re-entry, and the signal comes last so that a listener finds the session stopped.
void apple_cable_manager::finishOnce() {
    if (finished_) {
        return;
    }
    finished_ = true;
    stopSession();
    emit finishSig();
}

// Everything the two USB-side threads use is built before either starts, hence the start() calls
// at the end.
void apple_cable_manager::startSession() {
    if (!ownsLiveClaim_) {
        finishOnce();
        return;
    }
    Session& s = *session_;
    receivers::AppleCableDevice::Callbacks callbacks;
    callbacks.usbmuxdStop = [this] { requestUsbmuxdStop(); };
    callbacks.screencastReady = [this] { return waitScreencastReady(); };
    s.device = std::make_unique<receivers::AppleCableDevice>(s.companionPath, std::move(callbacks),
                                                             &castStopRequested);
    if (!s.device->open()) {
        if (s.device->openError() == platform::usb::UsbError::Busy) {
            qWarning().noquote() << "[acable] another program holds the iPhone";
            // Set before finishOnce(), so that a listener to finishSig can already read it.
            phoneHeldElsewhere_.store(true);
        }
        finishOnce();
        return;
    }
    platform::usb::UsbDeviceHandle* handle = s.device->handle();
    const std::uint8_t writeEndpoint = s.device->writeEndpoint();
    // The lambda holds a bare handle obtained from the device, so the device must stay open until
    // the dispatcher has ended; stopSession() keeps that order.
    s.protocol = std::make_unique<receivers::qtcapture::AppleCableProtocol>(
        [handle, writeEndpoint](std::span<const std::uint8_t> packet) {
            const auto result = handle->bulkOut(writeEndpoint, packet, kWriteTimeout);
            // A short write counts as a failure, since the phone would have received part of a
            // packet.
            return result.ok() && result.transferred == packet.size();
        });

    auto* reader = new receivers::ios_revdata_worker(handle, s.device->readEndpoint());
    s.reader = reader;
    auto* readerThread = new QThread(this);
    readerThread->setObjectName(QStringLiteral("acable-usb-rx"));
    s.readerThread = readerThread;
    reader->moveToThread(readerThread);
    // Direct, so run() executes in the new thread and occupies it; no event is handled there until
    // it returns.
    connect(
        readerThread, &QThread::started, reader, [this, reader] { reader->run(byteQueue_); },
        Qt::DirectConnection);
    connect(reader, &receivers::ios_revdata_worker::finishRevDataSig, readerThread, &QThread::quit,
            Qt::DirectConnection);
    // Queued by default, as the manager lives in another thread: stopSession() must not run on the
    // worker it waits for.
    connect(reader, &receivers::ios_revdata_worker::finishRevDataSig, this,
            &apple_cable_manager::finishAppleCableSession);
    connect(readerThread, &QThread::finished, reader, &QObject::deleteLater);

    s.audioOpen = s.audioDecoder->open(150000, 25000, media::CastAudioDecoder::kTypeAppleCable);
    if (!s.audioOpen) {
        qWarning().noquote() << "苹果有线音频播放器初始化失败，本次仅继续视频投屏";
    }
    receivers::AppleCableMediaSink::Session media;
    media.decoder = s.videoDecoder.data();
    media.transformer = s.transformer.data();
    // Null makes the sink refuse sound and carry on with video.
    media.audio = s.audioOpen ? s.audioDecoder.get() : nullptr;
    media.renderThread = s.renderThread.data();
    media.decodeThread = s.decodeThread.data();
    s.sink = std::make_unique<receivers::AppleCableMediaSink>(media);

    auto* dispatcher = new receivers::ios_senddata_worker(s.protocol.get(), s.sink.get());
    s.dispatcher = dispatcher;
    auto* dispatcherThread = new QThread(this);
    dispatcherThread->setObjectName(QStringLiteral("acable-proto"));
    s.dispatcherThread = dispatcherThread;
    dispatcher->moveToThread(dispatcherThread);
    connect(
        dispatcherThread, &QThread::started, dispatcher,
        [this, dispatcher] { dispatcher->run(byteQueue_); }, Qt::DirectConnection);
    connect(dispatcher, &receivers::ios_senddata_worker::finishSendDataSig, dispatcherThread,
            &QThread::quit, Qt::DirectConnection);
    connect(dispatcher, &receivers::ios_senddata_worker::finishSendDataSig, this,
            &apple_cable_manager::finishAppleCableSession);
    connect(dispatcherThread, &QThread::finished, dispatcher, &QObject::deleteLater);

    readerThread->start(QThread::InheritPriority);
    dispatcherThread->start(QThread::InheritPriority);
}

void apple_cable_manager::finishAppleCableSession() {
    finishOnce();
}

// quit() ends an event loop but cannot interrupt a worker's own loop, so the caller must first
// make that loop return; the wait itself has no limit.
void apple_cable_manager::waitWorkerThread(QThread* thread, const char* label) {
    if (thread == nullptr || !thread->isRunning()) {
        return;
    }
    thread->quit();
    if (thread == QThread::currentThread()) {
        qCritical().noquote() << "苹果有线线程不能等待自身退出:" << label;
        return;
    }
    thread->wait();
}

// Runs once, and does nothing for an instance without the claim. Threads end in the order of the
// data flow, so that no worker feeds one that is already gone.
void apple_cable_manager::stopSession() {
    if (!ownsLiveClaim_ || stopped_) {
        return;
    }
    stopped_ = true;
    Session& s = *session_;
    // The flag is left raised here; the constructor lowers it for the next session.
    castStopRequested.store(true, std::memory_order_release);
    if (s.device && s.device->handle() != nullptr) {
        // Ends a read or write in flight at once rather than at its time-out.
        s.device->handle()->cancelTransfers();
    }
    waitWorkerThread(s.readerThread.data(), "USB receive");
    waitWorkerThread(s.dispatcherThread.data(), "protocol parser");
    // Read after the dispatcher has ended: the sink starts the cast on that thread, so the answer
    // can no longer change.
    const bool threadsStarted = s.sink && s.sink->castStarted();
    if (s.transformer) {
        s.transformer->stopAppleCableDecode();
    }
    waitWorkerThread(s.decodeThread.data(), "H264 transformer");
    if (s.videoDecoder) {
        s.videoDecoder->stopAppleCableRender();
    }
    waitWorkerThread(s.renderThread.data(), "video renderer");
    if (!threadsStarted) {
        // Never started: nothing else will delete them.
        delete s.transformer.data();
        // After the transformer, which was built with a pointer to it.
        delete s.videoDecoder.data();
    }
    // The phone, its interface and the USB context go back now.
    if (s.device) {
        s.device->close();
    }
    media::closeParameterSetScratch();
    receivers::resetAppleCableStreamState();
    media::parameterSetResendPending.store(true);
    // The claim goes last. Given up earlier, a new session could set the shared flags while this
    // one was still resetting them.
    apple_cable_manager* expected = this;
    if (!liveAppleCableManager.compare_exchange_strong(expected, nullptr)) {
        qCritical().noquote() << "苹果有线会话所有权释放不一致";
    }
    ownsLiveClaim_ = false;
}
