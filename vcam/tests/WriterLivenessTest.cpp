#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "vcam/WriterLiveness.h"

namespace {

// A writer counts as alive while it runs; once it has ended it does not,
// whether or not its parent has reaped it yet.
TEST(WriterLiveness, RunningEndedAndReapedWriters) {
    EXPECT_TRUE(vcam::isWriterProcessAlive(static_cast<std::int32_t>(::getpid())));
    EXPECT_FALSE(vcam::isWriterProcessAlive(0));
    EXPECT_FALSE(vcam::isWriterProcessAlive(-5));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(0);
    }
    // Wait for its end without reaping it: it stays a zombie.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(vcam::isWriterProcessAlive(static_cast<std::int32_t>(child)));
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(vcam::isWriterProcessAlive(static_cast<std::int32_t>(child)));
}

}  // namespace
