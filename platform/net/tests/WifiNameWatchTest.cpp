// The Wi-Fi name watch: the owner's thread goes on while an ask hangs and
// gets every answer through its event loop; stop() gives up a hanging ask;
// a change of the network (an interface made in a network namespace of the
// test's own) asks again; and a NetworkManager stand-in on a private bus
// that never answers is asked from the watch's own thread.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/net/WifiNameWatch.h"
#include "platform/net/WirelessNetworkName.h"
#include "platform/net/tests/NetworkManagerStandIn.h"

namespace {

using platform::WifiNameWatch;

void testApp() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "PlatformNetIdentityTest";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

// Turns the event loop until `condition` holds or `boundMs` passes.
bool pumpUntil(const std::function<bool()>& condition, int boundMs = 15000) {
    QElapsedTimer bound;
    bound.start();
    while (!condition()) {
        if (bound.elapsed() > boundMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// An asker that hangs until the test gives it an answer (or a stop comes).
class HangingAsker {
public:
    QString ask(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        ++asks_;
        changed_.notify_all();
        changed_.wait(lock, stop, [this] { return !answers_.isEmpty(); });
        return answers_.isEmpty() ? QString() : answers_.takeFirst();
    }
    void answer(const QString& name) {
        std::lock_guard lock(mutex_);
        answers_.append(name);
        changed_.notify_all();
    }
    int asks() {
        std::lock_guard lock(mutex_);
        return asks_;
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    QStringList answers_;
    int asks_ = 0;
};

struct Answers {
    QStringList names;
    bool allOnTheOwnersThread = true;
};

void record(WifiNameWatch& watch, Answers& answers) {
    QObject::connect(&watch, &WifiNameWatch::answered, [&answers](const QString& name) {
        answers.allOnTheOwnersThread =
            answers.allOnTheOwnersThread && QThread::currentThread() == qApp->thread();
        answers.names.append(name);
    });
}

TEST(WifiNameWatchTest, TheOwnerNeverWaitsAndAStopGivesUpTheAsk) {
    testApp();
    HangingAsker asker;
    Answers answers;
    {
        WifiNameWatch watch([&asker](std::stop_token stop) { return asker.ask(stop); });
        record(watch, answers);
        ASSERT_TRUE(watch.start());
        // The first ask hangs; start() came back all the same.
        ASSERT_TRUE(pumpUntil([&] { return asker.asks() == 1; }));
        EXPECT_TRUE(answers.names.isEmpty());
        asker.answer(QStringLiteral("HomeNet"));
        ASSERT_TRUE(pumpUntil([&] { return answers.names.size() == 1; }));
        watch.askAgain();
        ASSERT_TRUE(pumpUntil([&] { return asker.asks() == 2; }));
        asker.answer(QString());
        ASSERT_TRUE(pumpUntil([&] { return answers.names.size() == 2; }));
        // A third ask hangs for good: stop() ends it.
        watch.askAgain();
        ASSERT_TRUE(pumpUntil([&] { return asker.asks() == 3; }));
        watch.stop();
        watch.stop();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.names, (QStringList{QStringLiteral("HomeNet"), QString()}));
    EXPECT_TRUE(answers.allOnTheOwnersThread);
}

// The calling thread is moved into a network namespace of its own for the
// watch's start (its netlink socket reports that namespace) and for the
// "ip" commands that change it, then moved back.
TEST(WifiNameWatchTest, AChangeOfTheNetworkAsksAgain) {
    testApp();
    const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(home, 0);
    ASSERT_EQ(::unshare(CLONE_NEWNET), 0) << "a network namespace of the test's own (root)";
    std::atomic<int> asks{0};
    Answers answers;
    auto watch = std::make_unique<WifiNameWatch>(
        [&asks](std::stop_token) { return QStringLiteral("net-%1").arg(++asks); });
    record(*watch, answers);
    const bool started = watch->start();
    const auto ip = [](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("ip"), arguments);
        return process.waitForFinished(15000) && process.exitCode() == 0;
    };
    bool changed = false;
    bool askedAfterLink = false;
    bool askedAfterAddress = false;
    if (started) {
        pumpUntil([&] { return answers.names.size() == 1; });
        changed = ip({"link", "add", "wv0", "type", "veth", "peer", "name", "wv1"});
        askedAfterLink = pumpUntil([&] { return answers.names.size() >= 2; });
        const int before = static_cast<int>(answers.names.size());
        changed = changed && ip({"addr", "add", "10.77.0.2/24", "dev", "wv0"}) &&
                  ip({"link", "set", "wv0", "up"});
        askedAfterAddress =
            pumpUntil([&] { return static_cast<int>(answers.names.size()) > before; });
    }
    EXPECT_EQ(::setns(home, CLONE_NEWNET), 0);
    ::close(home);
    ASSERT_TRUE(started);
    EXPECT_TRUE(watch->watchingChanges());
    ASSERT_TRUE(changed) << "ip could not change the test's namespace";
    EXPECT_TRUE(askedAfterLink);
    EXPECT_TRUE(askedAfterAddress);
    ASSERT_FALSE(answers.names.isEmpty());
    EXPECT_EQ(answers.names.first(), QStringLiteral("net-1"));
    watch.reset();
}

// NetworkManager on a private bus that never answers: the watch asks it
// from its own thread (every call waits for its time-out, then the kernel
// is asked) while the owner goes on, and the one answer arrives.
TEST(WifiNameWatchTest, ANetworkManagerThatNeverAnswersIsAskedOffTheOwnersThread) {
    testApp();
    platform::testing::PrivateBus bus;
    ASSERT_TRUE(bus.start()) << "dbus-daemon";
    platform::testing::NetworkManagerStandIn standIn;
    ASSERT_TRUE(standIn.serve(
        bus.address(),
        platform::testing::NetworkManagerStandIn::wirelessNetwork(QByteArrayLiteral("HomeNet"))));
    standIn.setHolding(true);
    const QDBusConnection client =
        QDBusConnection::connectToBus(bus.address(), QStringLiteral("watch-client"));
    ASSERT_TRUE(client.isConnected());
    Answers answers;
    {
        WifiNameWatch watch(
            [client](std::stop_token stop) { return platform::connectedWifiName(client, stop); });
        record(watch, answers);
        ASSERT_TRUE(watch.start());
        // The owner's loop turns while the calls wait for their time-outs.
        int turns = 0;
        ASSERT_TRUE(pumpUntil(
            [&] {
                ++turns;
                return !answers.names.isEmpty();
            },
            30000));
        EXPECT_GE(standIn.calls(), 2);
        EXPECT_GT(turns, 5);
        // Answering again: the next ask gets the name.
        standIn.setHolding(false);
        watch.askAgain();
        ASSERT_TRUE(pumpUntil([&] { return answers.names.size() == 2; }, 30000));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("watch-client"));
    EXPECT_EQ(answers.names.last(), QStringLiteral("HomeNet"));
    EXPECT_TRUE(answers.allOnTheOwnersThread);
}

}  // namespace
