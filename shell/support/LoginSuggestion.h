#pragma once

#include <functional>
#include <memory>

#include <QObject>

class QTimer;

namespace shell {

// The repeating suggestion to sign in while nobody is: every 20000 ms the
// suggestion is offered (the notice side decides whether anything is in
// its way). Started at start-up without a stored account and at log-out;
// stopped by a sign-in and by the receivers' stop while quitting. A second
// start restarts the one timer.
//
// The timer is injected: the program's is a QTimer, tests drive their own
// clock.
//
// Threads: GUI thread only.
class LoginSuggestion : public QObject {
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 20000;

    // A repeating timer: start(interval) restarts it, stop() stops it, and
    // it calls the function given to the factory on every expiry.
    class Timer {
    public:
        virtual ~Timer() = default;
        virtual void start(int intervalMs) = 0;
        virtual void stop() = 0;
        virtual bool active() const = 0;
    };
    using TimerFactory = std::function<std::unique_ptr<Timer>(std::function<void()> onTimeout)>;
    // QTimer-backed timers.
    static TimerFactory qtTimers();

    // `offer` runs on every expiry.
    LoginSuggestion(std::function<void()> offer, TimerFactory timers = qtTimers(),
                    QObject* parent = nullptr);
    ~LoginSuggestion() override;

    void start();
    void stop();
    bool running() const;

private:
    std::function<void()> offer_;
    TimerFactory timers_;
    std::unique_ptr<Timer> timer_;
};

}  // namespace shell
