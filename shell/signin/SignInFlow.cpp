/*
 * Moves the main page, the avatar, the receivers and the sign-in suggestion between the signed-in
 * and signed-out states. A stored account and a fresh sign-in meet in accountLoaded, which stops
 * the suggestion and starts the receivers; logOut goes the other way. Work outside this class goes
 * through optional hooks, and an empty hook is skipped.
 */
#include "shell/signin/SignInFlow.h"

#include <QDebug>
#include <QFileInfo>
#include <QTimer>

#include "account/OzraUser.h"
#include "shell/hub/ProcessValues.h"
#include "shell/mainwindow/MainPage.h"

namespace shell {

SignInFlow::SignInFlow(OzraUser& user, MainPage& page, Hooks hooks,
                       LoginSuggestion::TimerFactory timers, QObject* parent)
    : QObject(parent),
      user_(user),
      page_(page),
      hooks_(std::move(hooks)),
      suggestion_(
          [this] {
              if (hooks_.offerSuggestion) {
                  hooks_.offerSuggestion();
              }
          },
          std::move(timers), this) {
}

void SignInFlow::startUp(bool storedAccount) {
    if (!storedAccount) {
        qInfo().noquote() << "[shell/account] no stored account: not signed in";
        page_.showSignedIn(false);
        suggestion_.start();
        return;
    }
    const bool avatarLoaded = user_.loadCachedAvatar();
    if (!avatarLoaded) {
        showAvatar(true);
    }
    page_.showSignedIn(true);
    // Deferred to the next event-loop turn, so startUp returns before the receivers start. The
    // flag is stored first because the hooks run by accountLoaded may depend on it.
    QTimer::singleShot(0, this, [this, avatarLoaded] {
        accountSignedIn().store(true);
        accountLoaded(!avatarLoaded);
    });
}

void SignInFlow::accountLoaded(bool isAvtarEmpty) {
    const QString cachedPath = user_.cachedAvatarPath();
    const bool cached = !cachedPath.isEmpty() && QFileInfo::exists(cachedPath);
    // The default avatar needs both conditions. With isAvtarEmpty true but a cached file on disk,
    // useDefault is false and the cached picture is shown.
    const bool useDefault = isAvtarEmpty && !cached;
    showAvatar(useDefault);
    if (hooks_.loadAccountPanel) {
        hooks_.loadAccountPanel(useDefault);
    }
    if (hooks_.closeSignInWindow) {
        hooks_.closeSignInWindow();
    }
    page_.showSignedIn(true);
    suggestion_.stop();
    qInfo().noquote() << "[shell/account] signed-in account loaded; starting the cast receivers";
    if (hooks_.startReceivers) {
        hooks_.startReceivers();
    }
}

void SignInFlow::showAvatar(bool useDefault) {
    page_.showAvatar(useDefault, user_.cachedAvatarPath());
}

void SignInFlow::logOut() {
    qInfo().noquote() << "[shell/account] signed out";
    suggestion_.start();
    if (hooks_.removeStoredAccount) {
        hooks_.removeStoredAccount();
    }
    user_.abortAvatarDownload();
    page_.showSignedIn(false);
    if (hooks_.stopReceivers) {
        hooks_.stopReceivers();
    }
}

}  // namespace shell
