/*
 * Builds the main window's child windows on first use and shows them one at a time. Each opener
 * fetches its window from a builder such as settings() or about(), then goes through present() or
 * presentOver(), which hide the rest, place the window and set the shared popup flag. Data that
 * arrives before a window exists (settings writers, site address, account state) is kept in
 * members, and the builder replays it. all() lists the windows that exist at that moment; hiding,
 * dragging along, reattaching and bringing to the front all work from that list.
 */
#include "shell/secondary/SecondaryWindows.h"

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMoveEvent>
#include <QWidget>
#include <QWindow>

#include "account/OzraUser.h"
#include "shell/WindowOperations.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/dialogs/exitWidget.h"
#include "ui/panels/AboutWidget.h"
#include "ui/panels/UserInfoWidget.h"
#include "ui/panels/techSupWidget.h"
#include "ui/settings/LanguageSettingPage.h"
#include "ui/settings/SettingWidget.h"

namespace shell {
namespace {

// Centre of `w` on the centre of `o`'s frame (global), top-left rounded down.
void centreOn(QWidget* w, const QWidget* o) {
    // For a frame with left edge 100 and width 800, QRect gives the centre x as (100 + 899) / 2 =
    // 499; a window 301 wide then goes to 499 - 150 = 349.
    const QPoint centre = o->frameGeometry().center();
    w->move(centre.x() - w->width() / 2, centre.y() - w->height() / 2);
}

}  // namespace

SecondaryWindows::SecondaryWindows(QWidget& mainWindow, OzraUser& user, QObject* parent)
    : QObject(parent),
      mainWindow_(mainWindow),
      languagePage_(new LanguageSettingPage(&mainWindow)),
      user_(user) {
    languagePage_->hide();
    hideAll();
    // Lets eventFilter() see the main window's moves; without it, open child windows would stay
    // behind during a drag.
    mainWindow.installEventFilter(this);
    // The signal may come before the account panel exists, so it goes to loadUserInfo(), which
    // remembers it, and not to the panel.
    connect(&user, &OzraUser::updateUserInfoSig, this, &SecondaryWindows::loadUserInfo);
    if (OzraIntermidate* hub = ozraHub()) {
        // A panel not built yet shows the contact in force when it is.
        connect(hub, &OzraIntermidate::updateWhatsAppSig, this, [this] {
            if (support_ != nullptr) {
                support_->onUpdateWhatsAppEmail();
            }
        });
        // Skipping a missing window loses nothing, since about() asks for the current QR code when
        // it builds the window.
        connect(hub, &OzraIntermidate::updateMobileAppQrCodeSig, this, [this] {
            if (about_ != nullptr) {
                about_->onUpdateMobileAppQrCode();
            }
        });
    }
}

SecondaryWindows::~SecondaryWindows() = default;

// Works before or after the settings window is built: storeBound_ tells settings() to pass the
// store on later. `store` has been moved from after the first line, so the rest reads store_.
void SecondaryWindows::bindSettings(SettingsWindowStore store) {
    store_ = std::move(store);
    storeBound_ = true;
    languagePage_->setLanguageStore(store_.saveLanguage);
    if (settings_ != nullptr) {
        settings_->setStore(store_);
    }
}

// The new window is filled in a fixed order: store, then values loaded earlier, then language.
// Later calls return the same window and skip all of this.
SettingWidget* SecondaryWindows::settings() {
    if (settings_ != nullptr) {
        return settings_;
    }
    QElapsedTimer timer;
    timer.start();
    settings_ = new SettingWidget(&mainWindow_, languagePage_);
    settings_->hide();
    if (storeBound_) {
        settings_->setStore(store_);
    }
    // Set only when loadSettingsValues() ran without a window; the values are already in force, so
    // the window just has to show them.
    if (valuesLoaded_) {
        settings_->showLoadedValues();
    }
    // The texts and the layout direction of the language in force.
    if (languagePage_->currentLanguageIndex() >= 0) {
        settings_->refreshLanguage(languagePage_->currentLanguageIndex());
    }
    qInfo().noquote() << "[shell/window] settings window built in" << timer.elapsed() << "ms";
    return settings_;
}

exitWidget* SecondaryWindows::exitDialog() {
    if (exit_ == nullptr) {
        exit_ = new exitWidget(&mainWindow_);
        exit_->hide();
    }
    return exit_;
}

// Replays what came before the panel existed: the invitation link from setOfficialSiteUrl() and,
// if loadUserInfo() has run, the avatar choice of its last call.
UserInfoWidget* SecondaryWindows::account() {
    if (account_ != nullptr) {
        return account_;
    }
    QElapsedTimer timer;
    timer.start();
    account_ = new UserInfoWidget(&mainWindow_);
    account_->hide();
    account_->setUser(&user_);
    account_->setInvitationLink(invitationLink_);
    if (userInfoLoaded_) {
        account_->loadUserInfo(userInfoDefaultAvatar_);
    }
    qInfo().noquote() << "[shell/window] account panel built in" << timer.elapsed() << "ms";
    return account_;
}

void SecondaryWindows::loadUserInfo(bool isEmptyAvtar) {
    userInfoLoaded_ = true;
    userInfoDefaultAvatar_ = isEmptyAvtar;
    if (account_ != nullptr) {
        account_->loadUserInfo(isEmptyAvtar);
    }
}

// Uses the site address stored so far, which is empty until setOfficialSiteUrl() is called; a
// later call updates the built window directly.
AboutWidget* SecondaryWindows::about() {
    if (about_ != nullptr) {
        return about_;
    }
    QElapsedTimer timer;
    timer.start();
    about_ = new AboutWidget(&mainWindow_);
    about_->hide();
    about_->setOfficialSiteUrl(siteUrl_);
    about_->onUpdateMobileAppQrCode();
    qInfo().noquote() << "[shell/window] about window built in" << timer.elapsed() << "ms";
    return about_;
}

techSupWidget* SecondaryWindows::support() {
    if (support_ != nullptr) {
        return support_;
    }
    QElapsedTimer timer;
    timer.start();
    support_ = new techSupWidget(&mainWindow_);
    support_->hide();
    support_->setOfficialSiteUrl(siteUrl_);
    support_->onUpdateWhatsAppEmail();
    qInfo().noquote() << "[shell/window] support panel built in" << timer.elapsed() << "ms";
    return support_;
}

// With a window, its own loadConfigInfo() does the work. Without one, the values are applied
// statically and valuesLoaded_ leaves the display to settings().
void SecondaryWindows::loadSettingsValues() {
    if (settings_ != nullptr) {
        settings_->loadConfigInfo();
        return;
    }
    // The microphone count is 0 while no microphoneNames function is bound, so bindSettings() has
    // to run first for the real count to be used.
    SettingWidget::applyLoadedValues(
        processSettings(),
        store_.microphoneNames ? static_cast<int>(store_.microphoneNames().size()) : 0);
    valuesLoaded_ = true;
    qInfo() << "系统配置已加载";
}

void SecondaryWindows::setOfficialSiteUrl(const QString& siteUrl) {
    if (about_ != nullptr) {
        about_->setOfficialSiteUrl(siteUrl);
    }
    siteUrl_ = siteUrl;
    if (support_ != nullptr) {
        support_->setOfficialSiteUrl(siteUrl);
    }
    // An empty address gives an empty link, not a bare "/download". A trailing slash in the
    // address would give "//download".
    invitationLink_ = siteUrl.isEmpty() ? QString() : siteUrl + QStringLiteral("/download");
    if (account_ != nullptr) {
        account_->setInvitationLink(invitationLink_);
    }
}

// Each call replaces all three. They are held in QPointers, so a window deleted by its builder
// turns null and drops out of all().
void SecondaryWindows::setAccountWindows(QWidget* signIn, QWidget* updateCheck,
                                         QWidget* autoUpdate) {
    signIn_ = signIn;
    updateCheck_ = updateCheck;
    autoUpdate_ = autoUpdate;
}

QList<QWidget*> SecondaryWindows::all() const {
    QList<QWidget*> windows;
    // The casts and data() calls give the braced list a single element type, QWidget*. Nothing is
    // built here, so callers can loop without creating windows or checking for null.
    for (QWidget* window :
         {static_cast<QWidget*>(exit_), signIn_.data(), static_cast<QWidget*>(settings_),
          static_cast<QWidget*>(about_), updateCheck_.data(), static_cast<QWidget*>(account_),
          autoUpdate_.data(), static_cast<QWidget*>(support_)}) {
        if (window != nullptr) {
            windows.append(window);
        }
    }
    return windows;
}

// A window with no native handle or no transient parent counts as the main window's. Only one
// attached to some other window, such as the preview, is left out.
bool SecondaryWindows::ownedByMainWindow(const QWidget* window) const {
    const QWindow* handle = window->windowHandle();
    const QWindow* owner = handle != nullptr ? handle->transientParent() : nullptr;
    return owner == nullptr || owner == mainWindow_.windowHandle();
}

void SecondaryWindows::hideOwnedByMainWindow() {
    for (QWidget* window : all()) {
        if (window->isVisible() && ownedByMainWindow(window)) {
            window->hide();
        }
    }
}

// Without a native window the preview cannot be anyone's transient parent, so there is nothing to
// take back. Hidden windows are only reattached; their opener places them when they are next
// shown.
void SecondaryWindows::reattachChildWindowsToMain(QWidget* preview) {
    if (preview == nullptr || preview->windowHandle() == nullptr) {
        return;
    }
    for (QWidget* window : all()) {
        const QWindow* handle = window->windowHandle();
        if (handle != nullptr && handle->transientParent() == preview->windowHandle()) {
            attachToOwner(window, &mainWindow_);
            if (window->isVisible()) {
                centreOverOwner(window, &mainWindow_);
            }
        }
    }
}

bool SecondaryWindows::bringDialogOrChildToFront(QWidget* target) {
    // A modal dialog comes first because it blocks input to the program's other windows.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        qInfo().noquote() << "[shell/window] bringing the open dialog to the front";
        bringWindowToFront(modal);
        return true;
    }
    for (QWidget* child : all()) {
        if (child->isVisible() && isWindowRelatedTo(child, target)) {
            qInfo().noquote() << "[shell/window] bringing" << child->metaObject()->className()
                              << "to the front";
            bringWindowToFront(child);
            return true;
        }
    }
    return false;
}

