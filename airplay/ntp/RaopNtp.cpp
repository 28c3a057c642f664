/*
 * Measures how far a remote clock is from the local one by exchanging 32-byte UDP timing packets.
 * raop_ntp_init prepares the peer address and an empty sample ring, raop_ntp_start opens the
 * socket and starts the thread, and raop_ntp_stop joins it and closes the socket. An answered
 * request feeds four timestamps to raop_ntp_add_sample, whose result becomes the offset that
 * raop_ntp_remote_to_local subtracts. runMutex guards the thread's life and timeMutex the offset,
 * so readers of the offset do not wait for network traffic.
 */
#include "airplay/ntp/RaopNtp.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "airplay/log/LibLog.h"
#include "airplay/log/TextUtils.h"
#include "airplay/net/SockUtils.h"
#include "airplay/server/Raop.h"

namespace airplay {

namespace {
constexpr int kRequestIntervalMs = 3000;
constexpr int kReplyWaitMs = 300;
// About 68.7 seconds in nanoseconds, far above the delay of an exchange bounded by kReplyWaitMs,
// so an unfilled slot loses to a measured one.
constexpr int64_t kUnfilledDelay = int64_t(1) << 36;
}  // namespace

// running and joined differ after the peer is lost: the thread clears running by itself, while
// joined stays false until raop_ntp_stop has collected the thread. socket and timeoutLimit are set
// before the thread starts and stay fixed while it runs, which is why it reads them without a
// lock. log is borrowed and must outlive this object.
struct raop_ntp {
    liblog* log = nullptr;
    raop_host_callbacks callbacks{};
    sockaddr_storage remote{};
    socklen_t remoteLength = 0;
    int mode = kNtpModeAbsent;
    int socket = -1;
    uint16_t localPort = 0;
    int timeoutLimit = 0;
    raop_ntp_sample samples[8]{};  // timing thread only
    int sampleIndex = 0;
    int sampleCount = 0;  // guarded by timeMutex
    std::mutex timeMutex;
    int64_t offset = 0;  // guarded by timeMutex
    std::mutex runMutex;
    std::condition_variable wake;
    bool running = false;  // guarded by runMutex
    bool joined = true;    // guarded by runMutex
    std::thread thread;
};

uint64_t raop_ntp_now() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

int64_t raop_ntp_wire_to_ns(uint64_t wire, uint64_t epochSeconds) {
    uint64_t seconds = wire >> 32;
    uint64_t fraction = wire & 0xffffffffULL;
    return (static_cast<int64_t>(seconds) - static_cast<int64_t>(epochSeconds)) * 1000000000LL +
           static_cast<int64_t>((fraction * 1000000000ULL) >> 32);
}

int64_t raop_ntp_wire_ns(const raop_ntp* ntp, uint64_t wire) {
    // Only kNtpModeNtp counts from 1900; in other modes the peer's seconds are used as they come.
    return raop_ntp_wire_to_ns(wire, ntp->mode == kNtpModeNtp ? kNtpEpochOffsetSeconds : 0);
}

// Takes the four times of one exchange: t0 request sent, t1 received by the peer, t2 answered, t3
// reply here. With t0 = 0, t1 = 105, t2 = 107 and t3 = 12 the delay is 12 - 2 = 10 and the offset
// (105 + 95) / 2 = 100, so the peer is 100 ahead. The halving cancels the travel time only when
// both directions take equally long.
int64_t raop_ntp_add_sample(raop_ntp_sample ring[8], int* index, int64_t t0, int64_t t1, int64_t t2,
                            int64_t t3) {
    *index = (*index + 1) % 8;
    ring[*index].time = t3;
    ring[*index].delay = (t3 - t0) - (t2 - t1);
    ring[*index].offset = ((t1 - t0) + (t2 - t3)) / 2;
    // The offset of the fastest exchange in the ring wins, as a short trip leaves the least room
    // for uneven delays. The sort works on a copy, because the ring's slot order decides which
    // sample is replaced next.
    raop_ntp_sample sorted[8];
    std::copy(ring, ring + 8, sorted);
    std::stable_sort(sorted, sorted + 8, [](const raop_ntp_sample& a, const raop_ntp_sample& b) {
        return a.delay < b.delay;
    });
    return sorted[0].offset;
}

raop_ntp* raop_ntp_init(liblog* log, const raop_host_callbacks* callbacks,
                        const char* remoteAddress, int remoteAddressLength, uint16_t remotePort,
                        int timingMode) {
    // The length is that of the raw address and merely picks the family; remoteAddress itself is
    // numeric text.
    int family = remoteAddressLength == 4 ? AF_INET : remoteAddressLength == 16 ? AF_INET6 : -1;
    if (family < 0) {
        return nullptr;
    }
    auto* ntp = new (std::nothrow) raop_ntp();
    if (ntp == nullptr) {
        return nullptr;
    }
    int length = sock_parse_numeric(family, remoteAddress, &ntp->remote, sizeof ntp->remote);
    if (length < 0) {
        delete ntp;
        return nullptr;
    }
    ntp->remoteLength = static_cast<socklen_t>(length);
    if (family == AF_INET) {
        reinterpret_cast<sockaddr_in*>(&ntp->remote)->sin_port = htons(remotePort);
    } else {
        reinterpret_cast<sockaddr_in6*>(&ntp->remote)->sin6_port = htons(remotePort);
    }
    liblog_write(log, kLogDebug, "raop_ntp parse remote ip = %s", remoteAddress);
    ntp->log = log;
    ntp->callbacks = *callbacks;
    ntp->mode = timingMode;
    int64_t now = static_cast<int64_t>(raop_ntp_now());
    for (raop_ntp_sample& s : ntp->samples) {
        s = {now, kUnfilledDelay, 0};
    }
    return ntp;
}

// Unlike sock_same_host this also compares the port. The IPv6 zone is left out.
static bool sameSender(const raop_ntp* ntp, const sockaddr_storage& from) {
    if (from.ss_family != ntp->remote.ss_family) {
        return false;
    }
    if (from.ss_family == AF_INET) {
        auto* a = reinterpret_cast<const sockaddr_in*>(&from);
        auto* b = reinterpret_cast<const sockaddr_in*>(&ntp->remote);
        return a->sin_port == b->sin_port && a->sin_addr.s_addr == b->sin_addr.s_addr;
    }
    auto* a = reinterpret_cast<const sockaddr_in6*>(&from);
    auto* b = reinterpret_cast<const sockaddr_in6*>(&ntp->remote);
    return a->sin6_port == b->sin6_port &&
           memcmp(&a->sin6_addr, &b->sin6_addr, sizeof a->sin6_addr) == 0;
}

static uint64_t wireAt(const uint8_t* b, size_t o) {
    return uint64_t(read_u32_be(b, o)) << 32 | read_u32_be(b, o + 4);
}

// Waits up to kReplyWaitMs for a valid reply; false on time-out.
static bool awaitReply(raop_ntp* ntp, uint64_t sentWire, uint8_t reply[32], uint64_t* receivedNs) {
    // One fixed deadline on the steady clock: stray datagrams do not extend the wait, nor do
    // changes of the system time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyWaitMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            return false;
        }
        pollfd p{ntp->socket, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        if (ready <= 0) {
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        uint8_t datagram[128];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        ssize_t n = recvfrom(ntp->socket, datagram, sizeof datagram, 0,
                             reinterpret_cast<sockaddr*>(&from), &fromLength);
        uint64_t now = raop_ntp_now();
        if (n < 0) {
            return false;
        }
        // Only the sender's own answer to our latest request counts.
        if (n < 32 || !sameSender(ntp, from) || wireAt(datagram, 8) != sentWire) {
            continue;
        }
        memcpy(reply, datagram, 32);
        *receivedNs = now;
        return true;
    }
}

static void ntpThread(raop_ntp* ntp) {
    pthread_setname_np(pthread_self(), "ap-ntp");
    bool debug = liblog_level(ntp->log) >= kLogDebug;
    int timeouts = 0;
    bool lost = false;
    // Bytes 4 to 23 stay zero; each round rewrites just the send time at bytes 24 to 31.
    uint8_t request[32] = {0x80, 0xd2, 0x00, 0x07};
    for (;;) {
        {
            std::lock_guard lock(ntp->runMutex);
            if (!ntp->running) {
                break;
            }
        }
        int pending = 0;
        // Drops answers that came after an earlier round gave up, so that awaitReply does not have
        // to wade through them.
        while (ioctl(ntp->socket, FIONREAD, &pending) == 0 && pending > 0) {
            uint8_t discard[128];
            if (recv(ntp->socket, discard, sizeof discard, MSG_DONTWAIT) < 0) {
                break;
            }
        }
        uint64_t sendTime = raop_ntp_now();
        ntp_field_from_ns(request, 24, sendTime);
        // A valid reply repeats these 8 bytes at offset 8. Comparing the wire form avoids the
        // rounding of a conversion back to nanoseconds.
        uint64_t sentWire = wireAt(request, 24);
        if (debug) {
            char* dump = hex_dump_text(request, 32, 16);
            liblog_write(ntp->log, kLogDebug,
                         "\nraop_ntp send time type_t=%d packetlen = %d, now = %8.6f\n%s", 0x52, 32,
                         static_cast<double>(sendTime) / 1e9, dump != nullptr ? dump : "");
            free(dump);
        }
        if (sendto(ntp->socket, request, sizeof request, 0,
                   reinterpret_cast<sockaddr*>(&ntp->remote), ntp->remoteLength) < 0) {
            liblog_write(ntp->log, kLogError, "raop_ntp error sending request. Error %d:%s", errno,
                         socket_error_text(errno));
        } else {
            uint8_t reply[32];
            uint64_t t3 = 0;
            if (!awaitReply(ntp, sentWire, reply, &t3)) {
                timeouts++;
                char when[80];
                local_time_text(sendTime, when, sizeof when);
                liblog_write(ntp->log, timeouts == 1 ? kLogDebug : kLogError,
                             "raop_ntp receive timeout %d (limit %d) (request sent %s)", timeouts,
                             ntp->timeoutLimit, when);
                // A reply resets the count, so only time-outs in a row matter, and a limit of 0
                // never gives up. With 3, a silent peer is lost after three waits of 300 ms and
                // two pauses of 3000 ms, about 6.9 seconds.
                if (ntp->timeoutLimit > 0 && timeouts == ntp->timeoutLimit) {
                    lost = true;
                    break;
                }
            } else {
                timeouts = 0;
                // t0 is our own send time echoed back, written with the 1900 epoch in every mode;
                // t1 and t2 come from the peer and follow the mode.
                int64_t t0 = raop_ntp_wire_to_ns(wireAt(reply, 8), kNtpEpochOffsetSeconds);
                int64_t t1 = raop_ntp_wire_ns(ntp, wireAt(reply, 16));
                int64_t t2 = raop_ntp_wire_ns(ntp, wireAt(reply, 24));
                if (debug) {
                    char* dump = hex_dump_text(reply, 32, 16);
                    liblog_write(ntp->log, kLogDebug,
                                 "raop_ntp receive time type_t=%d packetlen = %d, now = %8.6f "
                                 "t1 = %8.6f, t2 = %8.6f\n%s",
                                 reply[1] & 0x7f, 32, static_cast<double>(t3) / 1e9,
                                 static_cast<double>(t1) / 1e9, static_cast<double>(t2) / 1e9,
                                 dump != nullptr ? dump : "");
                    free(dump);
                }
                int64_t offset = raop_ntp_add_sample(ntp->samples, &ntp->sampleIndex, t0, t1, t2,
                                                     static_cast<int64_t>(t3));
                int64_t old = 0;
                {
                    std::lock_guard lock(ntp->timeMutex);
                    old = ntp->offset;
                    ntp->offset = offset;
                    ntp->sampleCount++;
                }
                liblog_write(ntp->log, kLogDebug, "raop_ntp sync correction = %lld",
                             static_cast<long long>(offset - old));
                liblog_write(ntp->log, kLogDebug, "raop_ntp sample delay = %lld",
                             static_cast<long long>(ntp->samples[ntp->sampleIndex].delay));
            }
        }
        std::unique_lock lock(ntp->runMutex);
        // The predicate is tested under runMutex, so a stop just before the wait is not missed,
        // and raop_ntp_stop can cut the pause short.
        ntp->wake.wait_for(lock, std::chrono::milliseconds(kRequestIntervalMs),
                           [ntp] { return !ntp->running; });
    }
    {
        std::lock_guard lock(ntp->runMutex);
        ntp->running = false;
    }
    liblog_write(ntp->log, kLogDebug, "raop_ntp exiting thread");
    // running is already false and runMutex is free, so the callback may ask raop_ntp_is_running.
    // It runs on the timing thread and must not call raop_ntp_stop or raop_ntp_destroy, which
    // would make the thread join itself.
    if (lost && ntp->callbacks.connection_lost != nullptr) {
        ntp->callbacks.connection_lost(ntp->callbacks.context, timeouts, false);
    }
}

void raop_ntp_start(raop_ntp* ntp, uint16_t* localPort, int timeoutLimit) {
    liblog_write(ntp->log, kLogDebug, "raop_ntp starting time");
    std::lock_guard lock(ntp->runMutex);
    // After a lost connection the old thread still has to be joined, so a restart needs
    // raop_ntp_stop first. Here and on a socket failure *localPort stays unchanged.
    if (ntp->running || !ntp->joined) {
        return;
    }
    uint16_t port = *localPort;
    int s = sock_open_bound(&port, ntp->remote.ss_family == AF_INET6, true);
    if (s < 0) {
        liblog_write(ntp->log, kLogError, "raop_ntp initializing timing socket failed");
        return;
    }
    ntp->socket = s;
    ntp->localPort = port;
    ntp->timeoutLimit = timeoutLimit;
    liblog_write(ntp->log, kLogDebug, "raop_ntp local timing port socket %d port UDP %d", s, port);
    *localPort = port;
    // The new thread blocks on runMutex until this function returns, so it finds both flags and
    // ntp->thread in place.
    ntp->running = true;
    ntp->joined = false;
    ntp->thread = std::thread(ntpThread, ntp);
}

void raop_ntp_stop(raop_ntp* ntp) {
    {
        std::lock_guard lock(ntp->runMutex);
        if (ntp->joined) {
            return;
        }
        ntp->running = false;
    }
    liblog_write(ntp->log, kLogDebug, "raop_ntp stopping time thread");
    ntp->wake.notify_all();
    // Joined without holding runMutex, since the thread takes it to leave its loop. A reply wait
    // in progress is not interrupted and can add up to 300 ms. The socket is closed only
    // afterwards, as the thread may still be using it.
    ntp->thread.join();
    sock_close(ntp->socket);
    ntp->socket = -1;
    std::lock_guard lock(ntp->runMutex);
    ntp->joined = true;
    liblog_write(ntp->log, kLogDebug, "raop_ntp stopped time thread");
}

void raop_ntp_destroy(raop_ntp* ntp) {
    if (ntp == nullptr) {
        return;
    }
    raop_ntp_stop(ntp);
    delete ntp;
}

bool raop_ntp_is_running(raop_ntp* ntp) {
    std::lock_guard lock(ntp->runMutex);
    return ntp->running;
}

uint64_t raop_ntp_remote_to_local(raop_ntp* ntp, uint64_t remoteNs) {
    std::lock_guard lock(ntp->timeMutex);
    // A negative offset works too: the unsigned subtraction wraps, so -5 adds 5.
    return remoteNs - static_cast<uint64_t>(ntp->offset);
}

int64_t raop_ntp_offset(raop_ntp* ntp) {
    std::lock_guard lock(ntp->timeMutex);
    return ntp->offset;
}

int raop_ntp_sample_count(raop_ntp* ntp) {
    std::lock_guard lock(ntp->timeMutex);
    return ntp->sampleCount;
}

}  // namespace airplay
