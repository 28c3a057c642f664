// The USB transport against the simulated bus: a small device model served
// over a real socket, driven through the same UsbContext interface the cable
// receivers use.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/usb/SimulatedBusWire.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/UsbContext.h"

namespace {

using namespace platform::usb;
using namespace std::chrono_literals;

// Bit 7 carries the direction: 0x81 is endpoint 1 towards the host, 0x02 is endpoint 2 towards the
// device.
constexpr std::uint8_t kIn = 0x81;
constexpr std::uint8_t kOut = 0x02;

// Polls on the calling thread, so a predicate that reads shared data has to take the lock itself.
// The predicate runs before the clock is looked at, so it is tested at least once and a condition
// that already holds costs no sleep.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// One configuration with a vendor interface (bulk IN 0x81, bulk OUT 0x02).
// Bulk OUT bytes come back on bulk IN; vendor request 0x01 (IN) answers
// "hello"; vendor request 0x51 (OUT) makes it re-enumerate with product id
// 0x2D00.
class EchoDevice : public SimulatedUsbDevice {
public:
    // Set by the fixture before a test attaches the device; onControlOut() uses it without a null
    // check.
    std::shared_ptr<SimulatedUsbBus> bus;

    UsbDeviceInfo identity() const override {
        UsbDeviceInfo info;
        info.vendorId = 0x18D1;
        // Read afresh on each call, so a listing made after request 0x51 shows 0x2D00 instead of
        // 0x4EE1.
        info.productId = productId.load();
        info.manufacturerIndex = 1;
        return info;
    }
    std::vector<UsbConfigInfo> configurations() const override {
        UsbAltSetting alt;
        alt.interfaceNumber = 0;
        alt.interfaceClass = 0xFF;
        // Attribute value 0x02 is what UsbEndpointInfo::isBulk() tests for; 512 is the largest
        // packet in bytes.
        alt.endpoints = {{kIn, 0x02, 512}, {kOut, 0x02, 512}};
        UsbConfigInfo config;
        config.configurationValue = 1;
        config.interfaces = {UsbInterfaceInfo{{alt}}};
        return {config};
    }
    std::string stringDescriptor(std::uint8_t index) const override {
        // Index 1 matches manufacturerIndex in identity(). Other indexes give an empty text, which
        // the host side is expected to see as a Pipe error.
        return index == 1 ? "Orvanta" : "";
    }
    UsbTransferResult onControlIn(const UsbControlSetup& setup, std::vector<std::uint8_t>& data,
                                  std::size_t) override {
        // Only the request number is looked at; value and index are ignored. Pipe is how a device
        // refuses a request it does not know.
        if (setup.request != 0x01) {
            return {UsbError::Pipe, 0};
        }
        data = {'h', 'e', 'l', 'l', 'o'};
        return {UsbError::Ok, data.size()};
    }
    UsbError onControlOut(const UsbControlSetup& setup, std::span<const std::uint8_t>) override {
        if (setup.request != 0x51) {
            return UsbError::Pipe;
        }
        // The new id has to be in place before the bus is told to re-enumerate, since identity()
        // reads it. Ok is returned although the device is leaving, so the transfer that asked for
        // the change still succeeds.
        productId.store(0x2D00);
        bus->reenumerate(*this, 50ms);
        return UsbError::Ok;
    }
    UsbError onBulkOut(std::uint8_t, std::span<const std::uint8_t> bytes) override {
        // Each write becomes one entry of `echo`, which keeps the boundaries between writes
        // visible. The lock is shared with the test thread, which reads the list.
        std::lock_guard<std::mutex> lock(mutex);
        echo.emplace_back(bytes.begin(), bytes.end());
        cond.notify_all();
        return UsbError::Ok;
    }
    void onReleaseInterface(int) override { ++releases; }
    UsbError onOpen() override { return openRefusal.load(); }
    void onClosed() override { ++closes; }

