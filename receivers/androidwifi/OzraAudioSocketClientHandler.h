#pragma once

#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "receivers/androidwifi/AndroidWifiAudioPipeline.h"

class QTcpSocket;

// One Android Wi-Fi audio connection (TCP 10186): reads AAC records (type 5
// only) and hands them to the connection's audio pipeline. Accepted only
// while the Android Wi-Fi session owns the cast (or no cast runs yet); every
// record is accepted only while the source is Android Wi-Fi. Any protocol
// violation, a source change or a failed pipeline closes the connection; no
// resynchronisation on this connection.
//
// Memory: the buffer holds at most one incomplete record (16 + 1048576
// bytes); the socket's read buffer is bounded at 1048592 bytes.
//
// Threads: constructed on the server's thread, then every slot runs on the
// connection's own thread.
namespace receivers {

class OzraAudioSocketClientHandler : public QObject {
    Q_OBJECT

public:
    using PipelineFactory = std::function<std::unique_ptr<AndroidWifiAudioPipeline>()>;

    // `received`: the bytes the server read before handing the connection
    // over (from its first byte). `peerAddress`: the normalised address of
    // the other end. `pipelineFactory` empty: the default pipeline (steady
    // clock, cast audio decoder).
    OzraAudioSocketClientHandler(qintptr socketDescriptor, QByteArray received, QString peerAddress,
                                 PipelineFactory pipelineFactory = {}, QObject* parent = nullptr);
    ~OzraAudioSocketClientHandler() override;

signals:
    void dataRcvFinishedSig();

public slots:
    void startReceive();
    void onReadyRead();
    void onDisconnected();
    void closeServerSocket();

private:
    void stopHandler();
    void abortAndStop();

    // Connection thread only:
    PipelineFactory pipelineFactory_;
    std::unique_ptr<AndroidWifiAudioPipeline> pipeline_;
    QByteArray receiveBuffer_;
    qint64 readOffset_ = 0;
    qintptr socketDescriptor_;
    QString peerAddress_;
    QTcpSocket* socket_ = nullptr;
    bool stopped_ = false;
};

}  // namespace receivers
