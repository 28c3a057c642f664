/*
 * Runs a thread that asks for the Wi-Fi name and posts each answer to the owner's event loop. The
 * thread sleeps in poll() on two descriptors: an eventfd, written by askAgain() and stop(), and a
 * netlink socket on which the kernel reports changes. Both are opened before the thread starts and
 * closed after it is joined, so it reads them without a lock. A wake by itself says nothing: the
 * stop token and askRequested_ tell what is wanted, so both are set before the eventfd is written.
 */
#include "platform/net/WifiNameWatch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <system_error>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDebug>
#include <QMetaObject>

#include "platform/net/WirelessNetworkName.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

int openChangeReports() {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) {
        return -1;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // The groups choose what counts as a change: links, IPv4 and IPv6 addresses, and IPv4 routes.
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // close() may overwrite errno, and start() reads it for its log line.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Rounds up, since run() takes 0 as "due": with 0.3 ms left this gives 1, where rounding down
// would give 0 and ask too early. The upper bound keeps the value within int; a wait cut short by
// it only makes run() go round once more.
int millisecondsUntil(Clock::time_point when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, 60000));
}

}  // namespace

WifiNameWatch::WifiNameWatch(QObject* parent)
    : WifiNameWatch([](std::stop_token stop) { return connectedWifiName(std::move(stop)); },
                    parent) {
}

WifiNameWatch::WifiNameWatch(Asker asker, QObject* parent)
    : QObject(parent), asker_(std::move(asker)) {
}

WifiNameWatch::~WifiNameWatch() {
    stop();
}

bool WifiNameWatch::start() {
    if (thread_.joinable()) {
        return true;
    }
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        const int error = errno;
        qWarning().noquote() << "[platform/net] the Wi-Fi name cannot be watched:"
                             << std::strerror(error);
        return false;
    }
    // A refusal is not fatal: netlinkFd_ stays -1, and run() then polls the eventfd alone.
    netlinkFd_ = openChangeReports();
    if (netlinkFd_ < 0) {
        const int error = errno;
        qWarning().noquote() << "[platform/net] network changes cannot be watched (" +
                                    QString::fromLocal8Bit(std::strerror(error)) +
                                    "): the Wi-Fi name is asked at start only";
    }
    try {
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    } catch (const std::system_error& error) {
        qWarning().noquote() << "[platform/net] the Wi-Fi name cannot be watched:" << error.what();
        closeDescriptors();
        return false;
    }
    return true;
}

// The order matters: the stop request comes first, so the woken thread finds it; the write ends a
// poll() that may have no time-out; and the join comes before the descriptors are closed, as the
// thread uses them to its end.
void WifiNameWatch::stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    closeDescriptors();
}

void WifiNameWatch::closeDescriptors() {
    for (int* fd : {&wakeFd_, &netlinkFd_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

// The flag is set before the write, so the thread finds it when it wakes. Several calls before
// that wake make one ask, because the eventfd only adds up its count and the flag is taken once.
void WifiNameWatch::askAgain() {
    askRequested_.store(true);
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    }
}

WifiNameWatch::Drained WifiNameWatch::drainChanges(int reports) {
    bool changed = false;
    // A message longer than the buffer is cut, which does no harm: only its arrival counts.
    alignas(nlmsghdr) char buffer[8192];
    for (;;) {
        const ssize_t got = ::recv(reports, buffer, sizeof buffer, 0);
        if (got > 0) {
            changed = true;
        } else if (got < 0 && errno == ENOBUFS) {
            // The kernel dropped reports: something changed.
            changed = true;
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The socket is empty, the normal way out. Reading until here lets a whole burst count
            // as one change and keeps poll() from returning at once for what is left.
            return changed ? Drained::Changes : Drained::Nothing;
        } else {
            const int error = errno;
            qWarning().noquote() << "[platform/net] network changes are no longer watched:"
                                 << (got == 0 ? "the socket closed" : std::strerror(error));
            return Drained::Failed;
        }
    }
}

void WifiNameWatch::run(const std::stop_token& stop) {
    ::pthread_setname_np(::pthread_self(), "wifi-name");
    // A local copy, so that a failed socket can be left out of the polling here while netlinkFd_
    // keeps the descriptor for closeDescriptors().
    int reports = netlinkFd_;
    // An ask that is pending and already due makes the first pass ask without polling.
    bool askPending = true;
    Clock::time_point askAt = Clock::now();
    Clock::time_point pendingSince = askAt;
    while (!stop.stop_requested()) {
        if (askPending && millisecondsUntil(askAt) == 0) {
            askPending = false;
            const QString name = asker_(stop);
            // The asker may return anything once a stop is requested, so its answer is not passed
            // on.
            if (stop.stop_requested()) {
                break;
            }
            QMetaObject::invokeMethod(
                this, [this, name] { emit answered(name); }, Qt::QueuedConnection);
            // Changes that came during the ask still wait in the socket, so the next poll()
            // returns at once and they lead to a new ask.
            continue;
        }
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {reports, POLLIN, 0}};
        const nfds_t count = reports >= 0 ? 2 : 1;
        // With nothing pending the wait has no end but a wake or a report.
        if (::poll(fds, count, askPending ? millisecondsUntil(askAt) : -1) < 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            qWarning().noquote() << "[platform/net] the Wi-Fi name watch ends:"
                                 << std::strerror(error);
            return;
        }
        const Clock::time_point now = Clock::now();
        if ((fds[0].revents & POLLIN) != 0) {
            std::uint64_t wakes = 0;
            [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &wakes, sizeof wakes);
            // A wake from stop() leaves the flag unset and asks nothing; the loop condition ends
            // the thread.
            if (askRequested_.exchange(false)) {
                askPending = true;
                askAt = now;
                pendingSince = now;
            }
        }
        // Any event counts, not just POLLIN: an error on the socket must reach drainChanges() too,
        // or poll() would keep returning for it.
        if (count < 2 || fds[1].revents == 0) {
            continue;
        }
        const Drained drained = drainChanges(reports);
        if (drained == Drained::Failed) {
            reports = -1;  // closed by stop()
        }
        if (drained == Drained::Changes) {
            // pendingSince stays at the first change of a burst. With a change every 500 ms from
            // time 0, askAt moves to 1000, 1500 and so on; the change at 4500 would give 5500, but
            // the limit holds it at 5000.
            if (!askPending) {
                askPending = true;
                pendingSince = now;
            }
            // A change comes as a burst (link, addresses, routes): asked once
            // it has settled, and not put off for ever by a busy network.
            askAt = std::min(now + std::chrono::milliseconds(kSettleMs),
                             pendingSince + std::chrono::milliseconds(kMaxSettleMs));
        }
    }
}

}  // namespace platform
