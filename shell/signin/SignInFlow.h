#pragma once

#include <functional>

#include <QObject>

#include "shell/support/LoginSuggestion.h"

class OzraUser;

namespace shell {

class MainPage;

// The main window's side of the signed-in account: the stored account found
// at start-up, an account's data loaded (stored or just signed in), the
// avatar on the title bar, the log-out, and the repeating sign-in
// suggestion while nobody is signed in.
//
//   start-up, stored account -> avatar, user button; one event-loop turn
//     later accountLoaded (accountSignedIn set first)
//   start-up, none           -> sign-in button, suggestion every 20000 ms
//   accountLoaded            -> avatar, account panel, sign-in window
//     closed, user button, suggestion stopped, receivers started
//   logOut                   -> suggestion started, stored account removed,
//     account cleared, sign-in button, receivers' stop (which acts only
//     while the program quits: a running cast stays)
//
// Threads: GUI thread only.
class SignInFlow : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // Fills the account panel (built or not yet) from the signed-in
        // account; true: the default avatar.
        std::function<void(bool)> loadAccountPanel;
        // Closes the QR-code sign-in window when it is open.
        std::function<void()> closeSignInWindow;
        // Removes the "UserInfo" group and syncs.
        std::function<void()> removeStoredAccount;
        std::function<void()> startReceivers;
        std::function<void()> stopReceivers;
        // Offers the suggestion (the notices decide whether it shows).
        std::function<void()> offerSuggestion;
    };

    SignInFlow(OzraUser& user, MainPage& page, Hooks hooks,
               LoginSuggestion::TimerFactory timers = LoginSuggestion::qtTimers(),
               QObject* parent = nullptr);

    // The settings were read: with a stored account the avatar is shown and
    // the account is loaded once the event loop turns.
    void startUp(bool storedAccount);
    // onUpdateUserBtnAvtar: an account's data is loaded.
    void accountLoaded(bool isAvtarEmpty);
    // onlyUpdateUserAvtar.
    void showAvatar(bool useDefault);
    // userExpire.
    void logOut();
    LoginSuggestion& suggestion() { return suggestion_; }

private:
    OzraUser& user_;
    MainPage& page_;
    Hooks hooks_;
    LoginSuggestion suggestion_;
};

}  // namespace shell
