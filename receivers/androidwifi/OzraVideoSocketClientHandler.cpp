/*
 * Runs one phone's video connection from the accepted socket to the released claim. startReceive
 * wraps the descriptor and prepares a decoder, a transformer and two idle threads; after that
 * onReadyRead cuts records out of receiveBuffer_ at readOffset_ and gives them to handleRecord.
 * Parameter sets go to the decoder, an accepted size record starts both threads through
 * startSession, and frames reach the transformer as packets. The connection thread steers the
 * running workers by pushed packets, setGeometry and shared atomics. The ways to end meet in
 * stopSession, which acts once and gives the claim back after waiting for the threads.
 */
#include "receivers/androidwifi/OzraVideoSocketClientHandler.h"

#include <atomic>
#include <cstring>
#include <memory>

#include <QDebug>
#include <QTcpSocket>
#include <QTimer>

#include "media/decoder/OzraVideoDecoder.h"
#include "media/frames/CastViewSink.h"
#include "media/session/SessionFlags.h"
#include "media/transformer/OzraPktTransformer.h"
#include "platform/net/StreamSocket.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/castsource/CastViewInstance.h"
#include "receivers/framing/AndroidCastPacket.h"
#include "shell/hub/OzraIntermidate.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace receivers {

namespace {

constexpr qint64 kHeaderSize = static_cast<qint64>(AndroidCastPacketHeader::kSize);
// Already read bytes may stay at the front of the buffer below this offset, so that a small record
// does not cost a move of everything behind it; see compact().
constexpr qint64 kCompactOffset = 65536;
// The H.264 Annex B start code. It is put in front of stored parameter sets and pushed frames,
// because a byte-stream decoder finds the start of a NAL unit by it.
const char kStartCode[4] = {0, 0, 0, 1};

const std::uint8_t* bytesAt(const QByteArray& buffer, qint64 offset) {
    return reinterpret_cast<const std::uint8_t*>(buffer.constData()) + offset;
}

// Waits up to 3000 ms for a session thread and deletes it once it has
// ended; a thread that does not end is left (with its log line) rather
// than destroyed while it runs.
void finishThread(QThread* thread, const char* timeoutText) {
    // The session threads are held in QPointers, so null means the thread was never created or has
    // already been deleted.
    if (thread == nullptr) {
        return;
    }
    thread->requestInterruption();
    if (thread->isRunning() && !thread->wait(3000)) {
        qWarning().noquote() << timeoutText;
        return;
    }
    delete thread;
}

}  // namespace

// Runs on the server's thread and therefore only stores its arguments. Qt ties sockets and timers
// to the thread that creates them, so both are made in startReceive.
OzraVideoSocketClientHandler::OzraVideoSocketClientHandler(qintptr socketDescriptor,
                                                           QByteArray received,
                                                           AndroidWifiCastClaim claim, QString peer,
                                                           QObject* parent)
    : QObject(parent),
      receiveBuffer_(std::move(received)),
      socketDescriptor_(socketDescriptor),
      claim_(std::move(claim)),
      peer_(std::move(peer)) {
}

// After stopSession these steps mostly find nothing left to do. They matter when the handler is
// destroyed without it: the claim, the workers that never ran and the parameter-set scratch would
// otherwise stay behind.
OzraVideoSocketClientHandler::~OzraVideoSocketClientHandler() {
    if (claim_.sessionOwner()) {
        claim_.release();
    }
    deleteUnstartedSession();
    if (scratchOpen_) {
        media::closeParameterSetScratch();
    }
    delete socket_;
}

