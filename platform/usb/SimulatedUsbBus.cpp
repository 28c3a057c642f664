/*
 * Hosts simulated USB devices and serves them to clients over a local socket. An accept thread
 * admits connections, each connection gets a thread that decodes requests and calls into the
 * devices, and a timer thread re-attaches devices after a delay. The shared lists of clients,
 * handles, attached devices and pending attaches are guarded by mutex_, while a device's
 * requestMutex_ is held around its open, close, claim and control callbacks. Where both are
 * needed, requestMutex_ is taken first, so it must not be acquired while mutex_ is held. Attaching
 * gives a device a new session number, and handles from an earlier session stop resolving.
 */
#include "platform/usb/SimulatedUsbBus.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/usb/SimulatedBusWire.h"

namespace platform::usb {

using wire::Message;
using wire::MessageType;

namespace {

// A client that stops reading for this long is dropped rather than allowed
// to block the device threads that answer it.
constexpr int kSendTimeoutSeconds = 5;

bool fillAddress(const std::string& path, sockaddr_un& address) {
    // Refusing a path that fills sun_path completely leaves room for the terminating zero, which
    // the memset below supplies.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

// True when something accepts connections on `path`.
bool served(const sockaddr_un& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // A socket file left behind by a dead process refuses the connection, which is how start()
    // tells a stale path from a live one.
    const bool ok =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// One connection, shared by its reader thread, clients_ and the handles it opened. The descriptor
// is closed only when the last reference goes, so a late reply can't hit a descriptor number that
// has been reused.
class SimulatedUsbBus::Client final : public detail::ReplyTarget {
public:
    explicit Client(int fd) : fd_(fd) {}
    ~Client() override { ::close(fd_); }

    void sendReply(std::uint32_t requestId, UsbError error, std::uint32_t value,
                   std::vector<std::uint8_t> data) override {
        Message reply;
        reply.type = MessageType::Reply;
        reply.requestId = requestId;
        reply.a = value;
        reply.error = static_cast<std::int32_t>(error);
        reply.data = std::move(data);
        sendFrame(wire::encode(reply));
    }

    void sendFrame(const std::vector<std::uint8_t>& frame) {
        // Replies and notices come from different threads; the lock keeps their frames from mixing
        // on the stream.
        std::lock_guard<std::mutex> lock(writeMutex_);
        if (!broken_ && !wire::writeFrame(fd_, frame)) {
            // A failed write may have left part of a frame on the stream, so nothing more is sent.
            // The shutdown also ends the reader's recv(), which lets serve() clean up.
            broken_ = true;
            ::shutdown(fd_, SHUT_RDWR);
        }
    }

    // Ends a recv() blocked in another thread while keeping the descriptor open, which closing it
    // here wouldn't do.
    void shutdown() { ::shutdown(fd_, SHUT_RDWR); }
    int fd() const { return fd_; }

    std::thread thread;
    // Set as the last step of serve(). From then on the thread can be joined at once, and
    // broadcasts skip this client.
    std::atomic<bool> finished{false};

private:
    const int fd_;
    std::mutex writeMutex_;
    bool broken_ = false;  // guarded by writeMutex_
};

SimulatedUsbBus::SimulatedUsbBus(std::string socketPath) : socketPath_(std::move(socketPath)) {
}

SimulatedUsbBus::~SimulatedUsbBus() {
    stop();
}

bool SimulatedUsbBus::start(std::string* error) {
    // Reads errno before closing the socket, since close() may overwrite it. Callers whose failure
    // isn't a system call set errno themselves first.
    auto fail = [&](const char* what) {
        if (error != nullptr) {
            *error = std::string(what) + ": " + std::strerror(errno);
        }
        if (listenFd_ >= 0) {
            ::close(listenFd_);
            listenFd_ = -1;
        }
        return false;
    };
    if (running_.load()) {
        return true;
    }
    sockaddr_un address{};
    if (!fillAddress(socketPath_, address)) {
        errno = ENAMETOOLONG;
        return fail("socket path");
    }
    // The unlink below would take the path away from a running bus, so a path that still answers
    // is refused.
    if (served(address)) {
        errno = EADDRINUSE;
        return fail("socket path is served");
    }
    ::unlink(socketPath_.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        return fail("socket");
    }
    // With this mask bind() creates the socket file as 0600 from the start, with no moment at
    // which other users could connect. The mask belongs to the whole process, so it is put back
    // right after.
    const mode_t oldMask = ::umask(0177);
    const int bound =
        ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    ::umask(oldMask);
    if (bound != 0) {
        return fail("bind");
    }
    ::chmod(socketPath_.c_str(), 0600);
    if (::listen(listenFd_, 16) != 0) {
        return fail("listen");
    }
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        return fail("eventfd");
    }
    // Must precede the threads: both loops test running_ on entry and would return at once.
    running_.store(true);
    acceptThread_ = std::thread([this] { acceptLoop(); });
    timerThread_ = std::thread([this] { timerLoop(); });
    return true;
}

void SimulatedUsbBus::stop() {
    // The exchange lets one caller through, so a repeated stop(), or the destructor after it, does
    // nothing.
    if (!running_.exchange(false)) {
        return;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t woken = ::write(wakeFd_, &one, sizeof(one));
    timerCond_.notify_all();
    // Joined before clients_ is copied, because this thread is the one that adds clients;
    // afterwards the list can't grow.
    acceptThread_.join();
    timerThread_.join();
    std::vector<std::shared_ptr<Client>> clients;
    std::vector<Attached> devices;
    {
        // Copies are taken so that the joins below run without mutex_. Client threads need it in
        // closeClient(), and joining them while holding it would deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        clients = clients_;
        devices = attached_;
        delayed_.clear();
    }
    // All connections are shut down before the first join, so the threads wind down side by side
    // rather than one after another.
    for (const auto& client : clients) {
        client->shutdown();
    }
    for (const auto& client : clients) {
        if (client->thread.joinable()) {
            client->thread.join();
        }
    }
    // Each device gets its busDetached() call. The notices reach nobody, since every client is
    // finished by now.
    for (const Attached& a : devices) {
        detach(*a.device);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        clients_.clear();
    }
    ::close(listenFd_);
    listenFd_ = -1;
    ::close(wakeFd_);
    wakeFd_ = -1;
    ::unlink(socketPath_.c_str());
}

// Finished clients stay in clients_ until the next connection reaps them, so the size of the list
// would count too many.
int SimulatedUsbBus::clientCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(clients_.begin(), clients_.end(),
                                          [](const auto& c) { return !c->finished.load(); }));
}

void SimulatedUsbBus::acceptLoop() {
    pthread_setname_np(pthread_self(), "usb-sim-bus");
    while (running_.load()) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Nothing reads wakeFd_, so once stop() has written to it, it stays readable and the
        // wake-up can't be lost between two polls.
        if ((fds[1].revents & POLLIN) != 0 || !running_.load()) {
            return;
        }
        if ((fds[0].revents & POLLIN) == 0) {
            continue;
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        ucred peer{};
        socklen_t length = sizeof(peer);
        // The kernel supplies the peer's user id, so a client can't claim another. Connections
        // from a different effective user are closed before any byte is read.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
            peer.uid != ::geteuid()) {
            ::close(fd);
            continue;
        }
        // Makes a blocked send() fail after the limit, which writeFrame() reports as false and
        // sendFrame() turns into a dropped connection.
        timeval sendTimeout{kSendTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
        auto client = std::make_shared<Client>(fd);
        std::lock_guard<std::mutex> lock(mutex_);
        reapFinishedClientsLocked();
        clients_.push_back(client);
        // The lambda holds its own reference, so the Client outlives serve() whatever happens to
        // clients_.
        client->thread = std::thread([this, client] { serve(client); });
    }
}

// The caller holds mutex_. Joining under it can't deadlock, because a thread sets `finished` only
// after closeClient(), its last use of mutex_. The join must come before the erase: destroying a
// joinable std::thread terminates the process.
void SimulatedUsbBus::reapFinishedClientsLocked() {
    for (auto it = clients_.begin(); it != clients_.end();) {
        if ((*it)->finished.load()) {
            (*it)->thread.join();
            it = clients_.erase(it);
        } else {
            ++it;
        }
    }
}

void SimulatedUsbBus::timerLoop() {
    pthread_setname_np(pthread_self(), "usb-sim-timer");
    std::unique_lock<std::mutex> lock(mutex_);
    while (running_.load()) {
        if (delayed_.empty()) {
            // Any wake-up goes back to the top and looks again, so spurious ones do no harm.
            timerCond_.wait(lock);
            continue;
        }
        const auto earliest = std::min_element(
            delayed_.begin(), delayed_.end(),
            [](const DelayedAttach& x, const DelayedAttach& y) { return x.when < y.when; });
        if (std::chrono::steady_clock::now() < earliest->when) {
            // Sleeps until the nearest deadline. If a sooner one is added meanwhile, reenumerate()
            // notifies and the minimum is worked out again: waiting for 500 ms, a new entry due at
            // 200 ms takes over.
            timerCond_.wait_until(lock, earliest->when);
            continue;
        }
        // The entry holds only a weak reference, so a device destroyed during its delay is dropped
        // here without being attached.
        std::shared_ptr<SimulatedUsbDevice> device = earliest->device.lock();
        // Erased before unlocking, since another thread could change delayed_ and invalidate the
        // iterator.
        delayed_.erase(earliest);
        if (device) {
            // attach() locks mutex_ itself, and the mutex isn't recursive.
            lock.unlock();
            attach(device);
            lock.lock();
        }
    }
}

// The caller holds mutex_. The address is looked up by session in attached_, so attach() calls
// this after adding the entry and detach() before erasing it.
UsbDeviceInfo SimulatedUsbBus::describeLocked(const SimulatedUsbDevice& device,
                                              std::uint64_t session) const {
    UsbDeviceInfo info = device.identity();
    info.sessionId = session;
    info.busNumber = 1;
    for (const Attached& a : attached_) {
        if (a.session == session) {
            info.deviceAddress = a.address;
        }
    }
    info.configurationCount = static_cast<std::uint8_t>(device.configurations().size());
    return info;
}

bool SimulatedUsbBus::attach(std::shared_ptr<SimulatedUsbDevice> device) {
    std::vector<std::uint8_t> frame;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A device can be attached only once at a time; a second call changes nothing and sends no
        // notice.
        for (const Attached& a : attached_) {
            if (a.device == device) {
                return false;
            }
        }
        const std::uint64_t session = nextSession_++;
        const std::uint8_t address = nextAddress_;
        // Keeps addresses within 1 to 127, the range USB gives to devices: 5 is followed by 6, and
        // 127 by 127 % 127 + 1 = 1. Addresses therefore repeat after a while, and requests
        // identify an attachment by session instead.
        nextAddress_ = static_cast<std::uint8_t>(nextAddress_ % 127 + 1);
        attached_.push_back({device, session, address});
        // Runs with mutex_ held, so the device must not call back into bus methods that lock it.
        device->busAttached(session);
        Message notice;
        notice.type = MessageType::Attached;
        wire::appendDeviceInfo(notice.data, describeLocked(*device, session));
        frame = wire::encode(notice);
    }
    // Sent after the lock is released, because broadcast() takes mutex_ and may wait on a slow
    // client.
    broadcast(frame);
    return true;
}

void SimulatedUsbBus::detach(SimulatedUsbDevice& device) {
    std::vector<std::uint8_t> frame;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = std::find_if(attached_.begin(), attached_.end(),
                                     [&](const Attached& a) { return a.device.get() == &device; });
        if (it == attached_.end()) {
            return;
        }
        Message notice;
        notice.type = MessageType::Detached;
        wire::appendDeviceInfo(notice.data, describeLocked(device, it->session));
        frame = wire::encode(notice);
        // This may drop the last owning reference while `device` is still used below, so the
        // caller must keep the device alive. stop() and reenumerate() each hold a copy for that.
        attached_.erase(it);
    }
    device.busDetached();
    broadcast(frame);
}

