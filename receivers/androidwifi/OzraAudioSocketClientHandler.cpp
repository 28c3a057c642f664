/*
 * Takes over an accepted socket, cuts its byte stream into records and pushes each payload into
 * the audio pipeline. startReceive() must run first: it wraps the descriptor, starts the decode
 * thread and connects the socket's signals. receiveBuffer_ and readOffset_ carry an incomplete
 * record from one read to the next. Errors, a disconnect and closeServerSocket() all end in
 * stopHandler(), which frees the pipeline and emits the signal on which ConnectionThreads quits
 * the thread.
 */
#include "receivers/androidwifi/OzraAudioSocketClientHandler.h"

#include <QDebug>
#include <QTcpSocket>

#include "platform/net/StreamSocket.h"
#include "receivers/castsource/AndroidWifiCastClaim.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/framing/AndroidCastPacket.h"
#include "shell/hub/OzraIntermidate.h"

namespace receivers {

namespace {
constexpr qint64 kHeaderSize = static_cast<qint64>(AndroidCastPacketHeader::kSize);
constexpr qint64 kReadBufferBytes = 1048592;
}  // namespace

OzraAudioSocketClientHandler::OzraAudioSocketClientHandler(qintptr socketDescriptor,
                                                           QByteArray received, QString peerAddress,
                                                           PipelineFactory pipelineFactory,
                                                           QObject* parent)
    : QObject(parent),
      pipelineFactory_(std::move(pipelineFactory)),
      receiveBuffer_(std::move(received)),
      socketDescriptor_(socketDescriptor),
      peerAddress_(std::move(peerAddress)) {
}

OzraAudioSocketClientHandler::~OzraAudioSocketClientHandler() {
    // Does nothing after stopHandler(); otherwise it joins the decode thread before the socket
    // goes.
    pipeline_.reset();
    delete socket_;
}

void OzraAudioSocketClientHandler::startReceive() {
    const CastSourceKind source = currentCastSource.load();
    if (source != CastSourceKind::None && source != CastSourceKind::AndroidWifi) {
        // No QTcpSocket owns the descriptor yet, so it has to be closed directly.
        platform::closeConnection(static_cast<int>(socketDescriptor_));
        stopHandler();
        return;
    }
    // Created here and not in the constructor, so that the socket belongs to the connection's
    // thread. It has no parent; the destructor deletes it.
    socket_ = new QTcpSocket();
    if (!socket_->setSocketDescriptor(socketDescriptor_, QAbstractSocket::ConnectedState,
                                      QIODevice::ReadWrite)) {
        qWarning().noquote() << "设置 socket 描述符失败:" << socket_->errorString();
        platform::closeConnection(static_cast<int>(socketDescriptor_));
        stopHandler();
        return;
    }
    pipeline_.reset();
    pipeline_ =
        pipelineFactory_ ? pipelineFactory_() : std::make_unique<AndroidWifiAudioPipeline>();
    if (!pipeline_ || !pipeline_->startDecodeThread()) {
        qCritical().noquote() << "安卓无线音频解码线程创建失败";
        abortAndStop();
        return;
    }
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket_->setReadBufferSize(kReadBufferBytes);
    connect(socket_, &QTcpSocket::readyRead, this, &OzraAudioSocketClientHandler::onReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this,
            &OzraAudioSocketClientHandler::onDisconnected);
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::closeClientSocketSig, this,
                &OzraAudioSocketClientHandler::closeServerSocket);
    }
    // Bytes the server read, and bytes that arrived before the connections
    // were made.
    if (!receiveBuffer_.isEmpty() || socket_->bytesAvailable() > 0) {
        // No further readyRead is certain for bytes already here, so without this call a complete
        // first record could wait until the peer sent more.
        QMetaObject::invokeMethod(this, &OzraAudioSocketClientHandler::onReadyRead,
                                  Qt::QueuedConnection);
    }
}

void OzraAudioSocketClientHandler::onDisconnected() {
    stopHandler();
}

