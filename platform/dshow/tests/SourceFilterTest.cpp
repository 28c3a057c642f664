/*
 * Runs the source filter and the sample pool with real threads, and the filter mapper on a
 * temporary directory. CounterFilter builds a CounterPin that writes 0, 1, 2 and so on into its
 * samples, and a CaptureSink passes them to a callback that stores or counts them. The streaming
 * tests fetch the pin through pinAt(), connect it, start the filter, and check the thread hooks
 * only after stop() has joined the thread.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dshow/CaptureSink.h"
#include "platform/dshow/FilterMapper.h"
#include "platform/dshow/MemoryAllocator.h"
#include "platform/dshow/SourceFilter.h"
#include "platform/dshow/SourceStream.h"

namespace {

using namespace platform::dshow;
using platform::com::ComPtr;
namespace com = platform::com;

constexpr com::Guid kTestClsid =
    com::makeGuid(0xABCDEF01, 0x1111, 0x2222, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66);

// Size 4 gives NV12 and any other size YUY2, so the two types CounterPin offers differ in subtype
// as well as in lSampleSize.
MediaType byteType(std::int32_t size) {
    MediaType type;
    type.majortype = kMediaTypeVideo;
    type.subtype = size == 4 ? kSubtypeNv12 : kSubtypeYuy2;
    type.lSampleSize = static_cast<std::uint32_t>(size);
    return type;
}

// Fills each sample with a running counter; ends after `limit` samples.
class CounterPin final : public SourceStream {
public:
    CounterPin(HResult* hr, SourceFilter* filter, int limit)
        : SourceStream(hr, filter, "Out"), limit_(limit) {}

    // With a limit of 50 the calls give 0 to 49 and the 51st returns kFalse, which makes the base
    // deliver end-of-stream. produced_ is not reset, so a second run of the same pin would go on
    // from there.
    HResult fillBuffer(IMediaSample* sample) override {
        if (produced_ >= limit_) {
            return com::kFalse;
        }
        std::uint8_t* data = nullptr;
        sample->getPointer(&data);
        const std::int32_t value = produced_++;
        std::memcpy(data, &value, sizeof value);
        sample->setActualDataLength(sizeof value);
        return com::kOk;
    }
    HResult checkMediaType(const MediaType* type) override {
        return type->majortype == kMediaTypeVideo ? com::kOk : com::kInvalidArg;
    }
    // Position 0 is the size 4 type, 1 the size 8 type, and 2 ends the search in connect().
    HResult getMediaType(int position, MediaType* type) override {
        if (position < 0) {
            return com::kInvalidArg;
        }
        if (position >= 2) {
            return kNoMoreItems;
        }
        *type = byteType(position == 0 ? 4 : 8);
        return com::kOk;
    }
    // Asks for 16 bytes a sample, of which fillBuffer() uses 4. The result of setProperties() is
    // passed on, so a refusal by the allocator makes the connection fail.
    HResult decideBufferSize(IMemAllocator* allocator, AllocatorProperties* request) override {
        request->cBuffers = 2;
        request->cbBuffer = 16;
        AllocatorProperties actual;
        return allocator->setProperties(*request, &actual);
    }
    HResult onThreadCreate() override {
        ++threadStarts;
        return com::kOk;
    }
    HResult onThreadDestroy() override {
        ++threadEnds;
        return com::kOk;
    }

    // Atomic because the hooks raise them on the streaming thread while the tests read them from
    // their own.
    std::atomic<int> threadStarts{0};
    std::atomic<int> threadEnds{0};

private:
    const int limit_;
    int produced_ = 0;  // streaming thread only
};

class CounterFilter final : public SourceFilter {
public:
    explicit CounterFilter(int limit) : SourceFilter("Counter", nullptr, kTestClsid) {
        HResult hr = com::kOk;
        // SourceStream's constructor adds the pin to the filter, which deletes it; the member is a
        // borrowed pointer for the tests.
        pin = new CounterPin(&hr, this, limit);
    }
    CounterPin* pin = nullptr;
};

struct Received {
    std::mutex mutex;
    std::vector<std::int32_t> values;
    MediaType type;
};

// The callback refers to the caller's Received, which has to outlive the last delivery;
// acceptOnlyYuy2 is copied, because the lambda is called after this function has returned.
ComPtr<CaptureSink> makeSink(Received& received, bool acceptOnlyYuy2 = false) {
    return ComPtr<CaptureSink>(CaptureSink::create(
        [acceptOnlyYuy2](const MediaType& t) {
            return !acceptOnlyYuy2 || t.subtype == kSubtypeYuy2;
        },
        [&received](const MediaType& t, const CaptureSink::SampleView& view) {
            std::lock_guard<std::mutex> lock(received.mutex);
            std::int32_t value = 0;
            std::memcpy(&value, view.data, sizeof value);
            received.values.push_back(value);
            received.type = t;
            return true;
        }));
}

TEST(SourceFilter, StreamsSamplesInOrderUntilTheSourceEnds) {
    ComPtr<CounterFilter> filter(new CounterFilter(50));
    Received received;
    auto sink = makeSink(received);
    ComPtr<IPin> pin;
    ASSERT_EQ(filter->pinAt(0, pin.put()), com::kOk);
    EXPECT_EQ(filter->pinAt(1, pin.put()), com::kInvalidArg);
    // The failed lookup wrote null through pin.put(), so the pin is fetched again.
    ASSERT_EQ(filter->pinAt(0, pin.put()), com::kOk);
    ASSERT_EQ(pin->connect(sink.get(), nullptr), com::kOk);
    EXPECT_EQ(pin->connect(sink.get(), nullptr), kAlreadyConnected);
    MediaType connected;
    ASSERT_EQ(pin->connectionMediaType(&connected), com::kOk);
    EXPECT_EQ(connected, byteType(4));

    ASSERT_EQ(filter->run(0), com::kOk);
    // Lets the source run dry first; an earlier stop() could cut the count short of 50.
    ASSERT_TRUE(sink->waitForEndOfStream(10000));
    EXPECT_EQ(filter->stop(), com::kOk);
    std::lock_guard<std::mutex> lock(received.mutex);
    ASSERT_EQ(received.values.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(received.values[static_cast<std::size_t>(i)], i);
    }
    EXPECT_EQ(filter->pin->threadStarts.load(), 1);
    EXPECT_EQ(filter->pin->threadEnds.load(), 1);
}

TEST(SourceFilter, NegotiationSkipsTypesTheReceiverRefuses) {
    ComPtr<CounterFilter> filter(new CounterFilter(1));
    Received received;
    auto sink = makeSink(received, true);
    ComPtr<IPin> pin;
    ASSERT_EQ(filter->pinAt(0, pin.put()), com::kOk);
    const MediaType refused = byteType(4);
    // This type passes the pin's own check, so the refusal comes from the sink; the audio type
    // below fails in checkMediaType() and never reaches it.
    EXPECT_EQ(pin->connect(sink.get(), &refused), kTypeNotAccepted);
    MediaType audio;
    audio.majortype = com::makeGuid(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
    EXPECT_EQ(pin->connect(sink.get(), &audio), kTypeNotAccepted);
    // With no type given, NV12 at position 0 is refused and the search goes on to YUY2 at position
    // 1.
    ASSERT_EQ(pin->connect(sink.get(), nullptr), com::kOk);
    MediaType connected;
    ASSERT_EQ(sink->connectionMediaType(&connected), com::kOk);
    EXPECT_EQ(connected.subtype, kSubtypeYuy2);
}

TEST(SourceFilter, StopEndsARunningStream) {
    // Far more samples than the test waits for, so that stop() and not the source ends the stream.
    ComPtr<CounterFilter> filter(new CounterFilter(1000000));
    std::atomic<int> got{0};
    ComPtr<CaptureSink> sink(
        CaptureSink::create(nullptr, [&](const MediaType&, const CaptureSink::SampleView&) {
            ++got;
            return true;
        }));
    ComPtr<IPin> pin;
    ASSERT_EQ(filter->pinAt(0, pin.put()), com::kOk);
    ASSERT_EQ(pin->connect(sink.get(), nullptr), com::kOk);
    ASSERT_EQ(filter->pause(), com::kOk);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Bounded in time, so a stalled stream fails the check below instead of hanging the test.
    while (got.load() < 10 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_GE(got.load(), 10);
    EXPECT_EQ(filter->stop(), com::kOk);
    FilterState state = FilterState::Running;
    EXPECT_EQ(filter->getState(0, &state), com::kOk);
    EXPECT_EQ(state, FilterState::Stopped);
    EXPECT_EQ(filter->pin->threadEnds.load(), 1);
    // Stopping must not look like the source running out: end-of-stream is sent only after
    // fillBuffer() returns something other than kOk.
    EXPECT_FALSE(sink->endOfStreamSeen());
}

TEST(MemoryAllocator, HandsOutAtMostItsBuffersAndUnblocksOnDecommit) {
    ComPtr<MemoryAllocator> allocator(MemoryAllocator::create());
    AllocatorProperties actual;
    EXPECT_EQ(allocator->setProperties({0, 10, 1, 0}, &actual), com::kInvalidArg);
    ComPtr<IMediaSample> none;
    // The refused request for zero buffers left nothing set, so there is no size to commit.
    EXPECT_EQ(allocator->commit(), kSizeNotSet);
    ASSERT_EQ(allocator->setProperties({1, 100, 0, 0}, &actual), com::kOk);
    EXPECT_EQ(actual.cbAlign, 1);
    ASSERT_EQ(allocator->commit(), com::kOk);
    ComPtr<IMediaSample> first;
    ASSERT_EQ(allocator->getBuffer(first.put()), com::kOk);
    EXPECT_EQ(first->getSize(), 100);
    EXPECT_EQ(first->setActualDataLength(101), com::kInvalidArg);
    // Starts as kOk, so that kNotCommitted can only come from the waiter's call.
    std::atomic<HResult> second{com::kOk};
    std::thread waiter([&] {
        ComPtr<IMediaSample> s;
        second = allocator->getBuffer(s.put());
    });
    // May come before or after the waiter blocks; both orders must give kNotCommitted, so no delay
    // is needed. The only sample is still held by first, so the waiter cannot get it.
    allocator->decommit();
    waiter.join();
    EXPECT_EQ(second.load(), kNotCommitted);
    // Released after decommit(), so the pool also has to take back a sample that was out at that
    // time.
    first.reset();
}

class FilterMapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() rewrites the X characters in place, so this has to be a writable array.
        char pattern[] = "/tmp/ozra-dshow-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("OZRA_REGISTRY_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("OZRA_REGISTRY_DIR");
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(FilterMapperTest, RegisteredDevicesAreListedUntilRemoved) {
    FilterMapper mapper;
    EXPECT_TRUE(mapper.devices(kCategoryVideoInputDevice).empty());
    FilterRegistration registration{0x600000, {{"Out", true, {{kMediaTypeVideo, kSubtypeNv12}}}}};
    ASSERT_EQ(
        mapper.registerFilter(kTestClsid, "Test Camera", kCategoryVideoInputDevice, registration),
        com::kOk);
    auto devices = mapper.devices(kCategoryVideoInputDevice);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].friendlyName, "Test Camera");
    EXPECT_EQ(devices[0].clsid, kTestClsid);
    // A registration made through the default view must not show up in the 32-bit one.
    EXPECT_TRUE(
        FilterMapper(platform::RegistryView::View32).devices(kCategoryVideoInputDevice).empty());
    EXPECT_EQ(mapper.unregisterFilter(kCategoryVideoInputDevice, kTestClsid), com::kOk);
    // Repeated on purpose: removing a registration that is already gone also gives kOk.
    EXPECT_EQ(mapper.unregisterFilter(kCategoryVideoInputDevice, kTestClsid), com::kOk);
    EXPECT_TRUE(mapper.devices(kCategoryVideoInputDevice).empty());
}

}  // namespace
