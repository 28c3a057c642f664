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

// The main window's account and update windows: builds the QR-code login
// page, the update-check window and the update dialog (children of the main
// window, hidden), points them at the configured service, web site and
// installer key, and opens them.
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

    qrcodewidget* signIn() const { return signIn_; }
    updatewidget* updateCheck() const { return updateCheck_; }
    AutoUpdateWidget* updateDialog() const { return update_; }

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

private:
    void startUpdate(const QString& url, const QString& log);

    SecondaryWindows& windows_;
    UpdateManager& updates_;
    Hooks hooks_;
    qrcodewidget* signIn_;
    updatewidget* updateCheck_;
    AutoUpdateWidget* update_;
};

}  // namespace shell
