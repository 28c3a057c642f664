#pragma once

#include <cstdint>
#include <functional>

#include <QObject>
#include <QString>

class AutoUpdateWidget;
class OzraUser;
class QWidget;
class UpdateManager;
class qrcodewidget;
class updatewidget;

namespace shell {

struct AppConfig;
class SecondaryWindows;

// The main window's account and update windows: the QR-code login page, the
// update-check window and the update dialog (children of the main window),
// each built, hidden and pointed at the configured service, web site and
// installer key on its first opening (most starts open none of them), and
// opened.
//
//   showSignIn             -> a new login attempt, the page shown
//   showUpdateCheck        -> the update-check window shown
//   automatic check offers -> the dialog takes the update manager's address
//     and change text, is shown and starts the download
//   manual check offers    -> the same with the update-check window's
//
// Windows open over the working window (the preview while it is visible,
// else the main window). A sign-in completed on the page loads the account
// through OzraUser, whose receivers start the casts.
//
// Threads: GUI thread only.
class AccountWindows : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // The window the dialogs open over.
        std::function<QWidget*()> workingWindow;
        // The responder host's process id (0: none), for the hand-over.
        std::function<std::uint32_t()> responderHostPid;
        // The program's folder: the installer lands there.
        QString applicationFolder;
    };

    AccountWindows(QWidget& mainWindow, SecondaryWindows& windows, OzraUser& user,
                   UpdateManager& updates, const AppConfig& config, Hooks hooks,
                   QObject* parent = nullptr);

    // Each window, built first if it does not exist yet.
    qrcodewidget* signIn();
    updatewidget* updateCheck();
    AutoUpdateWidget* updateDialog();
    // Each window when it has been built, else null.
    qrcodewidget* builtSignIn() const { return signIn_; }
    updatewidget* builtUpdateCheck() const { return updateCheck_; }
    AutoUpdateWidget* builtUpdateDialog() const { return update_; }

    void showSignIn();
    void showUpdateCheck();
    // The automatic check offered a newer version.
    void offerAutomaticUpdate();
    // The manual check offered a newer version.
    void offerManualUpdate();
    // The shutdown's stop: a download not handed over is cancelled; true
    // while its thread still runs (its end is then reported by
    // downloadEnded).
    bool stopForShutdown();

signals:
    void downloadEnded();
    // The update-check window's checkUdtStartDownloadingSig: its check found
    // a newer version to download.
    void checkUdtStartDownloadingSig();

private:
    void startUpdate(const QString& url, const QString& log);
    // Hands the windows built so far to the child-window list.
    void registerWindows();

    QWidget& mainWindow_;
    SecondaryWindows& windows_;
    OzraUser& user_;
    UpdateManager& updates_;
    const AppConfig& config_;
    Hooks hooks_;
    qrcodewidget* signIn_ = nullptr;
    updatewidget* updateCheck_ = nullptr;
    AutoUpdateWidget* update_ = nullptr;
};

}  // namespace shell