    // What onOpen() answers: with Ok the device can be opened, another code makes the open fail
    // with that code.
    std::atomic<UsbError> openRefusal{UsbError::Ok};

    // These are atomic because a test reads or sets them from its own thread while the bus may be
    // calling the overrides above.
    std::atomic<std::uint16_t> productId{0x4EE1};
    std::atomic<int> releases{0};
    std::atomic<int> closes{0};
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<std::vector<std::uint8_t>> echo;
};

// Gives each test a served bus, one client context connected to it and one device that is not
// attached yet. The test attaches the device itself, so it can subscribe or check the empty list
// first.
class SimulatedBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side off each other's
        // socket. The path must fit the socket address, 108 bytes on Linux: a 44-letter test name
        // with a seven-digit process id gives 71 characters.
        path = "/tmp/ozra-usb-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        bus = std::make_shared<SimulatedUsbBus>(path);
        std::string error;
        // The bus has to be serving before connectSimulatedBus() below, which needs a socket to
        // connect to.
        ASSERT_TRUE(bus->start(&error)) << error;
        device = std::make_shared<EchoDevice>();
        device->bus = bus;
        context = connectSimulatedBus(path);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override {
        // The client side goes first, while the bus can still answer it. Handles are locals of the
        // test body and are gone by now.
        context.reset();
        bus->stop();
    }

    std::unique_ptr<UsbDeviceHandle> openEcho() {
        // Starts as Other so that the check for Ok also proves that a successful open writes the
        // code. On failure the result is null, which is why callers assert on it.
        UsbError error = UsbError::Other;
        auto handle = context->openFirst(0x18D1, device->productId.load(), &error);
        EXPECT_EQ(error, UsbError::Ok);
        return handle;
    }

    std::string path;
    std::shared_ptr<SimulatedUsbBus> bus;
    std::shared_ptr<EchoDevice> device;
    std::unique_ptr<UsbContext> context;
};

TEST_F(SimulatedBusTest, HotplugReportsArrivalAndRemovalWithIds) {
    std::mutex mutex;
    std::vector<UsbHotplugNotice> notices;
    // Subscribing comes before attach() because notices cover only what happens from then on. The
    // callback runs on the context's event thread, hence the mutex around the list.
    const int token = context->subscribeHotplug([&](const UsbHotplugNotice& notice) {
        std::lock_guard<std::mutex> lock(mutex);
        notices.push_back(notice);
    });
    ASSERT_NE(token, 0);
    EXPECT_TRUE(context->listDevices().empty());
    ASSERT_TRUE(bus->attach(device));
    // A device that is already attached is refused a second time.
    EXPECT_FALSE(bus->attach(device));
    // The listing is expected to be current as soon as attach() returns, whereas the notices
    // arrive on another thread and have to be waited for.
    ASSERT_EQ(context->listDevices().size(), 1u);
    EXPECT_EQ(context->listDevices().front().vendorId, 0x18D1);
    bus->detach(*device);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return notices.size() == 2;
    }));
    // Once this returns the callback cannot run again, so the list is read below without the lock.
    context->unsubscribeHotplug(token);
    EXPECT_EQ(notices[0].event, UsbHotplugEvent::Arrived);
    EXPECT_EQ(notices[0].device.productId, 0x4EE1);
    EXPECT_EQ(notices[1].event, UsbHotplugEvent::Left);
    // The removal carries the session id of the arrival, which lets a listener pair the two.
    EXPECT_EQ(notices[1].device.sessionId, notices[0].device.sessionId);
    EXPECT_TRUE(context->listDevices().empty());
}