// Simulates a device leaving the bus and returning: it detaches now, and the timer thread attaches
// it under a new session once `delay` has passed. Handles opened before stay dead. A device that
// isn't attached is left alone.
void SimulatedUsbBus::reenumerate(SimulatedUsbDevice& device, std::chrono::milliseconds delay) {
    std::shared_ptr<SimulatedUsbDevice> shared;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Attached& a : attached_) {
            if (a.device.get() == &device) {
                shared = a.device;
            }
        }
    }
    if (!shared) {
        return;
    }
    detach(device);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        delayed_.push_back({std::chrono::steady_clock::now() + delay, shared});
    }
    timerCond_.notify_all();
}

void SimulatedUsbBus::broadcast(const std::vector<std::uint8_t>& frame) {
    std::vector<std::shared_ptr<Client>> clients;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Sending to a copy keeps mutex_ free while a slow client is waited for.
        clients = clients_;
    }
    for (const auto& client : clients) {
        if (!client->finished.load()) {
            client->sendFrame(frame);
        }
    }
}

// Resolves a handle only while its device is still in the session it was opened in. A handle from
// session 3 yields null once the device is back as session 4, and the client then gets NoDevice.
std::shared_ptr<SimulatedUsbDevice> SimulatedUsbBus::deviceOf(std::uint32_t handleId,
                                                              std::uint64_t* session) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = handles_.find(handleId);
    if (it == handles_.end()) {
        return nullptr;
    }
    for (const Attached& a : attached_) {
        if (a.device == it->second.device && a.session == it->second.session) {
            if (session != nullptr) {
                *session = a.session;
            }
            return a.device;
        }
    }
    return nullptr;
}

