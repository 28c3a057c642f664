// The simulated-bus backend of UsbContext: one socket to a SimulatedUsbBus,
// a reader thread that hands every reply to the call waiting for it and every
// Attached/Detached notice to the hot-plug subscribers.
//
// Time-outs are the caller's: a bulk transfer that runs out of time asks the
// bus to end it (Cancel) and takes the answer, which carries the bytes the
// device gave before the time-out, so nothing read is lost.

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/usb/SimulatedBusWire.h"
#include "platform/usb/UsbContext.h"

namespace platform::usb {

using wire::Message;
using wire::MessageType;

namespace {

// How long a cancelled transfer may take to be answered by the bus (which
// answers at once unless it is gone).
constexpr Milliseconds kCancelGrace{2000};
// Requests the bus answers at once (listing, configuration, claims).
constexpr Milliseconds kRequestTimeout{5000};

// Passing null is allowed and drops the code.
void setError(UsbError* out, UsbError value) {
    if (out != nullptr) {
        *out = value;
    }
}

// Checks a number from the wire before casting it to the enum. Negative values and those above
// Other become Other, so an error numbered after Other would be lost here.
UsbError toError(std::int32_t code) {
    if (code < 0 || code > static_cast<std::int32_t>(UsbError::Other)) {
        return UsbError::Other;
    }
    return static_cast<UsbError>(code);
}

// The one socket, shared by the context and its handles and closed when the last of them goes.
// Callers register a Pending under mutex_, send their frame under writeMutex_ and sleep on
// replyCond_; the reader thread fills in the matching Pending by request id. Hot-plug callbacks
// run on that same reader thread.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    using HotplugCallback = UsbContext::HotplugCallback;

    explicit Connection(int fd) : fd_(fd) {}

    ~Connection() {
        // The shutdown wakes the reader out of its blocking read, so the join can finish. The
        // descriptor is closed last, since the reader uses it until then.
        if (reader_.joinable()) {
            ::shutdown(fd_, SHUT_RDWR);
            reader_.join();
        }
        ::close(fd_);
    }

    // The thread uses a plain `this`, which holds because the destructor joins it. It has to run
    // before the first call(), as replies are picked up there.
    void startReader() {
        reader_ = std::thread([this] { readLoop(); });
    }

    struct Outcome {
        UsbError error = UsbError::Ok;
        Message reply;
    };

    // Sends `request` and waits for its reply up to `timeout`. With
    // `cancellable`, a request still open then is cancelled (with `reason`)
    // and its final reply taken.
    Outcome call(Message request, Milliseconds timeout, bool cancellable,
                 wire::CancelReason reason = wire::CancelReason::Timeout) {
        auto pending = std::make_shared<Pending>();
        std::uint32_t id = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (closed_) {
                return {UsbError::NoDevice, {}};
            }
            // Checked under the lock cancelHandle() takes: a cancel that
            // comes before the request is registered still ends it.
            if (cancellable && cancelledHandles_.count(request.handle) != 0) {
                return {UsbError::Cancelled, {}};
            }
            // Ids start at 1 and are registered before the frame is sent, so even an immediate
            // reply finds its entry.
            id = ++lastId_;
            pending->handle = request.handle;
            pending->cancellable = cancellable;
            pending_[id] = pending;
        }
        request.requestId = id;
        if (!send(wire::encode(request))) {
            // Nobody will wait for this entry any more, so it is taken out again.
            forget(id);
            return {UsbError::NoDevice, {}};
        }
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is shared by the waiting calls, so each checks its own `done`. closed_
        // ends the wait when the reader has stopped and no reply can come.
        if (!replyCond_.wait_for(lock, timeout, [&] { return pending->done || closed_; })) {
            if (!cancellable) {
                // With the entry gone, a late reply finds no match in readLoop() and is dropped.
                pending_.erase(id);
                return {UsbError::Timeout, {}};
            }
            // Sending may block on the socket, and the reader needs mutex_ to deliver replies, so
            // the lock is let go. A reply that comes in the meantime is not missed: `done` is
            // already set when the second wait tests it.
            lock.unlock();
            sendCancel(id, reason);
            lock.lock();
            replyCond_.wait_for(lock, kCancelGrace, [&] { return pending->done || closed_; });
        }
        pending_.erase(id);
        // `done` is tested before closed_, so a reply that arrived just before the connection
        // ended still counts. Without one the result is NoDevice for a closed connection, or
        // Timeout when the grace period ran out too.
        if (!pending->done) {
            return {closed_ ? UsbError::NoDevice : UsbError::Timeout, {}};
        }
        // After a cancel this is the bus's final reply, with its own error and the data it
        // carries.
        return {toError(pending->reply.error), std::move(pending->reply)};
    }

