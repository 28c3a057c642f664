// The system's USB stack through libusb-1.0.
//
// Transfers are submitted asynchronously and completed on the calling
// thread (libusb_handle_events_timeout_completed), which is what libusb's own
// synchronous calls do; keeping the transfer in a set of the handle lets
// cancelTransfers() end it from another thread. Hot-plug notices come from
// libusb's hot-plug callback, driven by an event thread that runs only while
// someone is subscribed.

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <pthread.h>

#include <libusb-1.0/libusb.h>

#include "platform/usb/UsbContext.h"

namespace platform::usb {
namespace {

// Return codes with no case of their own, LIBUSB_ERROR_OTHER among them, come out as Other. So
// does a positive value, which is why callers of libusb functions that return a length or a yes/no
// answer deal with those results before they pass an error here.
UsbError fromLibusb(int code) {
    switch (code) {
        case LIBUSB_SUCCESS:
            return UsbError::Ok;
        case LIBUSB_ERROR_IO:
            return UsbError::Io;
        case LIBUSB_ERROR_INVALID_PARAM:
            return UsbError::InvalidParam;
        case LIBUSB_ERROR_ACCESS:
            return UsbError::Access;
        case LIBUSB_ERROR_NO_DEVICE:
            return UsbError::NoDevice;
        case LIBUSB_ERROR_NOT_FOUND:
            return UsbError::NotFound;
        case LIBUSB_ERROR_BUSY:
            return UsbError::Busy;
        case LIBUSB_ERROR_TIMEOUT:
            return UsbError::Timeout;
        case LIBUSB_ERROR_OVERFLOW:
            return UsbError::Overflow;
        case LIBUSB_ERROR_PIPE:
            return UsbError::Pipe;
        case LIBUSB_ERROR_INTERRUPTED:
            return UsbError::Interrupted;
        case LIBUSB_ERROR_NO_MEM:
            return UsbError::NoMemory;
        case LIBUSB_ERROR_NOT_SUPPORTED:
            return UsbError::NotSupported;
        default:
            return UsbError::Other;
    }
}

// Maps the final status of a finished transfer, where fromLibusb() maps return codes. A stall
// becomes Pipe, the same value LIBUSB_ERROR_PIPE gives, so a halted endpoint looks alike whichever
// way libusb reports it. The switch has no default, so a compiler can warn about a status it does
// not name; such a value ends up as Io.
UsbError fromStatus(libusb_transfer_status status) {
    switch (status) {
        case LIBUSB_TRANSFER_COMPLETED:
            return UsbError::Ok;
        case LIBUSB_TRANSFER_TIMED_OUT:
            return UsbError::Timeout;
        case LIBUSB_TRANSFER_CANCELLED:
            return UsbError::Cancelled;
        case LIBUSB_TRANSFER_STALL:
            return UsbError::Pipe;
        case LIBUSB_TRANSFER_NO_DEVICE:
            return UsbError::NoDevice;
        case LIBUSB_TRANSFER_OVERFLOW:
            return UsbError::Overflow;
        case LIBUSB_TRANSFER_ERROR:
            break;
    }
    return UsbError::Io;
}

// A caller that does not want the code passes null.
void setError(UsbError* out, UsbError value) {
    if (out != nullptr) {
        *out = value;
    }
}

// Relies on bulk() and control() having refused counts of zero or less: libusb takes 0 as no time
// limit, and -1 would wrap to 4294967295 ms.
unsigned int timeoutMs(Milliseconds timeout) {
    return static_cast<unsigned int>(timeout.count());
}

// The libusb context; shared by the UsbContext and every handle it opened,
// and exited when the last of them goes.
struct LibusbCore {
    // Stays null until libusb_init succeeds. The destructor tests it because libusb_exit(nullptr)
    // would act on libusb's default context instead of doing nothing.
    libusb_context* context = nullptr;
    ~LibusbCore() {
        if (context != nullptr) {
            libusb_exit(context);
        }
    }
};

// Uses data libusb keeps in memory, so the device need not be open and may already have left, as
// in a hot-plug notice. If the descriptor cannot be had, the ids keep their defaults while the bus
// number and address are still filled in.
UsbDeviceInfo describe(libusb_device* device) {
    UsbDeviceInfo info;
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) == LIBUSB_SUCCESS) {
        info.vendorId = descriptor.idVendor;
        info.productId = descriptor.idProduct;
        info.configurationCount = descriptor.bNumConfigurations;
        info.manufacturerIndex = descriptor.iManufacturer;
        info.productIndex = descriptor.iProduct;
        info.serialIndex = descriptor.iSerialNumber;
    }
    info.busNumber = libusb_get_bus_number(device);
    info.deviceAddress = libusb_get_device_address(device);
    // Linux gives a re-enumerated device a new address on its bus.
    info.sessionId = (static_cast<std::uint64_t>(info.busNumber) << 8) | info.deviceAddress;
    return info;
}

