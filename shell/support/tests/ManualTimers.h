#pragma once

// Timers for the sign-in suggestion on a clock the test moves by hand.
#include <functional>
#include <memory>
#include <vector>

#include "shell/support/LoginSuggestion.h"

namespace shell::testing {

// A clock the test moves by hand; every timer made by factory() fires
// when advance() passes its due time.
class ManualTimers {
public:
    class Timer final : public shell::LoginSuggestion::Timer {
    public:
        Timer(ManualTimers& owner, std::function<void()> onTimeout)
            : owner_(owner), onTimeout_(std::move(onTimeout)) {
            owner_.timers_.push_back(this);
        }
        ~Timer() override { std::erase(owner_.timers_, this); }
        void start(int intervalMs) override {
            intervalMs_ = intervalMs;
            dueMs_ = owner_.nowMs_ + intervalMs;
            active_ = true;
        }
        void stop() override { active_ = false; }
        bool active() const override { return active_; }
        void fireDue() {
            while (active_ && dueMs_ <= owner_.nowMs_) {
                dueMs_ += intervalMs_;
                onTimeout_();
            }
        }
        int intervalMs_ = 0;

    private:
        ManualTimers& owner_;
        std::function<void()> onTimeout_;
        long long dueMs_ = 0;
        bool active_ = false;
    };

    shell::LoginSuggestion::TimerFactory factory() {
        return [this](std::function<void()> onTimeout) {
            return std::make_unique<Timer>(*this, std::move(onTimeout));
        };
    }
    void advance(long long ms) {
        nowMs_ += ms;
        for (Timer* timer : std::vector<Timer*>(timers_)) {
            timer->fireDue();
        }
    }
    std::vector<Timer*> timers_;

private:
    long long nowMs_ = 0;
};

}  // namespace shell::testing