    // Cancels every open bulk request of `handle`, and every later one.
    void cancelHandle(std::uint32_t handle) {
        // The ids are gathered under the lock and the frames sent after it, so a slow socket does
        // not hold up the reader. Control and other requests are registered as not cancellable and
        // are left alone.
        std::vector<std::uint32_t> ids;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cancelledHandles_.insert(handle);
            for (const auto& [id, pending] : pending_) {
                if (pending->handle == handle && pending->cancellable && !pending->done) {
                    ids.push_back(id);
                }
            }
        }
        for (std::uint32_t id : ids) {
            sendCancel(id, wire::CancelReason::Cancelled);
        }
    }

    // The handle is closed: its id is no longer remembered as cancelled.
    void forgetHandle(std::uint32_t handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Otherwise the set would grow with the handles closed, and a later handle given the same
        // id would have its bulk requests refused.
        cancelledHandles_.erase(handle);
    }

    bool send(const std::vector<std::uint8_t>& frame) {
        std::lock_guard<std::mutex> lock(writeMutex_);
        return wire::writeFrame(fd_, frame);
    }

    int subscribe(HotplugCallback callback) {
        std::lock_guard<std::mutex> lock(mutex_);
        const int token = ++lastToken_;
        // Held by shared_ptr so that notify() can keep a callback alive while it runs, even if it
        // is unsubscribed meanwhile.
        subscribers_[token] = std::make_shared<HotplugCallback>(std::move(callback));
        return token;
    }

    void unsubscribe(int token) {
        std::unique_lock<std::mutex> lock(mutex_);
        subscribers_.erase(token);
        // On another thread this waits until the callback is no longer running. On the reader
        // thread the call comes from inside a callback, and waiting there would be waiting for
        // itself.
        if (std::this_thread::get_id() != reader_.get_id()) {
            callbackCond_.wait(lock, [&] { return runningToken_ != token; });
        }
    }

