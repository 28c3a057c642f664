#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "receivers/ssdp/SsdpDeviceIdentity.h"

class QTimer;
class QUdpSocket;
class QNetworkDatagram;

// A small UPnP media-renderer root device that exists only to be found: it
// announces itself on the SSDP group 239.255.255.250 (NOTIFY ssdp:byebye
// first, then ssdp:alive, again every 10 s within the 22 s lease), answers
// M-SEARCH requests for ssdp:all, upnp:rootdevice, its uuid and the
// MediaRenderer:1 device type, and serves its description document
// ("/description.xml") over HTTP. Stopping sends ssdp:byebye.
//
// Bounds: datagrams above 2048 bytes are ignored; the description server's
// bounds are SsdpDescriptionServer's.
//
// Threads: a QObject of the thread that runs its event loop (the beacon's
// thread); every method runs there.
namespace receivers {

class SsdpDescriptionServer;
struct SsdpSearchRequest;

class SsdpMediaRendererDevice : public QObject {
    Q_OBJECT

public:
    enum class Result { Ok = 0, SsdpSocketFailed = -1, HttpListenFailed = -2 };

    struct Options {
        quint16 ssdpPort = 1900;
        quint16 httpPort = 10187;
        int leaseSeconds = 22;
        int announceIntervalMs = 10000;
        QString presentationUrl;  // "http://<lan address>:10186/"
        QHostAddress fallbackAddress = QHostAddress(QHostAddress::LocalHost);
    };

    SsdpMediaRendererDevice(SsdpDeviceIdentity identity, Options options,
                            QObject* parent = nullptr);
    ~SsdpMediaRendererDevice() override;

    // The engine: binds the SSDP port and joins the group on every
    // multicast interface.
    Result startEngine();
    // The device: starts the description server, sends bye-bye and then
    // alive announcements and answers searches from now on.
    Result addDevice();
    // Sends bye-bye announcements and closes everything; safe to repeat.
    void stop();

    quint16 httpPort() const;
    quint16 ssdpPort() const;
    QString descriptionXml() const;
    static constexpr const char* kDeviceType = "urn:schemas-upnp-org:device:MediaRenderer:1";

private:
    struct Target {
        QString nt;
        QString usn;
    };
    QList<Target> targets() const;
    void announce(const QString& nts);
    void sendMulticast(const QByteArray& bytes, const QHostAddress& via, int interfaceIndex);
    void onSsdpReadyRead();
    void answerSearch(const SsdpSearchRequest& search, const QNetworkDatagram& request);
    QHostAddress addressForInterface(int index) const;
    QString location(const QHostAddress& address) const;

    const SsdpDeviceIdentity identity_;
    const Options options_;
    QUdpSocket* ssdp_ = nullptr;
    QUdpSocket* sender_ = nullptr;
    SsdpDescriptionServer* http_ = nullptr;
    QTimer* announceTimer_ = nullptr;
    bool added_ = false;
};

}  // namespace receivers
