#include "airplay/server/Httpd.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "airplay/log/LibLog.h"
#include "airplay/net/SockUtils.h"
#include "airplay/server/DaemonRequest.h"
#include "airplay/server/DaemonResponse.h"
#include "airplay/server/HttpdSlotRule.h"

namespace airplay {

namespace {

using Clock = std::chrono::steady_clock;

struct Slot {
    bool inUse = false;
    int socket = -1;
    std::string peer;  // the remote address, raw bytes
    void* connection = nullptr;
    int type = kConnectionUnknown;
    daemon_request* request = nullptr;
    // First bytes of a request, kept until 8 are there to tell a reversed
    // connection ("HTTP/1.1" answers) from a request.
    std::string prefix;
    bool classified = false;
    // Bytes received, an answer sent, a request left unanswered, or the
    // connection placed: the start of its idle time.
    Clock::time_point lastActivity;
    // The request under way: its first and its latest bytes.
    Clock::time_point requestStarted;
    Clock::time_point lastBytes;
    // The streams' traffic count last seen, and when it last changed.
    uint64_t sessionTraffic = 0;
    Clock::time_point sessionSeen;
    // Answer bytes the client has not taken yet. While any are left the
    // connection is not read (a client that does not read its answers gets
    // no more work done) and is dropped when it takes none for the send
    // time-out; the daemon thread never waits on it.
    std::string outbox;
    bool closeAfterSend = false;
    Clock::time_point lastSendProgress;
};

// An accepted client waiting for a slot; its bytes stay unread in the
// socket until it has one.
struct Waiting {
    int socket = -1;
    bool ipv6 = false;
    sockaddr_storage remote{};
    std::string peer;  // the remote address, raw bytes
    Clock::time_point acceptedAt;
    // What its bytes amount to, and how many there were when they were last
    // looked at.
    WaitingReadiness readiness = WaitingReadiness::Silent;
    int seenBytes = 0;
};

// Logs the first of a kind and then every power of two.
bool worthLogging(uint64_t count) {
    return (count & (count - 1)) == 0;
}

std::mutex currentMutex;
httpd* current = nullptr;  // guarded by currentMutex

}  // namespace

struct httpd {
    liblog* log = nullptr;
    httpd_callbacks callbacks{};
    int maxConnections = kHttpdMaxConnections;
    int openConnections = 0;  // daemon thread
    Slot slots[kHttpdMaxConnections];
    bool noHold = false;
    std::mutex stateMutex;
    bool running = false;  // guarded by stateMutex
    bool joined = true;    // guarded by stateMutex
    std::thread thread;
    int listener4 = -1;
    int listener6 = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::atomic<bool> closeFirstRequested{false};
    std::atomic<bool> dropTypedRequested{false};
    std::atomic<int> idleTimeoutMs{kHttpdIdleTimeoutMs};
    std::atomic<int> sessionIdleTimeoutMs{kHttpdSessionIdleTimeoutMs};
    std::atomic<int> progressTimeoutMs{kHttpdProgressTimeoutMs};
    std::atomic<int> sendTimeoutMs{kHttpdSendTimeoutMs};
    std::atomic<int> overdueRequestMs{kHttpdOverdueRequestMs};
    std::vector<Waiting> waiting;  // daemon thread, oldest first
    std::atomic<int> waitingCount{0};
    Clock::time_point acceptPausedUntil;
    uint64_t waitingDropped = 0;
    uint64_t idleDropped = 0;
    uint64_t stalledDropped = 0;
    uint64_t overdueDropped = 0;
};

const char* httpd_kind_name(int kind) {
    switch (kind) {
        case kConnectionRaop:
            return "RAOP";
        case kConnectionAirPlay:
            return "AirPlay";
        case kConnectionReversed:
            return "AirPlay (reversed)";
        case kConnectionHls:
            return "HLS";
        default:
            return "Unknown";
    }
}

httpd* httpd_create(liblog* log, const httpd_callbacks* callbacks, bool noHold) {
    auto* d = new (std::nothrow) httpd();
    if (d == nullptr) {
        return nullptr;
    }
    d->log = log;
    d->callbacks = *callbacks;
    d->noHold = noHold;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        delete d;
        return nullptr;
    }
    d->wakeRead = fds[0];
    d->wakeWrite = fds[1];
    std::lock_guard lock(currentMutex);
    current = d;
    return d;
}