private:
    // Shared by the waiting call() and pending_. Its fields are read and written under mutex_ once
    // it is in the map.
    struct Pending {
        bool done = false;
        bool cancellable = false;
        std::uint32_t handle = 0;
        Message reply;
    };

    void forget(std::uint32_t id) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.erase(id);
    }

    // Names the request by its id and expects no reply of its own; the cancelled request's reply
    // is what ends the wait. A failed send is not reported, as the wait in call() has its own
    // limit.
    void sendCancel(std::uint32_t id, wire::CancelReason reason) {
        Message cancel;
        cancel.type = MessageType::Cancel;
        cancel.a = id;
        cancel.b = static_cast<std::uint32_t>(reason);
        send(wire::encode(cancel));
    }

    void readLoop() {
        pthread_setname_np(pthread_self(), "usb-events");
        std::vector<std::uint8_t> body;
        // Ends when no further frame can be read, which is also how the shutdown in the destructor
        // stops it. A frame that cannot be decoded ends it in the same way.
        while (wire::readFrame(fd_, body)) {
            auto message = wire::decode(body);
            if (!message) {
                break;
            }
            if (message->type == MessageType::Reply) {
                std::lock_guard<std::mutex> lock(mutex_);
                const auto it = pending_.find(message->requestId);
                // No entry means the caller has given up on this request.
                if (it != pending_.end()) {
                    it->second->reply = std::move(*message);
                    it->second->done = true;
                }
                replyCond_.notify_all();
                continue;
            }
            if (message->type != MessageType::Attached && message->type != MessageType::Detached) {
                continue;
            }
            const auto devices = wire::decodeDeviceInfos(message->data);
            // A notice must describe exactly one device; others are skipped and the connection
            // goes on.
            if (!devices || devices->size() != 1) {
                continue;
            }
            UsbHotplugNotice notice;
            notice.event = message->type == MessageType::Attached ? UsbHotplugEvent::Arrived
                                                                  : UsbHotplugEvent::Left;
            notice.device = devices->front();
            notify(notice);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // From here on new calls are refused, and the wake-up lets the waiting ones return
        // NoDevice instead of sitting out their time-outs.
        closed_ = true;
        replyCond_.notify_all();
    }

    // Works on a copy of the subscribers, so callbacks can subscribe or unsubscribe without
    // upsetting the loop; one added meanwhile first hears the next notice. Frames behind this
    // notice are not read until the callbacks have returned.
    void notify(const UsbHotplugNotice& notice) {
        std::vector<std::pair<int, std::shared_ptr<HotplugCallback>>> targets;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            targets.assign(subscribers_.begin(), subscribers_.end());
        }
        for (const auto& [token, callback] : targets) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // An earlier callback or another thread may have removed this one since the copy
                // was made. Testing and setting runningToken_ under one lock means unsubscribe()
                // either prevents the call or waits for it.
                if (subscribers_.count(token) == 0) {
                    continue;
                }
                runningToken_ = token;
            }
            (*callback)(notice);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                runningToken_ = 0;
            }
            callbackCond_.notify_all();
        }
    }

    const int fd_;
    std::thread reader_;
    std::mutex writeMutex_;  // one frame at a time on the socket

    std::mutex mutex_;  // guards everything below
    std::condition_variable replyCond_;
    std::condition_variable callbackCond_;
    std::map<std::uint32_t, std::shared_ptr<Pending>> pending_;
    std::set<std::uint32_t> cancelledHandles_;
    std::map<int, std::shared_ptr<HotplugCallback>> subscribers_;
    std::uint32_t lastId_ = 0;
    int lastToken_ = 0;
    int runningToken_ = 0;
    bool closed_ = false;
};

// A device opened on the bus, known by the id from the Open reply. Its methods turn their
// arguments into a Message and leave the waiting to Connection::call(). Bulk requests are sent as
// cancellable, the others are not.
class SimulatedHandle final : public UsbDeviceHandle {
public:
    SimulatedHandle(std::shared_ptr<Connection> connection, std::uint32_t id, UsbDeviceInfo info)
        : connection_(std::move(connection)), id_(id), info_(info) {}

    ~SimulatedHandle() override {
        cancelTransfers();
        Message close = request(MessageType::Close);
        // Sent as not cancellable, or it would be refused at once, the handle having just been
        // marked as cancelled. May take up to kRequestTimeout if the bus does not answer.
        connection_->call(std::move(close), kRequestTimeout, false);
        connection_->forgetHandle(id_);
    }

    UsbDeviceInfo info() const override { return info_; }

    UsbError reset() override { return simple(MessageType::Reset, 0); }

    std::optional<UsbConfigInfo> configDescriptor(int index, UsbError* error) override {
        if (index < 0) {
            setError(error, UsbError::InvalidParam);
            return std::nullopt;
        }
        Message m = request(MessageType::GetConfig);
        m.a = static_cast<std::uint32_t>(index);
        auto outcome = connection_->call(std::move(m), kRequestTimeout, false);
        if (outcome.error != UsbError::Ok) {
            setError(error, outcome.error);
            return std::nullopt;
        }
        auto config = wire::decodeConfig(outcome.reply.data);
        // A reply that arrived but cannot be decoded is reported as Io, with no config returned.
        setError(error, config ? UsbError::Ok : UsbError::Io);
        return config;
    }

    UsbError setConfiguration(int value) override {
        return simple(MessageType::SetConfig, static_cast<std::uint32_t>(value));
    }
    UsbError detachKernelDriverIfActive(int number) override {
        return simple(MessageType::DetachKernel, static_cast<std::uint32_t>(number));
    }
    UsbError claimInterface(int number) override {
        return simple(MessageType::Claim, static_cast<std::uint32_t>(number));
    }
    UsbError releaseInterface(int number) override {
        return simple(MessageType::Release, static_cast<std::uint32_t>(number));
    }
    UsbError clearHalt(std::uint8_t endpoint) override {
        return simple(MessageType::ClearHalt, endpoint);
    }

