#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "account/OzraUser.h"
#include "account/UpdateManager.h"
#include "preview/cameraWidget.h"
#include "shell/LaunchRequestTarget.h"
#include "shell/NotificationCenter.h"
#include "shell/audiodevices/AudioDeviceSettings.h"
#include "shell/casts/CastReceiverControl.h"
#include "shell/devicenodes/DeviceNodeHosts.h"
#include "shell/hub/ProcessValues.h"
#include "shell/hub/TestDialogMsgCode.h"
#include "shell/mainwindow/MainPage.h"
#include "shell/secondary/SecondaryWindows.h"
#include "shell/shutdown/StagedShutdown.h"
#include "shell/signin/SignInFlow.h"
#include "shell/support/LoginSuggestion.h"

class AndroidCableControl;
class AppleCableControl;
class GetAndroidAppUrl;
class OzraIntermidate;
class QAction;
class QMenu;
class QMovie;
class UsbDeviceWatch;

namespace media {
class MediaNotifier;
}

namespace platform {
class SecretStore;
}

namespace shell {

class AccountWindows;
class CameraLibraryStarter;
class AirPlayControl;
class LiveStreamWiring;
class LocalMediaOpener;
class ResponderHostControl;
class SettingsStore;
class SupportContactService;
class TrayIcon;
struct MainForm;

// Pipe of the responder host that advertises the AirPlay services.
inline constexpr char kResponderPipeName[] = "morvanednsresponder";

// What the main window is built on; all owned by the caller and outliving
// the window.
struct MainWindowServices {
    CameraLibraryStarter& cameraLibrary;
    platform::SecretStore& secrets;
    QString settingsFilePath;   // morvane.ini
    QString applicationFolder;  // folder of the executable
    // What the microphone side is built on (endpoint lister, controller,
    // bridge, live-stream capture); null: the platform's and the library
    // beside the executable. The window binds the shared values and the
    // settings writer itself.
    std::function<AudioDeviceSettings::Dependencies()> audioDevices = nullptr;
    // Opens a web page with the desktop's handler; null: QDesktopServices.
    std::function<bool(const QUrl&)> openUrl = nullptr;
    // The sign-in suggestion's timers; null: Qt's.
    LoginSuggestion::TimerFactory loginSuggestionTimers = nullptr;
};

// The frameless main window and the composition root of the program: it
// owns everything that lives as long as the process (the event hub, the
// settings, the tray icon, the child windows, the preview window, the cable
// timers) and wires the shell's modules, each of which keeps one concern:
// the start page (mainwindow/), the child windows (secondary/), the cast
// receivers' start, stop and reset with every source's steps (casts/,
// cables/), the account service's traffic (support/, service/), the
// notices, the microphone side, the responder host and the live stream.
//
// Start-up schedule after construction: 0 ms support contact, 300 ms camera
// library and update check, 800 ms start-up files, 1000 ms phone-app link.
// Staged shutdown: stage one hides and waits 3000 ms (a launch request
// cancels it), stage two sends "QUIT" to the responder host's pipe and stops
// receiving, the final stage stops the microphone bridge and removes the
// physical-microphone controller, waits for the owned threads, stops the
// responder host (15000 ms, then termination), saves the settings and quits
// the event loop.
//
// Threads: GUI thread only. Worker threads reach it through the hub's queued
// connections.
class MainWindow : public QMainWindow, public LaunchRequestTarget {
    Q_OBJECT

public:
    explicit MainWindow(const MainWindowServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    MainWindow(MainWindow&&) = delete;
    MainWindow& operator=(MainWindow&&) = delete;

    // LaunchRequestTarget
    bool shutdownRequested() const override { return shutdown_->requested(); }
    bool cancelPendingShutdown() override { return shutdown_->cancelPendingShutdown(); }
    void trayShowNormal() override;
    void openMultipleFiles(const QStringList& filePaths) override;

    bool shutdownStarted() const { return shutdown_->started(); }
    bool shutdownComplete() const { return shutdown_->complete(); }
    NotificationCenter& notifications() { return *notifications_; }
    SettingsStore* settingsStore() { return settingsStore_.get(); }
    OzraIntermidate* hub() const { return hub_; }
    AudioDeviceSettings* audioDevices() const { return audioDevices_; }
    ResponderHostControl& responderHost() { return *responderHost_; }
    // The cast receivers' start, stop and reset (started once a signed-in
    // account is loaded).
    CastReceiverControl* castReceivers() const { return casts_; }
    SecondaryWindows* secondaryWindows() const { return windows_; }
    // The sign-in, update-check and update windows.
    AccountWindows* accountWindows() const { return accountWindows_; }
    OzraUser& user() { return user_; }
    // The iPhone cable sessions (started per phone through its direct start).
    AppleCableControl* appleCable() const { return appleCable_; }
    // The AirPlay receiver's start, restart and stop.
    AirPlayControl* airPlay() const { return airPlay_; }
    LocalMediaOpener* localMedia() const { return localMedia_; }
    const MainForm& form() const { return *form_; }
    MainPage* page() const { return page_; }
    SupportContactService* supportContactService() const { return support_; }
    LoginSuggestion& loginSuggestion() const { return signIn_->suggestion(); }
    TrayIcon* tray() const { return tray_; }
    // The Android cable sessions.
    AndroidCableControl* androidCable() const { return androidCable_; }
    // The USB device watching (phones found at start-up and on arrival).
    UsbDeviceWatch* usbWatch() const { return usbWatch_; }

    // Starts the responder host on "morvanednsresponder" (or finds it
    // running); the AirPlay receiver starts only after true.
    bool startResponderHost();

    bool startCameraLibraryAndUpdateCheck();
    bool playStartupFiles();
    // This program's own command-line files: probed now, played by the
    // start-up step (the main window stays hidden unless they cannot play).
    void openStartupFiles(const QStringList& filePaths);

public slots:
    void showOzraWindow();
    void onCloseBtn();
    void onShowQrcode();
    void onShowPersonalWidget() {
        hideChildWindows();
        windows_->showAccount();
    }
    void onUpdateUserBtnAvtar(bool isAvtarEmpty) { signIn_->accountLoaded(isAvtarEmpty); }
    void onCloseQrcodeWidget() { page_->showSignedIn(true); }
    void onSettingAction() {
        // The window shows the microphone list, listed after the first
        // picture.
        finishStartUp();
        hideChildWindows();
        windows_->showSettings();
    }
    void onCheckingAction();
    void onCheckUdtStartDownloading();
    void onAboutAction() {
        hideChildWindows();
        windows_->showAbout();
    }
    void showSysTray();
    void userExpire() { signIn_->logOut(); }
    void onCloseWindow() { shutdown_->closeWindow(); }
    void onHelpClicked();
    QString onLoadCurLanguagePrivacy() const;
    void onUserCommunicateClicked() {
        hideChildWindows();
        windows_->showSupport();
    }
    void hideMainWindow();
    void showMainWindow();
    void updateConnectTypeButtons(bool wifiSelected) {
        page_->updateConnectTypeButtons(wifiSelected);
    }
    void onPopupDialog() { notifications_->onPopupDialog(); }
    void onPopupNotification(testDialogMsgCode tmpcode) {
        notifications_->onPopupNotification(tmpcode);
    }
    void hideProgressBar() { page_->hideProgressBar(); }
    void onStartLoginSuggestion() { signIn_->suggestion().start(); }
    void onLoginSuggestion() { notifications_->showLoginSuggestion(); }
    void onStartAirPlay();
    void onRestartAirPlay();
    void pinTopMainWindow();
    bool uninstallLibUsbWin32Driver();
    void onConnectTargetDevFail(testDialogMsgCode tmpCode);
    void onOpenLocalFile();
    void onStartCheckingLibusbK();
    void onChangeAdbStatus();
    void loadPayLoad();
    // The hub brings these from the settings and preview windows when the
    // user changed a value: the final shutdown stores it then too.
    void onSetWasMicVolume(float tmpVolume) {
        processSettings().audioValuesChanged = true;
        audioDevices_->onSetWasMicVolume(tmpVolume);
    }
    void onSetWasMicNoise(int tmpValue) {
        processSettings().audioValuesChanged = true;
        audioDevices_->onSetWasMicNoise(tmpValue);
    }
    void onSetWasMicIndex(int tmpIndex) {
        processSettings().audioValuesChanged = true;
        audioDevices_->onSetWasMicIndex(tmpIndex);
    }
    void refreshMicrophones() { audioDevices_->refreshMicrophones(); }
    void onWriteMicSpeakerSetting() { audioDevices_->onWriteMicSpeakerSetting(); }
    void needUpdate();
    void onlyUpdateUserAvtar(bool useDefaultAvtar) { signIn_->showAvatar(useDefaultAvtar); }
    void onRestartCastDaemon(int type) { casts_->onRestartCastDaemon(type); }
    void refreshLanguage(int index);
    void hideChildWindows() {
        windows_->hideAll();
        page_->hideProgressBar();
    }
    void reattachChildWindowsToMain() { windows_->reattachChildWindowsToMain(previewWindow()); }
    void beginFinalShutdown() { shutdown_->beginFinalShutdown(); }
    void finishShutdown() { shutdown_->finishShutdown(); }
    // Runs now the start-up work kept for after the window's first picture
    // (the drop shadow, the receivers' start with a stored account), in the
    // order it was kept. It runs by itself once the first picture has been
    // drawn, at the first turn of the event loop when the window is not
    // shown, when the window is hidden first, or at the latest
    // kFirstPictureWait after construction.
    void finishStartUp();
    bool startUpFinished() const { return startUpFinished_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    // The system's list of audio outputs changed.
    void onAudioOutputsChanged();

private:
    // The first step of loadPayLoad, run after the first picture: whether
    // the system has a default audio output (and following its changes).
    void checkAudioOutput();
    void finishStartUp(const char* reason);
    // Runs `step` once the first picture is out (at once when it is).
    void afterFirstPicture(std::function<void()> step);
    void applyDropShadow();
    void wireCastSteps();
    void createLocalMediaOpener();
    void startReceivers();
    void setUpInterface();
    void connectHub();
    StagedShutdown* makeShutdown();
    void connectMoreMenuActions();
    void loadSettings();
    void requestSupportContact();
    void startLoopbackCapture();
    void stopMicrophoneBridge();

    MainWindowServices services_;
    // Members in construction order.
    std::unique_ptr<MainForm> form_;
    TrayIcon* tray_ = nullptr;  // child
    QMenu* moreMenu_ = nullptr;
    UpdateManager updateManager_;
    OzraUser user_;
    QNetworkAccessManager networkManager_;
    QMovie* movie_ = nullptr;

    OzraIntermidate* hub_ = nullptr;  // owned; deleted by the accepted close
    // The video road's notifications, forwarded to the hub; installed for
    // the window's lifetime.
    std::unique_ptr<media::MediaNotifier> mediaNotifier_;
    QAction* settingAction_ = nullptr;
    QAction* checkingAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* helpAction_ = nullptr;
    QAction* communicateAction_ = nullptr;
    // The microphone side (child; owns the physical-microphone controller).
    AudioDeviceSettings* audioDevices_ = nullptr;
    std::unique_ptr<ResponderHostControl> responderHost_;
    // The camera and sound nodes in the desktop's device lists (child).
    DeviceNodeHosts* deviceNodes_ = nullptr;
    CastReceiverControl* casts_ = nullptr;         // child of the window
    AppleCableControl* appleCable_ = nullptr;      // child of the window
    LiveStreamWiring* liveStream_ = nullptr;       // child of the window
    AirPlayControl* airPlay_ = nullptr;            // child of the window
    LocalMediaOpener* localMedia_ = nullptr;       // child of the window
    MainPage* page_ = nullptr;                     // child of the window
    SupportContactService* support_ = nullptr;     // child of the window
    SignInFlow* signIn_ = nullptr;                 // child of the window
    AndroidCableControl* androidCable_ = nullptr;  // child of the window
    // Owns the driver-status, update-progress and cast time-out timers.
    UsbDeviceWatch* usbWatch_ = nullptr;  // child of the window

    // Settings, about, support, account and exit windows (child).
    SecondaryWindows* windows_ = nullptr;
    // The login page, update-check window and update dialog (child).
    AccountWindows* accountWindows_ = nullptr;

    std::unique_ptr<SettingsStore> settingsStore_;
    std::unique_ptr<GetAndroidAppUrl> appUrlRequester_;
    NotificationCenter* notifications_ = nullptr;  // child
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    // Cursor position minus the frame's top-left at the last left press.
    QPoint dragOffset_;
    bool shownOnce_ = false;
    // Start-up work kept for after the first picture, and whether it has
    // run (later work runs at once).
    std::vector<std::function<void()>> afterFirstPicture_;
    bool firstPaintSeen_ = false;
    // The page's texts have been set in the language in force.
    bool pageTextsSet_ = false;
    bool startUpFinished_ = false;
    StagedShutdown* shutdown_ = nullptr;  // child
};

}  // namespace shell
