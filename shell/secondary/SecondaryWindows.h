#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "ui/settings/SettingsWindowStore.h"

class AboutWidget;
class LanguageSettingPage;
class OzraIntermidate;
class OzraUser;
class QWidget;
class SettingWidget;
class UserInfoWidget;
class exitWidget;
class techSupWidget;

namespace shell {

// The main window's child windows: the settings window (with the language
// page), the about window, the support panel, the account panel and the exit
// dialog, built here once, hidden, with the main window as parent; and the
// sign-in, update-check and automatic-update windows, which the account
// side builds and hands over (setAccountWindows).
//
// The settings window is built when it is first opened (or first asked
// for): it is the costliest window and most runs never open it. Its language
// page is built at once, hidden, because it owns the program's translator
// and applies the stored language at start-up (getDefaultLangSig); the
// window takes the page over when it is built. The start-up share of the
// settings window's loadConfigInfo runs at start-up without the window
// (loadSettingsValues), its controls are filled when it is built.
//
// They are shown one at a time: every opener hides the others, places the
// window (centred on the main window, or attached to and centred over its
// owner), shows, raises and activates it and sets the process-wide "child
// window open" flag (mainPopupOpen), which their close buttons clear.
//
// While the main window is dragged, the child windows it owns move with it;
// when a cast hides the main window, they hide too. Windows attached to the
// preview window during a cast come back to the main window at its end
// (reattachChildWindowsToMain).
//
// Threads: GUI thread only.
class SecondaryWindows : public QObject {
    Q_OBJECT

public:
    // Builds the windows; the hub must exist. `user` outlives this object.
    SecondaryWindows(QWidget& mainWindow, OzraUser& user, QObject* parent = nullptr);
    ~SecondaryWindows() override;

    // Binds the settings window to the program's settings writers and
    // microphone list.
    void bindSettings(SettingsWindowStore store);
    // The web site's address (no trailing slash; empty: no web links).
    void setOfficialSiteUrl(const QString& siteUrl);

    // The settings window, built first if it does not exist yet.
    SettingWidget* settings();
    // The settings window when it has been built, else null.
    SettingWidget* builtSettings() const { return settings_; }
    // The language page (the settings window's, once built).
    LanguageSettingPage* languagePage() const { return languagePage_; }
    // The settings window's loadConfigInfo at start-up: applied to the
    // process-wide values now, shown in the window when it exists or once
    // it is built.
    void loadSettingsValues();
    // The about window, built first if it does not exist yet (on its first
    // opening; the app's download QR code it shows is the process-wide one).
    AboutWidget* about();
    // The support panel, built first if it does not exist yet (on its first
    // opening; the contact it shows is the process-wide one).
    techSupWidget* support();
    // The support panel when it has been built, else null.
    techSupWidget* builtSupport() const { return support_; }
    // The account panel, built first if it does not exist yet (on its first
    // opening; it shows the account last loaded into it).
    UserInfoWidget* account();
    UserInfoWidget* builtAccount() const { return account_; }
    // Fills the account panel from the signed-in account (true: the default
    // avatar), now or when it is built.
    void loadUserInfo(bool isEmptyAvtar);
    // The close-or-minimise dialog, built first if it does not exist yet.
    exitWidget* exitDialog();
    exitWidget* builtExitDialog() const { return exit_; }
    // The sign-in (QR code), update-check and automatic-update windows
    // (children of the main window; null: not built).
    void setAccountWindows(QWidget* signIn, QWidget* updateCheck, QWidget* autoUpdate);

    // Every child window that exists, in the order exit dialog, sign-in,
    // settings, about, update check, account, automatic update, support:
    // the order of hiding and of bringing to the front.
    QList<QWidget*> all() const;

    void hideAll();
    // Hides the visible child windows whose owner is the main window (a
    // cast hides the main window; windows attached to the preview stay).
    void hideOwnedByMainWindow();
    // Windows whose owner is `preview` go back to the main window (and are
    // centred over it when visible).
    void reattachChildWindowsToMain(QWidget* preview);
    // Brings forward an open modal dialog, else the first visible child
    // window that belongs to `target` (the program coming back from the
    // tray); false when there is neither.
    bool bringDialogOrChildToFront(QWidget* target);
    // Hides the others, attaches `window` to `owner` and centres it over
    // it, then shows, raises and activates it and sets the flag.
    void presentOver(QWidget* window, QWidget* owner);

public slots:
    // The settings action: asks the settings window to reload the camera
    // name (loadMorvaneNameSig), then shows it.
    void showSettings();
    void showAbout();
    void showSupport();
    void showAccount();
    void showExitDialog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present(QWidget* window);
    bool ownedByMainWindow(const QWidget* window) const;

    QWidget& mainWindow_;
    LanguageSettingPage* languagePage_;
    SettingWidget* settings_ = nullptr;
    SettingsWindowStore store_;
    bool storeBound_ = false;
    bool valuesLoaded_ = false;
    AboutWidget* about_ = nullptr;
    techSupWidget* support_ = nullptr;
    QString siteUrl_;
    OzraUser& user_;
    UserInfoWidget* account_ = nullptr;
    QString invitationLink_;
    bool userInfoLoaded_ = false;
    bool userInfoDefaultAvatar_ = true;
    exitWidget* exit_ = nullptr;
    QPointer<QWidget> signIn_;
    QPointer<QWidget> updateCheck_;
    QPointer<QWidget> autoUpdate_;
};

}  // namespace shell
