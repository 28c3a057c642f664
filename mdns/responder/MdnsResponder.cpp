/*
 * Keeps the list of registered services, answers multicast questions about them and repeats their
 * announcements on a timer. The listen thread and the callers on other threads share services_
 * through copies made under servicesMutex_, so no datagram is sent with that lock held. sockets_
 * has no lock: start() fills it before the listen thread exists and stop() empties it only after
 * joining that thread. Messages are built anew for each socket, because they depend on its local
 * address, and go to the multicast group.
 */
#include "mdns/responder/MdnsResponder.h"

#include <span>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "mdns/responder/DiagnosticLog.h"
#include "mdns/responder/DnsMessageWriter.h"
#include "mdns/responder/DnsQueryParser.h"

namespace mdns {
namespace {

// Sockets past the 64th are not polled for questions, though announceAll() and goodbyeAll() still
// send on them.
constexpr std::size_t kMaxWaitedSockets = 64;
// Longest single wait in poll(): on a quiet network a due announcement goes out about a second
// late at worst.
constexpr int kListenWaitMs = 1000;

}  // namespace

MdnsResponder::MdnsResponder() : MdnsResponder(Environment{}) {
}

MdnsResponder::MdnsResponder(Environment environment) : environment_(std::move(environment)) {
    // One read of the computer name feeds both the identity and the label, so the two agree. The
    // adapters are listed again in start(), which uses the addresses of that moment.
    std::optional<std::string> computerName = environment_.computerName();
    identity_ = makeHostIdentity(computerName, environment_.adapters());
    instanceLabel_ = makeInstanceLabel(computerName);
}

MdnsResponder::~MdnsResponder() {
    stop();
}

bool MdnsResponder::start() {
    // The flag has to be true before the thread is created: listenLoop() tests it first and would
    // otherwise return at once.
    if (running_.exchange(true)) {
        return true;
    }
    for (const InterfaceAddress& address : listInterfaceAddresses(environment_.adapters())) {
        std::optional<ResponderSocket> socket = openResponderSocket(address, environment_.port);
        if (!socket) {
            diagnosticLog(2,
                          address.isIpv6 ? "mdns_socket_open_ipv6 failed on %s"
                                         : "mdns_socket_open_ipv4 failed on %s",
                          address.friendlyName.c_str());
            continue;
        }
        sockets_.push_back(std::move(*socket));
    }
    diagnosticLog(1, "morvanednsresponder started. host=%s mac=%s socks=%zu",
                  identity_.host.c_str(), identity_.mac.c_str(), sockets_.size());
    // Created before the thread, which puts it into its poll set. If eventfd() fails the value is
    // -1; poll() ignores negative descriptors, and the loop then notices a stop through its
    // timeout.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    try {
        listenThread_ = std::thread([this] { listenLoop(); });
    } catch (const std::system_error&) {
        // With running_ cleared, a later stop() returns early, so the sockets and the event
        // descriptor have to be released here.
        running_ = false;
        for (ResponderSocket& s : sockets_) {
            closeResponderSocket(s);
        }
        sockets_.clear();
        if (wakeFd_ >= 0) {
            close(wakeFd_);
            wakeFd_ = -1;
        }
        return false;
    }
    return true;
}

void MdnsResponder::stop() {
    // The exchange lets a single caller do the teardown, and makes this a no-op before start() and
    // after a failed one.
    if (!running_.exchange(false)) {
        return;
    }
    if (wakeFd_ >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof(one));
    }
    // Join before closing: the listen thread holds pointers into sockets_ and polls these
    // descriptors until it ends.
    if (listenThread_.joinable()) {
        listenThread_.join();
    }
    for (ResponderSocket& s : sockets_) {
        closeResponderSocket(s);
    }
    sockets_.clear();
    if (wakeFd_ >= 0) {
        close(wakeFd_);
        wakeFd_ = -1;
    }
}

// Type and instance are compared byte by byte, so case matters. The search comes before the size
// check: with 64 services registered, one of them can still be replaced, while a 65th is refused.
bool MdnsResponder::addOrReplaceService(ResponderService service) {
    std::lock_guard lock(servicesMutex_);
    for (ResponderService& existing : services_) {
        if (existing.type == service.type && existing.instance == service.instance) {
            existing = std::move(service);
            return true;
        }
    }
    if (services_.size() >= kMaxServices) {
        return false;
    }
    services_.push_back(std::move(service));
    return true;
}

std::vector<ResponderService> MdnsResponder::snapshotServices() const {
    std::lock_guard lock(servicesMutex_);
    return services_;
}

