#pragma once

#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>

#include <QObject>
#include <QString>

namespace platform {

// Keeps the name of the connected Wi-Fi network known without ever asking
// on the owner's thread. A thread of its own ("wifi-name") asks once at
// start() and again whenever the kernel reports a change of the network (a
// link, an address or a route, read from a route netlink socket) and the
// changes have settled for kSettleMs (at most kMaxSettleMs after the first
// one); every answer ("" when no name is known) comes back as answered()
// on the owner's thread, changed or not (the address may have changed
// under the same name). An ask (connectedWifiName: D-Bus calls of up to
// kBusCallTimeoutMs each) takes seconds when the system's network service
// hangs; the owner never waits for it, and stop() waits only for the one
// call under way.
//
// Without a netlink socket (a sandbox that refuses it) the name is asked
// at start and on askAgain() only, which start() logs once. The messages
// are not parsed: any of them is a change.
//
// Threads: made, started, stopped and destroyed on one thread with an event
// loop (the owner's); the asker runs on the watch's own thread. The
// netlink socket is opened by start() on the calling thread, so it reports
// the network (namespace) of that thread.
class WifiNameWatch : public QObject {
    Q_OBJECT

public:
    // Asks for the name; gives up (returning anything) once `stop` is
    // requested. Runs on the watch's thread.
    using Asker = std::function<QString(std::stop_token stop)>;

    static constexpr int kSettleMs = 1000;
    static constexpr int kMaxSettleMs = 5000;

    // Asks connectedWifiName() (NetworkManager on the system bus, else the
    // kernel).
    explicit WifiNameWatch(QObject* parent = nullptr);
    explicit WifiNameWatch(Asker asker, QObject* parent = nullptr);
    ~WifiNameWatch() override;
    WifiNameWatch(const WifiNameWatch&) = delete;
    WifiNameWatch& operator=(const WifiNameWatch&) = delete;
    WifiNameWatch(WifiNameWatch&&) = delete;
    WifiNameWatch& operator=(WifiNameWatch&&) = delete;

    // Starts the thread, which asks at once; false when the thread cannot
    // run (logged). A second call: nothing, true.
    bool start();
    // Asks no more: the ask under way is given up and the thread joined;
    // answers not yet delivered are dropped. Idempotent; the destructor
    // calls it.
    void stop();
    // Asks again soon, as after a change of the network.
    void askAgain();
    // Whether the kernel's change reports reach the watch (after start()).
    bool watchingChanges() const { return netlinkFd_ >= 0; }

signals:
    void answered(const QString& name);

private:
    enum class Drained { Nothing = 1, Changes, Failed };

    void run(const std::stop_token& stop);
    // Reads every waiting message of the netlink socket `reports`: whether
    // there was any (or the kernel dropped some), or the socket failed
    // (logged).
    static Drained drainChanges(int reports);
    void closeDescriptors();

    Asker asker_;
    // Immutable while the thread runs:
    int wakeFd_ = -1;     // eventfd; askAgain() and stop() wake the thread
    int netlinkFd_ = -1;  // route netlink, non-blocking; -1 when refused
    std::atomic<bool> askRequested_{false};
    std::jthread thread_;
};

}  // namespace platform