    std::string stringDescriptor(std::uint8_t index, UsbError* error) override {
        Message m = request(MessageType::String);
        m.a = index;
        auto outcome = connection_->call(std::move(m), kRequestTimeout, false);
        setError(error, outcome.error);
        if (outcome.error != UsbError::Ok) {
            return {};
        }
        std::string text(outcome.reply.data.begin(), outcome.reply.data.end());
        for (char& c : text) {
            if (static_cast<unsigned char>(c) > 0x7F) {
                c = '?';
            }
        }
        return text;
    }

    UsbTransferResult controlIn(const UsbControlSetup& setup, std::span<std::uint8_t> data,
                                Milliseconds timeout) override {
        if ((setup.requestType & 0x80) == 0 || timeout.count() <= 0 || data.size() > 4096) {
            return {UsbError::InvalidParam, 0};
        }
        // Not cancellable: cancelTransfers() does not end it, and a time-out returns without data.
        auto outcome = connection_->call(control(setup, data.size(), {}), timeout, false);
        // Copies no more than both sides hold: an 18-byte reply to a 64-byte buffer gives 18, a
        // 64-byte reply to an 8-byte buffer gives 8. Without a reply the count is 0.
        const std::size_t moved = std::min(outcome.reply.data.size(), data.size());
        std::memcpy(data.data(), outcome.reply.data.data(), moved);
        return {outcome.error, moved};
    }

    UsbTransferResult controlOut(const UsbControlSetup& setup, std::span<const std::uint8_t> data,
                                 Milliseconds timeout) override {
        if ((setup.requestType & 0x80) != 0 || timeout.count() <= 0 || data.size() > 4096) {
            return {UsbError::InvalidParam, 0};
        }
        auto outcome = connection_->call(control(setup, data.size(), data), timeout, false);
        // The count is all or nothing: the full size with Ok, otherwise 0.
        return {outcome.error, outcome.error == UsbError::Ok ? data.size() : 0};
    }

    UsbTransferResult bulkIn(std::uint8_t endpoint, std::span<std::uint8_t> buffer,
                             Milliseconds timeout) override {
        if ((endpoint & 0x80) == 0 || timeout.count() <= 0 || buffer.size() > wire::kMaxData) {
            return {UsbError::InvalidParam, 0};
        }
        if (cancelled_.load()) {
            return {UsbError::Cancelled, 0};
        }
        Message m = request(MessageType::BulkIn);
        m.a = endpoint;
        m.b = static_cast<std::uint32_t>(buffer.size());
        auto outcome = connection_->call(
            std::move(m), timeout, true,
            cancelled_.load() ? wire::CancelReason::Cancelled : wire::CancelReason::Timeout);
        // Goes by the reply's data and not by its error, so bytes that come back with a time-out
        // are handed over together with that error.
        const std::size_t moved = std::min(outcome.reply.data.size(), buffer.size());
        std::memcpy(buffer.data(), outcome.reply.data.data(), moved);
        return {outcome.error, moved};
    }

    UsbTransferResult bulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> bytes,
                              Milliseconds timeout) override {
        if ((endpoint & 0x80) != 0 || timeout.count() <= 0 || bytes.size() > wire::kMaxData) {
            return {UsbError::InvalidParam, 0};
        }
        if (cancelled_.load()) {
            return {UsbError::Cancelled, 0};
        }
        Message m = request(MessageType::BulkOut);
        m.a = endpoint;
        m.data.assign(bytes.begin(), bytes.end());
        auto outcome = connection_->call(std::move(m), timeout, true);
        // With Ok the count is the one the bus reports; with another result it is 0, whatever part
        // was taken.
        return {outcome.error, outcome.error == UsbError::Ok ? outcome.reply.a : 0};
    }

    void cancelTransfers() override {
        // The flag turns new bulk calls away early. cancelHandle() ends the open ones and catches
        // a call that tested the flag just before it was set. Neither mark is undone while the
        // handle lives.
        cancelled_.store(true);
        connection_->cancelHandle(id_);
    }

