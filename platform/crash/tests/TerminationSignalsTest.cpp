/*
 * Raises each handled signal in the test process itself and expects to read its number back from
 * the pipe.
 */
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/crash/TerminationSignals.h"

namespace {

TEST(TerminationSignalsTest, SignalsArriveAsBytesInsteadOfEndingTheProcess) {
    const int fd = platform::TerminationSignals::install();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::TerminationSignals::install(), fd);
    EXPECT_EQ(platform::TerminationSignals::takePending(fd), 0);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        ASSERT_EQ(::raise(sig), 0);
        // raise() returns only after the handler has run, so the byte is already in the pipe.
        EXPECT_EQ(platform::TerminationSignals::takePending(fd), sig);
    }
    EXPECT_EQ(platform::TerminationSignals::takePending(fd), 0);
    platform::TerminationSignals::uninstall();
}

}  // namespace
