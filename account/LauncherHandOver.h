#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "platform/process/Process.h"
#include "platform/signature/SigningKey.h"

// The desktop program's side of handing an update to the update launcher.
// The files are in the program's folder: the downloaded installer
// "newversion.exe" with its detached signature "newversion.exe.sig", the
// launcher "launcher" and the responder host "morvane_mdns".
//
//   1. the installer and the launcher are regular files of at least 1 byte
//   2. the installer can be opened (the download has let go of it)
//   3. the installer's signature verifies against the pinned key: an
//      installer signed by anyone else is refused here, before anything is
//      started (the launcher verifies again and runs only the bytes it
//      verified)
//   4. the ready event "Local\MorvaneUpdateLauncherReady_<pid>_<ms tick>"
//      is created, not set
//   5. the launcher starts detached, outside the program's kill-on-close
//      group (it must outlive the program), with "--protocol=2", this
//      program's id, the responder host's id (0: none), the event's name,
//      the installer, this program and the responder host
//   6. the launcher has up to 10 s to set the event; one that ends or
//      overruns without setting it is terminated (up to 3 s)
//
// Only a confirmed launcher makes the caller shut the program down; every
// failure is one critical log line and leaves the program running.
//
// Threads: the calling thread; run() blocks for up to the ready wait.
namespace account {

class LauncherHandOver {
public:
    static constexpr char kLauncherFileName[] = "launcher";
    static constexpr char kResponderHostFileName[] = "morvane_mdns";
    static constexpr int kReadyWaitMs = 10000;
    static constexpr int kTerminateWaitMs = 3000;

    enum class Outcome {
        Confirmed = 1,
        FilesMissing,        // installer or launcher missing or empty
        InstallerBusy,       // the installer cannot be opened
        NotVerified,         // the installer's signature does not verify
        EventNotCreated,     // the ready event cannot be created
        LauncherNotStarted,  // the launcher does not start
        NotConfirmed,        // the launcher did not set the event in time
    };

    struct Result {
        Outcome outcome = Outcome::FilesMissing;
        // The running launcher after Confirmed (the caller may still end
        // it); ended and invalid otherwise.
        platform::Process launcher;
        QString readyEventName;
    };

    // `applicationFolder`: where the four files are; `programPath`: this
    // program's executable as the launcher must restart it.
    LauncherHandOver(QString applicationFolder, QString programPath,
                     std::optional<platform::SigningPublicKey> signingKey);

    QString installerPath() const;
    QString launcherPath() const;
    QString responderHostPath() const;
    void setReadyWaitMs(int waitMs) { readyWaitMs_ = waitMs; }

    Result run(std::uint32_t responderHostPid) const;

    // Ends a launcher that did not confirm: terminate, wait up to 3 s.
    static void terminateLauncherProcess(platform::Process& launcher);

private:
    QString applicationFolder_;
    QString programPath_;
    std::optional<platform::SigningPublicKey> signingKey_;
    int readyWaitMs_ = kReadyWaitMs;
};

}  // namespace account
