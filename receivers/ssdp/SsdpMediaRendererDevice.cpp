#include "receivers/ssdp/SsdpMediaRendererDevice.h"

#include <QDebug>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

namespace receivers {

namespace {

const QHostAddress kGroup(QStringLiteral("239.255.255.250"));
constexpr qint64 kMaxDatagram = 2048;
constexpr qint64 kMaxHttpRequest = 8192;
constexpr int kMaxHttpConnections = 16;

QString xmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

// The IPv4 interfaces that can carry SSDP.
QList<QNetworkInterface> multicastInterfaces() {
    QList<QNetworkInterface> out;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            !flags.testFlag(QNetworkInterface::CanMulticast) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                out.append(iface);
                break;
            }
        }
    }
    return out;
}

QHostAddress firstIpv4(const QNetworkInterface& iface) {
    for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
            return entry.ip();
        }
    }
    return {};
}

// The value of `name` in an SSDP request (header names are case-blind).
QString headerValue(const QList<QByteArray>& lines, const char* name) {
    const QByteArray wanted = QByteArray(name).toLower() + ':';
    for (const QByteArray& line : lines) {
        if (line.toLower().startsWith(wanted)) {
            return QString::fromLatin1(line.mid(wanted.size()).trimmed());
        }
    }
    return {};
}

}  // namespace

SsdpMediaRendererDevice::SsdpMediaRendererDevice(SsdpDeviceIdentity identity, Options options,
                                                 QObject* parent)
    : QObject(parent), identity_(std::move(identity)), options_(std::move(options)) {
}

SsdpMediaRendererDevice::~SsdpMediaRendererDevice() {
    stop();
}

QList<SsdpMediaRendererDevice::Target> SsdpMediaRendererDevice::targets() const {
    const QString uuid = QStringLiteral("uuid:") + identity_.deviceUuid;
    return {
        {QStringLiteral("upnp:rootdevice"), uuid + QStringLiteral("::upnp:rootdevice")},
        {uuid, uuid},
        {QLatin1String(kDeviceType), uuid + QStringLiteral("::") + QLatin1String(kDeviceType)},
    };
}