// Makes a deep copy, interface by interface, then alternate setting, then endpoint. The result
// keeps no pointer into `config`, so the caller can free the descriptor straight afterwards.
UsbConfigInfo convertConfig(const libusb_config_descriptor& config) {
    UsbConfigInfo out;
    out.configurationValue = config.bConfigurationValue;
    for (int i = 0; i < config.bNumInterfaces; ++i) {
        const libusb_interface& iface = config.interface[i];
        UsbInterfaceInfo interfaceInfo;
        for (int a = 0; a < iface.num_altsetting; ++a) {
            const libusb_interface_descriptor& alt = iface.altsetting[a];
            UsbAltSetting setting;
            setting.interfaceNumber = alt.bInterfaceNumber;
            setting.alternateSetting = alt.bAlternateSetting;
            setting.interfaceClass = alt.bInterfaceClass;
            setting.interfaceSubClass = alt.bInterfaceSubClass;
            setting.interfaceProtocol = alt.bInterfaceProtocol;
            for (int e = 0; e < alt.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                // wMaxPacketSize is copied raw. For high-speed periodic endpoints bits 11 and 12
                // count extra transactions, so 0x1400 means 1024 bytes with two more transactions,
                // not 5120 bytes.
                setting.endpoints.push_back(
                    {ep.bEndpointAddress, ep.bmAttributes, ep.wMaxPacketSize});
            }
            interfaceInfo.altSettings.push_back(std::move(setting));
        }
        out.interfaces.push_back(std::move(interfaceInfo));
    }
    return out;
}

// user_data points to the `completed` variable in the frame of bulk() or control(). libusb calls
// this while some thread handles events for the context, which need not be the thread that
// submitted. It just raises the flag; the function that allocated the transfer frees it.
void LIBUSB_CALL transferDone(libusb_transfer* transfer) {
    *static_cast<int*>(transfer->user_data) = 1;
}

// Owns one open libusb_device_handle. The public transfer methods check the direction, bulk() and
// control() build the transfer, and run() submits it and waits. Claims belong to the owner's
// thread, while cancelTransfers() may come from another one.
class LibusbHandle final : public UsbDeviceHandle {
public:
    LibusbHandle(std::shared_ptr<LibusbCore> core, libusb_device_handle* handle, UsbDeviceInfo info)
        : core_(std::move(core)), handle_(handle), info_(info) {}

    ~LibusbHandle() override {
        // Interfaces are released while the handle is still open, and core_ is dropped after this
        // body, so the context still exists for libusb_close. cancelTransfers() does not wait for
        // a run() on another thread; transfer calls must have returned before the handle is
        // destroyed.
        cancelTransfers();
        for (int number : claimed_) {
            libusb_release_interface(handle_, number);
        }
        libusb_close(handle_);
    }

    UsbDeviceInfo info() const override { return info_; }

    // NotFound here means the device had to be enumerated anew: this handle is then of no more use
    // and the device must be looked up and opened again.
    UsbError reset() override { return fromLibusb(libusb_reset_device(handle_)); }

    std::optional<UsbConfigInfo> configDescriptor(int index, UsbError* error) override {
        libusb_config_descriptor* config = nullptr;
        const int result = libusb_get_config_descriptor(libusb_get_device(handle_),
                                                        static_cast<std::uint8_t>(index), &config);
        if (result != LIBUSB_SUCCESS || config == nullptr) {
            setError(error, fromLibusb(result));
            return std::nullopt;
        }
        // The copy must be complete before the descriptor is freed on the next line.
        UsbConfigInfo out = convertConfig(*config);
        libusb_free_config_descriptor(config);
        setError(error, UsbError::Ok);
        return out;
    }

    // libusb answers Busy while interfaces are claimed, so the configuration has to be chosen
    // before claimInterface().
    UsbError setConfiguration(int value) override {
        return fromLibusb(libusb_set_configuration(handle_, value));
    }