TEST_F(SimulatedBusTest, DescriptorsConfigurationClaimsAndStrings) {
    ASSERT_TRUE(bus->attach(device));
    auto handle = openEcho();
    ASSERT_NE(handle, nullptr);
    // configDescriptor() takes a position, setConfiguration() takes the configurationValue. The
    // only configuration sits at position 0 and has value 1, so position 1 and value 7 are both
    // NotFound below.
    const auto config = handle->configDescriptor(0);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->configurationValue, 1);
    ASSERT_EQ(config->interfaces.size(), 1u);
    EXPECT_EQ(config->interfaces[0].altSettings[0].endpoints.size(), 2u);
    UsbError error = UsbError::Ok;
    EXPECT_FALSE(handle->configDescriptor(1, &error).has_value());
    EXPECT_EQ(error, UsbError::NotFound);
    EXPECT_EQ(handle->setConfiguration(7), UsbError::NotFound);
    EXPECT_EQ(handle->setConfiguration(1), UsbError::Ok);
    // No system driver is bound to the simulated interface, and having nothing to detach counts as
    // success.
    EXPECT_EQ(handle->detachKernelDriverIfActive(0), UsbError::Ok);
    EXPECT_EQ(handle->claimInterface(0), UsbError::Ok);
    EXPECT_TRUE(device->interfaceClaimed(0));
    // A claim belongs to a handle, not to the device. A second handle may be open at the same
    // time, but it gets Busy for interface 0 until the first one releases it at the end of the
    // test.
    auto second = openEcho();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->claimInterface(0), UsbError::Busy);
    EXPECT_EQ(handle->stringDescriptor(1), "Orvanta");
    handle->stringDescriptor(9, &error);
    EXPECT_EQ(error, UsbError::Pipe);
    std::uint8_t reply[16] = {};
    const auto in = handle->controlIn({kRequestTypeVendorIn, 0x01, 0, 0}, reply, 100ms);
    EXPECT_TRUE(in.ok());
    // Building the text from `transferred` checks the count, 5, and the bytes in one step.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), in.transferred), "hello");
    EXPECT_EQ(handle->controlIn({kRequestTypeVendorIn, 0x09, 0, 0}, reply, 100ms).error,
              UsbError::Pipe);
    EXPECT_EQ(handle->releaseInterface(0), UsbError::Ok);
    EXPECT_EQ(second->claimInterface(0), UsbError::Ok);
}

TEST_F(SimulatedBusTest, ADeviceMayRefuseToBeOpened) {
    ASSERT_TRUE(bus->attach(device));
    // The refusal comes from the device's onOpen() and must reach the caller unchanged. A refused
    // open must not be counted as an open handle, and the same device can be opened once the
    // refusal is lifted.
    device->openRefusal.store(UsbError::Access);
    UsbError error = UsbError::Ok;
    EXPECT_EQ(context->openFirst(0x18D1, 0x4EE1, &error), nullptr);
    EXPECT_EQ(error, UsbError::Access);
    EXPECT_EQ(device->openHandles(), 0);
    device->openRefusal.store(UsbError::Ok);
    EXPECT_NE(openEcho(), nullptr);
}