void SimulatedUsbBus::closeHandle(std::uint32_t handleId, bool notifyDevice) {
    HandleState state;
    bool current = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = handles_.find(handleId);
        if (it == handles_.end()) {
            return;
        }
        // Taking the state out under the lock means that of two closes for the same id only one
        // goes on; the other finds nothing.
        state = std::move(it->second);
        handles_.erase(it);
        for (const Attached& a : attached_) {
            current = current || (a.device == state.device && a.session == state.session);
        }
    }
    // Pending requests are dropped even if the device has left the bus; the release and close
    // callbacks below run only while the handle's session is current.
    state.device->dropRequests(state.client.get(), handleId);
    if (!current || !notifyDevice) {
        return;
    }
    // Taken after mutex_ has been released, since Claim and Release lock mutex_ while holding this
    // one.
    std::lock_guard<std::mutex> request(state.device->requestMutex_);
    for (int number : state.claimed) {
        state.device->onReleaseInterface(number);
        state.device->noteClaim(number, false);
    }
    if (state.device->noteClosed()) {
        state.device->onClosed();
    }
}

// Closing the handles also frees their claimed interfaces for other clients. The second pass
// visits every device attached at the time of the snapshot, including those on which this client
// had no handle.
void SimulatedUsbBus::closeClient(const std::shared_ptr<Client>& client) {
    std::vector<std::uint32_t> handles;
    std::vector<std::shared_ptr<SimulatedUsbDevice>> devices;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, state] : handles_) {
            if (state.client == client) {
                handles.push_back(id);
            }
        }
        for (const Attached& a : attached_) {
            devices.push_back(a.device);
        }
    }
    for (std::uint32_t id : handles) {
        closeHandle(id, true);
    }
    for (const auto& device : devices) {
        device->dropRequests(client.get(), 0);
    }
}

