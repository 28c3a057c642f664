/*
 * Pairs the bytes a device model queues with the host's bulk reads, passes bulk writes to the
 * model or holds them back, and keeps the state of the current attachment. Queued bytes come in
 * through queueIn() and reads through addInRequest(); both end in serviceLocked(), which matches
 * them per endpoint in arrival order. Requests finished under mutex_ are collected as completions
 * and answered by send() after the unlock. Before busAttached() has run, queueIn() returns false
 * and bulk requests are answered with NoDevice; busDetached() answers what still waits and empties
 * the queues.
 */
#include "platform/usb/SimulatedUsbDevice.h"

#include <algorithm>
#include <cstring>

namespace platform::usb {

std::string SimulatedUsbDevice::stringDescriptor(std::uint8_t) const {
    return {};
}

UsbError SimulatedUsbDevice::onReset() {
    return UsbError::Ok;
}

// Only checks that the value is listed; configuration_ changes through noteConfiguration(), not
// here.
UsbError SimulatedUsbDevice::onSetConfiguration(int value) {
    for (const UsbConfigInfo& config : configurations()) {
        if (config.configurationValue == value) {
            return UsbError::Ok;
        }
    }
    return UsbError::NotFound;
}

// Checks against the configuration noted last. After an attach that is 0, so a claim gives
// NotFound unless the model lists a configuration with value 0. currentConfiguration() locks
// mutex_, so the caller must not hold it.
UsbError SimulatedUsbDevice::onClaimInterface(int number) {
    const int current = currentConfiguration();
    for (const UsbConfigInfo& config : configurations()) {
        if (config.configurationValue != current) {
            continue;
        }
        for (const UsbInterfaceInfo& iface : config.interfaces) {
            // The emptiness test must come first, since front() on an empty list is undefined.
            if (!iface.altSettings.empty() && iface.altSettings.front().interfaceNumber == number) {
                return UsbError::Ok;
            }
        }
    }
    return UsbError::NotFound;
}

void SimulatedUsbDevice::onReleaseInterface(int) {
}

UsbError SimulatedUsbDevice::onOpen() {
    return UsbError::Ok;
}

void SimulatedUsbDevice::onOpened() {
}

void SimulatedUsbDevice::onClosed() {
}

UsbTransferResult SimulatedUsbDevice::onControlIn(const UsbControlSetup&,
                                                  std::vector<std::uint8_t>&, std::size_t) {
    return {UsbError::Pipe, 0};
}

UsbError SimulatedUsbDevice::onControlOut(const UsbControlSetup&, std::span<const std::uint8_t>) {
    return UsbError::Pipe;
}

UsbError SimulatedUsbDevice::onBulkOut(std::uint8_t, std::span<const std::uint8_t>) {
    return UsbError::Pipe;
}

bool SimulatedUsbDevice::queueIn(std::uint8_t endpoint, std::span<const std::uint8_t> bytes,
                                 bool endOfTransfer) {
    std::vector<Completion> done;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The last condition admits a block larger than the whole budget once nothing is unread;
        // without it such a call would wait forever. The budget is 8388608 bytes: with 8388000
        // unread, 1000 more bytes wait, while 600 go in at once.
        budgetCond_.wait(lock, [&] {
            return stopped_ || !attached_ || unread_ + bytes.size() <= kInBudget || unread_ == 0;
        });
        if (stopped_ || !attached_) {
            return false;
        }
        Endpoint& ep = endpoints_[endpoint];
        ep.chunks.push_back(
            Chunk{std::vector<std::uint8_t>(bytes.begin(), bytes.end()), 0, endOfTransfer});
        unread_ += bytes.size();
        // Reads can only be waiting here if the endpoint had no chunks before, so this consumes at
        // most the bytes just added. unread_ never drops below its earlier value, and other
        // blocked callers need no wake-up.
        serviceLocked(ep, done);
    }
    send(done);
    return true;
}

void SimulatedUsbDevice::stopQueueing() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Nothing clears this flag, so it outlasts a detach and a later attach.
        stopped_ = true;
    }
    budgetCond_.notify_all();
}

std::size_t SimulatedUsbDevice::unreadInBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return unread_;
}

// Bytes already moved into a waiting read's held buffer stay with that read, and the read keeps
// waiting.
void SimulatedUsbDevice::discardUnreadIn() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [address, ep] : endpoints_) {
            ep.chunks.clear();
        }
        // unread_ counts only the unconsumed bytes in chunks, so it is 0 once they are all
        // cleared.
        unread_ = 0;
    }
    budgetCond_.notify_all();
}

