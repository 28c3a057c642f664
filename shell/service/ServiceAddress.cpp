#include "shell/service/ServiceAddress.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>

namespace shell {

bool isLoopbackHost(const QString& host) {
    QString name = host.toLower();
    if (name.endsWith(QLatin1Char('.'))) {
        name.chop(1);
    }
    if (name == QLatin1String("localhost")) {
        return true;
    }
    // QUrl gives IPv6 hosts without brackets.
    const QHostAddress address(name);
    if (address.isNull()) {
        return false;
    }
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        return (address.toIPv4Address() >> 24) == 127;
    }
    return address == QHostAddress(QHostAddress::LocalHostIPv6);
}

bool isAllowedServiceUrl(const QUrl& url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

}  // namespace shell