SsdpMediaRendererDevice::Result SsdpMediaRendererDevice::startEngine() {
    ssdp_ = new QUdpSocket(this);
    ssdp_->setProxy(QNetworkProxy::NoProxy);
    if (!ssdp_->bind(QHostAddress::AnyIPv4, options_.ssdpPort,
                     QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        qWarning().noquote() << "[SSDP] bind failed:" << ssdp_->errorString();
        return Result::SsdpSocketFailed;
    }
    for (const QNetworkInterface& iface : multicastInterfaces()) {
        ssdp_->joinMulticastGroup(kGroup, iface);
    }
    connect(ssdp_, &QUdpSocket::readyRead, this, &SsdpMediaRendererDevice::onSsdpReadyRead);
    sender_ = new QUdpSocket(this);
    sender_->setProxy(QNetworkProxy::NoProxy);
    sender_->bind(QHostAddress::AnyIPv4, 0);
    // Recommended SSDP TTL.
    sender_->setSocketOption(QAbstractSocket::MulticastTtlOption, 2);
    return Result::Ok;
}

SsdpMediaRendererDevice::Result SsdpMediaRendererDevice::addDevice() {
    http_ = new QTcpServer(this);
    http_->setProxy(QNetworkProxy::NoProxy);
    if (!http_->listen(QHostAddress::AnyIPv4, options_.httpPort)) {
        return Result::HttpListenFailed;
    }
    connect(http_, &QTcpServer::newConnection, this, &SsdpMediaRendererDevice::onHttpConnection);
    added_ = true;
    // Bye-bye first: a phone that cached an earlier run forgets it.
    announce(QStringLiteral("ssdp:byebye"));
    announce(QStringLiteral("ssdp:alive"));
    announceTimer_ = new QTimer(this);
    connect(announceTimer_, &QTimer::timeout, this,
            [this] { announce(QStringLiteral("ssdp:alive")); });
    announceTimer_->start(options_.announceIntervalMs);
    return Result::Ok;
}

void SsdpMediaRendererDevice::stop() {
    if (added_) {
        added_ = false;
        announce(QStringLiteral("ssdp:byebye"));
    }
    if (announceTimer_ != nullptr) {
        announceTimer_->stop();
    }
    if (http_ != nullptr) {
        http_->close();
    }
    if (ssdp_ != nullptr) {
        ssdp_->close();
    }
}

quint16 SsdpMediaRendererDevice::httpPort() const {
    return http_ != nullptr && http_->isListening() ? http_->serverPort() : 0;
}

quint16 SsdpMediaRendererDevice::ssdpPort() const {
    return ssdp_ != nullptr ? ssdp_->localPort() : 0;
}

QString SsdpMediaRendererDevice::location(const QHostAddress& address) const {
    return QStringLiteral("http://%1:%2/description.xml").arg(address.toString()).arg(httpPort());
}

QHostAddress SsdpMediaRendererDevice::addressForInterface(int index) const {
    if (index > 0) {
        const QHostAddress address = firstIpv4(QNetworkInterface::interfaceFromIndex(index));
        if (!address.isNull()) {
            return address;
        }
    }
    return options_.fallbackAddress;
}

void SsdpMediaRendererDevice::sendMulticast(const QByteArray& bytes, const QHostAddress& via,
                                            int interfaceIndex) {
    Q_UNUSED(via);
    sender_->setMulticastInterface(QNetworkInterface::interfaceFromIndex(interfaceIndex));
    sender_->writeDatagram(bytes, kGroup, options_.ssdpPort);
}

void SsdpMediaRendererDevice::announce(const QString& nts) {
    if (sender_ == nullptr) {
        return;
    }
    for (const QNetworkInterface& iface : multicastInterfaces()) {
        const QHostAddress address = firstIpv4(iface);
        for (const Target& target : targets()) {
            QByteArray message =
                "NOTIFY * HTTP/1.1\r\n"
                "HOST: 239.255.255.250:" +
                QByteArray::number(options_.ssdpPort) + "\r\n";
            if (nts == QLatin1String("ssdp:alive")) {
                message += "CACHE-CONTROL: max-age=" + QByteArray::number(options_.leaseSeconds) +
                           "\r\n"
                           "LOCATION: " +
                           location(address).toUtf8() +
                           "\r\n"
                           "SERVER: Linux UPnP/1.0 Morvane/1.0\r\n";
            }
            message += "NT: " + target.nt.toUtf8() + "\r\nNTS: " + nts.toUtf8() +
                       "\r\nUSN: " + target.usn.toUtf8() + "\r\n\r\n";
            sendMulticast(message, address, iface.index());
        }
    }
}

void SsdpMediaRendererDevice::onSsdpReadyRead() {
    while (ssdp_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = ssdp_->receiveDatagram(kMaxDatagram + 1);
        if (!added_ || datagram.data().size() > kMaxDatagram) {
            continue;
        }
        if (datagram.data().startsWith("M-SEARCH * HTTP/1.1")) {
            answerSearch(datagram);
        }
    }
}

void SsdpMediaRendererDevice::answerSearch(const QNetworkDatagram& request) {
    const QList<QByteArray> lines = request.data().split('\n');
    if (headerValue(lines, "MAN") != QLatin1String("\"ssdp:discover\"")) {
        return;
    }
    const QString st = headerValue(lines, "ST");
    const QHostAddress address = addressForInterface(request.interfaceIndex());
    for (const Target& target : targets()) {
        if (st != QLatin1String("ssdp:all") && st != target.nt) {
            continue;
        }
        const QByteArray response =
            "HTTP/1.1 200 OK\r\n"
            "CACHE-CONTROL: max-age=" +
            QByteArray::number(options_.leaseSeconds) +
            "\r\n"
            "EXT:\r\n"
            "LOCATION: " +
            location(address).toUtf8() +
            "\r\n"
            "SERVER: Linux UPnP/1.0 Morvane/1.0\r\n"
            "ST: " +
            target.nt.toUtf8() + "\r\nUSN: " + target.usn.toUtf8() + "\r\n\r\n";
        ssdp_->writeDatagram(response, request.senderAddress(),
                             static_cast<quint16>(request.senderPort()));
    }
}

QString SsdpMediaRendererDevice::descriptionXml() const {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\n"
               "<specVersion><major>1</major><minor>0</minor></specVersion>\n"
               "<device>\n"
               "<deviceType>%1</deviceType>\n"
               "<friendlyName>%2</friendlyName>\n"
               "<manufacturer>%3</manufacturer>\n"
               "<modelName>%4</modelName>\n"
               "<UDN>uuid:%5</UDN>\n"
               "<presentationURL>%6</presentationURL>\n"
               "</device>\n"
               "</root>\n")
        .arg(QLatin1String(kDeviceType), xmlEscaped(identity_.friendlyName),
             QLatin1String(SsdpDeviceIdentity::kManufacturer),
             QLatin1String(SsdpDeviceIdentity::kModelName), identity_.deviceUuid,
             xmlEscaped(options_.presentationUrl));
}

void SsdpMediaRendererDevice::onHttpConnection() {
    while (QTcpSocket* socket = http_->nextPendingConnection()) {
        if (httpConnections_ >= kMaxHttpConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++httpConnections_;
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, &QTcpSocket::abort);
        timeout->start(5000);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onHttpReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --httpConnections_;
            socket->deleteLater();
        });
    }
}

void SsdpMediaRendererDevice::onHttpReadyRead(QTcpSocket* socket) {
    QByteArray request = socket->property("ssdpRequest").toByteArray();
    request += socket->read(kMaxHttpRequest + 1 - request.size());
    const qsizetype end = request.indexOf("\r\n\r\n");
    if (end < 0) {
        if (request.size() > kMaxHttpRequest) {
            socket->abort();
            return;
        }
        socket->setProperty("ssdpRequest", request);
        return;
    }
    const QList<QByteArray> parts = request.left(request.indexOf("\r\n")).split(' ');
    const QByteArray method = parts.value(0);
    const QByteArray path = parts.value(1);
    QByteArray response;
    if ((method == "GET" || method == "HEAD") && path == "/description.xml") {
        const QByteArray body = descriptionXml().toUtf8();
        response =
            "HTTP/1.1 200 OK\r\n"
            "Content-Type: text/xml; charset=\"utf-8\"\r\n"
            "Content-Length: " +
            QByteArray::number(body.size()) +
            "\r\n"
            "Connection: close\r\n\r\n";
        if (method == "GET") {
            response += body;
        }
    } else {
        response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    socket->write(response);
    socket->disconnectFromHost();
}

}  // namespace receivers
