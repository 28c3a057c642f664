#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/usb/UsbTypes.h"

// The device side of a simulated USB device: a model (a simulated iPhone, an
// accessory-mode phone) derives from this class, describes itself, answers
// the host's requests and queues the bytes the host reads. A SimulatedUsbBus
// hosts it (see SimulatedUsbBus.h); hosts reach it through any UsbContext
// connected to that bus.
//
// Bulk IN behaves like the real bus: the host's read completes when its
// buffer is full or when it reaches the end of a transfer the device queued
// with endOfTransfer (a short packet); bytes of a transfer queued without it
// run on into the next one, and a read that reaches them waits for more or
// for its time-out, returning what it took so far.
//
// Threads: the request handlers (on*) run on the bus's connection threads,
// one request of this device at a time; they must not block (a model that
// needs time hands the work to a thread of its own). queueIn() and the
// other public calls may come from any thread; queueIn() blocks while more
// than kInBudget bytes wait unread, so it must not be called from a handler.
namespace platform::usb {

class SimulatedUsbBus;

namespace detail {
// Where the bus sends the answer of one request (a client connection).
class ReplyTarget {
public:
    virtual ~ReplyTarget() = default;
    virtual void sendReply(std::uint32_t requestId, UsbError error, std::uint32_t value,
                           std::vector<std::uint8_t> data) = 0;
};
}  // namespace detail

class SimulatedUsbDevice {
public:
    // Bytes that may wait unread on all IN endpoints together before
    // queueIn() blocks.
    static constexpr std::size_t kInBudget = 8u * 1024 * 1024;

    SimulatedUsbDevice() = default;
    virtual ~SimulatedUsbDevice() = default;
    SimulatedUsbDevice(const SimulatedUsbDevice&) = delete;
    SimulatedUsbDevice& operator=(const SimulatedUsbDevice&) = delete;

    // What the device presents now: vendor and product ids, configuration
    // count and string indexes (the bus fills in session, bus and address).
    // Read at every attach and request, so a model may change it between a
    // detach and the next attach (a re-enumeration with new ids).
    virtual UsbDeviceInfo identity() const = 0;
    virtual std::vector<UsbConfigInfo> configurations() const = 0;
    virtual std::string stringDescriptor(std::uint8_t index) const;

    // Host requests. The defaults accept configurations that exist, claims
    // of interfaces of the current configuration, and refuse control and
    // bulk OUT transfers with Pipe.
    virtual UsbError onReset();
    virtual UsbError onSetConfiguration(int configurationValue);
    virtual UsbError onClaimInterface(int interfaceNumber);
    virtual void onReleaseInterface(int interfaceNumber);
    // Asked before a host's open succeeds; a code other than Ok refuses the
    // open with it (Access: the host may not use the device node).
    virtual UsbError onOpen();
    virtual void onOpened();
    // The last handle on this attachment was closed.
    virtual void onClosed();
    virtual UsbTransferResult onControlIn(const UsbControlSetup& setup,
                                          std::vector<std::uint8_t>& data, std::size_t maxLength);
    virtual UsbError onControlOut(const UsbControlSetup& setup, std::span<const std::uint8_t> data);
    virtual UsbError onBulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> bytes);

    // Queues bytes for host reads on IN endpoint `endpoint`. Blocks while the
    // budget is used up; returns false (queueing nothing) when the device is
    // not attached or stopQueueing() was called.
    bool queueIn(std::uint8_t endpoint, std::span<const std::uint8_t> bytes,
                 bool endOfTransfer = true);
    // Makes blocked and later queueIn() calls return false.
    void stopQueueing();
    std::size_t unreadInBytes() const;
    // Drops every byte queued and not yet read (a device that lets go of
    // its data, e.g. when the host releases the interface).
    void discardUnreadIn();
    // While set, bulk OUT transfers are held unanswered (the device does not
    // take data): the host's write runs into its time-out. Clearing it
    // delivers the held ones.
    void holdBulkOut(bool hold);

    bool attached() const;
    std::uint64_t sessionId() const;
    int currentConfiguration() const;
    bool interfaceClaimed(int interfaceNumber) const;
    // Open handles on the current attachment.
    int openHandles() const;

private:
    friend class SimulatedUsbBus;

    struct Chunk {
        std::vector<std::uint8_t> bytes;
        std::size_t at = 0;
        bool endOfTransfer = true;
    };
    struct PendingIn {
        std::shared_ptr<detail::ReplyTarget> target;
        std::uint32_t requestId = 0;
        std::uint32_t handle = 0;
        std::size_t maxLength = 0;
        std::vector<std::uint8_t> held;
    };
    struct PendingOut {
        std::shared_ptr<detail::ReplyTarget> target;
        std::uint32_t requestId = 0;
        std::uint32_t handle = 0;
        std::uint8_t endpoint = 0;
        std::vector<std::uint8_t> bytes;
    };
    struct Completion {
        std::shared_ptr<detail::ReplyTarget> target;
        std::uint32_t requestId = 0;
        UsbError error = UsbError::Ok;
        std::vector<std::uint8_t> bytes;
        bool isOut = false;
    };
    struct Endpoint {
        std::deque<Chunk> chunks;
        std::deque<PendingIn> pending;
    };

    // Bus side; each sends its completions after unlocking.
    void busAttached(std::uint64_t session);
    void busDetached();
    void addInRequest(PendingIn request, std::uint8_t endpoint);
    void addOutRequest(PendingOut request);
    void cancelRequest(const detail::ReplyTarget* target, std::uint32_t requestId, UsbError reason);
    void dropRequests(const detail::ReplyTarget* target, std::uint32_t handle);
    void noteOpened();
    bool noteClosed();
    void noteConfiguration(int value);
    void noteClaim(int interfaceNumber, bool claimed);
    // Must be called locked; moves finished reads into `done`.
    void serviceLocked(Endpoint& endpoint, std::vector<Completion>& done);
    static void send(std::vector<Completion>& done);

    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable budgetCond_;
    std::map<std::uint8_t, Endpoint> endpoints_;
    std::deque<PendingOut> heldOut_;
    std::size_t unread_ = 0;
    bool attached_ = false;
    bool stopped_ = false;
    bool holdOut_ = false;
    std::uint64_t session_ = 0;
    int configuration_ = 0;
    int openHandles_ = 0;
    std::vector<int> claimed_;
    // Serialises the host's requests to this device (held while a handler
    // runs; never together with mutex_).
    std::mutex requestMutex_;
};

}  // namespace platform::usb