void SimulatedUsbBus::serve(const std::shared_ptr<Client>& client) {
    pthread_setname_np(pthread_self(), "usb-sim-conn");
    std::vector<std::uint8_t> body;
    while (running_.load() && wire::readFrame(client->fd(), body)) {
        // A body that doesn't decode ends the connection. The remaining steps still run, so
        // handles are closed as after a normal disconnect.
        const auto request = wire::decode(body);
        if (!request) {
            break;
        }
        // Requests of one client are handled in order on this thread. Bulk requests are only
        // handed to the device here, which leaves the thread free to read a later Cancel.
        handleRequest(client, *request);
    }
    closeClient(client);
    client->finished.store(true);
}

void SimulatedUsbBus::handleRequest(const std::shared_ptr<Client>& client, const Message& m) {
    auto reply = [&](UsbError error, std::uint32_t value = 0, std::vector<std::uint8_t> data = {}) {
        client->sendReply(m.requestId, error, value, std::move(data));
    };
    if (m.type == MessageType::List) {
        std::vector<std::uint8_t> records;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const Attached& a : attached_) {
                wire::appendDeviceInfo(records, describeLocked(*a.device, a.session));
            }
        }
        reply(UsbError::Ok, 0, std::move(records));
        return;
    }
    if (m.type == MessageType::Open) {
        // The 64-bit session arrives as two words, low half in a: a = 2 and b = 1 mean session
        // 0x100000002.
        const std::uint64_t session = m.a | (static_cast<std::uint64_t>(m.b) << 32);
        std::shared_ptr<SimulatedUsbDevice> device;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const Attached& a : attached_) {
                if (a.session == session) {
                    device = a.device;
                }
            }
        }
        if (!device) {
            reply(UsbError::NoDevice);
            return;
        }
        UsbError refused = UsbError::Ok;
        {
            std::lock_guard<std::mutex> request(device->requestMutex_);
            refused = device->onOpen();
        }
        if (refused != UsbError::Ok) {
            reply(refused);
            return;
        }
        std::uint32_t id = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // mutex_ wasn't held during onOpen(), so the device may have left or returned under a
            // new session. The handle is created under the same lock as this check, so none is
            // made for a session that has ended.
            bool stillAttached = false;
            for (const Attached& a : attached_) {
                stillAttached = stillAttached || (a.session == session && a.device == device);
            }
            if (!stillAttached) {
                device.reset();
            } else {
                id = nextHandle_++;
                handles_[id] = HandleState{device, session, client, {}};
            }
        }
        if (!device) {
            reply(UsbError::NoDevice);
            return;
        }
        device->noteOpened();
        {
            std::lock_guard<std::mutex> request(device->requestMutex_);
            device->onOpened();
        }
        reply(UsbError::Ok, id);
        return;
    }
    if (m.type == MessageType::Close) {
        closeHandle(m.handle, true);
        // An unknown or already closed handle is answered with Ok as well.
        reply(UsbError::Ok);
        return;
    }
    if (m.type == MessageType::Cancel) {
        // A Cancel names a request but no handle, so every attached device is asked, with the
        // client passed along because request ids are chosen per client.
        std::vector<std::shared_ptr<SimulatedUsbDevice>> devices;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const Attached& a : attached_) {
                devices.push_back(a.device);
            }
        }
        const UsbError reason = m.b == static_cast<std::uint32_t>(wire::CancelReason::Cancelled)
                                    ? UsbError::Cancelled
                                    : UsbError::Timeout;
        for (const auto& device : devices) {
            device->cancelRequest(client.get(), m.a, reason);
        }
        return;  // the cancelled request's own reply answers it
    }

    std::shared_ptr<SimulatedUsbDevice> device = deviceOf(m.handle, nullptr);
    if (!device) {
        reply(UsbError::NoDevice);
        return;
    }
    switch (m.type) {
        case MessageType::BulkIn: {
            SimulatedUsbDevice::PendingIn request;
            request.target = client;
            request.requestId = m.requestId;
            request.handle = m.handle;
            // Capped at what one frame can carry, so encode() won't have to cut the reply.
            request.maxLength = std::min<std::size_t>(m.b, wire::kMaxData);
            device->addInRequest(std::move(request), static_cast<std::uint8_t>(m.a));
            return;
        }
        case MessageType::BulkOut: {
            SimulatedUsbDevice::PendingOut request;
            request.target = client;
            request.requestId = m.requestId;
            request.handle = m.handle;
            request.endpoint = static_cast<std::uint8_t>(m.a);
            request.bytes = m.data;
            device->addOutRequest(std::move(request));
            return;
        }
        default:
            break;
    }
    // Held until the reply is sent, so the requests below run one at a time per device, across all
    // its clients.
    std::lock_guard<std::mutex> request(device->requestMutex_);
    switch (m.type) {
        case MessageType::Reset:
            reply(device->onReset());
            return;
        case MessageType::GetConfig: {
            const std::vector<UsbConfigInfo> configs = device->configurations();
            // The index is unsigned, so this one comparison covers every bad value, and a device
            // without configurations always gives NotFound.
            if (m.a >= configs.size()) {
                reply(UsbError::NotFound);
                return;
            }
            reply(UsbError::Ok, 0, wire::encodeConfig(configs[m.a]));
            return;
        }
        case MessageType::SetConfig: {
            const UsbError error = device->onSetConfiguration(static_cast<int>(m.a));
            if (error == UsbError::Ok) {
                device->noteConfiguration(static_cast<int>(m.a));
            }
            reply(error);
            return;
        }
        case MessageType::Claim: {
            const int number = static_cast<int>(m.a);
            {
                // Looks for another handle of the same device that holds the interface.
                // requestMutex_ stays locked from here until the claim is recorded, so two clients
                // can't both pass this check.
                std::lock_guard<std::mutex> lock(mutex_);
                for (const auto& [id, state] : handles_) {
                    if (id != m.handle && state.device == device &&
                        std::find(state.claimed.begin(), state.claimed.end(), number) !=
                            state.claimed.end()) {
                        reply(UsbError::Busy);
                        return;
                    }
                }
            }
            const UsbError error = device->onClaimInterface(number);
            if (error == UsbError::Ok) {
                device->noteClaim(number, true);
                std::lock_guard<std::mutex> lock(mutex_);
                auto& claimed = handles_[m.handle].claimed;
                // A handle may claim the same interface again; it is listed once, so a single
                // Release is enough to free it.
                if (std::find(claimed.begin(), claimed.end(), number) == claimed.end()) {
                    claimed.push_back(number);
                }
            }
            reply(error);
            return;
        }
        case MessageType::Release: {
            const int number = static_cast<int>(m.a);
            bool held = false;
            {
                // The claim is struck off under mutex_ first, and the device callback runs after
                // it is unlocked. Releasing an interface this handle doesn't hold never reaches
                // the device.
                std::lock_guard<std::mutex> lock(mutex_);
                auto& claimed = handles_[m.handle].claimed;
                const auto it = std::find(claimed.begin(), claimed.end(), number);
                held = it != claimed.end();
                if (held) {
                    claimed.erase(it);
                }
            }
            if (!held) {
                reply(UsbError::NotFound);
                return;
            }
            device->onReleaseInterface(number);
            device->noteClaim(number, false);
            reply(UsbError::Ok);
            return;
        }
        // Acknowledged without calling the device, so neither request changes its state.
        case MessageType::ClearHalt:
        case MessageType::DetachKernel:
            reply(UsbError::Ok);
            return;
        case MessageType::Control: {
            const UsbControlSetup setup = wire::unpackSetup(m.a, m.b);
            // The upper half of b is the transfer length and the lower half the index: b =
            // 0x00400002 means 64 bytes and index 2.
            const std::size_t length = m.b >> 16;
            // Bit 7 of the request type gives the direction in USB; set means device to host.
            if ((setup.requestType & 0x80) != 0) {
                std::vector<std::uint8_t> data;
                UsbTransferResult result = device->onControlIn(setup, data, length);
                // A device that supplies more than was asked for has its data trimmed and reported
                // as Overflow: 20 bytes for a length of 18 become 18 bytes with that error.
                if (data.size() > length) {
                    data.resize(length);
                    result.error = UsbError::Overflow;
                }
                reply(result.error, static_cast<std::uint32_t>(data.size()), std::move(data));
            } else {
                const UsbError error = device->onControlOut(setup, m.data);
                // The value is the number of bytes accepted, which is all of them on success and 0
                // on any error.
                reply(error, error == UsbError::Ok ? static_cast<std::uint32_t>(m.data.size()) : 0);
            }
            return;
        }
        case MessageType::String: {
            const std::string text = device->stringDescriptor(static_cast<std::uint8_t>(m.a));
            // An empty text stands for a missing descriptor and is answered with Pipe, so a client
            // never sees an empty string with Ok.
            if (text.empty()) {
                reply(UsbError::Pipe);
                return;
            }
            reply(UsbError::Ok, static_cast<std::uint32_t>(text.size()),
                  std::vector<std::uint8_t>(text.begin(), text.end()));
            return;
        }
        // decode() also lets through the types the bus itself sends, such as Reply; with a valid
        // handle they end up here.
        default:
            reply(UsbError::NotSupported);
            return;
    }
}

}  // namespace platform::usb