void OzraVideoSocketClientHandler::startReceive() {
    socket_ = new QTcpSocket();
    if (!socket_->setSocketDescriptor(socketDescriptor_, QAbstractSocket::ConnectedState,
                                      QIODevice::ReadWrite)) {
        qWarning().noquote() << "安卓无线视频 socket 描述符设置失败:" << socket_->errorString();
        // The socket has not taken the descriptor over, so deleting the socket would not close it.
        platform::closeConnection(static_cast<int>(socketDescriptor_));
        stopSession(true);
        return;
    }
    connect(socket_, &QTcpSocket::readyRead, this, &OzraVideoSocketClientHandler::onReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this,
            &OzraVideoSocketClientHandler::onDisconnected);
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::closeClientSocketSig, this,
                &OzraVideoSocketClientHandler::closeServerSocket);
    }
    if (!claim_.sessionOwner()) {
        qInfo().noquote() << "拒绝非当前会话的安卓无线视频连接" << peer_;
        socket_->abort();
        stopSession(false);
        return;
    }
    handshakeTimer_ = new QTimer(this);
    handshakeTimer_->setSingleShot(true);
    connect(handshakeTimer_, &QTimer::timeout, this,
            &OzraVideoSocketClientHandler::onHandshakeTimeout);
    handshakeTimer_->start(kHandshakeTimeoutMs);
    decoder_ = new media::OzraVideoDecoder();
    auto* render = new QThread();
    auto* decodeLoop = new QThread();
    render->setObjectName(QStringLiteral("awifi-render"));
    decodeLoop->setObjectName(QStringLiteral("awifi-decode"));
    renderThread_ = render;
    decodeLoopThread_ = decodeLoop;
    if (!decoder_->openH264Decoder()) {
        qCritical().noquote() << "安卓无线视频解码资源初始化失败";
        deleteUnstartedSession();
        stopSession(true);
        return;
    }
    transformer_ = new media::OzraPktTransformer(decoder_);
    transformer_->enableAndroidWifiMode();

    connect(render, &QThread::started, decoder_, &media::OzraVideoDecoder::runRenderLoop);
    // The QThread object belongs to the connection thread, which blocks in finishThread while it
    // waits. A queued quit() would not be delivered there until the wait timed out; the direct
    // call runs on the worker's thread at once. The same holds for the decode loop.
    connect(decoder_, &media::OzraVideoDecoder::finishPktToFrmSig, render, &QThread::quit,
            Qt::DirectConnection);
    connect(decodeLoop, &QThread::started, transformer_, &media::OzraPktTransformer::runDecodeLoop);
    connect(transformer_, &media::OzraPktTransformer::finishFrmToRenderSig, decodeLoop,
            &QThread::quit, Qt::DirectConnection);
    // The transformer's decode loop uses the decoder until it ends, and the
    // two loops end in either order; the workers are freed only once both
    // threads have finished (by whichever finishes last, on its way out).
    struct Workers {
        std::atomic<int> running{2};
        media::OzraVideoDecoder* decoder = nullptr;
        media::OzraPktTransformer* transformer = nullptr;
    };
    auto workers = std::make_shared<Workers>();
    workers->decoder = decoder_;
    workers->transformer = transformer_;
    // fetch_sub returns the value before the subtraction: the first thread to finish gets 2 and
    // leaves the workers alone, the second gets 1 and deletes them. The transformer goes first
    // because it was built on the decoder.
    const auto release = [workers] {
        if (workers->running.fetch_sub(1) == 1) {
            delete workers->transformer;
            delete workers->decoder;
        }
    };
    // finished() is emitted by the ending thread itself, so a direct connection frees the workers
    // without needing another event loop. Threads that were never started do not emit it, which
    // leaves their workers to deleteUnstartedSession.
    connect(render, &QThread::finished, render, release, Qt::DirectConnection);
    connect(decodeLoop, &QThread::finished, decodeLoop, release, Qt::DirectConnection);

    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->updateVcamStatusLabelSig();
        emit hub->startCastSig();
    }
    // The records that proved the phone were read by the server.
    onReadyRead();
}

// Only a started session counts as a handshake here. A size record that was ignored leaves the
// timer running, so the phone can still send a usable one within the time limit.
void OzraVideoSocketClientHandler::onHandshakeTimeout() {
    if (sessionStarted_ || stopped_) {
        return;
    }
    qWarning().noquote() << "[androidwifi]" << peer_ << "sent no complete handshake within"
                         << kHandshakeTimeoutMs << "ms; closing its connection";
    closeServerSocket();
}

