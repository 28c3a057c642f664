// libFuzzer target for what the discovery device reads from the network:
// search datagrams (M-SEARCH) and the description server's request heads.

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "receivers/ssdp/SsdpDescriptionServer.h"
#include "receivers/ssdp/SsdpSearchRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)receivers::SsdpSearchRequest::parse(bytes);
    const QByteArray answer =
        receivers::SsdpDescriptionServer::answerFor(bytes, [] { return QByteArray("<root/>"); });
    if (!answer.startsWith("HTTP/1.1 ")) {
        __builtin_trap();
    }
    return 0;
}