TEST_F(SimulatedBusTest, EveryTransferNeedsAPositiveTimeOut) {
    ASSERT_TRUE(bus->attach(device));
    auto handle = openEcho();
    ASSERT_NE(handle, nullptr);
    std::uint8_t buffer[8] = {};
    struct Case {
        const char* what;
        std::function<UsbTransferResult()> run;
    };
    // The first four cases have a time-out of zero or below. The last two have a valid 100 ms, so
    // there the refusal must come from the direction bit: endpoint 0x02 lacks bit 7 but is read
    // from, and request type 0xC0 has it but is sent out.
    const Case cases[] = {
        {"bulk in", [&] { return handle->bulkIn(kIn, buffer, 0ms); }},
        {"bulk out", [&] { return handle->bulkOut(kOut, buffer, 0ms); }},
        {"control in",
         [&] {
             return handle->controlIn({0xC0, 1, 0, 0}, buffer, 0ms);
         }},
        {"control out",
         [&] {
             return handle->controlOut({0x40, 1, 0, 0}, {}, -5ms);
         }},
        {"bulk in on an OUT endpoint", [&] { return handle->bulkIn(kOut, buffer, 100ms); }},
        {"control out with an IN request type",
         [&] {
             return handle->controlOut({0xC0, 1, 0, 0}, {}, 100ms);
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run().error, UsbError::InvalidParam) << c.what;
    }
}

TEST_F(SimulatedBusTest, BulkReadsFollowTransferBoundaries) {
    ASSERT_TRUE(bus->attach(device));
    auto handle = openEcho();
    ASSERT_NE(handle, nullptr);
    std::uint8_t buffer[16] = {};
    const std::vector<std::uint8_t> first = {1, 2, 3};
    const std::vector<std::uint8_t> second = {4, 5, 6, 7, 8};
    // Both transfers are queued before the first read, so eight bytes are waiting. The three reads
    // must still return {1, 2, 3}, then {4, 5}, then {6, 7, 8}, with no read joining bytes of both
    // transfers.
    ASSERT_TRUE(device->queueIn(kIn, first));
    ASSERT_TRUE(device->queueIn(kIn, second));
    // A short transfer ends the read.
    auto result = handle->bulkIn(kIn, buffer, 1000ms);
    EXPECT_EQ(result.error, UsbError::Ok);
    EXPECT_EQ(result.transferred, 3u);
    // A read smaller than the transfer takes part of it; the rest follows.
    result = handle->bulkIn(kIn, std::span<std::uint8_t>(buffer, 2), 1000ms);
    EXPECT_EQ(result.transferred, 2u);
    EXPECT_EQ(buffer[0], 4);
    result = handle->bulkIn(kIn, buffer, 1000ms);
    EXPECT_EQ(result.transferred, 3u);
    EXPECT_EQ(buffer[0], 6);
    // Nothing may be left at the device once the three reads have taken 3 + 2 + 3 bytes.
    EXPECT_EQ(device->unreadInBytes(), 0u);
}

TEST_F(SimulatedBusTest, ReadThatTimesOutReturnsTheBytesThatArrived) {
    ASSERT_TRUE(bus->attach(device));
    auto handle = openEcho();
    ASSERT_NE(handle, nullptr);
    // Bytes of a transfer that does not end: the read waits for more.
    const std::vector<std::uint8_t> partial = {9, 8, 7, 6};
    // The last argument leaves the transfer open. Four bytes fill neither the 64-byte buffer nor
    // end the transfer, so the read runs into its 100 ms limit and reports Timeout together with a
    // count of 4.
    ASSERT_TRUE(device->queueIn(kIn, partial, false));
    std::uint8_t buffer[64] = {};
    const auto result = handle->bulkIn(kIn, buffer, 100ms);
    EXPECT_EQ(result.error, UsbError::Timeout);
    ASSERT_EQ(result.transferred, 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 4), partial);
    // Nothing is read twice.
    EXPECT_EQ(handle->bulkIn(kIn, buffer, 50ms).transferred, 0u);
}

TEST_F(SimulatedBusTest, BulkOutReachesTheDeviceAndAHeldWriteTimesOut) {
    ASSERT_TRUE(bus->attach(device));
    auto handle = openEcho();
    ASSERT_NE(handle, nullptr);
    const std::vector<std::uint8_t> bytes = {0xAA, 0xBB};
    auto result = handle->bulkOut(kOut, bytes, 1000ms);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.transferred, 2u);
    {
        // No waiting is needed: a write that reported success has already been through
        // onBulkOut().
        std::lock_guard<std::mutex> lock(device->mutex);
        ASSERT_EQ(device->echo.size(), 1u);
        EXPECT_EQ(device->echo[0], bytes);
    }
    // While writes are held the device takes nothing, so the time-out comes with a count of 0. The
    // handle stays usable, as the write after the hold is lifted shows.
    device->holdBulkOut(true);
    result = handle->bulkOut(kOut, bytes, 100ms);
    EXPECT_EQ(result.error, UsbError::Timeout);
    EXPECT_EQ(result.transferred, 0u);
    device->holdBulkOut(false);
    EXPECT_TRUE(handle->bulkOut(kOut, bytes, 1000ms).ok());
}