    // Can be called before claimInterface() without knowing whether a driver is bound. 1 means one
    // is active and gets detached; 0 means there is nothing to do; a platform that does not
    // support the question counts as Ok too. Other negative codes, such as a missing device, are
    // passed on.
    UsbError detachKernelDriverIfActive(int number) override {
        const int active = libusb_kernel_driver_active(handle_, number);
        if (active == 1) {
            return fromLibusb(libusb_detach_kernel_driver(handle_, number));
        }
        return active == 0 || active == LIBUSB_ERROR_NOT_SUPPORTED ? UsbError::Ok
                                                                   : fromLibusb(active);
    }

    UsbError claimInterface(int number) override {
        const UsbError result = fromLibusb(libusb_claim_interface(handle_, number));
        // Recorded after success alone, so the destructor releases just the interfaces this handle
        // really got. Claiming the same number twice leaves one entry.
        if (result == UsbError::Ok) {
            claimed_.insert(number);
        }
        return result;
    }

    UsbError releaseInterface(int number) override {
        // The number is forgotten before the result is known, so the destructor does not try again
        // after a failed release.
        claimed_.erase(number);
        return fromLibusb(libusb_release_interface(handle_, number));
    }

    // Needed after a transfer on a bulk endpoint ended with Pipe: the endpoint stays halted until
    // this request clears it.
    UsbError clearHalt(std::uint8_t endpoint) override {
        return fromLibusb(libusb_clear_halt(handle_, endpoint));
    }

    std::string stringDescriptor(std::uint8_t index, UsbError* error) override {
        // A USB string descriptor has at most 255 bytes, two of them header and the rest UTF-16,
        // so at most 126 characters come back and the buffer cannot be too small. libusb puts '?'
        // for characters outside ASCII.
        unsigned char text[256] = {};
        const int length = libusb_get_string_descriptor_ascii(handle_, index, text, sizeof(text));
        if (length < 0) {
            setError(error, fromLibusb(length));
            return {};
        }
        setError(error, UsbError::Ok);
        // Built from the returned length, not from a terminator. An empty string can be a valid
        // answer, so failure shows in `error` and not in the text.
        return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
    }

    UsbTransferResult controlIn(const UsbControlSetup& setup, std::span<std::uint8_t> data,
                                Milliseconds timeout) override {
        // Bit 7 of the request type is the direction: 0xC0 passes, 0x40 is refused. control()
        // reads the same bit to decide which way to copy the data.
        if ((setup.requestType & 0x80) == 0) {
            return {UsbError::InvalidParam, 0};
        }
        return control(setup, data.data(), data.size(), timeout);
    }

    UsbTransferResult controlOut(const UsbControlSetup& setup, std::span<const std::uint8_t> data,
                                 Milliseconds timeout) override {
        if ((setup.requestType & 0x80) != 0) {
            return {UsbError::InvalidParam, 0};
        }
        // The cast does not lead to a write: control() stores into `data` for IN requests alone,
        // and those were refused above.
        return control(setup, const_cast<std::uint8_t*>(data.data()), data.size(), timeout);
    }

    UsbTransferResult bulkIn(std::uint8_t endpoint, std::span<std::uint8_t> buffer,
                             Milliseconds timeout) override {
        // Bit 7 of the address is the direction: 0x81 is IN endpoint 1, 0x01 is OUT endpoint 1.
        // libusb goes by the address, so an OUT endpoint let through here would send the contents
        // of the buffer.
        if ((endpoint & 0x80) == 0) {
            return {UsbError::InvalidParam, 0};
        }
        return bulk(endpoint, buffer.data(), buffer.size(), timeout);
    }

    UsbTransferResult bulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> bytes,
                              Milliseconds timeout) override {
        if ((endpoint & 0x80) != 0) {
            return {UsbError::InvalidParam, 0};
        }
        // libusb's buffer pointer is not const, but an OUT transfer just reads from it. Unlike
        // control(), bulk() hands the caller's memory to libusb without a copy.
        return bulk(endpoint, const_cast<std::uint8_t*>(bytes.data()), bytes.size(), timeout);
    }

    void cancelTransfers() override {
        std::lock_guard<std::mutex> lock(transfersMutex_);
        // Nothing clears this flag, so later transfers on the handle are refused as well.
        // Cancelling is asynchronous: the waiting run() returns once libusb has called
        // transferDone(). Holding the mutex during the loop keeps run() from taking a transfer out
        // of the set, and its caller from freeing it, while it is being cancelled.
        cancelled_ = true;
        for (libusb_transfer* transfer : inFlight_) {
            libusb_cancel_transfer(transfer);
        }
    }

