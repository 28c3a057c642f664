#include "airplay/server/Httpd.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "airplay/log/LibLog.h"
#include "airplay/net/SockUtils.h"
#include "airplay/server/DaemonRequest.h"
#include "airplay/server/DaemonResponse.h"

namespace airplay {

namespace {

struct Slot {
    bool inUse = false;
    int socket = -1;
    void* connection = nullptr;
    int type = kConnectionUnknown;
    daemon_request* request = nullptr;
    // First bytes of a request, kept until 8 are there to tell a reversed
    // connection ("HTTP/1.1" answers) from a request.
    std::string prefix;
    bool classified = false;
    int requestsServed = 0;
    std::chrono::steady_clock::time_point acceptedAt;
    // Answer bytes the client has not taken yet. While any are left the
    // connection is not read (a client that does not read its answers gets
    // no more work done) and is dropped when it takes none for the send
    // time-out; the daemon thread never waits on it.
    std::string outbox;
    bool closeAfterSend = false;
    std::chrono::steady_clock::time_point lastSendProgress;
};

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
    std::atomic<int> idleLimitMs{kHttpdIdleFirstRequestMs};
    std::atomic<int> sendTimeoutMs{kHttpdSendTimeoutMs};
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

// False when accepting failed for a reason other than a client that went
// away before it was taken; the daemon thread then ends.
static bool acceptClient(httpd* d, int listener, bool ipv6) {
    sockaddr_storage remote{};
    socklen_t remoteLength = sizeof remote;
    int s = accept4(listener, reinterpret_cast<sockaddr*>(&remote), &remoteLength, SOCK_CLOEXEC);
    if (s >= FD_SETSIZE) {
        // select() cannot watch it; refused like a client over the cap.
        liblog_write(d->log, kLogError, "httpd socket %d is beyond the select limit", s);
        shutdown(s, SHUT_RDWR);
        close(s);
        return true;
    }
    if (s < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED ||
            errno == EPROTO) {
            return true;
        }
        liblog_write(d->log, kLogError,
                     ipv6 ? "httpd error in accept ipv6" : "httpd error in accept ipv4");
        return false;
    }
    sockaddr_storage local{};
    socklen_t localLength = sizeof local;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&local), &localLength) < 0) {
        shutdown(s, SHUT_RDWR);
        close(s);
        return true;
    }
    liblog_write(d->log, kLogInfo, "Accepted %s client on socket %d", ipv6 ? "IPv6" : "IPv4", s);
    int localRawLength = 0;
    int remoteRawLength = 0;
    uint32_t localZone = 0;
    uint32_t remoteZone = 0;
    const uint8_t* localRaw =
        sock_raw_address(reinterpret_cast<sockaddr*>(&local), &localRawLength, &localZone);
    const uint8_t* remoteRaw =
        sock_raw_address(reinterpret_cast<sockaddr*>(&remote), &remoteRawLength, &remoteZone);
    int freeIndex = -1;
    for (int i = 0; i < d->maxConnections; i++) {
        if (!d->slots[i].inUse) {
            freeIndex = i;
            break;
        }
    }
    if (freeIndex < 0) {
        liblog_write(d->log, kLogInfo, "Max connections reached");
        shutdown(s, SHUT_RDWR);
        close(s);
        return true;
    }
    void* connection = d->callbacks.conn_init(d->callbacks.opaque, localRaw, localRawLength,
                                              remoteRaw, remoteRawLength, localZone);
    if (connection == nullptr) {
        liblog_write(d->log, kLogError, "Error initializing HTTP request handler");
        shutdown(s, SHUT_RDWR);
        close(s);
        return true;
    }
    // Answers go out without waiting (see flushOutbox); any other blocking
    // send on the socket is bounded as well.
    timeval timeout{kHttpdSendTimeoutMs / 1000, (kHttpdSendTimeoutMs % 1000) * 1000};
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int one = 1;
    setsockopt(s, IPPROTO_TCP, 1 /* TCP_NODELAY */, &one, sizeof one);
    Slot& slot = d->slots[freeIndex];
    slot.inUse = true;
    slot.socket = s;
    slot.connection = connection;
    slot.type = kConnectionUnknown;
    slot.request = nullptr;
    slot.requestsServed = 0;
    slot.acceptedAt = std::chrono::steady_clock::now();
    d->openConnections++;
    return true;
}

// With every slot taken, a connection that has not completed a single
// request within the idle limit gives its slot to a waiting client, so that
// idle or half-open connections cannot lock the sender out.
static void evictIdleWhenFull(httpd* d) {
    if (d->openConnections < d->maxConnections) {
        return;
    }
    pollfd waiting[2];
    nfds_t count = 0;
    for (int listener : {d->listener4, d->listener6}) {
        if (listener >= 0) {
            waiting[count++] = {listener, POLLIN, 0};
        }
    }
    if (count == 0 || poll(waiting, count, 0) <= 0) {
        return;
    }
    auto limit = std::chrono::milliseconds(d->idleLimitMs.load());
    auto now = std::chrono::steady_clock::now();
    int oldest = -1;
    for (int i = 0; i < d->maxConnections; i++) {
        const Slot& slot = d->slots[i];
        if (slot.inUse && slot.requestsServed == 0 && slot.type == kConnectionUnknown &&
            now - slot.acceptedAt >= limit &&
            (oldest < 0 || slot.acceptedAt < d->slots[oldest].acceptedAt)) {
            oldest = i;
        }
    }
    if (oldest >= 0) {
        liblog_write(d->log, kLogInfo, "Dropping idle connection for socket %d",
                     d->slots[oldest].socket);
        removeSlot(d, oldest);
    }
}

