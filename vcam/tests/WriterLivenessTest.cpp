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

// A watch that holds its handle across looks sees the same: a writer that
// ends while watched, a writer replaced by another process id, and ids
// that name no process.
TEST(WriterLiveness, WatchKeepsItsHandleAcrossLooks) {
    vcam::WriterWatch watch;
    const auto self = static_cast<std::int32_t>(::getpid());
    EXPECT_TRUE(watch.alive(self));
    EXPECT_TRUE(watch.alive(self));
    EXPECT_FALSE(watch.alive(0));

    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(release[1]);
        char byte = 0;
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    ::close(release[0]);
    const auto writer = static_cast<std::int32_t>(child);
    EXPECT_TRUE(watch.alive(writer));
    EXPECT_TRUE(watch.alive(writer));
    // Ended but not reaped: the handle taken while it ran reports it.
    ::close(release[1]);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(watch.alive(writer));
    EXPECT_FALSE(watch.alive(writer));
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(watch.alive(writer));
    // Another writer after the ended one.
    EXPECT_TRUE(watch.alive(self));
}

}  // namespace