void SimulatedUsbDevice::holdBulkOut(bool hold) {
    std::deque<PendingOut> release;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        holdOut_ = hold;
        if (!hold) {
            // Taking the whole queue out under the lock makes this call the only one that answers
            // these transfers; busDetached() and cancelRequest() no longer find them.
            release.swap(heldOut_);
        }
    }
    for (PendingOut& out : release) {
        UsbError error = UsbError::Ok;
        {
            // std::mutex is not recursive, so a handler that runs under requestMutex_ must not
            // clear the hold while transfers are held.
            std::lock_guard<std::mutex> lock(requestMutex_);
            error = onBulkOut(out.endpoint, out.bytes);
        }
        out.target->sendReply(
            out.requestId, error,
            error == UsbError::Ok ? static_cast<std::uint32_t>(out.bytes.size()) : 0, {});
    }
}

bool SimulatedUsbDevice::attached() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return attached_;
}

std::uint64_t SimulatedUsbDevice::sessionId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return session_;
}

int SimulatedUsbDevice::currentConfiguration() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return configuration_;
}

bool SimulatedUsbDevice::interfaceClaimed(int number) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(claimed_.begin(), claimed_.end(), number) != claimed_.end();
}

int SimulatedUsbDevice::openHandles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return openHandles_;
}

// The queues need no reset: busDetached() empties them, and nothing is queued while attached_ is
// false.
void SimulatedUsbDevice::busAttached(std::uint64_t session) {
    std::lock_guard<std::mutex> lock(mutex_);
    attached_ = true;
    session_ = session;
    configuration_ = 0;
    openHandles_ = 0;
    claimed_.clear();
}

void SimulatedUsbDevice::busDetached() {
    std::vector<Completion> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        attached_ = false;
        for (auto& [address, ep] : endpoints_) {
            for (PendingIn& p : ep.pending) {
                // Bytes a read had gathered so far are dropped here, unlike in cancelRequest().
                done.push_back({std::move(p.target), p.requestId, UsbError::NoDevice, {}, false});
            }
        }
        for (PendingOut& p : heldOut_) {
            done.push_back({std::move(p.target), p.requestId, UsbError::NoDevice, {}, true});
        }
        endpoints_.clear();
        heldOut_.clear();
        unread_ = 0;
        openHandles_ = 0;
        configuration_ = 0;
        claimed_.clear();
    }
    // Wakes blocked queueIn() calls, which then see attached_ false and return false.
    budgetCond_.notify_all();
    send(done);
}

void SimulatedUsbDevice::addInRequest(PendingIn request, std::uint8_t endpoint) {
    std::vector<Completion> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!attached_) {
            done.push_back(
                {std::move(request.target), request.requestId, UsbError::NoDevice, {}, false});
        } else {
            Endpoint& ep = endpoints_[endpoint];
            ep.pending.push_back(std::move(request));
            serviceLocked(ep, done);
        }
    }
    // serviceLocked() may have lowered unread_. All waiters are woken because their blocks differ
    // in size, and each checks again whether its own fits.
    budgetCond_.notify_all();
    send(done);
}

void SimulatedUsbDevice::addOutRequest(PendingOut request) {
    bool attached = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        attached = attached_;
        if (attached && holdOut_) {
            // No reply is sent yet; it follows from holdBulkOut(false), busDetached(),
            // cancelRequest() or dropRequests().
            heldOut_.push_back(std::move(request));
            return;
        }
    }
    if (!attached) {
        request.target->sendReply(request.requestId, UsbError::NoDevice, 0, {});
        return;
    }
    {
        UsbError error = UsbError::Ok;
        {
            // mutex_ is already released, so the handler may call getters such as
            // currentConfiguration() that lock it.
            std::lock_guard<std::mutex> lock(requestMutex_);
            error = onBulkOut(request.endpoint, request.bytes);
        }
        request.target->sendReply(
            request.requestId, error,
            error == UsbError::Ok ? static_cast<std::uint32_t>(request.bytes.size()) : 0, {});
    }
}