// Until the threads start, this object owns the workers and both threads. Afterwards the finished
// handlers free the workers and finishThread the threads, so deleting here as well would free them
// twice. Repeated calls are harmless: the raw pointers are reset and the QPointers clear
// themselves.
void OzraVideoSocketClientHandler::deleteUnstartedSession() {
    if (sessionStarted_) {
        return;
    }
    delete transformer_;
    transformer_ = nullptr;
    delete decoder_;
    decoder_ = nullptr;
    delete renderThread_.data();
    delete decodeLoopThread_.data();
}

// abort() on a connected socket emits disconnected at once, so stopSession may already have run
// through onDisconnected when the call below is reached; stopped_ turns that second call into a
// no-op.
void OzraVideoSocketClientHandler::closeServerSocket() {
    if (socket_ != nullptr && socket_->isOpen()) {
        socket_->abort();
    }
    stopSession(true);
}

void OzraVideoSocketClientHandler::onDisconnected() {
    stopSession(true);
}

void OzraVideoSocketClientHandler::onReadyRead() {
    if (stopped_) {
        return;
    }
    if (!claim_.sessionOwner() || decoder_ == nullptr || socket_ == nullptr) {
        if (socket_ != nullptr && socket_->isOpen()) {
            socket_->abort();
        }
        stopSession(true);
        return;
    }
    receiveBuffer_.append(socket_->readAll());
    while (!stopped_ && receiveBuffer_.size() - readOffset_ >= kHeaderSize) {
        const auto header = AndroidCastPacketHeader::parse(std::span<const std::uint8_t>(
            bytesAt(receiveBuffer_, readOffset_), static_cast<std::size_t>(kHeaderSize)));
        const std::uint32_t type = header->type;
        const std::int32_t length = header->payloadLength;
        // The length is bounded before it is used, so a corrupt header can neither make the buffer
        // wait for an enormous payload nor yield a negative size. Either fault means the record
        // boundary is lost, and resync() looks for a new one.
        if (type < 1 || type > 4 || length < 1 || length > maxPayloadLength(type)) {
            if (resync()) {
                continue;
            }
            break;
        }
        const qint64 unread = receiveBuffer_.size() - readOffset_;
        if (unread < kHeaderSize + length) {
            // The timer starts when a given header is first seen incomplete and is not restarted
            // by further payload bytes. With a 16-byte header and length 1000, 600 unread bytes
            // are fewer than 1016, so the record becomes pending; the next read compares the same
            // three fields and lets the time run on.
            if (!pendingHeaderSeen_ || pendingType_ != type || pendingLength_ != length ||
                pendingTimestamp_ != header->timestampUs) {
                pendingHeaderSeen_ = true;
                pendingType_ = type;
                pendingLength_ = length;
                pendingTimestamp_ = header->timestampUs;
                pendingTimer_.restart();
            }
            // The age is tested when onReadyRead runs, not by a timer of its own. If resync()
            // finds another header, parsing goes on there; otherwise the loop waits for more
            // bytes.
            if (pendingTimer_.isValid() && pendingTimer_.elapsed() >= kStallMs) {
                if (resync()) {
                    continue;
                }
            }
            break;
        }
        pendingHeaderSeen_ = false;
        pendingTimer_.invalidate();
        bool consumed = false;
        // Points into receiveBuffer_, so it is valid only until the buffer changes. That is why
        // consume(), which may move or clear the bytes, comes after handleRecord.
        const std::uint8_t* payload = bytesAt(receiveBuffer_, readOffset_ + kHeaderSize);
        // On false, stopSession has cleared the buffer and the offset; neither may be used any
        // more.
        if (!handleRecord(type, payload, length, header->timestampUs, consumed)) {
            return;
        }
        if (!consumed) {
            consume(kHeaderSize + length);
        }
    }
}

