#pragma once

// pidfd system calls. Debian 12's <sys/pidfd.h> lacks C++ linkage markers,
// so the calls are made directly. Private to platform_process.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

inline int pidfdOpen(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

inline int pidfdSendSignal(int pidfd, int signalNumber) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signalNumber, nullptr, 0));
}

}  // namespace platform
