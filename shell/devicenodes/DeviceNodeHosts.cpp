#include "shell/devicenodes/DeviceNodeHosts.h"

#include <csignal>

#include <sys/prctl.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "platform/pipewire/PipeWireConnection.h"

namespace shell {

namespace {

// The hosts' own exit codes for "another process publishes these nodes".
constexpr int kCameraAlreadyPublished = 3;
constexpr int kSoundAlreadyPublished = 4;

}  // namespace

DeviceNodeHosts::DeviceNodeHosts(QString applicationFolder, QObject* parent)
    : QObject(parent), applicationFolder_(std::move(applicationFolder)) {
    hosts_[0].label = QStringLiteral("camera node");
    hosts_[0].program = QDir(applicationFolder_).filePath(QStringLiteral("morvane_camera_node"));
    hosts_[0].alreadyPublishedExitCode = kCameraAlreadyPublished;
    hosts_[1].label = QStringLiteral("sound nodes");
    hosts_[1].program = QDir(applicationFolder_).filePath(QStringLiteral("morvane_audio_host"));
    hosts_[1].arguments = {QStringLiteral("publish")};
    hosts_[1].alreadyPublishedExitCode = kSoundAlreadyPublished;
}

DeviceNodeHosts::~DeviceNodeHosts() {
    stop(1000);
}

bool DeviceNodeHosts::start() {
    if (started_) {
        return true;
    }
    if (!platform::pipewire::daemonAnswers()) {
        qInfo().noquote() << "[shell/devicenodes] no PipeWire daemon answers; the virtual camera "
                             "and microphone are not in the desktop's device lists";
        return false;
    }
    started_ = true;
    stopping_ = false;
    for (Host& host : hosts_) {
        if (!QFileInfo(host.program).isExecutable()) {
            qWarning().noquote() << "[shell/devicenodes]" << host.label
                                 << "host missing:" << host.program;
            continue;
        }
        host.restarts = 0;
        launch(host);
    }
    return true;
}

void DeviceNodeHosts::launch(Host& host) {
    auto* process = new QProcess(this);
    process->setProgram(host.program);
    process->setArguments(host.arguments);
    process->setWorkingDirectory(applicationFolder_);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardOutputFile(QProcess::nullDevice());
    // Ends with the program, also when the program is killed.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    const QString label = host.label;
    connect(process, &QProcess::readyReadStandardError, this, [process, label] {
        const QList<QByteArray> lines = process->readAllStandardError().split('\n');
        for (const QByteArray& line : lines) {
            if (!line.trimmed().isEmpty()) {
                qInfo().noquote() << "[shell/devicenodes]" << QString::fromUtf8(line.trimmed());
            }
        }
    });
    connect(process, &QProcess::finished, this,
            [this, &host, process](int exitCode, QProcess::ExitStatus status) {
                if (host.process == process) {
                    host.process = nullptr;
                }
                process->deleteLater();
                onFinished(host, exitCode, status == QProcess::CrashExit);
            });
    host.process = process;
    process->start();
    qInfo().noquote() << "[shell/devicenodes]" << host.label << "host started, pid"
                      << process->processId();
}

void DeviceNodeHosts::onFinished(Host& host, int exitCode, bool crashed) {
    if (stopping_) {
        return;
    }
    if (!crashed && exitCode == host.alreadyPublishedExitCode) {
        qInfo().noquote() << "[shell/devicenodes]" << host.label
                          << "already published by another program of this user";
        return;
    }
    if (host.restarts >= 1) {
        qWarning().noquote() << "[shell/devicenodes]" << host.label
                             << "host ended again; not restarted, exit" << exitCode;
        return;
    }
    ++host.restarts;
    qWarning().noquote() << "[shell/devicenodes]" << host.label
                         << (crashed ? "host died; restarting" : "host ended; restarting") << "exit"
                         << exitCode;
    launch(host);
}

void DeviceNodeHosts::stop(int waitMs) {
    stopping_ = true;
    for (Host& host : hosts_) {
        if (host.process != nullptr) {
            host.process->terminate();
        }
    }
    for (Host& host : hosts_) {
        QProcess* process = host.process;
        if (process == nullptr) {
            continue;
        }
        if (!process->waitForFinished(waitMs)) {
            process->kill();
            process->waitForFinished(1000);
        }
        host.process = nullptr;
        process->disconnect(this);
        delete process;
    }
}

qint64 DeviceNodeHosts::cameraHostPid() const {
    return hosts_[0].process != nullptr ? hosts_[0].process->processId() : 0;
}

qint64 DeviceNodeHosts::soundHostPid() const {
    return hosts_[1].process != nullptr ? hosts_[1].process->processId() : 0;
}

}  // namespace shell