bool OzraVideoSocketClientHandler::handleRecord(std::uint32_t type, const std::uint8_t* payload,
                                                std::int32_t length, std::int64_t timestampUs,
                                                bool& consumed) {
    const auto kind = static_cast<AndroidCastPacketType>(type);
    // Two phases: with both parameter sets seen and the threads running, records drive the live
    // stream; before that they complete the handshake. A size record may start the session first,
    // in which case the missing sets still arrive through the second switch.
    if (hasSps_ && hasPps_ && sessionStarted_) {
        switch (kind) {
            case AndroidCastPacketType::Sps:
                storeParameterSet(type, payload, length);
                break;
            case AndroidCastPacketType::Pps:
                storeParameterSet(type, payload, length);
                // In a running session a PPS is taken as the sign that the phone was turned, so
                // each one swaps the geometry. It is stored first, so that the resend requested
                // below finds the new set.
                rotate();
                media::parameterSetResendPending.store(true);
                break;
            case AndroidCastPacketType::VideoFrame:
                if (waitingForKeyFrame_) {
                    // After a resync, frames that build on lost pictures cannot be decoded
                    // properly, so they are dropped until a key frame comes. The resend is
                    // requested before that frame is pushed, so that the parameter sets can go
                    // ahead of it.
                    if (!isKeyFrame(payload, length)) {
                        break;
                    }
                    media::parameterSetResendPending.store(true);
                    waitingForKeyFrame_ = false;
                }
                pushFrame(payload, length, timestampUs);
                break;
            default:
                break;
        }
        return true;
    }
    switch (kind) {
        case AndroidCastPacketType::Sps:
            storeParameterSet(type, payload, length);
            hasSps_ = true;
            return true;
        case AndroidCastPacketType::Pps:
            // A PPS that arrives before the SPS is only stored and still gives true, so the order
            // of the two does not end the connection. False here means that the decoder did not
            // take the pair.
            if (!storeParameterSet(type, payload, length)) {
                qCritical().noquote() << "安卓无线SPS/PPS发布失败";
                closeServerSocket();
                return false;
            }
            // A repeated PPS must not open the scratch again: scratchOpen_ pairs one open with one
            // close, in stopSession or the destructor.
            if (!scratchOpen_) {
                media::openParameterSetScratch();
                scratchOpen_ = true;
            }
            hasPps_ = true;
            return true;
        case AndroidCastPacketType::DeviceGeometry:
            if (sessionStarted_) {
                return true;  // the session runs; a later size message changes nothing
            }
            return startSession(payload, length, consumed);
        default:
            return true;  // frames before the handshake are dropped
    }
}

bool OzraVideoSocketClientHandler::startSession(const std::uint8_t* payload, std::int32_t length,
                                                bool& consumed) {
    // Another source may have taken the cast since the claim. The check comes before the decoder
    // and the published geometry are touched, so the other cast is not disturbed.
    if (currentCastSource.load() != CastSourceKind::AndroidWifi) {
        if (socket_ != nullptr && socket_->isOpen()) {
            socket_->abort();
        }
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->alreadyHasCastSig(1);
        }
        consumed = true;  // the record stays unread; the connection ends here
        stopSession(true);
        return false;
    }
    // An unreadable or refused size is skipped by returning true: the record is consumed and the
    // handshake stays open.
    const auto parsed = parseDeviceGeometry(payload, length);
    if (!parsed) {
        return true;
    }
    deviceWidth_ = parsed->deviceWidth;
    deviceHeight_ = parsed->deviceHeight;
    const auto geometry = AndroidSessionGeometry::compute(deviceWidth_, deviceHeight_);
    if (!geometry) {
        qWarning().noquote() << "[androidwifi] ignored phone size" << deviceWidth_ << "x"
                             << deviceHeight_;
        return true;
    }
    geometry_ = geometry;
    const CastViewTarget view = castViewInstance();
    // The threads have not started, so the decoder can be set up from here without locking. The
    // coded size has to be in the codec context before openCodec().
    decoder_->setCastView(view.context.data(), view.view);
    AVCodecContext* context = decoder_->codecContext();
    context->coded_width = geometry->codedWidth;
    context->coded_height = geometry->codedHeight;
    decoder_->setGeometry(geometry->tiers);
    decoder_->openCodec();
    geometry->publish(true);
    sendGeometryToView(*geometry);
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->onDefaultUltrRes();
    }
    // The phone sends its parameter sets once; the decoder must get them
    // before the session's first key frame.
    media::parameterSetResendPending.store(true);
    // Both moves must come before start(): the loops are connected to started(), and a worker
    // still living on the connection thread would run its loop there and block the socket.
    decoder_->moveToThread(renderThread_);
    transformer_->moveToThread(decodeLoopThread_);
    renderThread_->start(QThread::InheritPriority);
    decodeLoopThread_->start(QThread::TimeCriticalPriority);
    // From here on the workers belong to the two threads, and deleteUnstartedSession leaves them
    // alone.
    sessionStarted_ = true;
    if (handshakeTimer_ != nullptr) {
        handshakeTimer_->stop();
    }
    return true;
}

