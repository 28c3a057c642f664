// Change notices of the registry store: a value stored by another process
// (here: another store object writing the same folders) wakes the watch;
// wake() ends a wait without a change.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryWatch.h"

namespace {

using platform::RegistryHive;
using platform::RegistryStore;
using platform::RegistryValue;
using platform::RegistryView;
using platform::RegistryWatch;

class RegistryWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ozra-registrywatch-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    RegistryStore store() const { return RegistryStore(dir_ + "/user", dir_ + "/machine"); }
    std::string dir_;
};

TEST_F(RegistryWatchTest, StoredValuesWakeTheWatchInBothHives) {
    RegistryWatch watch(store());
    ASSERT_TRUE(watch.watching());
    for (RegistryHive hive : {RegistryHive::CurrentUser, RegistryHive::LocalMachine}) {
        std::thread writer([&] {
            store().setValue(hive, RegistryView::Default, "Software\\Teskar\\MorvaneSDK",
                             "FriendlyName", RegistryValue::string("Studio Cam"));
        });
        EXPECT_TRUE(watch.wait(std::chrono::seconds(10)));
        writer.join();
    }
}

TEST_F(RegistryWatchTest, WakeEndsTheWaitWithoutAChange) {
    RegistryWatch watch(store());
    std::thread waker([&] { watch.wake(); });
    EXPECT_FALSE(watch.wait(std::chrono::seconds(10)));
    waker.join();
    // A woken watch stays woken: every later wait ends at once.
    EXPECT_FALSE(watch.wait(std::chrono::seconds(10)));
}

}  // namespace
