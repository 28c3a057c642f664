/*
 * Exercises the pipe server, client, path functions and instance lock against real sockets, files
 * and processes. The fixture points XDG_RUNTIME_DIR at a fresh folder before each test, so the
 * tests do not share sockets or locks with each other. Threads supply the other side of a blocking
 * accept(), and forked children stand in for another user or another process.
 */
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/pipe/InstanceLock.h"
#include "platform/pipe/PipeClient.h"
#include "platform/pipe/PipePaths.h"
#include "platform/pipe/PipeServer.h"

namespace {

using platform::PipeClient;
using platform::PipeServer;
using platform::PipeServerError;

// Every test works in a runtime folder of its own, removed afterwards.
class PlatformPipe : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp() replaces the X's in place; afterwards it holds the
        // real folder name.
        char dir[] = "/tmp/pipetest-run-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        runDir_ = dir;
        setenv("XDG_RUNTIME_DIR", dir, 1);
    }
    void TearDown() override { std::system(("rm -rf '" + runDir_ + "'").c_str()); }

    std::string runDir_;
};

// The process id keeps parallel test runs apart, the counter keeps names within one run apart.
std::string uniqueName(const char* what) {
    static std::atomic<int> counter{0};
    return std::string("pipetest-") + what + "-" + std::to_string(getpid()) + "-" +
           std::to_string(counter++);
}

TEST_F(PlatformPipe, RoundTripAndPrivateModes) {
    PipeServer server;
    std::string name = uniqueName("rt");
    ASSERT_EQ(server.listen(name), PipeServerError::None);

    struct stat st {};
    ASSERT_EQ(stat(server.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto dir = platform::pipeRuntimeDirectory();
    ASSERT_EQ(dir.error, platform::PipePathError::None);
    ASSERT_EQ(stat(dir.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());

    // The client needs its own thread because accept() and readSome() block. It may connect before
    // accept() is reached: the socket is already listening, so the connection waits in the queue.
    std::thread client([&] {
        auto conn = PipeClient::connect(name);
        ASSERT_TRUE(conn.isOpen());
        ASSERT_TRUE(conn.writeAll("PING\n"));
        char buf[16] = {};
        long n = conn.readSome(buf, sizeof(buf));
        EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "PONG\n");
    });
    auto conn = server.accept();
    ASSERT_TRUE(conn.isOpen());
    char buf[16] = {};
    long n = conn.readSome(buf, sizeof(buf));
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "PING\n");
    EXPECT_TRUE(conn.writeAll("PONG\n"));
    client.join();

    // A copy, since path() returns a reference to a string that close() empties.
    std::string path = server.path();
    server.close();
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "socket file must be removed";
}

// One accept() call meets two clients in turn: a child running as uid 65534, which is counted and
// dropped, and then a connection of the test's own user, which is returned.
TEST_F(PlatformPipe, RefusesPeerOfAnotherUser) {
    // Only root can act as another user. Not being root is no property of
    // the machine (the tests run as root), so it fails rather than skips.
    ASSERT_EQ(geteuid(), 0u) << "needs root to act as another user";
    // A runtime folder of this test alone, so that opening it up for the
    // other user touches nothing shared.
    char base[] = "/tmp/pipetest-xdg-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    setenv("XDG_RUNTIME_DIR", base, 1);
    PipeServer server;
    std::string name = uniqueName("uid");
    ASSERT_EQ(server.listen(name), PipeServerError::None);
    std::string path = server.path();
    // The other user cannot even reach the socket inside our 0700 folder; the
    // peer check behind it is tested by making the path reachable.
    std::string dir = path.substr(0, path.rfind('/'));
    // 0711 lets the other user pass through the folders without listing them; connecting also
    // needs write permission on the socket, hence 0666.
    ASSERT_EQ(chmod(base, 0711), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0711), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);

    pid_t child = fork();
    if (child == 0) {
        // The group goes first: once setuid() has given up root, setgid() would no longer be
        // allowed.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(3);
        }
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            _exit(4);
        }
        // The server closes the connection without reading, maybe before
        // this send: a broken pipe then, never a signal that ends the child.
        (void)!send(fd, "QUIT\n", 5, MSG_NOSIGNAL);
        char c;
        // The end of the stream or an error means the server dropped the connection. The exit
        // codes tell failures apart: 3 for the change of user, 4 for connect(), 5 when the server
        // sent data.
        _exit(read(fd, &c, 1) <= 0 ? 0 : 5);
    }
    // Waiting for the child first ensures its connection has been dropped before ours is made, so
    // the refused count is exactly 1. The folder must be 0700 again by then, because
    // pipeRuntimeDirectory() refuses one that is open to others.
    std::thread own([&] {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // Let the accept loop return with a connection of our own user.
        chmod(dir.c_str(), 0700);
        auto conn = PipeClient::connect(name);
        // Without a working connection accept() would wait for ever, so a failed write wakes it
        // and the test fails instead of hanging.
        if (!conn.writeAll("own\n")) {
            server.wake();
        }
    });
    auto conn = server.accept();
    own.join();
    ASSERT_TRUE(conn.isOpen());
    char buf[8] = {};
    long n = conn.readSome(buf, sizeof(buf));
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "own\n");
    EXPECT_EQ(server.refusedPeers(), 1u);
    server.close();
    // TearDown() removes only the fixture's folder, so this one is removed here, the inner folder
    // first because rmdir() takes only empty ones.
    rmdir(dir.c_str());
    rmdir(base);
}

