/*
 * Lists the machine's usable addresses, opens a non-blocking UDP multicast socket for a given
 * address, and sends and receives datagrams on it. listInterfaceAddresses yields the records that
 * openResponderSocket turns into sockets. The address and interface index copied into
 * ResponderSocket later set the source of IPv6 sends and filter arrivals by interface. The caller
 * owns the open handle and ends it with closeResponderSocket.
 */
#include "mdns/responder/ResponderSocket.h"

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include "mdns/responder/DnsRecord.h"

namespace mdns {
namespace {

// Ports are ignored. The caller lets in IPv4 and IPv6 alone, so whatever is not AF_INET is read as
// IPv6. The scope counts because a link-local address such as fe80::1 can exist on two links at
// once.
bool sameAddress(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family) {
        return false;
    }
    if (a.ss_family == AF_INET) {
        return reinterpret_cast<const sockaddr_in&>(a).sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in&>(b).sin_addr.s_addr;
    }
    const auto& a6 = reinterpret_cast<const sockaddr_in6&>(a);
    const auto& b6 = reinterpret_cast<const sockaddr_in6&>(b);
    return std::memcmp(&a6.sin6_addr, &b6.sin6_addr, sizeof(in6_addr)) == 0 &&
           a6.sin6_scope_id == b6.sin6_scope_id;
}

// The callers ignore the result: an option the kernel refuses does not stop the socket from
// opening, while a failed join or bind does.
bool setInt(int fd, int level, int option, int value) {
    return setsockopt(fd, level, option, &value, sizeof(value)) == 0;
}

// The reuse options must come before bind, or a second socket on this port, for another address or
// another mDNS program, cannot bind. A failure after socket() closes fd here, since the caller
// gets just -1.
int openIpv4(const InterfaceAddress& record, uint16_t port) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    const auto& local = reinterpret_cast<const sockaddr_in&>(record.address);
    setInt(fd, SOL_SOCKET, SO_REUSEADDR, 1);
    setInt(fd, SOL_SOCKET, SO_REUSEPORT, 1);
    // Otherwise Linux hands a wildcard-bound socket the datagrams of groups that other sockets on
    // the machine joined.
    setInt(fd, IPPROTO_IP, IP_MULTICAST_ALL, 0);
    setInt(fd, IPPROTO_IP, IP_PKTINFO, 1);
    ip_mreqn group{};
    inet_pton(AF_INET, "224.0.0.251", &group.imr_multiaddr);
    group.imr_address = local.sin_addr;
    group.imr_ifindex = static_cast<int>(record.interfaceIndex);
    if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof(group)) != 0) {
        close(fd);
        return -1;
    }
    ip_mreqn out{};
    out.imr_address = local.sin_addr;
    out.imr_ifindex = static_cast<int>(record.interfaceIndex);
    // The index picks the interface for outgoing multicast, and the address becomes the source,
    // which the wildcard bind leaves open.
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof(out));
    sockaddr_in bindAddress{};
    bindAddress.sin_family = AF_INET;
    bindAddress.sin_port = htons(port);
    bindAddress.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&bindAddress), sizeof(bindAddress)) != 0) {
        close(fd);
        return -1;
    }
    // The default multicast TTL is 1, while mDNS uses 255. Loopback lets mDNS programs on this
    // same machine hear the messages.
    setInt(fd, IPPROTO_IP, IP_MULTICAST_TTL, 255);
    setInt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, 1);
    setInt(fd, IPPROTO_IP, IP_TTL, 255);
    return fd;
}

int openIpv6(const InterfaceAddress& record, uint16_t port) {
    int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    // Keeps the IPv6 wildcard from also claiming IPv4 traffic on this port, which the sockets of
    // openIpv4 serve. It has to be set before bind.
    setInt(fd, IPPROTO_IPV6, IPV6_V6ONLY, 1);
    setInt(fd, SOL_SOCKET, SO_REUSEADDR, 1);
    setInt(fd, SOL_SOCKET, SO_REUSEPORT, 1);
    setInt(fd, IPPROTO_IPV6, IPV6_MULTICAST_ALL, 0);
    setInt(fd, IPPROTO_IPV6, IPV6_RECVPKTINFO, 1);
    ipv6_mreq group{};
    inet_pton(AF_INET6, "ff02::fb", &group.ipv6mr_multiaddr);
    group.ipv6mr_interface = record.interfaceIndex;
    if (setsockopt(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &group, sizeof(group)) != 0) {
        close(fd);
        return -1;
    }
    setInt(fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, static_cast<int>(record.interfaceIndex));
    sockaddr_in6 bindAddress{};
    bindAddress.sin6_family = AF_INET6;
    bindAddress.sin6_port = htons(port);
    bindAddress.sin6_addr = in6addr_any;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&bindAddress), sizeof(bindAddress)) != 0) {
        close(fd);
        return -1;
    }
    setInt(fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, 255);
    setInt(fd, IPPROTO_IPV6, IPV6_MULTICAST_LOOP, 1);
    setInt(fd, IPPROTO_IPV6, IPV6_UNICAST_HOPS, 255);
    return fd;
}

}  // namespace

