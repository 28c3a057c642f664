/*
 * Checks how Windows object names map to plain names, and that the last error belongs to one
 * thread. The mapping depends on OZRA_IPC_NAMESPACE, which the whole process shares, so both
 * mapping tests set or clear it themselves.
 */
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/IpcName.h"
#include "platform/base/LastError.h"
#include "platform/base/Win32Error.h"

namespace {

TEST(IpcName, MapsWindowsNamesDeterministically) {
    unsetenv("OZRA_IPC_NAMESPACE");
    struct Case {
        const char* windowsName;
        const char* mapped;
    } cases[] = {
        {"Global\\Morvane2_FromToSharedMemory", "Morvane2_FromToSharedMemory"},
        {"Local\\MorvaneUpdateLauncherReady_12_34", "MorvaneUpdateLauncherReady_12_34"},
        {"global\\x", "x"},
        {"plain-name.v1", "plain-name.v1"},
        {"a\\b/c d", "a_b_c_d"},
        {"Global\\", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::mapIpcName(c.windowsName), c.mapped) << c.windowsName;
    }
    // An over-long name is refused with an empty result; cutting it short could make two names
    // collide.
    EXPECT_EQ(platform::mapIpcName(std::string(300, 'a')), "");
}

TEST(IpcName, NamespaceFromEnvironmentSeparatesRuns) {
    setenv("OZRA_IPC_NAMESPACE", "t/1", 1);
    EXPECT_EQ(platform::mapIpcName("Global\\Ev"), "t_1.Ev");
    unsetenv("OZRA_IPC_NAMESPACE");
}

TEST(LastError, IsPerThread) {
    platform::setLastError(platform::win32::kBusy);
    // Starts at 1 so that the 0 checked below must have come from the new thread.
    std::uint32_t other = 1;
    std::thread([&] { other = platform::lastError(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(platform::lastError(), platform::win32::kBusy);
}

}  // namespace
