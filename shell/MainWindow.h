#pragma once

#include <functional>
#include <memory>

#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSystemTrayIcon>

#include "account/OzraUser.h"
#include "account/UpdateManager.h"
#include "shell/LaunchRequestTarget.h"
#include "shell/audiodevices/AudioDeviceSettings.h"
#include "shell/hub/TestDialogMsgCode.h"

class AndroidCableControl;
class AppleCableControl;
class CastReceiverControl;
class GetAndroidAppUrl;
class OzraIntermidate;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMovie;
class QProgressBar;
class QPushButton;
class QTimer;
class UsbDeviceWatch;

namespace media {
class MediaNotifier;
}

namespace platform {
class SecretStore;
}

namespace shell {

class CameraLibraryStarter;
class NotificationCenter;
class ResponderHostControl;
class SecondaryWindows;
class SettingsStore;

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
};

// The frameless main window and owner of everything that lives as long as
// the process: the event hub, the settings, the tray icon, the sub-windows,
// the preview window, the cable timers and the start-up schedule
// (0 ms support contact, 300 ms camera library and update check, 800 ms
// start-up files, 1000 ms phone-app link). It also runs the staged shutdown:
// stage one hides and waits 3000 ms (a launch request cancels it), stage two
// sends "QUIT" to the responder host's pipe and stops receiving, the final
// stage stops the microphone bridge and removes the physical-microphone
// controller, waits for the owned threads, stops the responder host (15000
// ms, then termination), saves the settings and quits the event loop.
//
// The microphone side (AudioDeviceSettings) is created with the window,
// before the settings are loaded; it works on the process-wide microphone
// values and the audio players' speaker level, and the stored choice reaches
// the microphone library when a cast starts.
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
    bool shutdownRequested() const override { return shutdown_.requested; }
    bool cancelPendingShutdown() override;
    void trayShowNormal() override;
    void openMultipleFiles(const QStringList& filePaths) override;

    bool shutdownStarted() const { return shutdown_.started; }
    bool shutdownComplete() const { return shutdown_.complete; }
    NotificationCenter& notifications() { return *notifications_; }
    SettingsStore* settingsStore() { return settingsStore_.get(); }
    OzraIntermidate* hub() const { return hub_; }
    AudioDeviceSettings* audioDevices() const { return audioDevices_; }
    ResponderHostControl& responderHost() { return *responderHost_; }
    // The Android Wi-Fi receivers and the discovery beacon (started once a
    // signed-in account is loaded).
    CastReceiverControl* castReceivers() const { return casts_; }
    SecondaryWindows* secondaryWindows() const { return windows_; }
    // The iPhone cable sessions (started per phone through its direct start).
    AppleCableControl* appleCable() const { return appleCable_; }
    // The Android cable sessions.
    AndroidCableControl* androidCable() const { return androidCable_; }
    // The USB device watching (phones found at start-up and on arrival).
    UsbDeviceWatch* usbWatch() const { return usbWatch_; }

    // Starts the responder host on "morvanednsresponder" (or finds it
    // running); the AirPlay receiver starts only after true.
    bool startResponderHost();

    bool startCameraLibraryAndUpdateCheck();
    bool playStartupFiles();

public slots:
    void showOzraWindow();
    void onCloseBtn();
    void onShowQrcode();
    void onUpdateUserBtnAvtar(bool isAvtarEmpty);
    void showSysTray();
    void onCloseWindow();
    void onPopupDialog();
    void onPopupNotification(testDialogMsgCode tmpcode);
    void onLoginSuggestion();
    void onStartAirPlay();
    void onRestartAirPlay();
    void pinTopMainWindow();
    bool uninstallLibUsbWin32Driver();
    void onConnectTargetDevFail(testDialogMsgCode tmpCode);
    void onStartCheckingLibusbK();
    void onChangeAdbStatus();
    void loadPayLoad();
    void onSetWasMicVolume(int tmpValue);
    void onSetWasMicNoise(int tmpValue);
    void onSetWasMicIndex(int tmpIndex);
    void refreshMicrophones();
    void onWriteMicSpeakerSetting();
    void needUpdate();
    void onTrayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void onlyUpdateUserAvtar(bool useDefaultAvtar);
    void onRestartCastDaemon(int type);
    void refreshLanguage(int index);
    // Cast start and end (hub startCastSig / stopCastSig).
    void hideMainWindow();
    void showMainWindow();
    void beginFinalShutdown();
    void finishShutdown();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpInterface();
    void setTexts();
    void initTrayIcon();
    void connectMoreMenuActions();
    void loadSettings();
    void requestSupportContact();
    bool waitOwnedThreads();
    void startLoopbackCapture();
    void stopMicrophoneBridge();

    struct ShutdownFlags {
        bool requested = false;
        bool started = false;
        bool complete = false;
        bool threadsStoppedOnce = false;
        bool responderStoppedOnce = false;
    };

    MainWindowServices services_;
    // Members in construction order.
    QSystemTrayIcon* trayIcon_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QAction* restoreAction_ = nullptr;
    QAction* quitAction_ = nullptr;
    QMenu* moreMenu_ = nullptr;
    UpdateManager updateManager_;
    OzraUser user_;
    QNetworkAccessManager networkManager_;
    QMovie* movie_ = nullptr;
    // Form.
    QFrame* centralFrame_ = nullptr;
    QPushButton* signInButton_ = nullptr;
    QPushButton* userButton_ = nullptr;
    QPushButton* moreButton_ = nullptr;
    QPushButton* minimiseButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    QLabel* supportLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;

    OzraIntermidate* hub_ = nullptr;  // owned; deleted by the accepted close
    // The video road's notifications, forwarded to the hub; installed for
    // the window's lifetime.
    std::unique_ptr<media::MediaNotifier> mediaNotifier_;
    QNetworkAccessManager* accountNetworkManager_ = nullptr;
    QAction* settingAction_ = nullptr;
    QAction* checkingAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* helpAction_ = nullptr;
    QAction* communicateAction_ = nullptr;
    QString networkName_;
    // The microphone side (child; owns the physical-microphone controller).
    AudioDeviceSettings* audioDevices_ = nullptr;
    std::unique_ptr<ResponderHostControl> responderHost_;
    CastReceiverControl* casts_ = nullptr;         // child of the window
    AppleCableControl* appleCable_ = nullptr;      // child of the window
    AndroidCableControl* androidCable_ = nullptr;  // child of the window
    // Owns the driver-status, update-progress and cast time-out timers.
    UsbDeviceWatch* usbWatch_ = nullptr;  // child of the window

    // Settings, about, support, account and exit windows (child).
    SecondaryWindows* windows_ = nullptr;

    std::unique_ptr<SettingsStore> settingsStore_;
    std::unique_ptr<GetAndroidAppUrl> appUrlRequester_;
    NotificationCenter* notifications_ = nullptr;  // child
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    ShutdownFlags shutdown_;
};

}  // namespace shell