// hideAll() also hides `window` itself if it was open, so the new owner and position are set while
// it is hidden and it appears only once, in place.
void SecondaryWindows::presentOver(QWidget* window, QWidget* owner) {
    hideAll();
    attachToOwner(window, owner);
    centreOverOwner(window, owner);
    window->show();
    window->raise();
    window->activateWindow();
    mainPopupOpen() = true;
}

bool SecondaryWindows::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &mainWindow_ && event->type() == QEvent::Move) {
        const auto* move = static_cast<QMoveEvent*>(event);
        // A main window going from (100, 100) to (130, 90) gives a delta of (30, -10), so a child
        // at (200, 200) lands at (230, 190). Offsets the user chose are kept.
        const QPoint delta = move->pos() - move->oldPos();
        if (!delta.isNull()) {
            for (QWidget* window : all()) {
                if (window->isVisible() && ownedByMainWindow(window)) {
                    window->move(window->pos() + delta);
                }
            }
        }
    }
    // The event is passed on, so the main window still handles its own move.
    return QObject::eventFilter(watched, event);
}

// Leaves the popup flag as it is; only the openers set it here.
void SecondaryWindows::hideAll() {
    for (QWidget* window : all()) {
        window->hide();
    }
}

// Unlike presentOver(), this leaves the window's owner unchanged and only centres it on the main
// window.
void SecondaryWindows::present(QWidget* window) {
    hideAll();
    centreOn(window, &mainWindow_);
    window->show();
    window->raise();
    window->activateWindow();
    mainPopupOpen() = true;
}

void SecondaryWindows::showSettings() {
    // Built before the camera name is asked for, which it shows.
    settings();
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->loadMorvaneNameSig();
    }
    // The settings window belongs to the main window's native window, so it
    // stays above it.
    presentOver(settings(), &mainWindow_);
}

void SecondaryWindows::showAbout() {
    present(about());
}

void SecondaryWindows::showSupport() {
    present(support());
}

void SecondaryWindows::showAccount() {
    present(account());
}

void SecondaryWindows::showExitDialog() {
    present(exitDialog());
}

}  // namespace shell
