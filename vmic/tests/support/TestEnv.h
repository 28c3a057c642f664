#pragma once

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

// Small helpers of the microphone library's tests.
namespace vmic::test {

// Gives this test its own namespace for shared sections and events.
inline std::string useUniqueIpcNamespace(const char* tag) {
    static int counter = 0;
    const std::string name = std::string("vmic_") + tag + "_" + std::to_string(getpid()) + "_" +
                             std::to_string(++counter);
    setenv("OZRA_IPC_NAMESPACE", name.c_str(), 1);
    return name;
}

// Polls `condition` every millisecond until it holds or `limit` passes.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The folder of the running test binary (the build's bin/).
inline std::string binFolder() {
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    return exe.substr(0, exe.find_last_of('/'));
}

// A fresh private folder under the system temporary folder.
inline std::string makeTempFolder(const char* tag) {
    std::string pattern = std::string("/tmp/vmic-") + tag + "-XXXXXX";
    char* made = mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) : std::string();
}

}  // namespace vmic::test