private:
    Message request(MessageType type) const {
        Message m;
        m.type = type;
        m.handle = id_;
        return m;
    }

    // For requests whose whole answer is an error code. A negative int argument arrives here as
    // its unsigned 32-bit equivalent, -1 as 0xFFFFFFFF.
    UsbError simple(MessageType type, std::uint32_t a) {
        Message m = request(type);
        m.a = a;
        return connection_->call(std::move(m), kRequestTimeout, false).error;
    }

    Message control(const UsbControlSetup& setup, std::size_t length,
                    std::span<const std::uint8_t> data) const {
        Message m = request(MessageType::Control);
        m.a = wire::packSetup(setup);
        // Index in the low half, length in the high half: index 2 and length 64 give 0x00400002.
        // Callers limit the length to 4096, so it fits 16 bits. For an IN request the length says
        // how much is wanted while the data stays empty.
        m.b = static_cast<std::uint32_t>(setup.index) | (static_cast<std::uint32_t>(length) << 16);
        m.data.assign(data.begin(), data.end());
        return m;
    }

    std::shared_ptr<Connection> connection_;
    const std::uint32_t id_;
    const UsbDeviceInfo info_;
    std::atomic<bool> cancelled_{false};
};

// Shares the connection with the handles it opens, so they go on working after the context is
// gone.
class SimulatedBusContext final : public UsbContext {
public:
    explicit SimulatedBusContext(std::shared_ptr<Connection> connection)
        : connection_(std::move(connection)) {}

    std::vector<UsbDeviceInfo> listDevices() override {
        Message m;
        m.type = MessageType::List;
        auto outcome = connection_->call(std::move(m), kRequestTimeout, false);
        // A failed request and a reply that cannot be decoded both give an empty list, the same as
        // a bus without devices.
        if (outcome.error != UsbError::Ok) {
            return {};
        }
        auto devices = wire::decodeDeviceInfos(outcome.reply.data);
        return devices ? *devices : std::vector<UsbDeviceInfo>{};
    }

    std::unique_ptr<UsbDeviceHandle> open(const UsbDeviceInfo& device, UsbError* error) override {
        Message m;
        m.type = MessageType::Open;
        // The 64-bit session id travels as two 32-bit halves, low one first: 0x100000005 is sent
        // as 5 and 1.
        m.a = static_cast<std::uint32_t>(device.sessionId);
        m.b = static_cast<std::uint32_t>(device.sessionId >> 32);
        auto outcome = connection_->call(std::move(m), kRequestTimeout, false);
        setError(error, outcome.error);
        if (outcome.error != UsbError::Ok) {
            return nullptr;
        }
        return std::make_unique<SimulatedHandle>(connection_, outcome.reply.a, device);
    }

    int subscribeHotplug(HotplugCallback callback) override {
        return connection_->subscribe(std::move(callback));
    }

    void unsubscribeHotplug(int token) override { connection_->unsubscribe(token); }

private:
    std::shared_ptr<Connection> connection_;
};

}  // namespace

std::unique_ptr<UsbContext> connectSimulatedBus(const std::string& socketPath, UsbError* error) {
    sockaddr_un address{};
    // The path must leave room for the terminating zero, which the zero-initialised address
    // supplies, as the copy below leaves it out.
    if (socketPath.empty() || socketPath.size() >= sizeof(address.sun_path)) {
        setError(error, UsbError::InvalidParam);
        return nullptr;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        setError(error, UsbError::NoMemory);
        return nullptr;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        setError(error, UsbError::NotFound);
        return nullptr;
    }
    // From here the connection owns the descriptor, so a later return closes it through the
    // destructor, which stops the reader first.
    auto connection = std::make_shared<Connection>(fd);
    // Has to come before the first call below, whose reply the reader delivers.
    connection->startReader();
    // One round trip: once the bus has answered, it counts this client among
    // those it tells about arrivals and removals.
    Message hello;
    hello.type = MessageType::List;
    const auto outcome = connection->call(std::move(hello), kRequestTimeout, false);
    if (outcome.error != UsbError::Ok) {
        setError(error, outcome.error);
        return nullptr;
    }
    setError(error, UsbError::Ok);
    return std::make_unique<SimulatedBusContext>(std::move(connection));
}

}  // namespace platform::usb
