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
      windows_(windows),
      updates_(updates),
      hooks_(std::move(hooks)),
      signIn_(new qrcodewidget(&mainWindow)),
      updateCheck_(new updatewidget(&mainWindow)),
      update_(new AutoUpdateWidget(&mainWindow)) {
    const AccountServiceRequests service(config.accountServiceBaseUrl, config.requestSigningSuffix);
    signIn_->loginManager().setService(service);
    signIn_->loginManager().setUser(&user);
    signIn_->setOfficialSiteUrl(config.webSiteOrigin);
    updates_.setService(service);
    updateCheck_->updateCheck().setService(service);
    updateCheck_->updateCheck().setCheckUrl(QUrl(config.manualUpdateCheckUrl));
    update_->setOfficialSiteUrl(config.webSiteOrigin);
    update_->setApplicationFolder(hooks_.applicationFolder);
    update_->setResponderHostPid(hooks_.responderHostPid);
    std::optional<platform::SigningPublicKey> key;
    if (!config.installerSigningKey.isEmpty()) {
        key = platform::parseSigningPublicKey(config.installerSigningKey.toStdString());
        if (!key) {
            qWarning().noquote() << "[shell/account] Update/installerSigningKey ignored: not the "
                                    "base64 of a 32-byte Ed25519 key; no installer will run";
        }
    }
    update_->setInstallerSigningKey(key);
    for (QWidget* window : {static_cast<QWidget*>(signIn_), static_cast<QWidget*>(updateCheck_),
                            static_cast<QWidget*>(update_)}) {
        window->hide();
    }
    windows_.setAccountWindows(signIn_, updateCheck_, update_);
}

void AccountWindows::showSignIn() {
    signIn_->loginManager().requestQRCode();
    windows_.presentOver(signIn_, hooks_.workingWindow());
}

void AccountWindows::showUpdateCheck() {
    windows_.presentOver(updateCheck_, hooks_.workingWindow());
}

void AccountWindows::offerAutomaticUpdate() {
    startUpdate(updates_.url(), updates_.updateLog());
}

void AccountWindows::offerManualUpdate() {
    startUpdate(updateCheck_->downloadUrl(), updateCheck_->updateLog());
}

void AccountWindows::startUpdate(const QString& url, const QString& log) {
    update_->setDownloadUrl(url);
    update_->setUpdateLog(log);
    windows_.presentOver(update_, hooks_.workingWindow());
    update_->startUpdateWorker();
    if (QThread* thread = update_->downloadThread()) {
        connect(thread, &QThread::finished, this, &AccountWindows::downloadEnded,
                Qt::UniqueConnection);
    }
}

bool AccountWindows::stopForShutdown() {
    signIn_->loginManager().stopPolling();
    update_->cancelForShutdown();
    update_->disconnectForShutdown();
    return update_->downloadRunning();
}

}  // namespace shell