TEST_F(PlatformPipe, StaleSocketIsReplacedLiveOneIsNot) {
    std::string name = uniqueName("stale");
    auto where = platform::pipeSocketPath(name);
    ASSERT_EQ(where.error, platform::PipePathError::None);
    {
        // A socket file nobody listens on, as a crashed server leaves it.
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, where.path.c_str(), sizeof(addr.sun_path) - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        close(fd);
    }
    PipeServer first;
    // The first bind() finds the address in use, the probe is refused, and the stale file is
    // unlinked and bound again. For the second server the probe reaches the first one's queue,
    // which gives InUse.
    EXPECT_EQ(first.listen(name), PipeServerError::None);
    PipeServer second;
    EXPECT_EQ(second.listen(name), PipeServerError::InUse);
    EXPECT_TRUE(PipeClient::waitForServer(name, std::chrono::milliseconds(500)));
}

TEST_F(PlatformPipe, BadNamesAndMissingServer) {
    PipeServer server;
    for (const char* bad : {"", ".", "..", "a/b", "x/../y"}) {
        EXPECT_EQ(server.listen(bad), PipeServerError::BadName) << bad;
    }
    // 200 characters exceed the limit of 80 in validName(), so the length of the folder path plays
    // no part.
    EXPECT_EQ(server.listen(std::string(200, 'n')), PipeServerError::BadName);
    platform::PipeClientError error = platform::PipeClientError::None;
    auto conn = PipeClient::connect(uniqueName("none"), &error);
    EXPECT_FALSE(conn.isOpen());
    EXPECT_EQ(error, platform::PipeClientError::NotFound);
    EXPECT_FALSE(PipeClient::waitForServer(uniqueName("none"), std::chrono::milliseconds(60)));
}

// Passes whichever thread comes first: a wake() sent before accept() polls stays in the eventfd
// and ends the wait at once.
TEST_F(PlatformPipe, WakeReleasesAccept) {
    PipeServer server;
    ASSERT_EQ(server.listen(uniqueName("wake")), PipeServerError::None);
    std::thread waker([&] { server.wake(); });
    auto conn = server.accept();
    waker.join();
    EXPECT_FALSE(conn.isOpen());
}

TEST_F(PlatformPipe, InstanceLockIsExclusiveAndReleased) {
    std::string name = uniqueName("lock");
    platform::InstanceLock a;
    platform::InstanceLock b;
    EXPECT_EQ(a.tryAcquire(name), platform::InstanceLockResult::Acquired);
    EXPECT_EQ(b.tryAcquire(name), platform::InstanceLockResult::AlreadyHeld);
    pid_t child = fork();
    if (child == 0) {
        platform::InstanceLock c;
        // _exit() skips destructors and exit handlers, so the child's copies of the parent's lock
        // objects are not torn down.
        _exit(c.tryAcquire(name) == platform::InstanceLockResult::AlreadyHeld ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    a.release();
    EXPECT_EQ(b.tryAcquire(name), platform::InstanceLockResult::Acquired);
    EXPECT_EQ(a.tryAcquire("bad/name"), platform::InstanceLockResult::Failed);
}

}  // namespace