// The view may live on another thread, so the call is queued with copies of the values; Qt drops
// it if the context object is destroyed first. A 1080 x 2400 source is not horizontal, its
// rotation to 2400 x 1080 is, and a square one is not.
void OzraVideoSocketClientHandler::sendGeometryToView(const AndroidSessionGeometry& g) {
    const CastViewTarget view = castViewInstance();
    if (view.context.isNull() || view.view == nullptr) {
        return;
    }
    media::CastViewSink* sink = view.view;
    const media::SourceGeometry tiers = g.tiers;
    const bool horizontal = tiers.sourceHeight < tiers.sourceWidth;
    QMetaObject::invokeMethod(
        view.context.data(),
        [sink, tiers, horizontal] { sink->applyDecoderGeometry(tiers, horizontal, false); },
        Qt::QueuedConnection);
}

void OzraVideoSocketClientHandler::rotate() {
    if (!geometry_) {
        return;
    }
    // Rotating twice gives the first tiers back: 1084 x 2340 becomes 2340 x 1084 and then 1084 x
    // 2340 again. publish(false) leaves the source frame size as startSession published it.
    geometry_ = geometry_->rotated();
    decoder_->setGeometry(geometry_->tiers);
    geometry_->publish(false);
    sendGeometryToView(*geometry_);
}

// Copies the payload, so the packet does not depend on receiveBuffer_. A payload of 1000 bytes
// gives a packet of 1004 with the start code. If memory runs out, the frame is dropped and the
// session goes on.
void OzraVideoSocketClientHandler::pushFrame(const std::uint8_t* payload, std::int32_t length,
                                             std::int64_t timestampUs) {
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr || av_new_packet(packet, length + 4) < 0) {
        av_packet_free(&packet);
        return;
    }
    std::memcpy(packet->data, kStartCode, 4);
    std::memcpy(packet->data + 4, payload, static_cast<std::size_t>(length));
    packet->pts = timestampUs;
    packet->dts = timestampUs;
    if (isKeyFrame(payload, length)) {
        packet->flags |= AV_PKT_FLAG_KEY;
    }
    transformer_->pushAndroidWifiPacket(packet);
}

// Keeps the latest SPS and PPS, each with a start code, and publishes them to the decoder only as
// a pair. True can therefore also mean that the other set is still missing.
bool OzraVideoSocketClientHandler::storeParameterSet(std::uint32_t type,
                                                     const std::uint8_t* payload,
                                                     std::int32_t length) {
    if (decoder_ == nullptr || payload == nullptr || length < 1 || (type != 1 && type != 2)) {
        return false;
    }
    QByteArray& store = type == 1 ? spsStore_ : ppsStore_;
    store.clear();
    store.append(kStartCode, 4);
    store.append(reinterpret_cast<const char*>(payload), length);
    if (spsStore_.isEmpty() || ppsStore_.isEmpty()) {
        return true;
    }
    const auto span = [](const QByteArray& b) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(b.constData()),
                                             static_cast<std::size_t>(b.size()));
    };
    return decoder_->storeAndroidWifiParameterSets(span(spsStore_), span(ppsStore_));
}

// Removes read bytes once they reach 65536 or half of the buffer. At offset 1000 of 3000 bytes
// nothing moves; at 1500 the first half is removed and the offset returns to 0.
void OzraVideoSocketClientHandler::compact() {
    if (readOffset_ >= receiveBuffer_.size()) {
        receiveBuffer_.clear();
        readOffset_ = 0;
    } else if (readOffset_ >= kCompactOffset || readOffset_ >= receiveBuffer_.size() / 2) {
        receiveBuffer_.remove(0, readOffset_);
        readOffset_ = 0;
    }
}

void OzraVideoSocketClientHandler::consume(std::int64_t n) {
    if (n <= 0) {
        return;
    }
    readOffset_ = std::min<qint64>(readOffset_ + n, receiveBuffer_.size());
    compact();
}

