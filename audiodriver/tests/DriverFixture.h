/*
 * Gives each test a freshly loaded driver on an in-process device host and takes it down in
 * reverse order. SetUp loads the driver, adds a device and, unless startDevice_ is false, starts
 * it. TearDown removes and unloads first and only then counts leftovers, so whatever the driver
 * holds until unload is not taken for a leak.
 */
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "audiodriver/AudioAdapter.h"
#include "audiodriver/DriverEntry.h"
#include "platform/portdriver/DeviceHost.h"
#include "platform/portdriver/PoolAllocator.h"
#include "platform/portdriver/PortWaveRT.h"

// A started driver in this process (the driver's code linked in), with the
// pool checked at the end: every test leaves nothing allocated.
namespace audiodriver::testing {

namespace pd = platform::portdriver;

class StartedDriver : public ::testing::Test {
protected:
    void SetUp() override {
        // Injected failures are set through free functions, not on host_, so they are cleared
        // before and after each test.
        pd::clearPortClassFailures();
        ASSERT_EQ(host_.loadDriver(DriverEntry, "\\Registry\\Test"), pd::kStatusSuccess);
        ASSERT_EQ(host_.addDevice(), pd::kStatusSuccess);
        if (startDevice_) {
            ASSERT_EQ(host_.startDevice(), pd::kStatusSuccess);
        }
    }
    void TearDown() override {
        // A test may have removed the device, or SetUp may have stopped before adding one.
        if (host_.functionalDevice() != nullptr) {
            host_.removeDevice();
        }
        host_.unloadDriver();
        pd::clearPortClassFailures();
        EXPECT_EQ(pd::poolUsageTotal().blocks, 0u) << "pool blocks leaked";
        EXPECT_EQ(AudioAdapter::liveAdapters(), 0);
        EXPECT_EQ(pd::wdfLiveObjects(), 0);
    }

    // valueSize is capacity on entry and the request's size on return, also after a failure, so
    // callers can ask for the needed size.
    pd::NtStatus property(const std::string& subdevice, const pd::Guid& set, std::uint32_t id,
                          std::uint32_t verb, std::uint32_t node, void* instance,
                          std::uint32_t instanceSize, void* value, std::uint32_t* valueSize) {
        pd::PropertyRequest request;
        request.set = set;
        request.id = id;
        request.verb = verb;
        request.node = node;
        request.instance = instance;
        request.instanceSize = instanceSize;
        request.value = value;
        request.valueSize = *valueSize;
        const pd::NtStatus status = host_.propertyRequest(subdevice, request);
        *valueSize = request.valueSize;
        return status;
    }

    // SetUp reads this, so a derived fixture has to change it in its constructor.
    bool startDevice_ = true;
    pd::DeviceHost host_;
};

}  // namespace audiodriver::testing
