#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace shell::testing {

// A private world for real launches of ozracast: its own copy of the program
// (the log and crash dumps go beside it), HOME, XDG folders and TMPDIR (where
// Qt keeps the single-instance key files and the local server's socket), its
// own registry folder and shared-memory namespace (the camera library's
// registration and sections never reach the real user's).
// Processes still running at the end are killed, and the System V objects
// they left behind are removed.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;
    Sandbox(Sandbox&&) = delete;
    Sandbox& operator=(Sandbox&&) = delete;

    QProcess* launch(const QStringList& arguments = {});
    // Copies a companion of the program (a file beside the built program,
    // e.g. "libMorvane.so", or relative to it, e.g. "../bin32/regsvr32") to
    // the same place relative to the sandbox's program folder.
    bool copyCompanion(const QString& fileName) const;
    // Copies the camera library (required) with its registration program,
    // and its 32-bit twin from bin32/ when that is built: the program
    // registers the twin when it can and starts its camera either way.
    bool copyCameraLibraries() const;
    // Copies everything an install puts beside the program (the list of the
    // build, OZRA_PROGRAM_COMPANIONS: libraries, host programs, the
    // configuration, the placeholder pictures, the translations, bin32/),
    // as far as the build made it. The installed configuration replaces
    // the sandbox's.
    bool copyInstalledCompanions() const;
    // The folder of the built program and its companions.
    static QString buildFolder();
    // Replaces the program's deployment configuration.
    bool writeConfig(const QByteArray& contents) const;
    // A cast test's configuration: discovery off, the Android Wi-Fi
    // receivers and the discovery page on the given ports.
    bool writeAndroidReceiverConfig(quint16 videoPort, quint16 audioPort, quint16 httpPort) const;
    // The settings of a signed-in user, the camera switched on by default.
    bool writeSignedInSettings() const;
    // Sets a variable of the launched programs' environment.
    void setEnvironmentValue(const QString& name, const QString& value);
    // Leaves a variable out of it (also one the sandbox sets itself).
    void removeEnvironmentValue(const QString& name);
    // Launched programs start with this open-file limit (soft and hard).
    void setOpenFileLimit(quint64 soft, quint64 hard);
    // Launched programs start inside this network namespace (a name under
    // /var/run/netns, made by the test); empty: the test's own.
    void setNetworkNamespace(const QString& name) { networkNamespace_ = name; }
    // Gives a process that the test starts itself what launch() gives the
    // program: the environment, the working folder, the open-file limit
    // and the network namespace.
    void prepareLaunch(QProcess& process) const;
    QString appFolder() const;
    QString configHome() const;
    QString tmpFolder() const;
    QString logPath() const;
    QString settingsPath() const;
    QProcessEnvironment environment() const;
    // Puts this sandbox's environment into the test process itself (for an
    // in-process primary instance).
    void applyToThisProcess() const;

    QString log() const;
    // Waits until the log holds `text` at least `count` times.
    bool waitForLog(const QString& text, int count = 1, int boundMs = 15000) const;
    static bool waitForExit(QProcess* process, int boundMs = 15000);
    // Ends every process still running: orderly (termination signals), then
    // by force after 10 s.
    void killAll();
    // True when no System V object keyed by this sandbox's key files exists.
    bool ipcObjectsGone() const;
    // The names of this sandbox's namespace in /dev/shm that remain (a
    // program that ends the orderly way leaves none).
    QStringList sharedMemoryLeftovers() const;
    // Removes the System V objects and the /dev/shm names of the sandbox.
    void removeIpcLeftovers() const;

private:
    QTemporaryDir root_;
    QProcessEnvironment extra_;
    QStringList removed_;
    quint64 openFileSoft_ = 0;  // 0: inherited
    quint64 openFileHard_ = 0;
    QString networkNamespace_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

}  // namespace shell::testing
