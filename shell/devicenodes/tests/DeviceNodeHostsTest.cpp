// The device node hosts' restart rule, start failures and shutdown, with
// real processes in the hosts' places (shell scripts that end, refuse,
// ignore termination or live) and a test clock, so the rule's minutes pass
// at once. The scripts take a lock while they run: a second process of one
// host running at the same time is recorded as a violation.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/devicenodes/DeviceNodeHosts.h"
#include "shell/devicenodes/HostRestartRule.h"

namespace {

using shell::DeviceNodeHosts;
using shell::HostRestartRule;

QStringList& messages() {
    static QStringList list;
    return list;
}

void collect(QtMsgType /*type*/, const QMessageLogContext& /*context*/, const QString& text) {
    messages().append(text);
}

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "DeviceNodeHostsTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

bool pumpUntil(const std::function<bool()>& done, int boundMs = 20000) {
    const QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

int countMessages(const QString& text) {
    return static_cast<int>(std::count_if(messages().begin(), messages().end(),
                                          [&](const QString& m) { return m.contains(text); }));
}

// The waits the hosts logged for `label`, in order.
std::vector<int> loggedWaits(const QString& label) {
    const QRegularExpression wait(label +
                                  QStringLiteral(" host (?:died|ended); restarting in (\\d+) ms"));
    std::vector<int> waits;
    for (const QString& m : messages()) {
        const auto match = wait.match(m);
        if (match.hasMatch()) {
            waits.push_back(match.captured(1).toInt());
        }
    }
    return waits;
}

// Time that passes only when the test says so.
struct TestClock {
    std::int64_t now = 0;
    std::multimap<std::int64_t, std::function<void()>> due;

    DeviceNodeHosts::Clock clock() {
        return {[this] { return now; },
                [this](std::int64_t delayMs, std::function<void()> action) {
                    due.emplace(now + delayMs, std::move(action));
                }};
    }
    // The time of the earliest pending action, -1 when none.
    std::int64_t nextDue() const { return due.empty() ? -1 : due.begin()->first; }
    // Moves the time on by `ms`, running what falls due on the way.
    void advance(std::int64_t ms) {
        const std::int64_t until = now + ms;
        while (!due.empty() && due.begin()->first <= until) {
            auto first = due.begin();
            now = first->first;
            auto action = std::move(first->second);
            due.erase(first);
            action();
        }
        now = until;
    }
};

class DeviceNodeHostsTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        messages().clear();
        previousHandler_ = qInstallMessageHandler(collect);
        ASSERT_TRUE(folder_.isValid());
        // A daemon's socket that answers (the hosts are not real clients).
        const QString runtime = folder_.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = (runtime + QStringLiteral("/pipewire-0")).toLocal8Bit();
        ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener_, 64), 0);
        savedRuntime_ = qgetenv("PIPEWIRE_RUNTIME_DIR");
        qputenv("PIPEWIRE_RUNTIME_DIR", runtime.toLocal8Bit());
        qunsetenv("PIPEWIRE_REMOTE");
    }
    void TearDown() override {
        hosts_.reset();
        qInstallMessageHandler(previousHandler_);
        qputenv("PIPEWIRE_RUNTIME_DIR", savedRuntime_);
        if (listener_ >= 0) {
            ::close(listener_);
        }
        EXPECT_FALSE(QFile::exists(file(QStringLiteral("violations"))))
            << "two processes of one host ran at once";
    }

    QString file(const QString& name) const { return folder_.path() + QLatin1Char('/') + name; }

    // Puts a script in the place of a host. What it does is read from
    // "<key>.mode" at each start: "exit1" ends at once with 1, "published"
    // with the host's "already published" code, "stubborn" ignores the
    // termination signal, anything else lives until terminated. Each start
    // appends the script's pid to "<key>.starts" once its signal handling is
    // in place.
    void writeHost(const QString& program, const QString& key, int publishedCode) {
        QFile script(file(program));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "dir=$(dirname \"$0\")\n"
                                    "exec 9>\"$dir/%1.lock\"\n"
                                    "flock -n 9 || echo %1 >> \"$dir/violations\"\n"
                                    "mode=$(cat \"$dir/%1.mode\" 2>/dev/null)\n"
                                    "case \"$mode\" in\n"
                                    "  stubborn) trap '' TERM ;;\n"
                                    "  *) trap 'exit 0' TERM ;;\n"
                                    "esac\n"
                                    "echo $$ >> \"$dir/%1.starts\"\n"
                                    "case \"$mode\" in\n"
                                    "  exit1) exit 1 ;;\n"
                                    "  published) exit %2 ;;\n"
                                    "  *) while :; do sleep 0.1 9>&-; done ;;\n"
                                    "esac\n")
                         .arg(key)
                         .arg(publishedCode)
                         .toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    void writeHosts() {
        writeHost(QStringLiteral("morvane_camera_node"), QStringLiteral("camera"), 3);
        writeHost(QStringLiteral("morvane_audio_host"), QStringLiteral("sound"), 4);
    }
    void setMode(const QString& key, const QByteArray& mode) {
        QFile f(file(key + QStringLiteral(".mode")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mode);
    }
    std::vector<pid_t> starts(const QString& key) const {
        QFile f(file(key + QStringLiteral(".starts")));
        std::vector<pid_t> pids;
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : f.readAll().split('\n')) {
                if (!line.trimmed().isEmpty()) {
                    pids.push_back(static_cast<pid_t>(line.trimmed().toLong()));
                }
            }
        }
        return pids;
    }
    static bool alive(pid_t pid) { return ::kill(pid, 0) == 0; }
    void makeHosts() { hosts_ = std::make_unique<DeviceNodeHosts>(folder_.path(), clock_.clock()); }

    QTemporaryDir folder_;
    TestClock clock_;
    std::unique_ptr<DeviceNodeHosts> hosts_;
    int listener_ = -1;
    QByteArray savedRuntime_;
    QtMessageHandler previousHandler_ = nullptr;
};