TEST_F(SimulatedBusTest, CancelEndsABlockedReadAndLaterTransfers) {
    ASSERT_TRUE(bus->attach(device));
    auto handle = openEcho();
    ASSERT_NE(handle, nullptr);
    // No UsbError has the value -1, so it marks a read that has not returned yet.
    std::atomic<int> error{-1};
    std::thread reader([&] {
        std::uint8_t buffer[8];
        // The limit of one minute lies far beyond the test's normal run, so the read ends through
        // the cancel and not through its own time-out.
        error.store(static_cast<int>(handle->bulkIn(kIn, buffer, 60000ms).error));
    });
    // Mostly the read waits at the device when the cancel comes; sometimes
    // the cancel overtakes it on its way there: either way it ends cancelled.
    ASSERT_TRUE(waitUntil([&] { return error.load() == -1 && device->openHandles() == 1; }));
    std::this_thread::yield();
    handle->cancelTransfers();
    // Joining first makes the stored result final and ensures that no transfer is still using the
    // handle when it is destroyed.
    reader.join();
    EXPECT_TRUE(error.load() == static_cast<int>(UsbError::Cancelled));
    std::uint8_t buffer[8];
    // Cancelling is lasting: with nothing queued, a handle that had recovered would report Timeout
    // here.
    EXPECT_EQ(handle->bulkIn(kIn, buffer, 100ms).error, UsbError::Cancelled);
}

TEST_F(SimulatedBusTest, ReEnumerationWithNewIdsEndsOldHandles) {
    std::mutex mutex;
    std::vector<UsbHotplugNotice> notices;
    const int token = context->subscribeHotplug([&](const UsbHotplugNotice& notice) {
        std::lock_guard<std::mutex> lock(mutex);
        notices.push_back(notice);
    });
    ASSERT_TRUE(bus->attach(device));
    auto handle = openEcho();
    ASSERT_NE(handle, nullptr);
    // Request 0x51 makes EchoDevice change its product id and re-enumerate. The transfer itself
    // succeeds, and the handle is dead afterwards: the next read gives NoDevice, not Timeout.
    EXPECT_TRUE(handle->controlOut({kRequestTypeVendorOut, 0x51, 0, 0}, {}, 1000ms).ok());
    std::uint8_t buffer[8];
    EXPECT_EQ(handle->bulkIn(kIn, buffer, 100ms).error, UsbError::NoDevice);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        // Three notices are expected: the first arrival, the removal and the arrival with the new
        // id.
        return notices.size() == 3;
    }));
    context->unsubscribeHotplug(token);
    EXPECT_EQ(notices[1].event, UsbHotplugEvent::Left);
    EXPECT_EQ(notices[2].event, UsbHotplugEvent::Arrived);
    EXPECT_EQ(notices[2].device.productId, 0x2D00);
    // The same EchoDevice object is attached again, yet it counts as a new attachment with its own
    // session id.
    EXPECT_NE(notices[2].device.sessionId, notices[0].device.sessionId);
    UsbError error = UsbError::Ok;
    // The saved entry still names the old session, so opening it fails with NoDevice even though
    // the device is back. Callers have to list again or use the newer notice.
    EXPECT_EQ(context->open(notices[0].device, &error), nullptr);
    EXPECT_EQ(error, UsbError::NoDevice);
    EXPECT_NE(context->openFirst(0x18D1, 0x2D00), nullptr);
}

