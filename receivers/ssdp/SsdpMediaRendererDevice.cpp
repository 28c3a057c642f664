/*
 * Two UDP sockets carry the discovery traffic: ssdp_ receives searches and sends the replies,
 * while sender_ sends the multicast notices. Notices and replies are built from the same targets()
 * list, so both describe a target alike. startEngine() has to succeed before addDevice(), because
 * the notices need sender_ and the replies need ssdp_. The added_ flag decides whether searches
 * are answered, and stop() clears it before it says goodbye.
 */
#include "receivers/ssdp/SsdpMediaRendererDevice.h"

#include <QDebug>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QTimer>
#include <QUdpSocket>

#include "receivers/ssdp/SsdpDescriptionServer.h"
#include "receivers/ssdp/SsdpSearchRequest.h"

namespace receivers {

namespace {

const QHostAddress kGroup(QStringLiteral("239.255.255.250"));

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
        // One IPv4 entry is enough; the break keeps an interface with two of them from being
        // listed twice, which would double its notices.
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                out.append(iface);
                break;
            }
        }
    }
    return out;
}

// Returns a null address for an interface without IPv4, and for an invalid interface, which has no
// entries.
QHostAddress firstIpv4(const QNetworkInterface& iface) {
    for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
            return entry.ip();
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

// The uuid target is its own USN; the others append their type after two colons. With deviceUuid
// 1234, the first two USNs are uuid:1234::upnp:rootdevice and uuid:1234. The stored deviceUuid
// must not carry the prefix, as it is added here.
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
    // Port 1900 is often shared with other SSDP programs on the same machine, so the bind asks for
    // sharing; an exclusive one would fail beside them.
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
    http_ = new SsdpDescriptionServer([this] { return descriptionXml().toUtf8(); }, this);
    // Listening comes before the first notice because location() puts httpPort() in the URL, and
    // that is 0 until the server listens.
    if (!http_->listen(QHostAddress::AnyIPv4, options_.httpPort)) {
        return Result::HttpListenFailed;
    }
    added_ = true;
    // Bye-bye first: a phone that cached an earlier run forgets it.
    announce(QStringLiteral("ssdp:byebye"));
    announce(QStringLiteral("ssdp:alive"));
    announceTimer_ = new QTimer(this);
    connect(announceTimer_, &QTimer::timeout, this,
            [this] { announce(QStringLiteral("ssdp:alive")); });
    // With the defaults, alive notices go out at 0, 10 and 20 seconds, so one lost notice still
    // leaves a refresh before the 22 second lease ends.
    announceTimer_->start(options_.announceIntervalMs);
    return Result::Ok;
}

void SsdpMediaRendererDevice::stop() {
    // The flag keeps a repeated call, such as the destructor's after an explicit stop(), from
    // sending the bye-bye again.
    if (added_) {
        added_ = false;
        announce(QStringLiteral("ssdp:byebye"));
    }
    if (announceTimer_ != nullptr) {
        announceTimer_->stop();
    }
    if (http_ != nullptr) {
        http_->stopAccepting();
    }
    if (ssdp_ != nullptr) {
        ssdp_->close();
    }
}

quint16 SsdpMediaRendererDevice::httpPort() const {
    return http_ != nullptr && http_->isListening() ? http_->serverPort() : 0;
}

// The port really bound, which differs from options_.ssdpPort when that is 0 and the system picks
// one.
quint16 SsdpMediaRendererDevice::ssdpPort() const {
    return ssdp_ != nullptr ? ssdp_->localPort() : 0;
}

QString SsdpMediaRendererDevice::location(const QHostAddress& address) const {
    return QStringLiteral("http://%1:%2/description.xml").arg(address.toString()).arg(httpPort());
}

// Index 0 means the receiving interface is unknown. That case, and an interface without IPv4, ends
// at the fallback address.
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
    // The outgoing interface is socket state, so it is set before each datagram; otherwise a
    // notice would leave through the interface used last, with a LOCATION meant for another
    // network.
    sender_->setMulticastInterface(QNetworkInterface::interfaceFromIndex(interfaceIndex));
    sender_->writeDatagram(bytes, kGroup, options_.ssdpPort);
}

void SsdpMediaRendererDevice::announce(const QString& nts) {
    if (sender_ == nullptr) {
        return;
    }
    // The interfaces are read again in each round, so changed addresses reach the next notices.
    // Two interfaces give 2 x 3 = 6 datagrams.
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
    // The loop empties the queue because Qt does not signal readyRead again while a datagram is
    // left unread. Before addDevice() the datagrams are read and dropped.
    while (ssdp_->hasPendingDatagrams()) {
        // The extra byte lets an overlong datagram show itself: 3000 bytes arrive cut to 2049,
        // which parse() rejects, while a cut to 2048 would pass its size check.
        const QNetworkDatagram datagram =
            ssdp_->receiveDatagram(SsdpSearchRequest::kMaxDatagram + 1);
        if (!added_) {
            continue;
        }
        if (const auto search = SsdpSearchRequest::parse(datagram.data())) {
            answerSearch(*search, datagram);
        }
    }
}

void SsdpMediaRendererDevice::answerSearch(const SsdpSearchRequest& search,
                                           const QNetworkDatagram& request) {
    const QString& st = search.searchTarget;
    const QHostAddress address = addressForInterface(request.interfaceIndex());
    for (const Target& target : targets()) {
        // ssdp:all gets one reply per target, an exact target gets one, and another or empty ST
        // gets none.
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
    // This form of arg() fills all places in one pass, so a friendly name that contains %3 is not
    // expanded again.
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

}  // namespace receivers