TEST(HostRestartRuleTest, WaitsDoubleWhileTheHostDiesYoungAndStartOverAfterAMinute) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> lives;  // ms each host lived before it ended
        std::vector<std::int64_t> waits;
    } const cases[] = {
        {"dies at once, again and again",
         {5, 5, 5, 5, 5, 5, 5, 5},
         {1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}},
        {"a minute of life starts over",
         {100, 100, 100, 60000, 100, 100},
         {1000, 2000, 4000, 1000, 2000, 4000}},
        {"just under a minute still counts as young", {100, 59999, 59999}, {1000, 2000, 4000}},
        {"starts that fail count as no life", {0, 0, 0, 120000}, {1000, 2000, 4000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostRestartRule rule;
        std::int64_t now = 1000000;
        std::vector<std::int64_t> waits;
        for (std::int64_t life : c.lives) {
            waits.push_back(rule.nextWait(now, now + life));
            now += life + waits.back();
        }
        EXPECT_EQ(waits, c.waits);
    }
}

// Hosts that keep dying are started again every time, by the rule, and a
// host that lived a minute is back after 1 s.
TEST_F(DeviceNodeHostsTest, DyingHostsComeBackByTheRule) {
    writeHosts();
    setMode(QStringLiteral("camera"), "exit1");
    setMode(QStringLiteral("sound"), "exit1");
    makeHosts();
    ASSERT_TRUE(hosts_->start());
    const std::vector<int> expected = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (std::size_t death = 1; death <= expected.size(); ++death) {
        ASSERT_TRUE(pumpUntil([&] {
            return loggedWaits(QStringLiteral("camera node")).size() == death &&
                   loggedWaits(QStringLiteral("sound nodes")).size() == death;
        })) << messages().join('\n').toStdString();
        EXPECT_EQ(clock_.nextDue(), clock_.now + expected[death - 1]);
        EXPECT_EQ(starts(QStringLiteral("camera")).size(), death);
        // Nothing is started before its time.
        clock_.advance(expected[death - 1] - 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(starts(QStringLiteral("camera")).size(), death);
        if (death == expected.size()) {
            // The next ones live.
            setMode(QStringLiteral("camera"), "live");
            setMode(QStringLiteral("sound"), "live");
        }
        clock_.advance(1);
    }
    EXPECT_EQ(loggedWaits(QStringLiteral("camera node")),
              std::vector<int>(expected.begin(), expected.end()));
    EXPECT_EQ(loggedWaits(QStringLiteral("sound nodes")),
              std::vector<int>(expected.begin(), expected.end()));

    // After a minute of life one is killed: back after 1 s.
    ASSERT_TRUE(pumpUntil([&] {
        return countMessages(QStringLiteral("camera node host started")) ==
               static_cast<int>(expected.size()) + 1;
    }));
    // (A started script records itself a moment after its start is seen.)
    ASSERT_TRUE(
        pumpUntil([&] { return starts(QStringLiteral("camera")).size() == expected.size() + 1; }));
    clock_.advance(61000);
    const pid_t camera = starts(QStringLiteral("camera")).back();
    ASSERT_TRUE(alive(camera));
    ::kill(camera, SIGKILL);
    ASSERT_TRUE(pumpUntil(
        [&] { return loggedWaits(QStringLiteral("camera node")).size() == expected.size() + 1; }));
    EXPECT_EQ(loggedWaits(QStringLiteral("camera node")).back(), 1000);
    EXPECT_EQ(
        countMessages(QStringLiteral("camera node host died; restarting in 1000 ms, signal 9")), 1)
        << messages().join('\n').toStdString();
    clock_.advance(1000);
    ASSERT_TRUE(
        pumpUntil([&] { return starts(QStringLiteral("camera")).size() == expected.size() + 2; }));
    EXPECT_TRUE(pumpUntil([&] {
        return countMessages(QStringLiteral("camera node host started")) ==
               static_cast<int>(expected.size()) + 2;
    }));
}

// A host that cannot be started is reported once and tried again by the
// same rule; once its program is there, it starts.
TEST_F(DeviceNodeHostsTest, AHostThatCannotStartIsReportedOnceAndTriedAgain) {
    makeHosts();
    ASSERT_TRUE(hosts_->start());
    const std::vector<std::int64_t> waits = {1000, 2000, 4000, 8000};
    for (std::int64_t wait : waits) {
        ASSERT_TRUE(pumpUntil([&] { return clock_.due.size() == 2; }))
            << messages().join('\n').toStdString();
        EXPECT_EQ(clock_.nextDue(), clock_.now + wait);
        clock_.advance(wait);
    }
    EXPECT_EQ(countMessages(QStringLiteral("camera node host cannot be started")), 1)
        << messages().join('\n').toStdString();
    EXPECT_EQ(countMessages(QStringLiteral("sound nodes host cannot be started")), 1);
    EXPECT_EQ(countMessages(QStringLiteral("host started")), 0);

    writeHosts();
    ASSERT_TRUE(pumpUntil([&] { return clock_.due.size() == 2; }));
    EXPECT_EQ(clock_.nextDue(), clock_.now + 16000);
    clock_.advance(16000);
    ASSERT_TRUE(pumpUntil([&] { return countMessages(QStringLiteral("host started, pid")) == 2; }))
        << messages().join('\n').toStdString();
    EXPECT_TRUE(pumpUntil([&] { return starts(QStringLiteral("camera")).size() == 1; }));
    EXPECT_TRUE(clock_.due.empty());
}

// A host that finds the nodes published by another program of this user is
// given up, and says so; the other host goes on.
TEST_F(DeviceNodeHostsTest, NodesPublishedElsewhereAreGivenUp) {
    writeHosts();
    setMode(QStringLiteral("camera"), "published");
    makeHosts();
    ASSERT_TRUE(hosts_->start());
    ASSERT_TRUE(pumpUntil([&] {
        return countMessages(QStringLiteral(
                   "camera node already published by another program of this user; not "
                   "restarted")) == 1;
    })) << messages().join('\n').toStdString();
    EXPECT_TRUE(clock_.due.empty());
    EXPECT_TRUE(hosts_->running());  // the sound host
    ASSERT_TRUE(pumpUntil([&] { return starts(QStringLiteral("sound")).size() == 1; }));
    EXPECT_TRUE(hosts_->start());  // a second start changes nothing
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(starts(QStringLiteral("camera")).size(), 1u);
    EXPECT_EQ(starts(QStringLiteral("sound")).size(), 1u);
}

// stop() returns at once, also with hosts that ignore the termination
// signal: they are killed after the grace, and stopped() follows their end.
// A restart that was due is not made.
TEST_F(DeviceNodeHostsTest, StopReturnsAtOnceAndEndsEveryHost) {
    struct Case {
        const char* cameraMode;
        bool needsKill;
    } const cases[] = {{"live", false}, {"stubborn", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameraMode);
        messages().clear();
        QFile::remove(file(QStringLiteral("camera.starts")));
        QFile::remove(file(QStringLiteral("sound.starts")));
        writeHosts();
        setMode(QStringLiteral("camera"), c.cameraMode);
        setMode(QStringLiteral("sound"), "exit1");
        makeHosts();
        ASSERT_TRUE(hosts_->start());
        ASSERT_TRUE(pumpUntil([&] {
            return starts(QStringLiteral("camera")).size() == 1 &&
                   loggedWaits(QStringLiteral("sound nodes")).size() == 1;
        })) << messages().join('\n').toStdString();
        const pid_t camera = starts(QStringLiteral("camera")).back();
        bool stopped = false;
        QObject::connect(hosts_.get(), &DeviceNodeHosts::stopped, [&] { stopped = true; });
        hosts_->stop(3000);
        // Nothing was waited for: the host cannot have ended yet.
        EXPECT_TRUE(alive(camera));
        EXPECT_TRUE(hosts_->running());
        EXPECT_FALSE(stopped);
        if (c.needsKill) {
            for (int i = 0; i < 20; ++i) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            EXPECT_TRUE(alive(camera));
            clock_.advance(3000);
            EXPECT_EQ(
                countMessages(QStringLiteral("camera node host did not end when asked; killed")),
                1);
        }
        ASSERT_TRUE(pumpUntil([&] { return stopped; }));
        EXPECT_FALSE(hosts_->running());
        EXPECT_FALSE(alive(camera));
        // The sound host's restart was due: not made.
        clock_.advance(60000);
        QCoreApplication::processEvents();
        EXPECT_EQ(starts(QStringLiteral("sound")).size(), 1u);
        hosts_.reset();
        clock_.due.clear();
    }
}

// Hosts still running when the object goes are killed, not left behind.
TEST_F(DeviceNodeHostsTest, NoHostOutlivesItsOwner) {
    writeHosts();
    setMode(QStringLiteral("camera"), "stubborn");
    makeHosts();
    ASSERT_TRUE(hosts_->start());
    ASSERT_TRUE(pumpUntil([&] {
        return starts(QStringLiteral("camera")).size() == 1 &&
               starts(QStringLiteral("sound")).size() == 1;
    }));
    const pid_t camera = starts(QStringLiteral("camera")).back();
    const pid_t sound = starts(QStringLiteral("sound")).back();
    hosts_.reset();
    EXPECT_FALSE(alive(camera));
    EXPECT_FALSE(alive(sound));
}

}  // namespace