std::vector<InterfaceAddress> listInterfaceAddresses(
    const std::optional<std::vector<NetworkAdapter>>& adapters) {
    std::vector<InterfaceAddress> result;
    if (!adapters) {
        return result;
    }
    for (const NetworkAdapter& adapter : *adapters) {
        if (!adapter.up || adapter.loopback || adapter.addresses.empty()) {
            continue;
        }
        for (const sockaddr_storage& a : adapter.addresses) {
            if (a.ss_family != AF_INET && a.ss_family != AF_INET6) {
                continue;
            }
            InterfaceAddress record;
            record.isIpv6 = a.ss_family == AF_INET6;
            record.address = a;
            if (record.isIpv6) {
                reinterpret_cast<sockaddr_in6&>(record.address).sin6_scope_id = adapter.index;
            }
            record.interfaceIndex = adapter.index;
            record.adapterName = adapter.name;
            record.friendlyName = adapter.friendlyName;
            bool duplicate = false;
            for (const InterfaceAddress& earlier : result) {
                duplicate = duplicate || sameAddress(earlier.address, record.address);
            }
            if (!duplicate) {
                result.push_back(record);
            }
        }
    }
    return result;
}

// An IPv4 address fills bytes 0 to 3 in network order, and the other twelve stay zero.
LocalAddress ResponderSocket::localAddress() const {
    LocalAddress local;
    local.isIpv6 = isIpv6;
    if (isIpv6) {
        const auto& a6 = reinterpret_cast<const sockaddr_in6&>(address);
        std::memcpy(local.bytes.data(), &a6.sin6_addr, 16);
    } else {
        const auto& a4 = reinterpret_cast<const sockaddr_in&>(address);
        std::memcpy(local.bytes.data(), &a4.sin_addr, 4);
    }
    return local;
}

// ResponderSocket has no destructor that closes the handle, and a copy holds the same number, so
// exactly one holder must pass it to closeResponderSocket.
std::optional<ResponderSocket> openResponderSocket(const InterfaceAddress& address, uint16_t port) {
    int fd = address.isIpv6 ? openIpv6(address, port) : openIpv4(address, port);
    if (fd < 0) {
        return std::nullopt;
    }
    ResponderSocket s;
    s.handle = fd;
    s.isIpv6 = address.isIpv6;
    s.interfaceIndex = address.interfaceIndex;
    s.address = address.address;
    s.adapterName = address.adapterName;
    s.friendlyName = address.friendlyName;
    return s;
}

// The -1 makes a second call do nothing and makes sendToGroup refuse the socket, so a descriptor
// number the system has since reused is not touched through this object.
void closeResponderSocket(ResponderSocket& socket) {
    if (socket.handle >= 0) {
        close(socket.handle);
        socket.handle = -1;
    }
}

// The socket does not block, so a full send buffer also returns false; nothing is queued or
// retried here.
bool sendToGroup(const ResponderSocket& socket, const std::vector<uint8_t>& message,
                 uint16_t port) {
    if (socket.handle < 0 || message.empty()) {
        return false;
    }
    ssize_t sent;
    if (socket.isIpv6) {
        sockaddr_in6 to{};
        to.sin6_family = AF_INET6;
        to.sin6_port = htons(port);
        inet_pton(AF_INET6, "ff02::fb", &to.sin6_addr);
        // ff02::fb is link-local, so the kernel needs the interface to know which link is meant.
        to.sin6_scope_id = socket.interfaceIndex;
        // The socket is bound to the wildcard address; the packet info makes
        // this socket's own address the source, as for IPv4 the outgoing
        // multicast interface address does.
        in6_pktinfo info{};
        info.ipi6_addr = reinterpret_cast<const sockaddr_in6&>(socket.address).sin6_addr;
        info.ipi6_ifindex = socket.interfaceIndex;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in6_pktinfo))] = {};
        iovec iov{const_cast<uint8_t*>(message.data()), message.size()};
        msghdr msg{};
        msg.msg_name = &to;
        msg.msg_namelen = sizeof(to);
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof(control);
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = IPPROTO_IPV6;
        c->cmsg_type = IPV6_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in6_pktinfo));
        std::memcpy(CMSG_DATA(c), &info, sizeof(info));
        sent = sendmsg(socket.handle, &msg, MSG_NOSIGNAL);
    } else {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        inet_pton(AF_INET, "224.0.0.251", &to.sin_addr);
        sent = sendto(socket.handle, message.data(), message.size(), MSG_NOSIGNAL,
                      reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }
    return sent == static_cast<ssize_t>(message.size());
}

// False has two meanings. After an error, an empty queue or a zero-length datagram the buffer is
// empty; after a datagram from another interface it still holds the data, and more may be waiting.
// Callers must go by the result, not by the buffer.
bool receiveDatagram(const ResponderSocket& socket, std::vector<uint8_t>& buffer) {
    buffer.resize(kMaxMessageBytes);
    sockaddr_storage from{};
    iovec iov{buffer.data(), buffer.size()};
    alignas(cmsghdr) char control[256];
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof(from);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    ssize_t n = recvmsg(socket.handle, &msg, 0);
    if (n <= 0) {
        buffer.clear();
        return false;
    }
    buffer.resize(static_cast<std::size_t>(n));
    uint32_t arrivedOn = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(c), sizeof(info));
            arrivedOn = static_cast<uint32_t>(info.ipi_ifindex);
        } else if (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_PKTINFO) {
            in6_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(c), sizeof(info));
            arrivedOn = info.ipi6_ifindex;
        }
    }
    // Index 0 means that no packet info came along, as when the kernel refused that option; such a
    // datagram is accepted rather than dropped.
    return arrivedOn == 0 || arrivedOn == socket.interfaceIndex;
}

}  // namespace mdns