static void removeSlot(httpd* d, int index) {
    Slot& slot = d->slots[index];
    if (!slot.inUse) {
        return;
    }
    daemon_request_destroy(slot.request);
    slot.request = nullptr;
    if (d->callbacks.conn_destroy != nullptr) {
        d->callbacks.conn_destroy(slot.connection);
    }
    shutdown(slot.socket, SHUT_WR);
    close(slot.socket);
    slot = Slot();
    d->openConnections--;
}

void httpd_free_slot(httpd* d, int index) {
    if (index >= 0 && index < d->maxConnections) {
        removeSlot(d, index);
    }
}

int httpd_open_connections(httpd* d) {
    return d->openConnections;
}

static void closeWaiting(httpd* d, size_t index) {
    shutdown(d->waiting[index].socket, SHUT_RDWR);
    close(d->waiting[index].socket);
    d->waiting.erase(d->waiting.begin() + static_cast<std::ptrdiff_t>(index));
    d->waitingCount = static_cast<int>(d->waiting.size());
}

static std::string peerOf(const sockaddr_storage& address) {
    sockaddr_storage copy = address;
    int length = 0;
    uint32_t zone = 0;
    const uint8_t* raw = sock_raw_address(reinterpret_cast<sockaddr*>(&copy), &length, &zone);
    return raw != nullptr && length > 0
               ? std::string(reinterpret_cast<const char*>(raw), static_cast<size_t>(length))
               : std::string();
}

// Looks again at the bytes of a waiting client when more have come.
static void refreshReadiness(Waiting& w) {
    int available = 0;
    if (ioctl(w.socket, FIONREAD, &available) < 0 || available == w.seenBytes) {
        return;
    }
    std::string bytes(
        std::min<size_t>(static_cast<size_t>(std::max(available, 0)), kHttpdReadinessPeekBytes),
        '\0');
    const ssize_t n =
        bytes.empty() ? 0 : recv(w.socket, bytes.data(), bytes.size(), MSG_PEEK | MSG_DONTWAIT);
    w.seenBytes = available;
    w.readiness = httpd_readiness_of(bytes.data(), n > 0 ? static_cast<size_t>(n) : 0);
}

static std::vector<HttpdWaitingView> waitingViews(httpd* d) {
    std::vector<HttpdWaitingView> views;
    views.reserve(d->waiting.size());
    for (const Waiting& w : d->waiting) {
        views.push_back({w.readiness, w.acceptedAt, w.peer});
    }
    return views;
}

// The waiting client that gives way to a newcomer (the list is not empty).
static size_t waitingToDrop(httpd* d) {
    for (Waiting& w : d->waiting) {
        refreshReadiness(w);
    }
    return httpd_waiting_to_drop(waitingViews(d));
}

// Takes the clients the listener holds (at most a backlog's worth per pass)
// into the waiting list. False when accepting failed for a reason other than
// a client that went away before it was taken; the daemon thread then ends.
static bool acceptClients(httpd* d, int listener, bool ipv6) {
    for (int taken = 0; taken < kHttpdListenBacklog; taken++) {
        Waiting w;
        w.ipv6 = ipv6;
        socklen_t remoteLength = sizeof w.remote;
        int s = accept4(listener, reinterpret_cast<sockaddr*>(&w.remote), &remoteLength,
                        SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (s < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return true;
            }
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) {
                continue;
            }
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: the oldest waiting client gives way;
                // with none, the listeners rest a moment.
                if (d->waiting.empty()) {
                    d->acceptPausedUntil = Clock::now() + std::chrono::milliseconds(100);
                    return true;
                }
                closeWaiting(d, waitingToDrop(d));
                continue;
            }
            liblog_write(d->log, kLogError,
                         ipv6 ? "httpd error in accept ipv6" : "httpd error in accept ipv4");
            return false;
        }
        liblog_write(d->log, kLogInfo, "Accepted %s client on socket %d", ipv6 ? "IPv6" : "IPv4",
                     s);
        if (d->waiting.size() >= static_cast<size_t>(kHttpdWaitingMax)) {
            if (worthLogging(++d->waitingDropped)) {
                liblog_write(d->log, kLogInfo, "Max connections reached");
            }
            closeWaiting(d, waitingToDrop(d));
        }
        w.socket = s;
        w.peer = peerOf(w.remote);
        w.acceptedAt = Clock::now();
        d->waiting.push_back(w);
        d->waitingCount = static_cast<int>(d->waiting.size());
    }
    return true;
}

