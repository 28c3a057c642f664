/*
 * Works through a list of program names one at a time: nextName() kills and watches the processes
 * of a name, onExited() moves on when the last one is gone, and finish() answers on success or on
 * the time limit. A stored done_ marks the object as busy.
 */
#include "shell/usbwatch/ProgramTerminator.h"

#include <QDebug>
#include <QSocketNotifier>

#include "platform/process/Process.h"
#include "platform/process/ProcessImages.h"

struct ProgramTerminator::Watched {
    platform::Process process;
    std::unique_ptr<QSocketNotifier> notifier;
};

ProgramTerminator::ProgramTerminator(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        qWarning().noquote() << "[shell/usb]" << current_ << "did not end within" << limit_.count()
                             << "ms";
        finish(false);
    });
}

ProgramTerminator::~ProgramTerminator() = default;

bool ProgramTerminator::end(const QStringList& names, Done done) {
    if (busy() || !done) {
        return false;
    }
    names_ = names;
    done_ = std::move(done);
    // Always answered from the event loop, never inside this call.
    QTimer::singleShot(0, this, &ProgramTerminator::nextName);
    return true;
}

void ProgramTerminator::nextName() {
    while (!names_.isEmpty()) {
        current_ = names_.takeFirst();
        for (pid_t pid : platform::findProcessesByImageName(current_.toStdString())) {
            auto watched = std::make_unique<Watched>();
            watched->process = platform::Process::open(pid);
            if (!watched->process.valid()) {
                continue;  // it has already ended
            }
            // A process that could not be signalled is still watched, so if it lives on the
            // request ends with done(false) at the time limit.
            if (!watched->process.terminate()) {
                qWarning().noquote() << "[shell/usb] cannot end" << current_ << "process" << pid;
            }
            if (watched->process.hasExited()) {
                continue;
            }
            // The raw pointer stays valid when watched_ grows, because only the owning pointers
            // move.
            Watched* raw = watched.get();
            // A pidfd becomes readable when its process ends.
            watched->notifier =
                std::make_unique<QSocketNotifier>(watched->process.pidfd(), QSocketNotifier::Read);
            connect(watched->notifier.get(), &QSocketNotifier::activated, this,
                    [this, raw] { onExited(raw); });
            watched_.push_back(std::move(watched));
        }
        if (!watched_.empty()) {
            qInfo().noquote() << "[shell/usb] ending" << current_;
            timer_.start(limit_);
            return;
        }
    }
    finish(true);
}

void ProgramTerminator::onExited(Watched* watched) {
    // The notifier outlives its Watched until the event loop deletes it, so it must stop watching
    // the descriptor first.
    watched->notifier->setEnabled(false);
    for (auto it = watched_.begin(); it != watched_.end(); ++it) {
        if (it->get() == watched) {
            // The notifier is deleted later: this call runs inside its signal.
            it->get()->notifier.release()->deleteLater();
            watched_.erase(it);
            break;
        }
    }
    if (watched_.empty()) {
        timer_.stop();
        nextName();
    }
}

void ProgramTerminator::finish(bool allEnded) {
    timer_.stop();
    for (auto& watched : watched_) {
        watched->notifier->setEnabled(false);
        watched->notifier.release()->deleteLater();
    }
    watched_.clear();
    names_.clear();
    // done_ is emptied before the call, so the callback finds busy() false and may start the next
    // request.
    Done done = std::move(done_);
    done_ = nullptr;
    done(allEnded);
}
