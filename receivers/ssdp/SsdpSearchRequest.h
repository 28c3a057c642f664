#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// An SSDP search request (M-SEARCH, one UDP datagram) as the discovery
// device reads it. Pure; no sockets.
namespace receivers {

struct SsdpSearchRequest {
    static constexpr qsizetype kMaxDatagram = 2048;

    QString searchTarget;  // the ST header, trimmed

    // nullopt for anything the device does not answer: another method,
    // a MAN header other than "ssdp:discover", a datagram over 2048 bytes.
    // Header names are case-blind.
    static std::optional<SsdpSearchRequest> parse(const QByteArray& datagram);
};

}  // namespace receivers