// Ends one request with the given reason; an unknown id, for instance of a request already
// answered, changes nothing. A cancelled read returns what it took so far: 300 bytes held of 512
// asked for are sent along with the reason.
void SimulatedUsbDevice::cancelRequest(const detail::ReplyTarget* target, std::uint32_t requestId,
                                       UsbError reason) {
    std::vector<Completion> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [address, ep] : endpoints_) {
            for (auto it = ep.pending.begin(); it != ep.pending.end(); ++it) {
                if (it->target.get() == target && it->requestId == requestId) {
                    done.push_back(
                        {std::move(it->target), it->requestId, reason, std::move(it->held), false});
                    ep.pending.erase(it);
                    // erase() invalidates the iterator, so the inner loop must end here.
                    break;
                }
            }
        }
        for (auto it = heldOut_.begin(); it != heldOut_.end(); ++it) {
            if (it->target.get() == target && it->requestId == requestId) {
                done.push_back({std::move(it->target), it->requestId, reason, {}, true});
                heldOut_.erase(it);
                break;
            }
        }
    }
    send(done);
}

// Answers the target's waiting requests with NoDevice, either those of one handle or, with handle
// 0, those of every handle it has.
void SimulatedUsbDevice::dropRequests(const detail::ReplyTarget* target, std::uint32_t handle) {
    std::vector<Completion> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [address, ep] : endpoints_) {
            for (auto it = ep.pending.begin(); it != ep.pending.end();) {
                if (it->target.get() == target && (handle == 0 || it->handle == handle)) {
                    done.push_back(
                        {std::move(it->target), it->requestId, UsbError::NoDevice, {}, false});
                    it = ep.pending.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto it = heldOut_.begin(); it != heldOut_.end();) {
            if (it->target.get() == target && (handle == 0 || it->handle == handle)) {
                done.push_back(
                    {std::move(it->target), it->requestId, UsbError::NoDevice, {}, true});
                it = heldOut_.erase(it);
            } else {
                ++it;
            }
        }
    }
    send(done);
}

void SimulatedUsbDevice::noteOpened() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++openHandles_;
}

// Returns true when no handle is left. A close that comes after busDetached() has zeroed the count
// leaves it at 0 and also returns true.
bool SimulatedUsbDevice::noteClosed() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (openHandles_ > 0) {
        --openHandles_;
    }
    return openHandles_ == 0;
}

void SimulatedUsbDevice::noteConfiguration(int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    configuration_ = value;
}

// Keeps claimed_ free of duplicates, so a single erase is enough to release an interface; repeated
// claims or releases change nothing.
void SimulatedUsbDevice::noteClaim(int number, bool claimed) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = std::find(claimed_.begin(), claimed_.end(), number);
    if (claimed && it == claimed_.end()) {
        claimed_.push_back(number);
    } else if (!claimed && it != claimed_.end()) {
        claimed_.erase(it);
    }
}

// Runs until one of the two queues is empty, so between calls an endpoint never has both waiting
// reads and queued chunks. Two reads of 512 against a 1000-byte chunk that ends its transfer
// complete with 512 and 488 bytes. A 300-byte chunk without an end leaves a 512-byte read waiting
// with 300 held; 100 more bytes with an end complete it with 400.
void SimulatedUsbDevice::serviceLocked(Endpoint& ep, std::vector<Completion>& done) {
    while (!ep.pending.empty() && !ep.chunks.empty()) {
        PendingIn& request = ep.pending.front();
        Chunk& chunk = ep.chunks.front();
        const std::size_t room = request.maxLength - request.held.size();
        const std::size_t take = std::min(room, chunk.bytes.size() - chunk.at);
        request.held.insert(request.held.end(),
                            chunk.bytes.begin() + static_cast<std::ptrdiff_t>(chunk.at),
                            chunk.bytes.begin() + static_cast<std::ptrdiff_t>(chunk.at + take));
        chunk.at += take;
        // Bytes count as read once they move into the request, even if it has not completed yet.
        unread_ -= take;
        bool complete = request.held.size() == request.maxLength;
        if (chunk.at == chunk.bytes.size()) {
            // The end counts only when the chunk is used up. An empty chunk with endOfTransfer
            // therefore completes a read with whatever it holds, possibly 0 bytes.
            complete = complete || chunk.endOfTransfer;
            ep.chunks.pop_front();
        }
        if (complete) {
            done.push_back({std::move(request.target), request.requestId, UsbError::Ok,
                            std::move(request.held), false});
            ep.pending.pop_front();
        }
    }
}

void SimulatedUsbDevice::send(std::vector<Completion>& done) {
    for (Completion& c : done) {
        // The size is taken before the call because the bytes are moved away in its argument list,
        // where the order of evaluation is not fixed.
        const auto moved = static_cast<std::uint32_t>(c.bytes.size());
        c.target->sendReply(c.requestId, c.error, moved,
                            c.isOut ? std::vector<std::uint8_t>{} : std::move(c.bytes));
    }
    done.clear();
}

}  // namespace platform::usb
