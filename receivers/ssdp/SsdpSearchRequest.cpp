/*
 * Turns one datagram into a search request by checking its size, request line and MAN header, then
 * keeping the ST value.
 */
#include "receivers/ssdp/SsdpSearchRequest.h"

#include <QList>

namespace receivers {

namespace {

// The value of `name` in an SSDP request (header names are case-blind).
QString headerValue(const QList<QByteArray>& lines, const char* name) {
    // The colon stops a longer name that merely begins with the wanted one from matching. The
    // first matching line wins.
    const QByteArray wanted = QByteArray(name).toLower() + ':';
    for (const QByteArray& line : lines) {
        if (line.toLower().startsWith(wanted)) {
            return QString::fromLatin1(line.mid(wanted.size()).trimmed());
        }
    }
    return {};
}

}  // namespace

std::optional<SsdpSearchRequest> SsdpSearchRequest::parse(const QByteArray& datagram) {
    if (datagram.size() > kMaxDatagram || !datagram.startsWith("M-SEARCH * HTTP/1.1")) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = datagram.split('\n');
    if (headerValue(lines, "MAN") != QLatin1String("\"ssdp:discover\"")) {
        return std::nullopt;
    }
    SsdpSearchRequest request;
    // A missing ST leaves an empty target, and the request still parses.
    request.searchTarget = headerValue(lines, "ST");
    return request;
}

}  // namespace receivers
