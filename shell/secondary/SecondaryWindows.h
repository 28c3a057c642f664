#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "ui/settings/SettingsWindowStore.h"

class AboutWidget;
class OzraIntermidate;
class OzraUser;
class QWidget;
class SettingWidget;
class UserInfoWidget;
class exitWidget;
class techSupWidget;

namespace shell {

// The main window's secondary windows: the settings window (with the
// language page), the about window, the support panel, the account panel and
// the exit dialog. Built once, hidden, with the main window as parent; shown
// one at a time: showing one hides the others, centres it over the main
// window, shows, raises and activates it and sets the process-wide
// "secondary window open" flag (mainPopupOpen), which their close buttons
// clear.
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

    SettingWidget* settings() const { return settings_; }
    AboutWidget* about() const { return about_; }
    techSupWidget* support() const { return support_; }
    UserInfoWidget* account() const { return account_; }
    exitWidget* exitDialog() const { return exit_; }
    // Every secondary window, for hiding and bringing to front.
    QList<QWidget*> all() const;

    void hideAll();

public slots:
    // The settings action: asks the settings window to reload the camera
    // name (loadMorvaneNameSig), then shows it.
    void showSettings();
    void showAbout();
    void showSupport();
    void showAccount();
    void showExitDialog();

private:
    void present(QWidget* window);

    QWidget& mainWindow_;
    SettingWidget* settings_;
    AboutWidget* about_;
    techSupWidget* support_;
    UserInfoWidget* account_;
    exitWidget* exit_;
};

}  // namespace shell