private:
    UsbTransferResult bulk(std::uint8_t endpoint, std::uint8_t* data, std::size_t size,
                           Milliseconds timeout) {
        // Zero is refused because libusb would wait without limit, and the size has to fit the int
        // that libusb uses for lengths.
        if (timeout.count() <= 0 || size > static_cast<std::size_t>(INT32_MAX)) {
            return {UsbError::InvalidParam, 0};
        }
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (transfer == nullptr) {
            return {UsbError::NoMemory, 0};
        }
        int completed = 0;
        libusb_fill_bulk_transfer(transfer, handle_, endpoint, data, static_cast<int>(size),
                                  transferDone, &completed, timeoutMs(timeout));
        // A transfer that ends early still reports its bytes: if 512 of 1024 arrive before the
        // time-out, the result is {Timeout, 512}. run() returns with the transfer either not
        // submitted or finished, so it may be freed next.
        const UsbTransferResult result = run(transfer, completed);
        libusb_free_transfer(transfer);
        return result;
    }

    UsbTransferResult control(const UsbControlSetup& setup, std::uint8_t* data, std::size_t size,
                              Milliseconds timeout) {
        // The size limit also keeps the cast to the 16-bit length field below from cutting
        // anything off.
        if (timeout.count() <= 0 || size > 4096) {
            return {UsbError::InvalidParam, 0};
        }
        // libusb wants the 8-byte setup packet and the data in one block, so 64 bytes of data need
        // 72 here.
        std::vector<std::uint8_t> buffer(LIBUSB_CONTROL_SETUP_SIZE + size);
        libusb_fill_control_setup(buffer.data(), setup.requestType, setup.request, setup.value,
                                  setup.index, static_cast<std::uint16_t>(size));
        const bool in = (setup.requestType & 0x80) != 0;
        if (!in && size > 0) {
            std::memcpy(buffer.data() + LIBUSB_CONTROL_SETUP_SIZE, data, size);
        }
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (transfer == nullptr) {
            return {UsbError::NoMemory, 0};
        }
        int completed = 0;
        // This call takes the transfer length from the setup packet in the buffer, so
        // libusb_fill_control_setup must have run before it.
        libusb_fill_control_transfer(transfer, handle_, buffer.data(), transferDone, &completed,
                                     timeoutMs(timeout));
        const UsbTransferResult result = run(transfer, completed);
        // Goes by the byte count and not by the error, so data that came before a failure reaches
        // the caller too.
        if (in && result.transferred > 0) {
            std::memcpy(data, buffer.data() + LIBUSB_CONTROL_SETUP_SIZE, result.transferred);
        }
        libusb_free_transfer(transfer);
        return result;
    }

    // Submits and completes `transfer` on this thread.
    UsbTransferResult run(libusb_transfer* transfer, int& completed) {
        {
            // The check, the submission and the insertion share one lock. cancelTransfers()
            // therefore comes either before, and is seen in cancelled_, or after, and finds the
            // transfer in inFlight_. On the early returns the transfer was not submitted, so no
            // callback will follow.
            std::lock_guard<std::mutex> lock(transfersMutex_);
            if (cancelled_) {
                return {UsbError::Cancelled, 0};
            }
            const int submitted = libusb_submit_transfer(transfer);
            if (submitted != LIBUSB_SUCCESS) {
                return {fromLibusb(submitted), 0};
            }
            inFlight_.insert(transfer);
        }
        // Must not end before the callback has run: libusb writes to the transfer, its buffer and
        // `completed` until then, and they belong to the caller. The transfer's own time-out ends
        // the wait; the 0.2 s tick just bounds one pass.
        while (completed == 0) {
            timeval tick{0, 200000};
            // Given &completed, libusb checks the flag again under its own lock, so a completion
            // handled by another thread, such as the event thread, does not cost a whole tick.
            const int handled =
                libusb_handle_events_timeout_completed(core_->context, &tick, &completed);
            if (handled < 0 && handled != LIBUSB_ERROR_INTERRUPTED) {
                // The event loop itself failed; end the transfer and let its
                // callback run.
                libusb_cancel_transfer(transfer);
            }
        }
        {
            // Has to happen before the caller frees the transfer, or cancelTransfers() could reach
            // a freed one.
            std::lock_guard<std::mutex> lock(transfersMutex_);
            inFlight_.erase(transfer);
        }
        const std::size_t moved =
            transfer->actual_length > 0 ? static_cast<std::size_t>(transfer->actual_length) : 0;
        return {fromStatus(transfer->status), moved};
    }

    std::shared_ptr<LibusbCore> core_;
    libusb_device_handle* handle_;
    const UsbDeviceInfo info_;
    std::set<int> claimed_;  // owner's thread

    std::mutex transfersMutex_;  // guards inFlight_ and cancelled_
    std::set<libusb_transfer*> inFlight_;
    bool cancelled_ = false;
};

