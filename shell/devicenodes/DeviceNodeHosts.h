#pragma once

#include <array>
#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

namespace shell {

// The processes that put the virtual camera and the virtual microphone and
// speaker into the desktop's device lists (PipeWire nodes):
// "morvane_camera_node" and "morvane_audio_host publish", beside the
// program. Started when a PipeWire daemon answers (without one: one log
// line, nothing else changes); each is tied to the program's life (a death
// signal), restarted once when it dies, and ended at shutdown. A host that
// finds the nodes already published for this user (a second program of
// the same user) ends by itself and is not restarted.
//
// Threads: the GUI thread (the thread that starts the hosts must live as
// long as they may: the death signal follows it).
class DeviceNodeHosts : public QObject {
    Q_OBJECT
public:
    explicit DeviceNodeHosts(QString applicationFolder, QObject* parent = nullptr);
    ~DeviceNodeHosts() override;

    // True when a daemon answered and the hosts were started (once; later
    // calls change nothing).
    bool start();
    // Ends the hosts (termination, then a kill after `waitMs`).
    void stop(int waitMs = 3000);

    // The running host's process id, 0 when none (for tests and logs).
    qint64 cameraHostPid() const;
    qint64 soundHostPid() const;

private:
    struct Host {
        QString label;
        QString program;
        QStringList arguments;
        int alreadyPublishedExitCode = 0;
        QProcess* process = nullptr;
        int restarts = 0;
    };
    void launch(Host& host);
    void onFinished(Host& host, int exitCode, bool crashed);

    const QString applicationFolder_;
    std::array<Host, 2> hosts_;
    bool started_ = false;
    bool stopping_ = false;
};

}  // namespace shell