void OzraAudioSocketClientHandler::closeServerSocket() {
    if (socket_ != nullptr && socket_->isOpen()) {
        socket_->abort();
    }
    stopHandler();
}

void OzraAudioSocketClientHandler::abortAndStop() {
    if (socket_ != nullptr && socket_->isOpen()) {
        socket_->abort();
    }
    stopHandler();
}

void OzraAudioSocketClientHandler::onReadyRead() {
    if (stopped_) {
        return;
    }
    if (socket_ == nullptr) {
        stopHandler();
        return;
    }
    // The socket's read buffer is bounded, so each pass takes at most about
    // one record's worth; the loop below always drains complete records.
    receiveBuffer_.append(socket_->readAll());
    while (receiveBuffer_.size() - readOffset_ >= kHeaderSize) {
        // Fetched again on each pass, because compacting the buffer below can move its data.
        const auto* base = reinterpret_cast<const std::uint8_t*>(receiveBuffer_.constData());
        const auto header = AndroidCastPacketHeader::parse(std::span<const std::uint8_t>(
            base + readOffset_, static_cast<std::size_t>(kHeaderSize)));
        if (header->type != static_cast<std::uint32_t>(AndroidCastPacketType::AudioFrame) ||
            header->payloadLength < 1 || header->payloadLength > kMaxAudioPayloadLength) {
            qWarning().noquote() << "安卓无线音频协议包头非法:" << header->type
                                 << header->payloadLength;
            abortAndStop();
            return;
        }
        const qint64 total = kHeaderSize + header->payloadLength;
        // A header announcing 400 bytes needs 416 in all; with 300 buffered, the record stays in
        // place until a later read completes it.
        if (receiveBuffer_.size() - readOffset_ < total) {
            break;
        }
        // Checked for each record, since the picture session can change hands while this
        // connection is open. An empty owner address skips the check.
        const std::string owner = androidWifiOwnerAddress();
        if (!owner.empty() && QString::fromStdString(owner) != peerAddress_) {
            qInfo().noquote() << "[androidwifi/audio] sound connection from" << peerAddress_
                              << "closed: the picture session belongs to"
                              << QString::fromStdString(owner);
            abortAndStop();
            return;
        }
        // push() copies the payload, so its bytes may be dropped from the buffer right after.
        if (currentCastSource.load() != CastSourceKind::AndroidWifi || !pipeline_ ||
            pipeline_->failed() ||
            !pipeline_->push(base + readOffset_ + kHeaderSize, header->payloadLength,
                             header->timestampUs)) {
            abortAndStop();
            return;
        }
        readOffset_ += total;
        // Consumed bytes are not removed after each record, which would shift the rest every time.
        // With 1000 bytes buffered and records of 416, the offset 416 is below half and stays; at
        // 832 the remaining 168 bytes move to the front.
        if (readOffset_ >= receiveBuffer_.size()) {
            receiveBuffer_.clear();
            readOffset_ = 0;
        } else if (readOffset_ >= 65536 || readOffset_ >= receiveBuffer_.size() / 2) {
            receiveBuffer_.remove(0, readOffset_);
            readOffset_ = 0;
        }
    }
    // More may be waiting in the bounded socket buffer.
    if (!stopped_ && socket_ != nullptr && socket_->bytesAvailable() > 0) {
        // Queued instead of looping, so that other events, such as a close request, get their turn
        // between passes.
        QMetaObject::invokeMethod(this, &OzraAudioSocketClientHandler::onReadyRead,
                                  Qt::QueuedConnection);
    }
}

// Runs once: abort() can emit disconnected and so come back here through onDisconnected() before
// the caller's own call. Resetting the pipeline joins its decode thread, so the signal goes out
// only after playback has ended.
void OzraAudioSocketClientHandler::stopHandler() {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    receiveBuffer_.clear();
    readOffset_ = 0;
    std::unique_ptr<AndroidWifiAudioPipeline> pipeline = std::move(pipeline_);
    pipeline.reset();
    emit dataRcvFinishedSig();
}

}  // namespace receivers
