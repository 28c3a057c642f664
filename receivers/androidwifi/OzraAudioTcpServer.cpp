/*
 * Listens for sound connections and hands each accepted one to a handler on its own thread.
 * acceptsNow() judges by the cast source, examine() by the bytes received so far, and adopt()
 * checks source, session owner and connection count before starting the handler. Refusals in
 * examine() and refuse() share one log limiter. closing_ is set once and makes acceptsNow() and
 * adopt() turn everything away while the open connections are shut down.
 */
#include "receivers/androidwifi/OzraAudioTcpServer.h"

#include <span>

#include <QDebug>

#include "platform/net/StreamSocket.h"
#include "receivers/castsource/AndroidWifiCastClaim.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/framing/AndroidCastPacket.h"

namespace receivers {

using namespace std::chrono_literals;

namespace {

constexpr qint64 kHeaderSize = static_cast<qint64>(AndroidCastPacketHeader::kSize);

GuardedTcpServer::Limits audioLimits() {
    GuardedTcpServer::Limits limits;
    // One whole record of the largest size the connection allows.
    limits.maxUnprovenBytes = kHeaderSize + kMaxAudioPayloadLength;
    return limits;
}

}  // namespace

OzraAudioTcpServer::OzraAudioTcpServer(QObject* parent, quint16 port)
    : GuardedTcpServer(QStringLiteral("[androidwifi/audio]"), audioLimits(), parent),
      refusalLog_(10s) {
    connections_.setEndedCallback([this] { emit connectionEnded(); });
    // A failed listen() is only logged; the object is still constructed, but does not listen.
    if (!listen(QHostAddress::Any, port)) {
        qCritical().noquote() << "Morvane安卓无线音频服务器启动失败，端口:" << port
                              << "错误:" << errorString();
    }
}

OzraAudioTcpServer::~OzraAudioTcpServer() {
    closeServer();
}

void OzraAudioTcpServer::setPipelineFactory(OzraAudioSocketClientHandler::PipelineFactory factory) {
    // Copied into each handler when it is created, so connections already open keep the factory
    // they started with.
    pipelineFactory_ = std::move(factory);
}

int OzraAudioTcpServer::connectionCount() const {
    return connections_.running();
}

bool OzraAudioTcpServer::acceptsNow() const {
    // A sound connection while another source casts is closed at once.
    const CastSourceKind source = currentCastSource.load();
    return !closing_ && (source == CastSourceKind::None || source == CastSourceKind::AndroidWifi);
}

// Proves a candidate by one complete record and consumes nothing. A header announcing 400 bytes
// gives NeedMore at 300 bytes and Proven at 416. The handler applies the same type and length
// tests when it parses these bytes again.
GuardedTcpServer::Verdict OzraAudioTcpServer::examine(Candidate& candidate) {
    const QByteArray& bytes = candidate.received;
    if (bytes.size() < kHeaderSize) {
        return Verdict::NeedMore;
    }
    const auto header = AndroidCastPacketHeader::parse(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(kHeaderSize)));
    if (header->type != static_cast<std::uint32_t>(AndroidCastPacketType::AudioFrame) ||
        header->payloadLength < 1 || header->payloadLength > kMaxAudioPayloadLength) {
        // The candidate is refused whether or not the limiter lets a line through; heldBack only
        // reports how many went unlogged.
        std::uint64_t heldBack = 0;
        if (refusalLog_.allow(&heldBack)) {
            qWarning().noquote()
                << "安卓无线音频协议包头非法:" << header->type << header->payloadLength << "from"
                << peerText(candidate.peer, candidate.peerPort)
                << QStringLiteral("(%1 more refused since the last line)").arg(heldBack);
        }
        return Verdict::Refused;
    }
    return bytes.size() >= kHeaderSize + header->payloadLength ? Verdict::Proven
                                                               : Verdict::NeedMore;
}

void OzraAudioTcpServer::refuse(qintptr descriptor, const QString& why) {
    platform::closeConnection(static_cast<int>(descriptor));
    std::uint64_t heldBack = 0;
    if (refusalLog_.allow(&heldBack)) {
        qInfo().noquote() << "[androidwifi/audio]" << why
                          << QStringLiteral("(%1 more refused since the last line)").arg(heldBack);
    }
}

// Owns the descriptor from here: each path either closes it or passes it to a handler, so a new
// early return must close it too.
void OzraAudioTcpServer::adopt(qintptr descriptor, const Candidate& candidate) {
    const QString peer = peerText(candidate.peer, candidate.peerPort);
    if (closing_) {
        platform::closeConnection(static_cast<int>(descriptor));
        return;
    }
    // The first record is accepted only while Android Wi-Fi casts.
    if (currentCastSource.load() != CastSourceKind::AndroidWifi) {
        refuse(descriptor, QStringLiteral("sound connection from %1 closed: no Android Wi-Fi "
                                          "cast runs")
                               .arg(peer));
        return;
    }
    const QString owner = QString::fromStdString(androidWifiOwnerAddress());
    // An empty owner address means there is nothing to compare with, and the connection goes on.
    if (!owner.isEmpty() && owner != candidate.peer) {
        refuse(descriptor, QStringLiteral("sound connection from %1 refused: the picture "
                                          "session belongs to %2")
                               .arg(peer, owner));
        return;
    }
    // Tested before the new thread starts, so the number of running threads can reach the limit
    // but not pass it.
    if (connections_.running() >= kMaxSoundConnections) {
        refuse(descriptor,
               QStringLiteral("sound connection from %1 refused: %2 sound connections are open")
                   .arg(peer)
                   .arg(kMaxSoundConnections));
        return;
    }
    // The bytes already read go along, because they can no longer be read from the socket and the
    // handler must parse from the first header.
    connections_.start(this, QStringLiteral("awifi-audio-rx"),
                       new OzraAudioSocketClientHandler(descriptor, candidate.received,
                                                        candidate.peer, pipelineFactory_),
                       &OzraAudioSocketClientHandler::startReceive,
                       &OzraAudioSocketClientHandler::dataRcvFinishedSig);
}

// Accepting stops before the clients are closed, so no connection can join while closeAll() waits
// for the threads. A second call, such as the destructor's, does nothing.
void OzraAudioTcpServer::closeServer() {
    if (closing_) {
        return;
    }
    closing_ = true;
    stopAccepting();
    closeAllClients();
}

// Leaves closing_ alone, so on its own it ends the open connections without stopping the listener.
void OzraAudioTcpServer::closeAllClients() {
    connections_.closeAll(QStringLiteral("安卓无线音频客户端线程未能在监听服务关闭时及时退出"));
}

}  // namespace receivers
