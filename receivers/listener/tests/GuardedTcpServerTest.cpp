// The guarded listener on loopback: connections wait unproven without a
// thread, idle ones time out, a flood displaces only its own, proven ones are
// handed over with the bytes read so far, and accept() failures for lack of
// descriptors are survived.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

#include "receivers/listener/GuardedTcpServer.h"

namespace {

using namespace std::chrono_literals;
using receivers::GuardedTcpServer;

// QCoreApplication keeps referring to argc and argv after its constructor, so both are static. The
// application is created on the first call and shared by all tests.
QCoreApplication* ensureApp() {
    static int argc = 1;
    static char name[] = "GuardedTcpServerTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    return app;
}

// Polls a condition while running the event loop. The server and its clients share this thread, so
// without processEvents() the server would neither accept nor time out. The condition is tested
// before the deadline, so one that already holds returns true at once.
template <typename Condition>
bool waitFor(Condition condition, int boundMs = 10000) {
    QDeadlineTimer deadline(boundMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Proof: a line "HELLO"; anything else that ends a line is refused.
class HelloServer : public GuardedTcpServer {
public:
    // Port 0 lets the system choose a free port; the tests ask serverPort() for it.
    explicit HelloServer(Limits limits) : GuardedTcpServer(QStringLiteral("[test]"), limits) {
        listen(QHostAddress::LocalHost, 0);
    }
    struct Adopted {
        QByteArray received;
        QString peer;
    };
    std::vector<Adopted> adopted;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    // What acceptsNow() answers; clearing it makes the server close newcomers while it keeps
    // listening.
    bool open = true;

protected:
    bool acceptsNow() const override { return open; }
    // Only the text before the first newline counts: "HEL" needs more, "HELLO\nand more" is
    // proven, and "GET / HTTP/1.0\n" is refused.
    Verdict examine(Candidate& c) override {
        const qsizetype end = c.received.indexOf('\n');
        if (end < 0) {
            return Verdict::NeedMore;
        }
        return c.received.left(end) == "HELLO" ? Verdict::Proven : Verdict::Refused;
    }
    // Replies through the descriptor it was given, so a client that reads the welcome line shows
    // that the connection survived the handover. The socket is stored because destroying a
    // QTcpSocket closes its connection.
    void adopt(qintptr descriptor, const Candidate& c) override {
        adopted.push_back({c.received, c.peer});
        auto socket = std::make_unique<QTcpSocket>();
        socket->setSocketDescriptor(descriptor);
        socket->write("WELCOME\n");
        sockets.push_back(std::move(socket));
    }
};

GuardedTcpServer::Limits limits(std::size_t total, std::size_t perPeer,
                                std::chrono::milliseconds timeout) {
    GuardedTcpServer::Limits l;
    l.budget.maxUnproven = total;
    l.budget.maxUnprovenPerPeer = perPeer;
    l.proofTimeout = timeout;
    // Small enough for a short test message to reach the limit.
    l.maxUnprovenBytes = 64;
    return l;
}

// Binds the client to a chosen loopback address, so one machine can play several peers to a budget
// that counts per address. The connection is only started here; callers that need it established
// wait for it themselves.
std::unique_ptr<QTcpSocket> connectFrom(const char* address, quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->bind(QHostAddress(QString::fromLatin1(address)), 0);
    socket->connectToHost(QHostAddress::LocalHost, port);
    return socket;
}

// The short wait lets the client socket notice the close, while waitFor() runs the server that
// performs it.
bool closedByServer(QTcpSocket& socket) {
    return waitFor([&] {
        socket.waitForReadyRead(5);
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
}

TEST(GuardedTcpServerTest, ProvenConnectionsAreHandedOverWithTheirBytes) {
    ensureApp();
    HelloServer server(limits(8, 4, 10s));
    ASSERT_TRUE(server.isListening());
    auto phone = connectFrom("127.0.0.5", server.serverPort());
    ASSERT_TRUE(phone->waitForConnected(5000));
    phone->write("HEL");
    // The rest of the line is held back until the server has the connection in its table, so the
    // unproven state is really observed.
    ASSERT_TRUE(waitFor([&] { return server.unprovenCount() == 1; }));
    phone->write("LO\nand more");
    ASSERT_TRUE(waitFor([&] { return server.adopted.size() == 1; }));
    EXPECT_EQ(server.unprovenCount(), 0);
    // Only the start is compared, because how much of "and more" arrives together with the newline
    // depends on how the reads fall.
    EXPECT_TRUE(server.adopted[0].received.startsWith("HELLO\n"));
    EXPECT_EQ(server.adopted[0].peer, "127.0.0.5");
    ASSERT_TRUE(waitFor([&] {
        phone->waitForReadyRead(5);
        return phone->canReadLine();
    }));
    EXPECT_EQ(phone->readLine(), "WELCOME\n");
}

TEST(GuardedTcpServerTest, ConnectionsThatProveNothingAreClosed) {
    ensureApp();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"idle past the time-out", QByteArray()},
        {"a wrong first message", QByteArray("GET / HTTP/1.0\n")},
        {"too many bytes without a proof", QByteArray(100, 'x')},
        {"a partial message, then silence", QByteArray("HELL")},
    };
    // The 300 ms time-out ends the silent and the partial case. The wrong line is refused as soon
    // as its newline is read. Of the 100 'x' bytes at most 64 are read, which fills the limit
    // without a proof.
    HelloServer server(limits(8, 8, 300ms));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto peer = connectFrom("127.0.0.1", server.serverPort());
        ASSERT_TRUE(peer->waitForConnected(5000));
        peer->write(c.bytes);
        EXPECT_TRUE(closedByServer(*peer));
        // The table must be empty before the next case, or a leftover entry could be mistaken for
        // its connection.
        EXPECT_TRUE(waitFor([&] { return server.unprovenCount() == 0; }));
    }
    EXPECT_TRUE(server.adopted.empty());
    // A listener that takes nothing now closes at once.
    server.open = false;
    auto late = connectFrom("127.0.0.1", server.serverPort());
    EXPECT_TRUE(closedByServer(*late));
}

TEST(GuardedTcpServerTest, AFloodDisplacesItsOwnAndAPhoneStillGetsIn) {
    ensureApp();
    // The 60 s time-out is longer than the 30 s wait below, so the closures counted there come
    // from displacement and not from idle connections expiring.
    HelloServer server(limits(16, 4, 60s));
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 300; ++i) {
        flood.push_back(connectFrom("127.0.0.9", server.serverPort()));
    }
    // Every flood connection was accepted, and all but the newest four closed.
    ASSERT_TRUE(waitFor(
        [&] {
            int closed = 0;
            for (auto& s : flood) {
                closed += s->state() == QAbstractSocket::UnconnectedState ? 1 : 0;
            }
            // All 300 connections come from one address that may hold 4 unproven places, so 300 -
            // 4 = 296 have to give way.
            return closed == 296;
        },
        30000))
        << [&] {
               // Evaluated only when the assertion fails: lists how many sockets are in each
               // state, to show where the flood got stuck.
               std::map<int, int> states;
               for (auto& s : flood) {
                   ++states[static_cast<int>(s->state())];
               }
               std::string text;
               for (auto [state, n] : states) {
                   text += std::to_string(state) + ":" + std::to_string(n) + " ";
               }
               return text + " unproven " + std::to_string(server.unprovenCount());
           }();
    EXPECT_EQ(server.unprovenCount(), 4);
    // A different address from the flood's, which holds 4 of the 16 places, so the phone is
    // admitted without displacing anyone.
    auto phone = connectFrom("127.0.0.5", server.serverPort());
    ASSERT_TRUE(phone->waitForConnected(5000));
    phone->write("HELLO\n");
    ASSERT_TRUE(waitFor([&] { return server.adopted.size() == 1; }));
    EXPECT_EQ(server.adopted[0].peer, "127.0.0.5");
}

TEST(GuardedTcpServerTest, AcceptFailuresForLackOfDescriptorsAreSurvived) {
    ensureApp();
    HelloServer server(limits(8, 8, 60s));
    // Connections wait in the kernel's queue with their first message.
    std::vector<std::unique_ptr<QTcpSocket>> phones;
    for (int i = 0; i < 3; ++i) {
        phones.push_back(connectFrom("127.0.0.1", server.serverPort()));
        // These blocking waits serve the client socket alone and do not run the server's notifier,
        // so nothing has been accepted yet.
        ASSERT_TRUE(phones.back()->waitForConnected(5000));
        phones.back()->write("HELLO\n");
        ASSERT_TRUE(phones.back()->waitForBytesWritten(5000));
    }
    // No descriptor left for the accepts.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    std::vector<int> hog;
    // dup() returns the lowest free number, so everything below the first result is in use. If
    // that is 20, the limit becomes 21, numbers 0 to 20 are all taken, and the next dup() fails
    // and ends the loop.
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) {
        hog.push_back(fd);
        if (hog.size() == 1) {
            rlimit low = saved;
            low.rlim_cur = static_cast<rlim_t>(fd + 1);
            ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        }
    }
    // A second failure can only come after the server has resumed from the first, so two of them
    // show that the retry works.
    const bool failed = waitFor([&] { return server.acceptFailures() >= 2; });
    // Descriptors and limit are restored before the result is asserted, so that a failure here
    // does not starve the tests that follow.
    for (const int fd : hog) {
        ::close(fd);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(server.isListening());
    // Connections that were waiting during the failures must still be accepted, with their first
    // messages intact.
    EXPECT_TRUE(waitFor([&] { return server.adopted.size() == 3; }));
}

}  // namespace