// Lists and opens devices and keeps the hot-plug subscriptions. libusb holds a pointer to the
// Subscription of a registered callback, so entries must keep their address for as long as a
// callback may use them.
class LibusbContext final : public UsbContext {
public:
    explicit LibusbContext(std::shared_ptr<LibusbCore> core) : core_(std::move(core)) {}

    ~LibusbContext() override {
        // Declared outside the lock so that the entries outlive stopEventThread(). Swapping maps
        // leaves the elements at their addresses, so the pointers libusb holds stay valid, and
        // `removed` makes a late onHotplug() return without calling the subscriber.
        std::map<int, Subscription> left;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& [token, subscription] : subscriptions_) {
                subscription.removed = true;
            }
            left.swap(subscriptions_);
        }
        for (auto& [token, subscription] : left) {
            libusb_hotplug_deregister_callback(core_->context, subscription.handle);
        }
        stopEventThread();
    }

    std::vector<UsbDeviceInfo> listDevices() override {
        std::vector<UsbDeviceInfo> out;
        libusb_device** list = nullptr;
        // A negative count is an error: the loop is skipped and the list is empty, just as when no
        // device is attached.
        const ssize_t count = libusb_get_device_list(core_->context, &list);
        for (ssize_t i = 0; i < count; ++i) {
            out.push_back(describe(list[i]));
        }
        if (list != nullptr) {
            // The 1 also drops the list's reference to the devices; the infos are copies and do
            // not need them.
            libusb_free_device_list(list, 1);
        }
        return out;
    }

    std::unique_ptr<UsbDeviceHandle> open(const UsbDeviceInfo& wanted, UsbError* error) override {
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(core_->context, &list);
        std::unique_ptr<UsbDeviceHandle> result;
        UsbError code = UsbError::NoDevice;
        for (ssize_t i = 0; i < count; ++i) {
            const UsbDeviceInfo info = describe(list[i]);
            // `wanted` may come from an older listing. Comparing the ids as well as the address
            // keeps a different product that has since been given the same address from being
            // opened.
            if (info.sessionId != wanted.sessionId || info.vendorId != wanted.vendorId ||
                info.productId != wanted.productId) {
                continue;
            }
            libusb_device_handle* handle = nullptr;
            code = fromLibusb(libusb_open(list[i], &handle));
            if (code == UsbError::Ok) {
                // The new handle holds its own reference to the device, so freeing the list below
                // does not affect it.
                result = std::make_unique<LibusbHandle>(core_, handle, info);
            }
            // The first match decides: if it cannot be opened, its error, such as Access, is
            // returned. NoDevice remains when nothing matched.
            break;
        }
        if (list != nullptr) {
            libusb_free_device_list(list, 1);
        }
        setError(error, code);
        return result;
    }

    // Returns a token of 1 or more, or 0 if libusb has no hot-plug support here or the
    // registration fails.
    int subscribeHotplug(HotplugCallback callback) override {
        if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) == 0) {
            return 0;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        const int token = ++lastToken_;
        // The entry is made before registering because its address is the callback's user data; a
        // std::map does not move it when others are added or erased.
        Subscription& subscription = subscriptions_[token];
        subscription.callback = std::move(callback);
        subscription.owner = this;
        subscription.token = token;
        // With flags 0, devices already attached are not announced. Asking libusb to enumerate
        // them would run onHotplug() inside this call, where it would block on the mutex_ held
        // here.
        const int result = libusb_hotplug_register_callback(
            core_->context,
            static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                              LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
            static_cast<libusb_hotplug_flag>(0), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            LIBUSB_HOTPLUG_MATCH_ANY, &LibusbContext::onHotplug, &subscription,
            &subscription.handle);
        if (result != LIBUSB_SUCCESS) {
            subscriptions_.erase(token);
            return 0;
        }
        startEventThreadLocked();
        return token;
    }

    // To be called from outside the subscriber's own callback, since the wait below ends when that
    // callback has returned. Unknown tokens, 0 included, are ignored.
    void unsubscribeHotplug(int token) override {
        libusb_hotplug_callback_handle handle = 0;
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto it = subscriptions_.find(token);
            if (it == subscriptions_.end()) {
                return;
            }
            handle = it->second.handle;
            // Set before deregistering, so an event that gets in between is dropped by
            // onHotplug().
            it->second.removed = true;
        }
        libusb_hotplug_deregister_callback(core_->context, handle);
        {
            // The callback may still be running on the event thread; wait
            // until it is not before forgetting it.
            std::unique_lock<std::mutex> lock(mutex_);
            callbackDone_.wait(lock, [&] { return runningToken_ != token; });
            subscriptions_.erase(token);
            last = subscriptions_.empty();
        }
        if (last) {
            stopEventThread();
        }
    }

