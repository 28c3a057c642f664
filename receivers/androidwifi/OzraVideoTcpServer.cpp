/*
 * Decides which connection becomes the video session. The base class collects the first bytes of
 * each candidate and asks examine whether they contain a plausible record; for a proven one, adopt
 * takes the cast claim and starts a handler on its own thread, or closes the descriptor. The claim
 * and the bytes read so far move on to the handler, so the stream continues without a gap.
 * closing_ makes the shutdown run once and keeps adopt from claiming during it.
 */
#include "receivers/androidwifi/OzraVideoTcpServer.h"

#include <span>

#include <QDebug>

#include "platform/net/StreamSocket.h"
#include "receivers/androidwifi/OzraVideoSocketClientHandler.h"
#include "receivers/castsource/AndroidWifiCastClaim.h"
#include "receivers/framing/AndroidCastPacket.h"

namespace receivers {

using namespace std::chrono_literals;

namespace {

// Changes only the byte limit; the other limits keep the defaults of the base class.
GuardedTcpServer::Limits videoLimits() {
    GuardedTcpServer::Limits limits;
    limits.maxUnprovenBytes = OzraVideoTcpServer::kMaxUnprovenBytes;
    return limits;
}

}  // namespace

OzraVideoTcpServer::OzraVideoTcpServer(QObject* parent, quint16 port)
    : GuardedTcpServer(QStringLiteral("[androidwifi/video]"), videoLimits(), parent),
      refusalLog_(10s) {
    // Set before listen(), so the callback is in place before a connection can arrive.
    connections_.setEndedCallback([this] { emit connectionEnded(); });
    if (!listen(QHostAddress::Any, port)) {
        qCritical().noquote() << "Morvane安卓无线视频服务器启动失败，端口:" << port
                              << "错误:" << errorString();
    }
}

OzraVideoTcpServer::~OzraVideoTcpServer() {
    closeServer();
}

int OzraVideoTcpServer::connectionCount() const {
    return connections_.running();
}

// Resumes the scan where the last call stopped: position and work done are kept in the candidate,
// so bytes arriving in small pieces are not searched again from the start. The budget is 256 *
// 1024 = 262144 bytes.
GuardedTcpServer::Verdict OzraVideoTcpServer::examine(Candidate& candidate) {
    FirstVideoRecordScan scan;
    scan.position = static_cast<std::size_t>(candidate.scanPosition);
    scan.examinedBytes = candidate.scanWork;
    const QByteArray& bytes = candidate.received;
    scanForFirstVideoRecord(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())),
        static_cast<std::size_t>(kMaxUnprovenBytes), scan);
    candidate.scanPosition = static_cast<qint64>(scan.position);
    candidate.scanWork = scan.examinedBytes;
    switch (scan.status) {
        case FirstVideoRecordScan::Status::Found:
            return Verdict::Proven;
        case FirstVideoRecordScan::Status::Exhausted:
            return Verdict::Refused;
        case FirstVideoRecordScan::Status::NeedMore:
            break;
    }
    return Verdict::NeedMore;
}

void OzraVideoTcpServer::adopt(qintptr descriptor, const Candidate& candidate) {
    const QString peer = peerText(candidate.peer, candidate.peerPort);
    AndroidWifiCastClaim claim;
    // closing_ is tested first, so a server shutting down does not take the claim. No socket
    // object owns the descriptor yet, so a refusal has to close it here.
    if (closing_ || !claim.claim(candidate.peer.toStdString())) {
        platform::closeConnection(static_cast<int>(descriptor));
        std::uint64_t heldBack = 0;
        if (refusalLog_.allow(&heldBack)) {
            qInfo().noquote()
                << "拒绝非当前会话的安卓无线视频连接" << peer
                << QStringLiteral("(%1 more refused since the last line)").arg(heldBack);
        }
        return;
    }
    qInfo().noquote() << "[androidwifi] cast session taken by" << peer
                      << QStringLiteral("(cast id %1)").arg(claim.castId());
    // The cast id was logged above because the claim is moved away here.
    connections_.start(
        this, QStringLiteral("awifi-video"),
        new OzraVideoSocketClientHandler(descriptor, candidate.received, std::move(claim), peer),
        &OzraVideoSocketClientHandler::startReceive,
        &OzraVideoSocketClientHandler::DataRcvfinishedSig);
}

void OzraVideoTcpServer::closeServer() {
    if (closing_) {
        return;
    }
    closing_ = true;
    // Accepting stops before the clients are closed, so no new connection thread can join while
    // the others are waited for.
    stopAccepting();
    closeAllClients();
}

void OzraVideoTcpServer::closeAllClients() {
    connections_.closeAll(QStringLiteral("安卓无线视频客户端线程未能在监听服务关闭时及时退出"));
}

}  // namespace receivers