static bool requestUnderWay(const Slot& slot) {
    return !slot.prefix.empty() ||
           (slot.request != nullptr && !daemon_request_reversed(slot.request));
}

// Whether the slot's connection has a live session; notes its streams'
// traffic.
static bool sessionLive(httpd* d, Slot& slot, Clock::time_point now) {
    if (d->callbacks.conn_session == nullptr) {
        return false;
    }
    uint64_t traffic = 0;
    if (!d->callbacks.conn_session(slot.connection, &traffic)) {
        return false;
    }
    if (traffic != slot.sessionTraffic) {
        slot.sessionTraffic = traffic;
        slot.sessionSeen = now;
    }
    return true;
}

static std::vector<HttpdSlotView> slotViews(httpd* d, Clock::time_point now) {
    std::vector<HttpdSlotView> views(static_cast<size_t>(d->maxConnections));
    for (int i = 0; i < d->maxConnections; i++) {
        Slot& slot = d->slots[i];
        HttpdSlotView& view = views[static_cast<size_t>(i)];
        if (!slot.inUse) {
            continue;
        }
        view.inUse = true;
        view.held = slot.type == kConnectionRaop || slot.type == kConnectionReversed ||
                    !slot.outbox.empty() || sessionLive(d, slot, now);
        view.requestUnderWay = requestUnderWay(slot);
        view.lastActivity = slot.lastActivity;
        view.requestStarted = slot.requestStarted;
        view.peer = slot.peer;
    }
    return views;
}

static HttpdSlotTimes slotTimes(httpd* d) {
    return {std::chrono::milliseconds(kHttpdEvictAfterMs),
            std::chrono::milliseconds(d->overdueRequestMs.load())};
}

// Whether a waiting client with part of a request could have a slot now.
static bool roomForPartialRequest(httpd* d, Clock::time_point now) {
    return httpd_slot_for_waiting(slotViews(d, now), WaitingReadiness::Partial, now,
                                  slotTimes(d)) >= 0;
}

// A slot for a waiting client: a free one, or one that a connection gives
// up for it (see HttpdSlotRule.h); -1 when none.
static int slotForWaiting(httpd* d, WaitingReadiness readiness, Clock::time_point now) {
    const int chosen = httpd_slot_for_waiting(slotViews(d, now), readiness, now, slotTimes(d));
    if (chosen < 0 || !d->slots[chosen].inUse) {
        return chosen;
    }
    if (requestUnderWay(d->slots[chosen])) {
        if (worthLogging(++d->overdueDropped)) {
            liblog_write(d->log, kLogInfo,
                         "Dropping connection for socket %d: its request is overdue and a whole "
                         "request waits",
                         d->slots[chosen].socket);
        }
    } else {
        liblog_write(d->log, kLogInfo, "Dropping idle connection for socket %d",
                     d->slots[chosen].socket);
    }
    removeSlot(d, chosen);
    return chosen;
}

// Gives the waiting client a slot and the connection layer a connection;
// false when it was refused (and closed).
static bool placeWaiting(httpd* d, const Waiting& w, int index) {
    const int s = w.socket;
    sockaddr_storage local{};
    socklen_t localLength = sizeof local;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&local), &localLength) < 0) {
        shutdown(s, SHUT_RDWR);
        close(s);
        return false;
    }
    int localRawLength = 0;
    int remoteRawLength = 0;
    uint32_t localZone = 0;
    uint32_t remoteZone = 0;
    sockaddr_storage remote = w.remote;
    const uint8_t* localRaw =
        sock_raw_address(reinterpret_cast<sockaddr*>(&local), &localRawLength, &localZone);
    const uint8_t* remoteRaw =
        sock_raw_address(reinterpret_cast<sockaddr*>(&remote), &remoteRawLength, &remoteZone);
    void* connection = d->callbacks.conn_init(d->callbacks.opaque, localRaw, localRawLength,
                                              remoteRaw, remoteRawLength, localZone);
    if (connection == nullptr) {
        liblog_write(d->log, kLogError, "Error initializing HTTP request handler");
        shutdown(s, SHUT_RDWR);
        close(s);
        return false;
    }
    // Answers go out without waiting (see flushOutbox); any other blocking
    // send on the socket is bounded as well.
    timeval timeout{kHttpdSendTimeoutMs / 1000, (kHttpdSendTimeoutMs % 1000) * 1000};
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int one = 1;
    setsockopt(s, IPPROTO_TCP, 1 /* TCP_NODELAY */, &one, sizeof one);
    Slot& slot = d->slots[index];
    slot = Slot();
    slot.inUse = true;
    slot.socket = s;
    slot.peer = w.peer;
    slot.connection = connection;
    slot.type = kConnectionUnknown;
    slot.lastActivity = Clock::now();
    d->openConnections++;
    return true;
}