void MdnsResponder::clearServices() {
    std::lock_guard lock(servicesMutex_);
    services_.clear();
}

int MdnsResponder::sendMessages(const ResponderSocket& socket,
                                const std::vector<OutgoingMessage>& messages) {
    int failed = 0;
    std::vector<uint8_t> buffer;
    buffer.reserve(kMaxMessageBytes);
    for (const OutgoingMessage& m : messages) {
        // A message that cannot be written or sent is counted and logged, and the remaining ones
        // are still tried.
        if (!writeResponseMessage(m.answer, m.additional, kClassIn, m.defaultTtl, buffer) ||
            !sendToGroup(socket, buffer, environment_.port)) {
            ++failed;
            diagnosticLog(2, "announce failed sock=%d service=%s inst=%s", socket.handle,
                          m.answer.front().name.c_str(), m.answer.front().target.c_str());
        }
    }
    return failed;
}

void MdnsResponder::announceAll() {
    std::vector<ResponderService> services = snapshotServices();
    if (services.empty()) {
        return;
    }
    for (const ResponderSocket& socket : sockets_) {
        if (socket.handle >= 0) {
            sendMessages(socket, announcementMessages(services, identity_, instanceLabel_,
                                                      socket.localAddress()));
        }
    }
}

// Works from the services still registered, so it must run before clearServices(), and before
// stop() closes the sockets.
void MdnsResponder::goodbyeAll() {
    std::vector<ResponderService> services = snapshotServices();
    if (services.empty()) {
        return;
    }
    for (const ResponderSocket& socket : sockets_) {
        if (socket.handle >= 0) {
            sendMessages(socket, goodbyeMessages(services, identity_, instanceLabel_,
                                                 socket.localAddress()));
        }
    }
}

void MdnsResponder::answerDatagram(const ResponderSocket& socket,
                                   const std::vector<uint8_t>& datagram) {
    std::optional<ParsedQuery> query = parseQueryMessage(datagram);
    if (!query || query->questions.empty()) {
        return;
    }
    diagnosticLog(0, "mdns_socket_listen parsed=%zu sock=%d if=%s", query->questions.size(),
                  socket.handle, socket.friendlyName.c_str());
    for (const DnsQuestion& question : query->questions) {
        if (!running_) {
            return;
        }
        // The whole datagram is passed along with the offset, since a DNS name may point back to
        // earlier bytes of its message. A name that cannot be decoded skips just its own question.
        std::optional<std::string> name = decodeDnsName(datagram, question.nameOffset);
        if (!name) {
            continue;
        }
        // Copied anew per question, so a change made by the pipe thread counts from the next
        // question on.
        std::vector<ResponderService> services = snapshotServices();
        std::vector<OutgoingMessage> answers = answerQuestion(
            *name, question.type, services, identity_, instanceLabel_, socket.localAddress());
        std::vector<uint8_t> buffer;
        for (const OutgoingMessage& m : answers) {
            if (writeResponseMessage(m.answer, m.additional, kClassIn, m.defaultTtl, buffer)) {
                sendToGroup(socket, buffer, environment_.port);
            }
        }
    }
}

void MdnsResponder::listenLoop() {
    pthread_setname_np(pthread_self(), "mdns-rx");
    std::vector<uint8_t> buffer;
    buffer.reserve(kMaxMessageBytes);
    auto nextAnnouncement = std::chrono::steady_clock::now() + environment_.announceInterval;
    while (running_) {
        std::vector<pollfd> fds;
        std::vector<const ResponderSocket*> polled;
        for (const ResponderSocket& s : sockets_) {
            if (s.handle >= 0 && polled.size() < kMaxWaitedSockets) {
                fds.push_back({s.handle, POLLIN, 0});
                polled.push_back(&s);
            }
        }
        fds.push_back({wakeFd_, POLLIN, 0});
        int ready = poll(fds.data(), fds.size(), kListenWaitMs);
        if (ready > 0) {
            // Entry i of fds belongs to entry i of polled; the wake descriptor comes last and is
            // not looked at, as running_ tells the loop to end.
            for (std::size_t i = 0; i < polled.size() && running_; ++i) {
                if ((fds[i].revents & POLLIN) != 0 && receiveDatagram(*polled[i], buffer)) {
                    answerDatagram(*polled[i], buffer);
                }
            }
        }
        if (running_ && std::chrono::steady_clock::now() >= nextAnnouncement) {
            announceAll();
            // Counted from the end of the announcement, not from the missed due time, so a delay
            // does not cause a burst of catch-up announcements.
            nextAnnouncement = std::chrono::steady_clock::now() + environment_.announceInterval;
        }
    }
}

}  // namespace mdns