TEST_F(SimulatedBusTest, ClosingAHandleReleasesItsInterfaces) {
    ASSERT_TRUE(bus->attach(device));
    auto handle = openEcho();
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->setConfiguration(1), UsbError::Ok);
    ASSERT_EQ(handle->claimInterface(0), UsbError::Ok);
    // The interface is deliberately still claimed, so the single release counted below comes from
    // destroying the handle. The counters are read without waiting, as the close is complete when
    // reset() returns.
    handle.reset();
    EXPECT_EQ(device->releases.load(), 1);
    EXPECT_EQ(device->closes.load(), 1);
    EXPECT_FALSE(device->interfaceClaimed(0));
    EXPECT_EQ(device->openHandles(), 0);
    // A client process that goes away also lets go of what it held: a raw
    // client opens and claims, then its socket closes.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Sends one request and takes the next frame as its reply. It uses EXPECT because the ASSERT
    // macros return without a value, which a function with a result does not allow.
    auto exchange = [fd](wire::Message request) {
        EXPECT_TRUE(wire::writeFrame(fd, wire::encode(request)));
        std::vector<std::uint8_t> body;
        EXPECT_TRUE(wire::readFrame(fd, body));
        return wire::decode(body).value_or(wire::Message{});
    };
    wire::Message open;
    open.type = wire::MessageType::Open;
    open.requestId = 1;
    // The message field has 32 bits while session ids have 64, so this works for ids that fit into
    // 32 bits. The reply carries the new handle's number in the same field.
    open.a = static_cast<std::uint32_t>(device->sessionId());
    const wire::Message opened = exchange(open);
    ASSERT_EQ(opened.error, 0);
    wire::Message claim;
    claim.type = wire::MessageType::Claim;
    claim.requestId = 2;
    claim.handle = opened.a;
    ASSERT_EQ(exchange(claim).error, 0);
    EXPECT_TRUE(device->interfaceClaimed(0));
    ::close(fd);
    // Here waiting is needed: close() returns at once, and the bus learns of the lost client in
    // its own time.
    EXPECT_TRUE(waitUntil([&] { return !device->interfaceClaimed(0); }));
    EXPECT_TRUE(waitUntil([&] { return device->openHandles() == 0; }));
}

TEST(SimulatedBusWireTest, MalformedBodiesAreRefused) {
    wire::Message good;
    good.type = wire::MessageType::BulkIn;
    good.requestId = 7;
    good.data = {1, 2, 3};
    const std::vector<std::uint8_t> frame = wire::encode(good);
    // encode() puts four bytes in front of the body; decode() expects the body alone, so they are
    // cut off.
    const std::vector<std::uint8_t> body(frame.begin() + 4, frame.end());
    // The undamaged body must decode, otherwise the refusals below would prove nothing.
    ASSERT_TRUE(wire::decode(body).has_value());
    EXPECT_EQ(wire::decode(body)->data, good.data);
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // The cases treat byte 0 as the message type and bytes 21 to 24 as the data length, low byte
    // first. Three data bytes follow, so a 9 in byte 21 claims too many, and 0xFF in byte 24
    // claims more than four billion.
    const Case cases[] = {
        {"too short", [](auto& b) { b.resize(10); }},
        {"unknown type", [](auto& b) { b[0] = 40; }},
        {"data length beyond the body", [](auto& b) { b[21] = 9; }},
        {"data length short of the body", [](auto& b) { b.push_back(0); }},
        {"huge data length", [](auto& b) { b[24] = 0xFF; }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so one damage cannot hide behind another.
        std::vector<std::uint8_t> damaged = body;
        c.damage(damaged);
        EXPECT_FALSE(wire::decode(damaged).has_value()) << c.what;
    }
    // The decoders for device lists and configurations have to refuse incomplete input on their
    // own.
    EXPECT_FALSE(wire::decodeDeviceInfos(std::vector<std::uint8_t>(7)).has_value());
    EXPECT_FALSE(wire::decodeConfig(std::vector<std::uint8_t>{1, 2, 1}).has_value());
}

}  // namespace