static int timeoutOf(const std::atomic<int>& value) {
    return value.load();
}

// Closes the connections that broke a time rule (see Httpd.h).
static void expireConnections(httpd* d) {
    const auto now = Clock::now();
    const auto progress = std::chrono::milliseconds(timeoutOf(d->progressTimeoutMs));
    const auto idle = std::chrono::milliseconds(timeoutOf(d->idleTimeoutMs));
    const auto sessionIdle = std::chrono::milliseconds(timeoutOf(d->sessionIdleTimeoutMs));
    const auto sendTimeout = std::chrono::milliseconds(timeoutOf(d->sendTimeoutMs));
    for (size_t i = 0; i < d->waiting.size();) {
        if (now - d->waiting[i].acceptedAt < progress) {
            i++;
            continue;
        }
        // Bytes that wait for a slot keep the client until the idle time-out.
        char byte = 0;
        const bool hasBytes = recv(d->waiting[i].socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
        if (hasBytes && now - d->waiting[i].acceptedAt < idle) {
            i++;
            continue;
        }
        if (worthLogging(++d->stalledDropped)) {
            liblog_write(d->log, kLogInfo, "httpd dropped a client that sent no request in time");
        }
        closeWaiting(d, i);
    }
    for (int i = 0; i < d->maxConnections; i++) {
        Slot& slot = d->slots[i];
        if (!slot.inUse) {
            continue;
        }
        if (!slot.outbox.empty()) {
            if (now - slot.lastSendProgress >= sendTimeout) {
                liblog_write(d->log, kLogError, "httpd error in sending data");
                removeSlot(d, i);
            }
            continue;
        }
        if (requestUnderWay(slot)) {
            if (now - slot.lastBytes >= progress || now - slot.requestStarted >= idle) {
                if (worthLogging(++d->stalledDropped)) {
                    liblog_write(d->log, kLogInfo,
                                 "httpd dropped connection for socket %d: its request made no "
                                 "progress",
                                 slot.socket);
                }
                removeSlot(d, i);
            }
            continue;
        }
        auto since = slot.lastActivity;
        auto limit = idle;
        if (sessionLive(d, slot, now)) {
            since = std::max(since, slot.sessionSeen);
            limit = sessionIdle;
        } else if (slot.type == kConnectionReversed) {
            limit = sessionIdle;
        }
        if (now - since >= limit) {
            if (worthLogging(++d->idleDropped)) {
                liblog_write(d->log, kLogInfo, "Dropping idle connection for socket %d",
                             slot.socket);
            }
            removeSlot(d, i);
        }
    }
}

void httpd_set_idle_timeout(httpd* d, int milliseconds) {
    if (milliseconds > 0) {
        d->idleTimeoutMs = milliseconds;
    }
}

void httpd_set_session_idle_timeout(httpd* d, int milliseconds) {
    if (milliseconds > 0) {
        d->sessionIdleTimeoutMs = milliseconds;
    }
}

void httpd_set_progress_timeout(httpd* d, int milliseconds) {
    if (milliseconds > 0) {
        d->progressTimeoutMs = milliseconds;
    }
}

void httpd_set_send_timeout(httpd* d, int milliseconds) {
    if (milliseconds > 0) {
        d->sendTimeoutMs = milliseconds;
    }
}

void httpd_set_overdue_request_timeout(httpd* d, int milliseconds) {
    if (milliseconds > 0) {
        d->overdueRequestMs = milliseconds;
    }
}

int httpd_waiting_connections(httpd* d) {
    return d->waitingCount.load();
}

// Sends what the client takes now; false when the slot was removed (a send
// error, or the client had its answer and the connection is to close).
static bool flushOutbox(httpd* d, int index) {
    Slot& slot = d->slots[index];
    while (!slot.outbox.empty()) {
        ssize_t n =
            send(slot.socket, slot.outbox.data(), slot.outbox.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        if (n <= 0) {
            // Half an answer leaves the stream unusable for the next one.
            liblog_write(d->log, kLogError, "httpd error in sending data");
            removeSlot(d, index);
            return false;
        }
        slot.outbox.erase(0, static_cast<size_t>(n));
        slot.lastSendProgress = Clock::now();
        slot.lastActivity = slot.lastSendProgress;
    }
    if (slot.closeAfterSend) {
        liblog_write(d->log, kLogInfo, "Disconnecting on software request");
        removeSlot(d, index);
        return false;
    }
    return true;
}

static void dumpConnections(httpd* d, int active) {
    liblog_write(d->log, kLogDebug, "\nhttpd: current connections:");
    for (int i = 0; i < d->maxConnections; i++) {
        const Slot& slot = d->slots[i];
        if (slot.inUse) {
            liblog_write(d->log, kLogDebug, "connection %d type %d socket %d  conn %p %s%s", i,
                         slot.type, slot.socket, slot.connection, httpd_kind_name(slot.type),
                         i == active ? " ACTIVE CONNECTION" : "");
        }
    }
    liblog_write(d->log, kLogDebug, " ");
}

// Serves one complete request of the slot; false when the slot was removed.
static bool answerRequest(httpd* d, int index, bool dump) {
    Slot& slot = d->slots[index];
    if (dump) {
        liblog_write(d->log, kLogInfo,
                     "httpd request received on socket %d, connection %d, method = %s, url = %s, "
                     "protocol = %s",
                     slot.socket, index, daemon_request_method(slot.request),
                     daemon_request_url(slot.request), daemon_request_protocol(slot.request));
    }
    daemon_response* response = nullptr;
    daemon_request* request = slot.request;
    slot.request = nullptr;
    slot.classified = false;
    d->callbacks.conn_request(slot.connection, request, &response);
    daemon_request_destroy(request);
    if (!slot.inUse) {
        daemon_response_destroy(response);
        return false;
    }
    slot.lastActivity = Clock::now();
    if (response == nullptr) {
        liblog_write(d->log, kLogWarning, "httpd didn't get response");
        return true;
    }
    size_t length = 0;
    const uint8_t* bytes = daemon_response_bytes(response, &length);
    if (slot.outbox.empty()) {
        slot.lastSendProgress = slot.lastActivity;
    }
    slot.outbox.append(reinterpret_cast<const char*>(bytes), length);
    slot.closeAfterSend = slot.closeAfterSend || daemon_response_closes(response);
    daemon_response_destroy(response);
    return flushOutbox(d, index);
}

// Feeds received bytes into the slot's requests; false when the slot was
// removed.
static bool feedSlot(httpd* d, int index, bool dump, std::string bytes) {
    Slot& slot = d->slots[index];
    while (!bytes.empty()) {
        if (slot.request == nullptr) {
            slot.request = daemon_request_create();
            if (slot.request == nullptr) {
                removeSlot(d, index);
                return false;
            }
            liblog_write(d->log, kLogDebug, "new request, connection %d, socket %d type %s", index,
                         slot.socket, httpd_kind_name(slot.type));
            slot.requestStarted = Clock::now();
        }
        if (!slot.classified) {
            // Until 8 bytes are there the kind of traffic is unknown; they are
            // kept without blocking the thread for the rest.
            slot.prefix += bytes;
            bytes.clear();
            if (slot.prefix.size() < 8) {
                return true;
            }
            if (slot.prefix.compare(0, 8, "HTTP/1.1") == 0) {
                daemon_request_mark_reversed(slot.request, true);
            }
            bytes.swap(slot.prefix);
            slot.classified = true;
        }
        if (daemon_request_reversed(slot.request)) {
            if (dump) {
                liblog_write(d->log, kLogInfo,
                             "<<<< received response from client (reversed HTTP = \"PTTH/1.0\") "
                             "connection on socket %d:\n%.*s\n",
                             slot.socket, static_cast<int>(bytes.size()), bytes.c_str());
            }
            return true;
        }
        daemon_request_feed(slot.request, bytes.data(), bytes.size());
        if (daemon_request_failed(slot.request)) {
            liblog_write(d->log, kLogError, "httpd error in parsing: %s",
                         daemon_request_error_name(slot.request));
            removeSlot(d, index);
            return false;
        }
        if (!daemon_request_complete(slot.request)) {
            liblog_write(d->log, kLogDebug, "Request not complete, waiting for more data...");
            return true;
        }
        bytes.erase(0, daemon_request_consumed(slot.request));
        if (!answerRequest(d, index, dump)) {
            return false;
        }
        if (slot.closeAfterSend) {
            return true;  // nothing more is served on a closing connection
        }
    }
    return true;
}

static bool serveSlot(httpd* d, int index, bool dump) {
    Slot& slot = d->slots[index];
    char buffer[1024];
    ssize_t received = recv(slot.socket, buffer, 1023, MSG_DONTWAIT);
    if (received < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            return true;
        }
        liblog_write(d->log, kLogError, "httpd: recv socket error %d:%s", errno,
                     socket_error_text(errno));
        removeSlot(d, index);
        return false;
    }
    if (received == 0) {
        liblog_write(d->log, kLogInfo, "Connection closed for socket %d", slot.socket);
        removeSlot(d, index);
        return false;
    }
    slot.lastBytes = Clock::now();
    slot.lastActivity = slot.lastBytes;
    liblog_write(d->log, kLogDebug, "httpd receiving on socket %d, connection %d", slot.socket,
                 index);
    if (dump) {
        dumpConnections(d, index);
    }
    return feedSlot(d, index, dump, std::string(buffer, static_cast<size_t>(received)));
}

static bool isRunning(httpd* d) {
    std::lock_guard lock(d->stateMutex);
    return d->running;
}

// Whether a time rule may fire soon: the loop then wakes more often than
// the one-second pass.
static bool deadlinesNear(httpd* d) {
    if (!d->waiting.empty()) {
        return true;
    }
    for (const Slot& slot : d->slots) {
        if (slot.inUse && (!slot.outbox.empty() || requestUnderWay(slot))) {
            return true;
        }
    }
    return false;
}

// Closes the waiting clients among `readable` that went away before they
// had a slot, then gives slots to waiting clients with bytes in the order
// of the slot rule (HttpdSlotRule.h).
static void placeWaitingClients(httpd* d, const std::vector<int>& readable, bool dump) {
    for (size_t i = 0; i < d->waiting.size();) {
        const int s = d->waiting[i].socket;
        if (std::find(readable.begin(), readable.end(), s) == readable.end()) {
            i++;
            continue;
        }
        char byte = 0;
        const ssize_t n = recv(s, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            closeWaiting(d, i);
            continue;
        }
        i++;
    }
    for (Waiting& w : d->waiting) {
        refreshReadiness(w);
    }
    const auto now = Clock::now();
    while (!d->waiting.empty()) {
        const std::vector<size_t> order = httpd_waiting_order(waitingViews(d), slotViews(d, now));
        if (order.empty()) {
            return;
        }
        // The first in order has every choice that a later one has.
        const size_t i = order.front();
        const int index = slotForWaiting(d, d->waiting[i].readiness, now);
        if (index < 0) {
            return;  // the clients keep waiting for a slot
        }
        const Waiting client = d->waiting[i];
        d->waiting.erase(d->waiting.begin() + static_cast<std::ptrdiff_t>(i));
        d->waitingCount = static_cast<int>(d->waiting.size());
        if (placeWaiting(d, client, index)) {
            serveSlot(d, index, dump);
        }
    }
}

static void daemonThread(httpd* d) {
    pthread_setname_np(pthread_self(), "ap-httpd");
    bool dump = liblog_level(d->log) >= kLogDebug;
    std::vector<pollfd> watched;
    while (isRunning(d)) {
        expireConnections(d);
        watched.clear();
        watched.push_back({d->wakeRead, POLLIN, 0});
        const bool acceptPaused = Clock::now() < d->acceptPausedUntil;
        for (int listener : {d->listener4, d->listener6}) {
            // -1 is skipped by poll.
            watched.push_back({acceptPaused ? -1 : listener, POLLIN, 0});
        }
        const size_t firstSlot = watched.size();
        for (const Slot& slot : d->slots) {
            const short events = slot.outbox.empty() ? POLLIN : POLLOUT;
            watched.push_back({slot.inUse ? slot.socket : -1, events, 0});
        }
        // Waiting clients are watched only while a slot is free or may be
        // given up soon; otherwise their bytes wait (and the short pass
        // comes back to them, and to the slots that a whole request may
        // take).
        const size_t firstWaiting = watched.size();
        const bool room = !d->waiting.empty() && roomForPartialRequest(d, Clock::now());
        for (const Waiting& w : d->waiting) {
            watched.push_back({room ? w.socket : -1, POLLIN, 0});
        }
        const int ready =
            poll(watched.data(), watched.size(), deadlinesNear(d) || acceptPaused ? 50 : 1005);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            liblog_write(d->log, kLogError, "httpd error in select: %d %s", errno,
                         socket_error_text(errno));
            break;
        }
        if ((watched[0].revents & POLLIN) != 0) {
            char drain[64];
            while (read(d->wakeRead, drain, sizeof drain) > 0) {
            }
        }
        if (d->closeFirstRequested.exchange(false) && d->slots[0].inUse) {
            liblog_write(d->log, kLogInfo, "Connection closed for socket %d", d->slots[0].socket);
            removeSlot(d, 0);
        }
        if (d->dropTypedRequested.exchange(false)) {
            httpd_drop_typed_connections(d);
        }
        if (ready == 0) {
            placeWaitingClients(d, {}, dump);
            continue;
        }
        // Slots first (a slot removed above shows no events of its old
        // socket: its entry is checked against the slot's current socket).
        for (int i = 0; i < d->maxConnections; i++) {
            const pollfd& p = watched[firstSlot + static_cast<size_t>(i)];
            Slot& slot = d->slots[i];
            if (p.revents == 0 || !slot.inUse || slot.socket != p.fd) {
                continue;
            }
            if (!slot.outbox.empty()) {
                if ((p.revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
                    flushOutbox(d, i);
                }
            } else {
                serveSlot(d, i, dump);
            }
        }
        std::vector<int> waitingReadable;
        for (size_t w = firstWaiting; w < watched.size(); w++) {
            if (watched[w].revents != 0) {
                waitingReadable.push_back(watched[w].fd);
            }
        }
        placeWaitingClients(d, waitingReadable, dump);
        bool acceptFailed = false;
        for (size_t l = 1; l <= 2; l++) {
            if ((watched[l].revents & POLLIN) != 0 &&
                !acceptClients(d, watched[l].fd, watched[l].fd == d->listener6)) {
                acceptFailed = true;
                break;
            }
        }
        if (acceptFailed) {
            break;
        }
    }
    while (!d->waiting.empty()) {
        closeWaiting(d, 0);
    }
    for (int i = 0; i < d->maxConnections; i++) {
        if (d->slots[i].inUse) {
            liblog_write(d->log, kLogInfo, "Removing connection for socket %d", d->slots[i].socket);
            removeSlot(d, i);
        }
    }
    for (int* listener : {&d->listener4, &d->listener6}) {
        if (*listener >= 0) {
            shutdown(*listener, SHUT_RDWR);
            close(*listener);
            *listener = -1;
        }
    }
    {
        std::lock_guard lock(d->stateMutex);
        d->running = false;
    }
    liblog_write(d->log, kLogDebug, "Exiting HTTP thread");
}

int httpd_start(httpd* d, uint16_t* port) {
    std::lock_guard lock(d->stateMutex);
    if (d->running || !d->joined) {
        return 0;
    }
    d->listener4 = sock_open_bound(port, false, false);
    if (d->listener4 < 0) {
        liblog_write(d->log, kLogError, "Error initialising socket %d", errno);
        return -1;
    }
    d->listener6 = sock_open_bound(port, true, false);
    if (d->listener6 < 0) {
        liblog_write(d->log, kLogWarning, "Error initialising IPv6 socket %d", errno);
        liblog_write(d->log, kLogWarning, "Continuing without IPv6 support");
    }
    for (int listener : {d->listener4, d->listener6}) {
        // Non-blocking: each pass takes what the backlog holds.
        if (listener >= 0 &&
            (listen(listener, kHttpdListenBacklog) < 0 ||
             fcntl(listener, F_SETFL, fcntl(listener, F_GETFL) | O_NONBLOCK) < 0)) {
            liblog_write(d->log, kLogError,
                         listener == d->listener4 ? "Error listening to IPv4 socket"
                                                  : "Error listening to IPv6 socket");
            sock_close(d->listener4);
            sock_close(d->listener6);
            d->listener4 = -1;
            d->listener6 = -1;
            return -2;
        }
    }
    liblog_write(d->log, kLogInfo, "Initialized server socket(s)");
    d->running = true;
    d->joined = false;
    d->thread = std::thread(daemonThread, d);
    return 1;
}

void httpd_stop(httpd* d) {
    {
        std::lock_guard lock(d->stateMutex);
        if (d->joined) {
            return;
        }
        d->running = false;
    }
    char wake = 1;
    [[maybe_unused]] ssize_t n = write(d->wakeWrite, &wake, 1);
    d->thread.join();
    std::lock_guard lock(d->stateMutex);
    d->joined = true;
}

bool httpd_running(httpd* d) {
    std::lock_guard lock(d->stateMutex);
    return d->running || !d->joined;
}

void httpd_destroy(httpd* d) {
    if (d == nullptr) {
        return;
    }
    {
        std::lock_guard lock(currentMutex);
        if (current == d) {
            current = nullptr;
        }
    }
    httpd_stop(d);
    for (int i = 0; i < d->maxConnections; i++) {
        removeSlot(d, i);
    }
    close(d->wakeRead);
    close(d->wakeWrite);
    delete d;
}

int httpd_mark_connection(httpd* d, void* connection, int kind) {
    for (int i = 0; i < d->maxConnections; i++) {
        if (d->slots[i].inUse && d->slots[i].connection == connection) {
            d->slots[i].type = kind;
            return i;
        }
    }
    return -1;
}

int httpd_count_by_kind(httpd* d, int kind) {
    int count = 0;
    for (const Slot& slot : d->slots) {
        count += slot.inUse && slot.type == kind ? 1 : 0;
    }
    return count;
}

void* httpd_nth_connection_of_kind(httpd* d, int kind, int n) {
    int seen = 0;
    for (const Slot& slot : d->slots) {
        if (slot.inUse && slot.type == kind && ++seen == n) {
            return slot.connection;
        }
    }
    return nullptr;
}

int httpd_socket_of(httpd* d, void* connection) {
    for (const Slot& slot : d->slots) {
        if (slot.inUse && slot.connection == connection) {
            return slot.socket;
        }
    }
    return -1;
}

int httpd_nth_socket_of_kind(httpd* d, int kind, int n) {
    int seen = 0;
    for (const Slot& slot : d->slots) {
        if (slot.inUse && slot.type == kind && ++seen == n) {
            return slot.socket;
        }
    }
    return 0;
}

bool httpd_no_hold_flag(httpd* d) {
    return d->noHold;
}

void httpd_drop_typed_connections(httpd* d) {
    for (int i = 0; i < d->maxConnections; i++) {
        if (d->slots[i].inUse && d->slots[i].type != kConnectionUnknown) {
            removeSlot(d, i);
        }
    }
}

void httpd_request_drop_typed(httpd* d) {
    {
        std::lock_guard lock(d->stateMutex);
        bool onDaemonThread = !d->joined && std::this_thread::get_id() == d->thread.get_id();
        if (d->running && !onDaemonThread) {
            d->dropTypedRequested = true;
            char wake = 1;
            [[maybe_unused]] ssize_t n = write(d->wakeWrite, &wake, 1);
            return;
        }
    }
    // On the daemon thread itself, or no thread serves the slots.
    httpd_drop_typed_connections(d);
}

void httpd_close_first_connection() {
    std::lock_guard lock(currentMutex);
    if (current == nullptr) {
        return;
    }
    current->closeFirstRequested = true;
    char wake = 1;
    [[maybe_unused]] ssize_t n = write(current->wakeWrite, &wake, 1);
}

}  // namespace airplay
