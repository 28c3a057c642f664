/*
 * Repeats an offer at a fixed interval through a timer made by an injected factory. The timer
 * exists only between start and stop, so its presence is part of the running state.
 */
#include "shell/support/LoginSuggestion.h"

#include <QTimer>

namespace shell {
namespace {

class QtTimer final : public LoginSuggestion::Timer {
public:
    explicit QtTimer(std::function<void()> onTimeout) {
        // The timer is also the connection's context, so the callback is disconnected when the
        // timer is destroyed.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(onTimeout));
    }
    void start(int intervalMs) override { timer_.start(intervalMs); }
    void stop() override { timer_.stop(); }
    bool active() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

}  // namespace

LoginSuggestion::TimerFactory LoginSuggestion::qtTimers() {
    return [](std::function<void()> onTimeout) -> std::unique_ptr<Timer> {
        return std::make_unique<QtTimer>(std::move(onTimeout));
    };
}

LoginSuggestion::LoginSuggestion(std::function<void()> offer, TimerFactory timers, QObject* parent)
    : QObject(parent), offer_(std::move(offer)), timers_(std::move(timers)) {
}

LoginSuggestion::~LoginSuggestion() = default;

void LoginSuggestion::start() {
    if (!timer_) {
        timer_ = timers_([this] {
            if (offer_) {
                offer_();
            }
        });
    }
    // An active timer begins its interval again: started at 0 ms and again at 15000 ms, it next
    // offers at 35000 ms.
    timer_->start(kIntervalMs);
}

void LoginSuggestion::stop() {
    // A stopped suggestion keeps no timer; the next start makes a new one.
    timer_.reset();
}

bool LoginSuggestion::running() const {
    return timer_ && timer_->active();
}

}  // namespace shell
