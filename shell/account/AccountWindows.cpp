/*
 * Builds the three account windows on demand and leads an update offer to its download. Each
 * getter creates and configures its window once, registers it and returns the same pointer
 * afterwards. Automatic and manual offers meet in startUpdate, and the end of the download thread
 * comes back as this object's downloadEnded signal. The windows belong to the main window as its
 * children; this object keeps plain pointers to them.
 */
#include "shell/account/AccountWindows.h"

#include <QDebug>
#include <QThread>
#include <QUrl>

#include "account/OzraUser.h"
#include "account/UpdateManager.h"
#include "platform/signature/SigningKey.h"
#include "shell/AppConfig.h"
#include "shell/secondary/SecondaryWindows.h"
#include "shell/service/AccountServiceRequests.h"
#include "ui/account/AutoUpdateWidget.h"
#include "ui/account/qrcodewidget.h"
#include "ui/account/updatewidget.h"

namespace shell {

AccountWindows::AccountWindows(QWidget& mainWindow, SecondaryWindows& windows, OzraUser& user,
                               UpdateManager& updates, const AppConfig& config, Hooks hooks,
                               QObject* parent)
    : QObject(parent),
      mainWindow_(mainWindow),
      windows_(windows),
      user_(user),
      updates_(updates),
      config_(config),
      hooks_(std::move(hooks)) {
    // The update manager exists already, so it gets its service here; the windows get theirs when
    // they are built.
    updates_.setService(
        AccountServiceRequests(config_.accountServiceBaseUrl, config_.requestSigningSuffix));
}

qrcodewidget* AccountWindows::signIn() {
    if (signIn_ == nullptr) {
        signIn_ = new qrcodewidget(&mainWindow_);
        signIn_->loginManager().setService(
            AccountServiceRequests(config_.accountServiceBaseUrl, config_.requestSigningSuffix));
        signIn_->loginManager().setUser(&user_);
        signIn_->setOfficialSiteUrl(config_.webSiteOrigin);
        signIn_->hide();
        registerWindows();
    }
    return signIn_;
}

updatewidget* AccountWindows::updateCheck() {
    if (updateCheck_ == nullptr) {
        updateCheck_ = new updatewidget(&mainWindow_);
        updateCheck_->updateCheck().setService(
            AccountServiceRequests(config_.accountServiceBaseUrl, config_.requestSigningSuffix));
        updateCheck_->updateCheck().setCheckUrl(QUrl(config_.manualUpdateCheckUrl));
        // The signal is passed on by this object, so receivers can connect before the window
        // exists.
        connect(updateCheck_, &updatewidget::checkUdtStartDownloadingSig, this,
                &AccountWindows::checkUdtStartDownloadingSig);
        updateCheck_->hide();
        registerWindows();
    }
    return updateCheck_;
}

AutoUpdateWidget* AccountWindows::updateDialog() {
    if (update_ == nullptr) {
        update_ = new AutoUpdateWidget(&mainWindow_);
        update_->setOfficialSiteUrl(config_.webSiteOrigin);
        update_->setApplicationFolder(hooks_.applicationFolder);
        // The hook itself is handed over, not a process id read at this moment.
        update_->setResponderHostPid(hooks_.responderHostPid);
        std::optional<platform::SigningPublicKey> key;
        // An empty setting leaves the key unset without a message; text that does not parse is
        // logged and leaves it unset too. In both cases the dialog receives an empty optional.
        if (!config_.installerSigningKey.isEmpty()) {
            key = platform::parseSigningPublicKey(config_.installerSigningKey.toStdString());
            if (!key) {
                qWarning().noquote()
                    << "[shell/account] Update/installerSigningKey ignored: not the "
                       "base64 of a 32-byte Ed25519 key; no installer will run";
            }
        }
        update_->setInstallerSigningKey(key);
        update_->hide();
        registerWindows();
    }
    return update_;
}

// Passes all three pointers each time, null for a window not built yet, so it has to run again
// after each build.
void AccountWindows::registerWindows() {
    windows_.setAccountWindows(signIn_, updateCheck_, update_);
}

void AccountWindows::showSignIn() {
    // Each opening requests a code again, even when the page was built earlier. The getter also
    // makes sure signIn_ is set for the next line.
    signIn()->loginManager().requestQRCode();
    windows_.presentOver(signIn_, hooks_.workingWindow());
}

void AccountWindows::showUpdateCheck() {
    windows_.presentOver(updateCheck(), hooks_.workingWindow());
}

void AccountWindows::offerAutomaticUpdate() {
    startUpdate(updates_.url(), updates_.updateLog());
}

void AccountWindows::offerManualUpdate() {
    startUpdate(updateCheck()->downloadUrl(), updateCheck_->updateLog());
}

// The getter call builds the dialog if needed, so update_ can be used directly after it. Address
// and change text are set before the worker starts.
void AccountWindows::startUpdate(const QString& url, const QString& log) {
    updateDialog()->setDownloadUrl(url);
    update_->setUpdateLog(log);
    windows_.presentOver(update_, hooks_.workingWindow());
    update_->startUpdateWorker();
    // The thread is asked for only after the worker was started; without one, nothing is
    // connected. The unique connection keeps a repeated offer on the same thread from reporting
    // its end twice.
    if (QThread* thread = update_->downloadThread()) {
        connect(thread, &QThread::finished, this, &AccountWindows::downloadEnded,
                Qt::UniqueConnection);
    }
}

// Polling stops even if no update dialog was ever built. The running state is read last, after the
// cancel, and the method does not wait for the thread, so a caller that gets true must wait for
// downloadEnded.
bool AccountWindows::stopForShutdown() {
    if (signIn_ != nullptr) {
        signIn_->loginManager().stopPolling();
    }
    if (update_ == nullptr) {
        return false;
    }
    update_->cancelForShutdown();
    update_->disconnectForShutdown();
    return update_->downloadRunning();
}

}  // namespace shell
