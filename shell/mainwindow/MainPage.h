#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QTimer;
class QWidget;

namespace shell {

struct MainForm;

// The main window's start page on top of its form: the one-time interface
// set-up (pictures, connect-type buttons, shadows, the two text animations),
// the translated texts and the layout that follows their lengths, the
// network identity the Wi-Fi page shows, the connect-type switch, the USB
// progress bar's steps and the account button's two faces. The clickable
// parts of the page are reported as signals; the window decides what they
// open.
//
// Threads: GUI thread only.
class MainPage : public QObject {
    Q_OBJECT

public:
    // Where the Wi-Fi page's network rows come from; the defaults ask the
    // system: the host name once, the connected Wi-Fi network off the GUI
    // thread (platform::WifiNameWatch: at start and after every change of
    // the network), the LAN address with each answer.
    struct NetworkIdentity {
        using WifiNameAnswer = std::function<void(const QString& name)>;  // "" when none
        QString hostName;
        // Starts watching the Wi-Fi name for as long as `owner` lives; every
        // answer reaches `answer` on the GUI thread. Must not wait for one.
        std::function<void(QObject* owner, WifiNameAnswer answer)> watchWifiName;
        std::function<QString(bool ethernet)> localIp;  // "" when none
    };
    static NetworkIdentity systemNetworkIdentity();

    // `form` was built into `window`, which parents the timers and outlives
    // this object.
    MainPage(MainForm& form, QWidget& window, NetworkIdentity identity, QObject* parent = nullptr);

    // The one-time set-up: pictures, styled backgrounds, the Wi-Fi connect
    // type selected, the first-cast hint hidden, the shadows, the waiting
    // animation started (1000 ms), the Wi-Fi name watched.
    void setUp();
    // The settings menu's five actions, in menu order, for their texts.
    void setMenuActions(QList<QAction*> actions) { menuActions_ = std::move(actions); }
    // Every text of the page in the installed language, then the layout of
    // the elements whose width follows their text. The network rows show
    // what is known (nothing is asked here): until the Wi-Fi name's first
    // answer the name row is empty and the address is the wired one.
    void refreshLanguage();
    // An answer about the Wi-Fi name ("" when none): the name row (the
    // word for Ethernet when none) and the address that goes with it.
    void showWifiName(const QString& name);

    // Wi-Fi (true) or cable instructions, with the buttons' looks.
    void updateConnectTypeButtons(bool wifiSelected);

    // The waiting-for-connection animation (label_2), stopped while a cast
    // runs.
    void startWaitingAnimation();
    void stopWaitingAnimation();
    QTimer* waitingTimer() const { return waitingTimer_; }
    // The first-cast hint (waittingLabel); the USB orchestration starts its
    // timer with 500 ms and shows the label.
    QTimer* firstCastTimer() const { return firstCastTimer_; }
    // Shows the hint and starts its animation with 500 ms; stopping hides it
    // and stops the animation. Both are logged when they change the hint.
    void startFirstCastHint();
    void stopFirstCastHint();
    int waitingDots() const { return waitingDots_; }

    // One step of the USB progress bar: the value follows a counter up to
    // 100 and stays there; the text shows the counter.
    void progressStep();
    // Progress bar to 0 and hidden, counter 0.
    void resetProgress();
    // Progress bar hidden and at 0; the counter stays.
    void hideProgressBar();
    int progressCounter() const { return progressCounter_; }

    // The title bar's account side: the avatar button (signed in) or the
    // sign-in button.
    void showSignedIn(bool signedIn);
    // The avatar: the default picture, or the cached avatar file (a missing
    // file shows no picture).
    void showAvatar(bool useDefault, const QString& cachedAvatarPath);

    const QString& networkName() const { return networkName_; }

signals:
    void supportRequested();
    void helpRequested();
    void aboutRequested();
    void openLocalFileRequested();

private:
    void setPictures();
    void layOutTexts();
    void showNetworkRows();
    void waitingTick();
    void firstCastTick();

    MainForm& form_;
    QWidget& window_;
    NetworkIdentity identity_;
    QList<QAction*> menuActions_;
    QTimer* waitingTimer_ = nullptr;
    QTimer* firstCastTimer_ = nullptr;
    int waitingDots_ = 0;
    int firstCastDots_ = 0;
    int progressCounter_ = 0;
    // The network rows as last known.
    bool wifiNameKnown_ = false;
    QString wifiName_;
    bool localIpKnown_ = false;
    QString localIp_;
    QString networkName_;
};

}  // namespace shell
