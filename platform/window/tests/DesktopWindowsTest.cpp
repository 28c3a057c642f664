// The window search against a private X server: windows of this process and
// of another one, mapped and unmapped, and no display at all.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/process/Process.h"
#include "platform/window/DesktopWindows.h"
#include "platform/window/tests/TestWindow.h"
#include "platform/window/tests/XvfbDisplay.h"

namespace {

using namespace std::chrono_literals;
using platform::DesktopWindow;
using platform::DesktopWindows;

// Takes a fresh listing on each call, so the result reflects what the server holds at that moment.
// The first window with the title wins, and it is returned by value because the list ends with the
// loop.
std::optional<DesktopWindow> findTitled(DesktopWindows& windows, const std::string& title) {
    for (const DesktopWindow& window : windows.visibleTopLevelWindows()) {
        if (window.title == title) {
            return window;
        }
    }
    return std::nullopt;
}

TEST(DesktopWindowsTest, NoDisplayMeansNoWindows) {
    const char* saved = std::getenv("DISPLAY");
    // Copied at once, since the pointer from getenv need not stay valid through the unsetenv and
    // setenv calls below.
    const std::string previous = saved != nullptr ? saved : "";
    unsetenv("DISPLAY");
    EXPECT_EQ(DesktopWindows::connect(), nullptr);
    setenv("DISPLAY", ":65000", 1);  // nobody serves it
    EXPECT_EQ(DesktopWindows::connect(), nullptr);
    // A variable that was unset is removed again instead of being left as an empty string, so
    // later tests see the environment they would have seen without this one.
    if (saved != nullptr) {
        setenv("DISPLAY", previous.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

TEST(DesktopWindowsTest, FindsVisibleWindowsWithTheirProcessAndTitle) {
    platform::testing::XvfbDisplay display;
    if (!display.available()) {
        GTEST_FAIL() << "Xvfb is not available";
    }
    setenv("DISPLAY", display.name().c_str(), 1);
    std::unique_ptr<DesktopWindows> windows = DesktopWindows::connect();
    ASSERT_NE(windows, nullptr);

    // Created before the visible window, so once that one is listed, the absence of this one
    // cannot be a matter of timing.
    ASSERT_TRUE(platform::testing::showTestWindow("hidden window", false));
    ASSERT_TRUE(platform::testing::showTestWindow("Setup — 安装"));
    const std::optional<DesktopWindow> own = findTitled(*windows, "Setup — 安装");
    ASSERT_TRUE(own.has_value()) << "a mapped window is listed once the server has it";
    EXPECT_EQ(own->pid, getpid());
    EXPECT_FALSE(findTitled(*windows, "hidden window").has_value()) << "unmapped is not visible";

    platform::SpawnOptions options;
    // Looked up in the working directory, so the test has to run from the folder that holds
    // window_probe.
    options.program = (std::filesystem::current_path() / "window_probe").string();
    options.arguments = {"another program"};
    platform::Process probe = platform::Process::spawn(options);
    ASSERT_TRUE(probe.valid());
    const std::uint32_t other =
        platform::testing::waitForWindow("another program", probe.pid(), 30s);
    EXPECT_NE(other, 0u) << "listed with the id of the process that made it";
    EXPECT_NE(other, own->id);
    // The probe would otherwise sleep for up to ten minutes; it is ended while its X server is
    // still running.
    probe.terminate();
    probe.wait(10s);
    unsetenv("DISPLAY");
}

}  // namespace
