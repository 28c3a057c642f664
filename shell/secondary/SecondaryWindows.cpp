#include "shell/secondary/SecondaryWindows.h"

#include <QWidget>
#include <QWindow>

#include "account/OzraUser.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/dialogs/exitWidget.h"
#include "ui/panels/AboutWidget.h"
#include "ui/panels/UserInfoWidget.h"
#include "ui/panels/techSupWidget.h"
#include "ui/settings/SettingWidget.h"

namespace shell {
namespace {

// Centre of `w` on the centre of `o`'s frame (global), top-left rounded down.
void centreOn(QWidget* w, const QWidget* o) {
    const QPoint centre = o->frameGeometry().center();
    w->move(centre.x() - w->width() / 2, centre.y() - w->height() / 2);
}

}  // namespace

SecondaryWindows::SecondaryWindows(QWidget& mainWindow, OzraUser& user, QObject* parent)
    : QObject(parent),
      mainWindow_(mainWindow),
      settings_(new SettingWidget(&mainWindow)),
      about_(new AboutWidget(&mainWindow)),
      support_(new techSupWidget(&mainWindow)),
      account_(new UserInfoWidget(&mainWindow)),
      exit_(new exitWidget(&mainWindow)) {
    hideAll();
    account_->setUser(&user);
    connect(&user, &OzraUser::updateUserInfoSig, account_, &UserInfoWidget::loadUserInfo);
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::updateWhatsAppSig, support_,
                &techSupWidget::onUpdateWhatsAppEmail);
        connect(hub, &OzraIntermidate::updateMobileAppQrCodeSig, about_,
                &AboutWidget::onUpdateMobileAppQrCode);
    }
}

SecondaryWindows::~SecondaryWindows() = default;

void SecondaryWindows::bindSettings(SettingsWindowStore store) {
    settings_->setStore(std::move(store));
}

void SecondaryWindows::setOfficialSiteUrl(const QString& siteUrl) {
    about_->setOfficialSiteUrl(siteUrl);
    support_->setOfficialSiteUrl(siteUrl);
    account_->setInvitationLink(siteUrl.isEmpty() ? QString()
                                                  : siteUrl + QStringLiteral("/download"));
}

QList<QWidget*> SecondaryWindows::all() const {
    return {settings_, about_, support_, account_, exit_};
}

void SecondaryWindows::hideAll() {
    for (QWidget* window : all()) {
        window->hide();
    }
}

void SecondaryWindows::present(QWidget* window) {
    hideAll();
    centreOn(window, &mainWindow_);
    window->show();
    window->raise();
    window->activateWindow();
    mainPopupOpen() = true;
}

void SecondaryWindows::showSettings() {
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->loadMorvaneNameSig();
    }
    hideAll();
    // The settings window belongs to the main window's native window, so it
    // stays above it.
    settings_->winId();
    if (QWindow* handle = settings_->windowHandle()) {
        handle->setTransientParent(mainWindow_.windowHandle());
    }
    present(settings_);
}

void SecondaryWindows::showAbout() {
    present(about_);
}

void SecondaryWindows::showSupport() {
    present(support_);
}

void SecondaryWindows::showAccount() {
    present(account_);
}

void SecondaryWindows::showExitDialog() {
    present(exit_);
}

}  // namespace shell
