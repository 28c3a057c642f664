#pragma once

#include <memory>

#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSystemTrayIcon>

#include "account/OzraUser.h"
#include "account/UpdateManager.h"
#include "shell/LaunchRequestTarget.h"
#include "shell/hub/TestDialogMsgCode.h"

class AboutWidget;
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
class SettingWidget;
class exitWidget;
class techSupWidget;

namespace platform {
class SecretStore;
}

namespace shell {

class CameraLibraryStarter;
class NotificationCenter;
class SettingsStore;

// What the main window is built on; all owned by the caller and outliving
// the window.
struct MainWindowServices {
    CameraLibraryStarter& cameraLibrary;
    platform::SecretStore& secrets;
    QString settingsFilePath;   // morvane.ini
    QString applicationFolder;  // folder of the executable
};

// The frameless main window and owner of everything that lives as long as
// the process: the event hub, the settings, the tray icon, the sub-windows,
// the preview window, the cable timers and the start-up schedule
// (0 ms support contact, 300 ms camera library and update check, 800 ms
// start-up files, 1000 ms phone-app link). It also runs the staged shutdown:
// stage one hides and waits 3000 ms (a launch request cancels it), stage two
// stops receiving, the final stage waits for the owned threads, saves the
// settings and quits the event loop.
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
    void onSetWasMicVolume(float tmpValue);
    void onSetWasMicNoise(int tmpValue);
    void onSetWasMicIndex(int tmpIndex);
    void refreshMicrophones();
    void onWriteMicSpeakerSetting();
    void needUpdate();
    void onTrayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void onlyUpdateUserAvtar(bool useDefaultAvtar);
    void onRestartCastDaemon(int type);
    void refreshLanguage(int index);
    void beginFinalShutdown();
    void finishShutdown();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpInterface();
    void initTrayIcon();
    void connectMoreMenuActions();
    void loadSettings();
    void requestSupportContact();
    bool waitOwnedThreads();

    struct ShutdownFlags {
        bool requested = false;
        bool started = false;
        bool complete = false;
        bool threadsStoppedOnce = false;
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
    QNetworkAccessManager* accountNetworkManager_ = nullptr;
    QAction* settingAction_ = nullptr;
    QAction* checkingAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* helpAction_ = nullptr;
    QAction* communicateAction_ = nullptr;
    QString networkName_;

    exitWidget* exitWidget_ = nullptr;
    SettingWidget* settingWidget_ = nullptr;
    AboutWidget* aboutWidget_ = nullptr;
    techSupWidget* techSupWidget_ = nullptr;

    std::unique_ptr<SettingsStore> settingsStore_;
    std::unique_ptr<GetAndroidAppUrl> appUrlRequester_;
    NotificationCenter* notifications_ = nullptr;  // child
    QTimer* driverStatusTimer_ = nullptr;
    QTimer* updateProgressTimer_ = nullptr;
    QTimer* castTimeoutTimer_ = nullptr;
    bool audioOutputAvailable_ = false;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    ShutdownFlags shutdown_;
};

}  // namespace shell
