#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QStringList>
#include <QTimer>

class QSocketNotifier;

namespace platform {
class Process;
}

// Ends other programs by their executable's file name, the way the system's
// task killer does (forcefully), without blocking the thread it runs on:
// every process of a name gets SIGKILL and is watched through its pidfd
// until it has ended or the time limit (30 s) has passed. Processes whose
// image cannot be read are not found and so not ended.
//
// Threads: GUI thread (it needs an event loop); the callback runs there too.
class ProgramTerminator : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(bool allEnded)>;

    explicit ProgramTerminator(QObject* parent = nullptr);
    ~ProgramTerminator() override;

    void setTimeLimit(std::chrono::milliseconds limit) { limit_ = limit; }

    // Ends the running processes of each name in turn (a name without one is
    // passed over), then calls done(true); done(false) as soon as the
    // processes of one name outlive the time limit, leaving the later names
    // alone. False (and no call of done) while another request runs.
    bool end(const QStringList& names, Done done);
    bool busy() const { return static_cast<bool>(done_); }

private:
    struct Watched;
    void nextName();
    void onExited(Watched* watched);
    void finish(bool allEnded);

    std::chrono::milliseconds limit_{30000};
    QStringList names_;
    Done done_;
    QString current_;
    std::vector<std::unique_ptr<Watched>> watched_;
    QTimer timer_;
};
