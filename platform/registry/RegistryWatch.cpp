/*
 * Waits for hive file changes with inotify and can be interrupted through an eventfd. The
 * constructor opens both descriptors and adds a watch for each folder; wait() polls the two
 * together, and wake() makes the second readable. Nothing ever reads the eventfd, so one wake()
 * ends the current wait and all later ones.
 */
#include "platform/registry/RegistryWatch.h"

#include <cstdint>
#include <filesystem>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/base/PrivateFolder.h"

namespace platform {

RegistryWatch::RegistryWatch(const RegistryStore& store) {
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotify_ < 0 || wakeFd_ < 0) {
        return;
    }
    for (const std::string& folder : {store.userFolder(), store.machineFolder()}) {
        std::error_code ignored;
        if (!std::filesystem::is_directory(folder, ignored)) {
            std::filesystem::create_directories(std::filesystem::path(folder).parent_path(),
                                                ignored);
            ensurePrivateFolder(folder);
        }
        // Files are replaced through a rename, or written in place.
        if (::inotify_add_watch(inotify_, folder.c_str(),
                                IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) >= 0) {
            ++watches_;
        }
    }
}

RegistryWatch::~RegistryWatch() {
    if (inotify_ >= 0) {
        ::close(inotify_);
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

bool RegistryWatch::wait(std::chrono::milliseconds timeout) {
    // Without both descriptors there is nothing to poll, so this returns at once instead of
    // sleeping out the timeout.
    if (inotify_ < 0 || wakeFd_ < 0) {
        return false;
    }
    // The deadline is fixed once, so notices that turn out not to matter cannot stretch the wait
    // beyond `timeout`.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        // A negative count must not reach poll(), which would take it as no time limit. A wake
        // wins over a change that is pending at the same moment.
        if (left.count() < 0 || ::poll(fds, 2, static_cast<int>(left.count())) <= 0 ||
            (fds[1].revents & POLLIN) != 0) {
            return false;
        }
        // Drains what came; one change notice for all of it. Notices of
        // temporary files alone (a write still under way) wait on.
        alignas(inotify_event) char events[4096];
        bool changed = false;
        ssize_t n = 0;
        while ((n = ::read(inotify_, events, sizeof events)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                const std::string name = event->len > 0 ? event->name : "";
                // Hive files end in ".reg"; their temporary siblings do not.
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".reg") == 0) {
                    changed = true;
                }
                // Records vary in length: `len` counts the name with its padding, and is 0 when
                // there is no name.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        if (changed) {
            return true;
        }
    }
}

void RegistryWatch::wake() {
    const std::uint64_t one = 1;
    if (wakeFd_ >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    }
}

}  // namespace platform