void httpd_set_idle_limit(httpd* d, int milliseconds) {
    d->idleLimitMs = milliseconds;
}

void httpd_set_send_timeout(httpd* d, int milliseconds) {
    d->sendTimeoutMs = milliseconds;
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
        slot.lastSendProgress = std::chrono::steady_clock::now();
    }
    if (slot.closeAfterSend) {
        liblog_write(d->log, kLogInfo, "Disconnecting on software request");
        removeSlot(d, index);
        return false;
    }
    return true;
}

// Drops connections whose client has taken none of its answer bytes for the
// send time-out.
static void dropStalledSenders(httpd* d) {
    auto now = std::chrono::steady_clock::now();
    for (int i = 0; i < d->maxConnections; i++) {
        Slot& slot = d->slots[i];
        if (slot.inUse && !slot.outbox.empty() &&
            now - slot.lastSendProgress >= std::chrono::milliseconds(d->sendTimeoutMs.load())) {
            liblog_write(d->log, kLogError, "httpd error in sending data");
            removeSlot(d, i);
        }
    }
}

static void dumpConnections(httpd* d, const fd_set& readable) {
    liblog_write(d->log, kLogDebug, "\nhttpd: current connections:");
    for (int i = 0; i < d->maxConnections; i++) {
        const Slot& slot = d->slots[i];
        if (slot.inUse) {
            liblog_write(d->log, kLogDebug, "connection %d type %d socket %d  conn %p %s%s", i,
                         slot.type, slot.socket, slot.connection, httpd_kind_name(slot.type),
                         FD_ISSET(slot.socket, &readable) ? " ACTIVE CONNECTION" : "");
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
    slot.requestsServed++;
    d->callbacks.conn_request(slot.connection, request, &response);
    daemon_request_destroy(request);
    if (!slot.inUse) {
        daemon_response_destroy(response);
        return false;
    }
    if (response == nullptr) {
        liblog_write(d->log, kLogWarning, "httpd didn't get response");
        return true;
    }
    size_t length = 0;
    const uint8_t* bytes = daemon_response_bytes(response, &length);
    if (slot.outbox.empty()) {
        slot.lastSendProgress = std::chrono::steady_clock::now();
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

static bool serveSlot(httpd* d, int index, bool dump, const fd_set& readable) {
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
    liblog_write(d->log, kLogDebug, "httpd receiving on socket %d, connection %d", slot.socket,
                 index);
    if (dump) {
        dumpConnections(d, readable);
    }
    return feedSlot(d, index, dump, std::string(buffer, static_cast<size_t>(received)));
}

static bool isRunning(httpd* d) {
    std::lock_guard lock(d->stateMutex);
    return d->running;
}

static void daemonThread(httpd* d) {
    pthread_setname_np(pthread_self(), "ap-httpd");
    bool dump = liblog_level(d->log) >= kLogDebug;
    while (isRunning(d)) {
        evictIdleWhenFull(d);
        dropStalledSenders(d);
        fd_set readable;
        fd_set writable;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        int maxFd = d->wakeRead;
        FD_SET(d->wakeRead, &readable);
        if (d->openConnections < d->maxConnections) {
            for (int listener : {d->listener4, d->listener6}) {
                if (listener >= 0) {
                    FD_SET(listener, &readable);
                    maxFd = listener > maxFd ? listener : maxFd;
                }
            }
        }
        for (const Slot& slot : d->slots) {
            if (slot.inUse) {
                FD_SET(slot.socket, slot.outbox.empty() ? &readable : &writable);
                maxFd = slot.socket > maxFd ? slot.socket : maxFd;
            }
        }
        timeval timeout{1, 5000};
        int ready = select(maxFd + 1, &readable, &writable, nullptr, &timeout);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            liblog_write(d->log, kLogError, "httpd error in select: %d %s", errno,
                         socket_error_text(errno));
            break;
        }
        if (FD_ISSET(d->wakeRead, &readable)) {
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
            continue;
        }
        bool acceptFailed = false;
        for (int listener : {d->listener4, d->listener6}) {
            if (listener >= 0 && FD_ISSET(listener, &readable) &&
                d->openConnections < d->maxConnections &&
                !acceptClient(d, listener, listener == d->listener6)) {
                acceptFailed = true;
                break;
            }
        }
        if (acceptFailed) {
            break;
        }
        for (int i = 0; i < d->maxConnections; i++) {
            Slot& slot = d->slots[i];
            if (slot.inUse && FD_ISSET(slot.socket, &writable)) {
                flushOutbox(d, i);
            } else if (slot.inUse && FD_ISSET(slot.socket, &readable)) {
                serveSlot(d, i, dump, readable);
            }
        }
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
    if (d->listener4 >= FD_SETSIZE || d->wakeRead >= FD_SETSIZE) {
        liblog_write(d->log, kLogError, "Error initialising socket %d", EMFILE);
        sock_close(d->listener4);
        d->listener4 = -1;
        return -1;
    }
    d->listener6 = sock_open_bound(port, true, false);
    if (d->listener6 >= FD_SETSIZE) {
        sock_close(d->listener6);
        d->listener6 = -1;
    }
    if (d->listener6 < 0) {
        liblog_write(d->log, kLogWarning, "Error initialising IPv6 socket %d", errno);
        liblog_write(d->log, kLogWarning, "Continuing without IPv6 support");
    }
    for (int listener : {d->listener4, d->listener6}) {
        if (listener >= 0 && listen(listener, 5) < 0) {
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
