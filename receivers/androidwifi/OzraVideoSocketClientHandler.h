#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QThread>

#include "receivers/androidwifi/AndroidSessionGeometry.h"
#include "receivers/castsource/AndroidWifiCastClaim.h"

class QTcpSocket;
class QTimer;

namespace media {
class OzraPktTransformer;
class OzraVideoDecoder;
}  // namespace media

// One Android Wi-Fi video connection (TCP 3299): reads the phone's records,
// completes the handshake (SPS, PPS and the screen size, in any order), sets
// the session's geometry up, starts the session's render and decode-loop
// threads and feeds every access unit to the packet transformer.
//
// Only the connection that won the cast claim is given a handler: the server
// runs the claim on its own thread when the connection's first plausible
// record has arrived, and hands the claim over with the bytes read so far.
// The handshake must then complete within kHandshakeTimeoutMs, or the
// connection is closed and the session released.
//
// Stream rules: a bad header or a payload that stalls for 1500 ms or more is
// skipped by searching for the next plausible record (then frames wait for a
// key frame); only the phone's disconnect, a close request, a failed
// parameter-set publication or another source taking the cast end the
// connection. Memory: the buffer holds at most one incomplete record
// (16 + 16777216 bytes) plus what one read brings.
//
// Threads: constructed on the server's thread, then lives on its own
// connection thread (every slot runs there). The session threads are created
// here and delete their workers when they finish.
namespace receivers {

class OzraVideoSocketClientHandler : public QObject {
    Q_OBJECT

public:
    // `received`: the bytes the server read before the claim (the first is
    // the first byte of the connection). `peer`: "address:port", for the log.
    OzraVideoSocketClientHandler(qintptr socketDescriptor, QByteArray received,
                                 AndroidWifiCastClaim claim, QString peer,
                                 QObject* parent = nullptr);
    ~OzraVideoSocketClientHandler() override;

    bool sessionOwner() const { return claim_.sessionOwner(); }
    std::uint64_t castId() const { return claim_.castId(); }

    // Time of the pending-payload stall check.
    static constexpr qint64 kStallMs = 1500;
    // From the claim to a complete handshake (SPS, PPS and screen size).
    static constexpr int kHandshakeTimeoutMs = 10000;

signals:
    void DataRcvfinishedSig();

public slots:
    void startReceive();
    void closeServerSocket();
    void onReadyRead();
    void onDisconnected();

private:
    bool storeParameterSet(std::uint32_t type, const std::uint8_t* payload, std::int32_t length);
    void consume(std::int64_t n);
    bool resync();
    void compact();
    void afterResync();
    // Handles the complete record at readOffset_. Returns false when the
    // connection was closed and reading must stop.
    bool handleRecord(std::uint32_t type, const std::uint8_t* payload, std::int32_t length,
                      std::int64_t timestampUs, bool& consumed);
    bool startSession(const std::uint8_t* payload, std::int32_t length, bool& consumed);
    void pushFrame(const std::uint8_t* payload, std::int32_t length, std::int64_t timestampUs);
    void rotate();
    void sendGeometryToView(const AndroidSessionGeometry& g);
    void stopSession(bool notify);
    void onHandshakeTimeout();
    void deleteUnstartedSession();

    // Connection thread only:
    int deviceWidth_ = 0;
    int deviceHeight_ = 0;
    media::OzraVideoDecoder* decoder_ = nullptr;  // owned until the threads start
    media::OzraPktTransformer* transformer_ = nullptr;
    QByteArray receiveBuffer_;
    qint64 readOffset_ = 0;
    QByteArray spsStore_;
    QByteArray ppsStore_;
    bool hasSps_ = false;
    bool hasPps_ = false;
    bool sessionStarted_ = false;
    bool waitingForKeyFrame_ = false;
    bool pendingHeaderSeen_ = false;
    std::uint32_t pendingType_ = 0;
    std::int32_t pendingLength_ = 0;
    std::int64_t pendingTimestamp_ = 0;
    QElapsedTimer pendingTimer_;
    qintptr socketDescriptor_;
    QTcpSocket* socket_ = nullptr;
    AndroidWifiCastClaim claim_;
    QString peer_;
    QTimer* handshakeTimer_ = nullptr;
    bool stopped_ = false;
    bool scratchOpen_ = false;
    QPointer<QThread> renderThread_;
    QPointer<QThread> decodeLoopThread_;
    std::optional<AndroidSessionGeometry> geometry_;
};

}  // namespace receivers