private:
    struct Subscription {
        HotplugCallback callback;
        LibusbContext* owner = nullptr;
        int token = 0;
        bool removed = false;
        libusb_hotplug_callback_handle handle = 0;
    };

    static int LIBUSB_CALL onHotplug(libusb_context*, libusb_device* device,
                                     libusb_hotplug_event event, void* userData) {
        auto* subscription = static_cast<Subscription*>(userData);
        LibusbContext* self = subscription->owner;
        HotplugCallback callback;
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            // Tested in the same locked block that sets runningToken_: unsubscribeHotplug() either
            // marks the entry in time or sees its token as running and waits. The 0 returned here
            // and below keeps the registration; another value would make libusb remove it.
            if (subscription->removed) {
                return 0;
            }
            // Copied so that the subscriber's code runs without mutex_ held.
            callback = subscription->callback;
            self->runningToken_ = subscription->token;
        }
        UsbHotplugNotice notice;
        notice.event = event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED ? UsbHotplugEvent::Arrived
                                                                    : UsbHotplugEvent::Left;
        notice.device = describe(device);
        callback(notice);
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            // 0 stands for no callback running, as tokens start at 1. It is set before the
            // notification so that a woken unsubscribeHotplug() finds its condition met.
            self->runningToken_ = 0;
        }
        self->callbackDone_.notify_all();
        return 0;
    }

    // Guarded by mutex_.
    void startEventThreadLocked() {
        // A joinable thread already serves an earlier subscription.
        if (eventThread_.joinable()) {
            return;
        }
        // Set before the thread starts, because its loop tests the flag first.
        eventsRunning_.store(true);
        eventThread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "usb-events");
            while (eventsRunning_.load()) {
                timeval tick{0, 200000};
                libusb_handle_events_timeout_completed(core_->context, &tick, nullptr);
            }
        });
    }

    void stopEventThread() {
        std::thread thread;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!eventThread_.joinable()) {
                return;
            }
            eventsRunning_.store(false);
            // Moved out under the lock but joined without it: onHotplug() on that thread needs
            // mutex_, and joining while holding it would deadlock.
            thread = std::move(eventThread_);
        }
        // Wakes the thread from its event wait, so the join need not sit out the rest of a 0.2 s
        // tick.
        libusb_interrupt_event_handler(core_->context);
        thread.join();
    }

    std::shared_ptr<LibusbCore> core_;
    std::mutex mutex_;  // guards the subscriptions, runningToken_ and eventThread_
    std::condition_variable callbackDone_;
    std::map<int, Subscription> subscriptions_;
    int lastToken_ = 0;
    int runningToken_ = 0;
    std::atomic<bool> eventsRunning_{false};
    std::thread eventThread_;
};

}  // namespace

std::unique_ptr<UsbContext> createLibusbContext(UsbError* error) {
    auto core = std::make_shared<LibusbCore>();
    const int result = libusb_init(&core->context);
    if (result != LIBUSB_SUCCESS) {
        // Keeps the destructor of `core` from calling libusb_exit after a failed init.
        core->context = nullptr;
        setError(error, fromLibusb(result));
        return nullptr;
    }
    setError(error, UsbError::Ok);
    return std::make_unique<LibusbContext>(std::move(core));
}

}  // namespace platform::usb
