/*
 * Turns termination signals into single bytes on a non-blocking pipe, so that ordinary code can
 * act on them outside signal context. install() opens the pipe before it sets the handlers, since
 * the handler writes to it; takePending() then reads one signal number per call. The pipe outlives
 * uninstall(), so a later install() returns the same read end.
 */
#include "platform/crash/TerminationSignals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int gWriteFd = -1;  // Written by install() before the handlers exist.
int gReadFd = -1;

void onTerminationSignal(int sig) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    // A full pipe drops the byte: a close request is already pending.
    (void)::write(gWriteFd, &byte, 1);
    // The interrupted code may be about to read errno, which write() can change.
    errno = savedErrno;
}

}  // namespace

int TerminationSignals::install() {
    if (gReadFd < 0) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
            return -1;
        }
        gReadFd = fds[0];
        gWriteFd = fds[1];
    }
    for (int sig : kSignals) {
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (::sigaction(sig, &action, nullptr) != 0) {
            // Undoes the handlers set earlier in the loop, so a failure does not leave some
            // signals redirected.
            uninstall();
            return -1;
        }
    }
    return gReadFd;
}

int TerminationSignals::takePending(int readFd) {
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = ::read(readFd, &byte, 1);
        if (n == 1) {
            return byte;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // An empty pipe and a read error both give 0, which is no valid signal number.
        return 0;
    }
}

void TerminationSignals::uninstall() {
    for (int sig : kSignals) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(sig, &action, nullptr);
    }
}

}  // namespace platform