// Forgets the pending record and, in a running session, makes the transformer resync and frames
// wait for a key frame. Before the session starts there are no frames to protect.
void OzraVideoSocketClientHandler::afterResync() {
    pendingHeaderSeen_ = false;
    pendingTimer_.invalidate();
    if (sessionStarted_ && transformer_ != nullptr) {
        transformer_->resyncAndroidWifi();
        waitingForKeyFrame_ = true;
        media::parameterSetResendPending.store(true);
    }
}

// Returns true when parsing can go on at a later header. Only a hit beyond readOffset_ counts, so
// the loop cannot meet the same bad header again.
bool OzraVideoSocketClientHandler::resync() {
    const std::span<const std::uint8_t> buffer(bytesAt(receiveBuffer_, 0),
                                               static_cast<std::size_t>(receiveBuffer_.size()));
    const std::int64_t found = findNextPacketHeader(buffer, static_cast<std::size_t>(readOffset_));
    if (found > readOffset_) {
        readOffset_ = found;
        afterResync();
        compact();
        return true;
    }
    // The last 15 bytes may be the start of a header split between two reads, so they are kept.
    // With 1000 bytes buffered and no hit, the offset moves to 985, and the removal below leaves
    // just those 15.
    if (receiveBuffer_.size() - readOffset_ > 15) {
        readOffset_ = receiveBuffer_.size() - 15;
        if (sessionStarted_ && transformer_ != nullptr) {
            transformer_->resyncAndroidWifi();
            waitingForKeyFrame_ = true;
            media::parameterSetResendPending.store(true);
        }
    }
    pendingHeaderSeen_ = false;
    pendingTimer_.invalidate();
    if (readOffset_ >= receiveBuffer_.size()) {
        receiveBuffer_.clear();
    } else {
        receiveBuffer_.remove(0, readOffset_);
    }
    readOffset_ = 0;
    return false;
}

void OzraVideoSocketClientHandler::stopSession(bool notify) {
    if (stopped_) {
        return;
    }
    // Set before anything else, so that signals arriving during the teardown find the session
    // stopped and DataRcvfinishedSig is emitted once.
    stopped_ = true;
    receiveBuffer_.clear();
    readOffset_ = 0;
    spsStore_.clear();
    ppsStore_.clear();
    // Shared cast state is touched only while this claim is the active one; a late ending must not
    // stop a newer cast.
    if (claim_.sessionOwner() && claim_.castId() != 0 &&
        activeAndroidWifiCastId.load() == claim_.castId()) {
        if (currentCastSource.load() == CastSourceKind::AndroidWifi) {
            castStopRequested.store(true);
        }
        if (sessionStarted_) {
            // Each wait can take up to 3000 ms. The worker pointers are then only forgotten, not
            // deleted, because the finished handlers free them.
            finishThread(decodeLoopThread_.data(),
                         "安卓无线视频包转换线程未能在会话结束时及时退出");
            finishThread(renderThread_.data(), "安卓无线视频解码线程未能在会话结束时及时退出");
            // The threads free their workers when both have finished.
            decoder_ = nullptr;
            transformer_ = nullptr;
        } else {
            deleteUnstartedSession();
        }
    }
    if (scratchOpen_) {
        media::closeParameterSetScratch();
        scratchOpen_ = false;
    }
    const std::uint64_t castId = claim_.castId();
    // Released after the waits above, so that another phone cannot take the session while this one
    // is still being shut down. The cast id is read beforehand for the log line.
    const bool released = claim_.release();
    if (released) {
        qInfo().noquote() << "[androidwifi] cast session of" << peer_
                          << QStringLiteral("ended (cast id %1)").arg(castId);
    }
    if (handshakeTimer_ != nullptr) {
        handshakeTimer_->stop();
    }
    emit DataRcvfinishedSig();
    // A connection that held no claim, or whose cast has passed to another source, must not
    // announce the end of a cast.
    if (notify && released && currentCastSource.load() == CastSourceKind::AndroidWifi) {
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->stopCastSig();
        }
    }
}

}  // namespace receivers
