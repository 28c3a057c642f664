/*
 * Checks in forked children that the soft limit on open files is reported correctly and can rise
 * to the hard limit. Each case lowers its limits inside a child, runs the checks there and passes
 * the outcome back as an exit status, so the test process keeps its own limits.
 */
#include <cstdint>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/net/OpenFileLimit.h"

namespace {

// Runs `body` in a child process whose limits start at soft/hard; the
// child's exit status is body's result (0 = passed).
int inChild(rlim_t soft, rlim_t hard, int (*body)(rlim_t, rlim_t)) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        rlimit limit{soft, hard};
        // _exit leaves without running the exit handlers copied from the parent; 90 tells a failed
        // setrlimit apart from the body's 1 to 3.
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            ::_exit(90);
        }
        ::_exit(body(soft, hard));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status, so it counts as 100 and a crash cannot pass as
    // 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(OpenFileLimitTest, TheSoftLimitRisesToTheHardLimit) {
    struct Case {
        rlim_t soft;
        rlim_t hard;
    };
    const Case cases[] = {{256, 512}, {512, 512}, {64, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soft);
        EXPECT_EQ(inChild(c.soft, c.hard,
                          [](rlim_t soft, rlim_t hard) {
                              const platform::OpenFileLimit before =
                                  platform::OpenFileLimit::current();
                              if (before.soft != soft || before.hard != hard) {
                                  return 1;
                              }
                              const platform::OpenFileLimit after =
                                  platform::OpenFileLimit::raiseSoftToHard();
                              if (after.soft != hard || after.hard != hard) {
                                  return 2;
                              }
                              return platform::OpenFileLimit::current().soft == hard ? 0 : 3;
                          }),
                  0);
    }
}

}  // namespace
