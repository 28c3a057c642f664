#include "shell/MainWindow.h"

#include <chrono>

#include <QAction>
#include <QApplication>
#include <QAudioDevice>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaDevices>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <SDL.h>

#include "account/OzraUser.h"
#include "localmedia/player/LocalPlaybackValues.h"
#include "media/audio/SpeakerLevels.h"
#include "media/camera/CameraLibrary.h"
#include "media/frames/FrameExchange.h"
#include "media/session/MediaNotifier.h"
#include "media/session/SessionFlags.h"
#include "platform/window/WindowLayer.h"
#include "preview/PreviewEnvironment.h"
#include "preview/cameraWidget.h"
#include "receivers/castsource/CastSession.h"
#include "shell/AppConfig.h"
#include "shell/BuildConstants.h"
#include "shell/CameraLibraryStarter.h"
#include "shell/NotificationCenter.h"
#include "shell/SettingsStore.h"
#include "shell/WindowOperations.h"
#include "shell/account/AccountWindows.h"
#include "shell/airplay/AirPlayControl.h"
#include "shell/audiodevices/AudioDeviceSettings.h"
#include "shell/cables/AndroidCableControl.h"
#include "shell/cables/AppleCableControl.h"
#include "shell/casts/CastReceiverControl.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/livestream/LiveStreamWiring.h"
#include "shell/localmedia/LocalMediaOpener.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/mainwindow/MainPage.h"
#include "shell/preview/PreviewWiring.h"
#include "shell/responder/ResponderHostControl.h"
#include "shell/secondary/SecondaryWindows.h"
#include "shell/service/RequestSigner.h"
#include "shell/shutdown/StagedShutdown.h"
#include "shell/signin/SignInFlow.h"
#include "shell/support/HelpPage.h"
#include "shell/support/SupportContactService.h"
#include "shell/tray/TrayIcon.h"
#include "shell/usbwatch/UsbDeviceWatch.h"
#include "ui/account/qrcodewidget.h"
#include "ui/account/updatewidget.h"
#include "ui/dialogs/exitWidget.h"
#include "ui/kit/ClickableWidget.h"
#include "ui/kit/roundbutton.h"
#include "ui/panels/GetAndroidAppUrl.h"
#include "ui/panels/UserInfoWidget.h"
#include "ui/panels/techSupWidget.h"
#include "ui/settings/SettingWidget.h"

namespace shell {
namespace {

using namespace std::chrono_literals;

constexpr auto kResponderQuitPipeWait = 1200ms;
constexpr auto kResponderStopWait = 15000ms;
// The start-up work kept for after the first picture waits no longer than
// this for it (a window on another desktop may not be drawn at once).
constexpr auto kFirstPictureWait = 500ms;

}  // namespace

MainWindow::MainWindow(const MainWindowServices& services, QWidget* parent)
    : QMainWindow(parent),
      services_(services),
      form_(std::make_unique<MainForm>()),
      tray_(new TrayIcon(this)),
      moreMenu_(new QMenu(this)),
      movie_(new QMovie(this)),
      responderHost_(std::make_unique<ResponderHostControl>(
          QDir::toNativeSeparators(services.applicationFolder).toStdString())) {
    deviceNodes_ = new DeviceNodeHosts(services.applicationFolder, this);
    shutdown_ = makeShutdown();
    // The device node hosts end on their own time (stop() does not wait):
    // the final stage waits for them.
    shutdown_->addWaiter(QStringLiteral("the device node hosts"),
                         [this] { return deviceNodes_->running(); });
    connect(deviceNodes_, &DeviceNodeHosts::stopped, shutdown_, &StagedShutdown::finishShutdown);
    notifications_ = new NotificationCenter(
        *this, [this] { return shutdown_->requested(); }, this);
    form_->setupForm(this);

    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (focused != nullptr && notifications_ != nullptr && notifications_->queuedCount() > 0) {
            QTimer::singleShot(0, notifications_, &NotificationCenter::showNextNotification);
        }
    });

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The shadow's blur is the costliest part of the first picture: the
    // frame is drawn first and the shadow comes with the next picture.
    afterFirstPicture([this] { applyDropShadow(); });

    hub_ = new OzraIntermidate();
    setOzraHub(hub_);
    // The video road's frame buffers and its notifications; the notifier must
    // be installed before the preview window builds the cast view.
    media::allocateGlobalFrameBuffers();
    mediaNotifier_ = std::make_unique<media::MediaNotifier>();
    media::MediaNotifier::install(mediaNotifier_.get());
    connect(mediaNotifier_.get(), &media::MediaNotifier::renderAppleVideoSig, hub_,
            &OzraIntermidate::renderAppleVideoSig);
    connect(mediaNotifier_.get(), &media::MediaNotifier::update169LabelSig, hub_,
            &OzraIntermidate::update169LabelSig);
    connect(mediaNotifier_.get(), &media::MediaNotifier::onDefaultUltrRes, hub_,
            &OzraIntermidate::onDefaultUltrRes);
    connect(mediaNotifier_.get(), &media::MediaNotifier::stopCastSig, hub_,
            &OzraIntermidate::stopCastSig);
    connect(mediaNotifier_.get(), &media::MediaNotifier::changeWindowSizeSig, hub_,
            &OzraIntermidate::changeWindowSizeSig);
    casts_ = new CastReceiverControl(hub_, this);
    liveStream_ = new LiveStreamWiring(hub_, this);
    liveStream_->setChosenMicrophone([this] {
        const int index = processSettings().micIndex;
        const QStringList ids =
            audioDevices_ != nullptr ? audioDevices_->microphoneIds() : QStringList{};
        return index >= 0 && index < ids.size() ? ids[index].toStdWString() : std::wstring();
    });
    casts_->setPorts({appConfig().androidVideoPort, appConfig().androidAudioPort,
                      CastReceiverControl::Ports{}.ssdp, appConfig().discoveryHttpPort});
    casts_->setDiscoveryEnabled(appConfig().discoveryEnabled);
    appleCable_ = new AppleCableControl(hub_, this);
    if (!appConfig().appleCableCompanion.isEmpty()) {
        appleCable_->setCompanionProgram(
            QDir(services.applicationFolder).absoluteFilePath(appConfig().appleCableCompanion));
    }
    shutdown_->addWaiter(QStringLiteral("the iPhone cable session"),
                         [this] { return appleCable_->threadRunning(); });
    airPlay_ = new AirPlayControl(
        hub_, {[this] { return startResponderHost(); }, [] { return shutdownInProgress(); }}, this);
    airPlay_->setPorts({appConfig().airplayMirrorPort, appConfig().airplayServerPort,
                        appConfig().airplayTimingPort, appConfig().airplayAudioControlPort,
                        appConfig().airplayAudioDataPort});
    airplay::airplay_set_idle_timeout_ms(appConfig().airplayIdleSeconds * 1000);
    shutdown_->addWaiter(QStringLiteral("the AirPlay thread"),
                         [this] { return airPlay_->runningThread() != nullptr; });
    casts_->setFrameRateThreadStarter(
        [this] { startPreviewFrameRateThread(casts_->appQuitting(), this); });
    wireCastSteps();
    androidCable_ = new AndroidCableControl(hub_, this);
    androidCable_->setPreviewVisible([] {
        const cameraWidget* preview = previewWindow();
        return preview != nullptr && preview->isVisible();
    });
    shutdown_->addWaiter(QStringLiteral("the Android cable session"),
                         [this] { return androidCable_->threadRunning(); });
    usbWatch_ = new UsbDeviceWatch(hub_, *appleCable_, *androidCable_, this);
    usbWatch_->setProgressDisplay({[this] { form_->progressBar->show(); },
                                   [this] { page_->progressStep(); },
                                   [this] { page_->resetProgress(); }});
    usbWatch_->setWaitHint(
        {[this] { page_->startFirstCastHint(); }, [this] { page_->stopFirstCastHint(); }});
    connect(usbWatch_, &UsbDeviceWatch::popupNoticeWithValues, this,
            [this](testDialogMsgCode code, const QStringList& values) {
                notifications_->onPopupNotification(code, values);
            });

    settingAction_ = new QAction();
    checkingAction_ = new QAction();
    aboutAction_ = new QAction();
    helpAction_ = new QAction();
    communicateAction_ = new QAction();
    for (QAction* action :
         {settingAction_, checkingAction_, aboutAction_, helpAction_, communicateAction_}) {
        action->setParent(moreMenu_);
    }
    page_ = new MainPage(*form_, *this, MainPage::systemNetworkIdentity(), this);
    page_->setMenuActions(
        {settingAction_, checkingAction_, aboutAction_, communicateAction_, helpAction_});
    SignInFlow::Hooks signInHooks;
    signInHooks.loadAccountPanel = [this](bool useDefault) { windows_->loadUserInfo(useDefault); };
    signInHooks.closeSignInWindow = [this] {
        qrcodewidget* page = accountWindows_ != nullptr ? accountWindows_->builtSignIn() : nullptr;
        if (page != nullptr && page->isVisible()) {
            qInfo().noquote() << "[shell/account] account arrived: closing the sign-in window";
            page->onCloseBtn();
        }
    };
    signInHooks.removeStoredAccount = [this] {
        if (settingsStore_) {
            settingsStore_->removeUserInfo();
        }
    };
    // With a stored account the receivers start once the window's first
    // picture is out; after a sign-in at once.
    signInHooks.startReceivers = [this] {
        afterFirstPicture([this] {
            if (!shutdown_->requested()) {
                startReceivers();
            }
        });
    };
    signInHooks.stopReceivers = [this] { casts_->stopAllCasts(); };
    signInHooks.offerSuggestion = [this] { onLoginSuggestion(); };
    signIn_ = new SignInFlow(user_, *page_, std::move(signInHooks),
                             services.loginSuggestionTimers ? services.loginSuggestionTimers
                                                            : LoginSuggestion::qtTimers(),
                             this);

    createLocalMediaOpener();
    startLoopbackCapture();

    qDebug() << "主界面加载完成";
    form_->progressBar->setTextVisible(true);
    form_->progressBar->hide();

    connect(hub_, &OzraIntermidate::pinTopMainWindowSig, this, &MainWindow::pinTopMainWindow);
    connect(hub_, &OzraIntermidate::signalLanguageChanged, this, &MainWindow::refreshLanguage);

    loadPayLoad();

    // A window that is not shown when the event loop first turns (start-up
    // files, tests) has no first picture to wait for.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible()) {
            finishStartUp("the window is not shown");
        }
    });
    QTimer::singleShot(kFirstPictureWait, this,
                       [this] { finishStartUp("no picture within the wait"); });
}

void MainWindow::afterFirstPicture(std::function<void()> step) {
    if (startUpFinished_) {
        step();
        return;
    }
    afterFirstPicture_.push_back(std::move(step));
}

void MainWindow::finishStartUp() {
    finishStartUp("needed now");
}

void MainWindow::finishStartUp(const char* reason) {
    if (startUpFinished_) {
        return;
    }
    startUpFinished_ = true;
    std::vector<std::function<void()>> steps;
    steps.swap(afterFirstPicture_);
    qInfo().noquote() << QStringLiteral("[shell/startup] after the first picture (%1): %2 steps")
                             .arg(QLatin1String(reason))
                             .arg(steps.size());
    for (const std::function<void()>& step : steps) {
        step();
    }
}

void MainWindow::applyDropShadow() {
    auto* shadow = new QGraphicsDropShadowEffect(form_->widget_4);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 0);
    shadow->setColor(Qt::gray);
    form_->widget_4->setGraphicsEffect(shadow);
}

MainWindow::~MainWindow() {
    qDebug() << "~MainWindow called";
    stopMicrophoneBridge();
    // Its loop ends on the stop flag, not on the thread's quit.
    androidCable_->stopAndroidUsbThread();
    shutdown_->waitOwnedThreadsBeforeDestroy();
    if (cameraWidget* preview = previewWindow()) {
        reattachChildWindowsToMain();
        setPreviewWindow(nullptr);
        delete preview;
    }
    // The microphone lists it names go with this window.
    preview::setPreviewEnvironment(preview::PreviewEnvironment{});
    media::MediaNotifier::install(nullptr);
    if (settingsStore_ && appSettings() == &settingsStore_->settings()) {
        appSettings() = nullptr;
    }
    if (hub_ != nullptr) {
        setOzraHub(nullptr);
        delete hub_;
        hub_ = nullptr;
    }
}

void MainWindow::wireCastSteps() {
    // Steps 1-2 of every enable: the signed-in account saved, its avatar
    // asked for.
    casts_->setAccountStep([this] {
        if (settingsStore_) {
            settingsStore_->writeUserInfo();
        }
        user_.downloadAvatar();
    });
    // Plug and unplug notices come first: a phone plugged in while the
    // receivers start is seen (the scan after the start lists the others).
    casts_->addStartStep(QStringLiteral("device-notifications"),
                         [this] { usbWatch_->startNotifications(); });
    // The window gives way to the preview during a cast and comes back at
    // its end (linked in loadPayLoad) until the receivers stop.
    casts_->addStopStep(
        QStringLiteral("window-links"), CastReceiverControl::StopStage::BeforeReceivers, [this] {
            disconnect(hub_, &OzraIntermidate::startCastSig, this, &MainWindow::hideMainWindow);
            disconnect(hub_, &OzraIntermidate::stopCastSig, this, &MainWindow::showMainWindow);
        });
    // The discovery beacon says goodbye on the network before the program
    // ends: the final stage waits for its thread.
    shutdown_->addWaiter(QStringLiteral("the discovery beacon"), [this] {
        return casts_->ssdpThread() != nullptr && casts_->ssdpThread()->isRunning();
    });
    casts_->addStopStep(QStringLiteral("discovery-beacon"),
                        CastReceiverControl::StopStage::AfterReceivers, [this] {
                            if (QThread* beacon = casts_->ssdpThread()) {
                                connect(beacon, &QThread::finished, shutdown_,
                                        &StagedShutdown::finishShutdown, Qt::UniqueConnection);
                            }
                        });
    casts_->addStopStep(QStringLiteral("login-suggestion"),
                        CastReceiverControl::StopStage::AfterReceivers,
                        [this] { signIn_->suggestion().stop(); });
    // The AirPlay worker: its thread's end re-enters the final stage.
    casts_->addStopStep(QStringLiteral("airplay"), CastReceiverControl::StopStage::AfterReceivers,
                        [this] {
                            if (QThread* thread = airPlay_->runningThread()) {
                                connect(thread, &QThread::finished, shutdown_,
                                        &StagedShutdown::finishShutdown, Qt::QueuedConnection);
                            }
                            airPlay_->stopForShutdown();
                        });
    // Every source's share of the cast-state reset.
    casts_->addResetStep(QStringLiteral("airplay"), [] { AirPlayControl::resetCastState(); });
    casts_->addResetStep(QStringLiteral("apple-cable"),
                         [] { AppleCableControl::resetCastState(); });
    casts_->addResetStep(QStringLiteral("local-media"),
                         [] { localmedia::resetLocalPlaybackValuesForCast(); });
    casts_->addResetStep(QStringLiteral("preview"), [] { resetPreviewCastState(); });
    casts_->addResetStep(QStringLiteral("usb-watch"), [this] { usbWatch_->resetCastState(); });
}

void MainWindow::createLocalMediaOpener() {
    LocalMediaOpener::Window localMediaWindow;
    localMediaWindow.dialogParent = this;
    localMediaWindow.notify = [this](int code) {
        onPopupNotification(static_cast<testDialogMsgCode>(code));
    };
    localMediaWindow.setOpenControlEnabled = [this](bool enabled) {
        form_->browseLocalFileWidget->setEnabled(enabled);
    };
    localMediaWindow.resetCastState = [this] {
        casts_->setResolutionSetting(processSettings().resolutionSetting);
        casts_->resetCastState();
    };
    localMediaWindow.showMainWindow = [this] { showOzraWindow(); };
    localMediaWindow.anyWindowVisible = [this] {
        const cameraWidget* preview = previewWindow();
        return isVisible() || (preview != nullptr && preview->isVisible());
    };
    localMedia_ = new LocalMediaOpener(std::move(localMediaWindow), hub_, this);
}

void MainWindow::setUpInterface() {
    windows_ = new SecondaryWindows(*this, user_, this);
    page_->setUp();
    connect(page_, &MainPage::supportRequested, this, &MainWindow::onUserCommunicateClicked);
    connect(page_, &MainPage::helpRequested, this, &MainWindow::onHelpClicked);
    connect(page_, &MainPage::aboutRequested, this, &MainWindow::onAboutAction);
    connect(page_, &MainPage::openLocalFileRequested, this, &MainWindow::onOpenLocalFile);
    // The page's texts come with the language the settings load applies
    // (refreshLanguage); loadPayLoad sets them when it applies none.
}

void MainWindow::connectMoreMenuActions() {
    connect(settingAction_, &QAction::triggered, this, &MainWindow::onSettingAction);
    connect(checkingAction_, &QAction::triggered, this, &MainWindow::onCheckingAction);
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::onAboutAction);
    connect(helpAction_, &QAction::triggered, this, &MainWindow::onHelpClicked);
    connect(communicateAction_, &QAction::triggered, this, &MainWindow::onUserCommunicateClicked);
    moreMenu_->addAction(settingAction_);
    moreMenu_->addAction(checkingAction_);
    moreMenu_->addAction(aboutAction_);
    moreMenu_->addAction(communicateAction_);
    moreMenu_->addAction(helpAction_);
    form_->settingBtn->setMenu(moreMenu_);
}

void MainWindow::loadPayLoad() {
    media::SpeakerLevels& speaker = media::processSpeakerLevels();
    // The speaker starts unmuted; its level comes from the settings below.
    speaker.muted.store(false);
    // The sound system (and the libraries that reach it) is asked once the
    // first picture is out: the audio output matters from the first cast
    // on, which the receivers' start (a later step) makes possible.
    afterFirstPicture([this] { checkAudioOutput(); });

    qDebug() << "开始准备投屏窗口...";
    // Hidden until a cast starts: built once the main window's first picture
    // is out, before the receivers start.
    afterFirstPicture([this] {
        if (previewWindow() == nullptr) {
            auto* preview = new cameraWidget();
            setPreviewWindow(preview);
            preview->hide();
        }
        qDebug() << "投屏窗口准备完成";
    });

    tray_->init();
    connect(tray_, &TrayIcon::restoreRequested, this, &MainWindow::trayShowNormal);
    connect(tray_, &TrayIcon::quitRequested, this, &MainWindow::onCloseWindow);
    setUpInterface();
    windows_->setOfficialSiteUrl(appConfig().webSiteOrigin);
    AccountWindows::Hooks accountHooks;
    accountHooks.workingWindow = [this]() -> QWidget* {
        cameraWidget* preview = previewWindow();
        return preview != nullptr && preview->isVisible() ? static_cast<QWidget*>(preview)
                                                          : static_cast<QWidget*>(this);
    };
    accountHooks.responderHostPid = [this] { return responderHost_->trackedResponderHostPid(); };
    accountHooks.applicationFolder = services_.applicationFolder;
    accountWindows_ = new AccountWindows(*this, *windows_, user_, updateManager_, appConfig(),
                                         std::move(accountHooks), this);
    connect(accountWindows_, &AccountWindows::checkUdtStartDownloadingSig, this,
            &MainWindow::onCheckUdtStartDownloading);
    windows_->bindSettings(SettingsWindowStore{
        [this] { return settingsStore_ && settingsStore_->writeSettingsWindowSave(); },
        [this](bool microphoneExists) {
            if (settingsStore_) {
                settingsStore_->writeSettingsWindowReset(microphoneExists);
            }
        },
        [this](int index) { return settingsStore_ && settingsStore_->writeLanguage(index); },
        [this] { return audioDevices_->microphoneNames(); }});
    connectMoreMenuActions();
    loadSettings();
    if (!pageTextsSet_) {
        page_->refreshLanguage();
    }

    SupportContactService::Hooks supportHooks;
    supportHooks.storeEmail = [this](const QString& email) {
        if (settingsStore_) {
            settingsStore_->writeTechSupportEmail(email);
        }
    };
    supportHooks.refreshSupportWindow = [this] {
        if (techSupWidget* panel = windows_->builtSupport()) {
            panel->onUpdateWhatsAppEmail();
        }
    };
    supportHooks.notify = [this](testDialogMsgCode code) { onPopupNotification(code); };
    support_ = new SupportContactService(
        AccountServiceRequests(appConfig().accountServiceBaseUrl, appConfig().requestSigningSuffix),
        QFileInfo(services_.settingsFilePath).absolutePath(),
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation), std::move(supportHooks),
        this);
    support_->loadCachedSupportContact(settingsStore_ ? settingsStore_->readTechSupportEmail()
                                                      : QString());

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        screenWidth_ = screen->geometry().width();
        screenHeight_ = screen->geometry().height();
    } else {
        onPopupNotification(kMsgNoScreenSize);
    }
    qDebug() << "用户配置加载完成";

    connect(form_->closeBtn, &QPushButton::clicked, this, &MainWindow::onCloseBtn);
    connect(form_->notloginBtn, &QPushButton::clicked, this, &MainWindow::onShowQrcode);
    connect(form_->userBtn, &QPushButton::clicked, this, &MainWindow::onShowPersonalWidget);
    connect(form_->minBtn, &QPushButton::clicked, this, &QWidget::showMinimized);

    connect(hub_, &OzraIntermidate::showQrcodeSig, this, &MainWindow::onShowQrcode);
    connect(hub_, &OzraIntermidate::showSysTraySig, this, &MainWindow::showSysTray);
    connect(hub_, &OzraIntermidate::closeMainWindowSig, this, &MainWindow::onCloseWindow);
    connect(hub_, &OzraIntermidate::loginSuggestionsig, this, &MainWindow::onLoginSuggestion);
    connect(hub_, &OzraIntermidate::startAirPlaySig, this, &MainWindow::onStartAirPlay);
    connect(hub_, &OzraIntermidate::restartAirPlaySig, this, &MainWindow::onRestartAirPlay);
    connect(hub_, &OzraIntermidate::uninstallLibusbwin32Sig, this,
            &MainWindow::uninstallLibUsbWin32Driver);
    connect(hub_, &OzraIntermidate::connectTargetUsbFailSig, this,
            &MainWindow::onConnectTargetDevFail);
    connect(hub_, &OzraIntermidate::restartCastDaemonSig, this, &MainWindow::onRestartCastDaemon);
    connect(hub_, &OzraIntermidate::startCheckingLibusbKSig, this,
            &MainWindow::onStartCheckingLibusbK);
    connect(hub_, &OzraIntermidate::changeAdbStatusSig, this, &MainWindow::onChangeAdbStatus);
    connect(hub_, &OzraIntermidate::popupDialogConfirmCloseCastSig, this,
            &MainWindow::onPopupDialog);
    connect(hub_, &OzraIntermidate::popupNotificationSig, this, &MainWindow::onPopupNotification);
    connect(hub_, &OzraIntermidate::writeMicSpeakerSettingSig, this,
            &MainWindow::onWriteMicSpeakerSetting);
    connect(hub_, &OzraIntermidate::setWasMicVolumeSig, this, &MainWindow::onSetWasMicVolume);
    connect(hub_, &OzraIntermidate::setWasMicIndexSig, this, &MainWindow::onSetWasMicIndex);
    connect(hub_, &OzraIntermidate::refreshMicrophonesRequestedSig, this,
            &MainWindow::refreshMicrophones);
    connect(hub_, &OzraIntermidate::setWasMicNoiseSig, this, &MainWindow::onSetWasMicNoise);
    // Cast start and end move the window and the microphone feed; a cast
    // can start before any account is loaded (an AirPlay restart).
    connect(hub_, &OzraIntermidate::startCastSig, this, &MainWindow::hideMainWindow,
            Qt::UniqueConnection);
    connect(hub_, &OzraIntermidate::stopCastSig, this, &MainWindow::showMainWindow,
            Qt::UniqueConnection);
    // The driver-status, update-progress and cast time-out timers are the
    // USB device watching's (usbWatch_).

    GetAndroidAppUrl::Service appUrlService;
    if (appConfig().accountServiceConfigured()) {
        appUrlService.baseUrl = appConfig().accountServiceBaseUrl;
        appUrlService.sign = [](const QMap<QString, QString>& parameters) {
            return signRequestParameters(parameters, appConfig().requestSigningSuffix);
        };
    }
    appUrlRequester_ = std::make_unique<GetAndroidAppUrl>(std::move(appUrlService));

    QTimer::singleShot(0, this, [this] {
        qInfo().noquote() << "[shell/startup] 0 ms: support-contact request";
        requestSupportContact();
    });
    QTimer::singleShot(300, this, [this] {
        qInfo().noquote() << "[shell/startup] 300 ms: camera library and update check";
        startCameraLibraryAndUpdateCheck();
    });
    QTimer::singleShot(800, this, [this] {
        qInfo().noquote() << "[shell/startup] 800 ms: start-up files";
        playStartupFiles();
    });
    GetAndroidAppUrl* requester = appUrlRequester_.get();
    QTimer::singleShot(1000, requester, [requester] {
        qInfo().noquote() << "[shell/startup] 1000 ms: phone-app link request";
        requester->requestAppUrl();
    });
    qDebug() << "虚拟相机加载完成";
}

void MainWindow::checkAudioOutput() {
    qDebug() << "开始检测音视频驱动...";
    media::SpeakerLevels& speaker = media::processSpeakerLevels();
    if (qEnvironmentVariableIsSet("SDL_AUDIODRIVER") &&
        qEnvironmentVariable("SDL_AUDIODRIVER") != QLatin1String("dummy")) {
        // An explicitly chosen sound driver (a file, a network sink) is an
        // output even where the system lists no speaker.
        qInfo().noquote() << "[shell/audio] sound output through the chosen driver"
                          << qEnvironmentVariable("SDL_AUDIODRIVER");
        speaker.outputAvailable.store(true);
    } else {
        // SDL keeps the system's own sound driver (not its dummy one): with
        // no speaker now the cast's sound still reaches the PCM hub, and a
        // speaker plugged in later is played on (the cast audio tries its
        // device again; this follows the system's list).
        const bool available = !QMediaDevices::defaultAudioOutput().isNull();
        speaker.outputAvailable.store(available);
        if (!available) {
            onPopupNotification(kMsgNoAudioOutput);
        }
        // By the signal's name: Qt Multimedia is bound on first use, and
        // the program refers to none of its data (platform/lazylib).
        auto* outputs = new QMediaDevices(this);
        connect(outputs, SIGNAL(audioOutputsChanged()), this, SLOT(onAudioOutputsChanged()));
    }
    qDebug() << "检测音视频驱动完成";
}

void MainWindow::onAudioOutputsChanged() {
    const bool now = !QMediaDevices::defaultAudioOutput().isNull();
    if (media::processSpeakerLevels().outputAvailable.exchange(now) != now) {
        qInfo().noquote() << "[shell/audio] sound output" << (now ? "appeared" : "gone");
    }
}

void MainWindow::loadSettings() {
    connect(&user_, &OzraUser::userExpiredSig, this, &MainWindow::userExpire);
    connect(&user_, &OzraUser::updateUsberBtnAvtarSig, this, &MainWindow::onUpdateUserBtnAvtar);
    connect(&user_, &OzraUser::onlyUpdateUserAvtarSig, this, &MainWindow::onlyUpdateUserAvtar);
    user_.setAvatarCacheFolder(
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .filePath(QStringLiteral("avatar-cache")));

    settingsStore_ = std::make_unique<SettingsStore>(services_.settingsFilePath, processSettings(),
                                                     media::processSpeakerLevels(),
                                                     signedInAccount(), services_.secrets);
    const SettingsStore::LoadResult loaded = settingsStore_->load();
    appSettings() = &settingsStore_->settings();
    // The camera switch starts as the stored default ("vcamDefaultStatus").
    media::virtualCameraEnabled.store(processSettings().virtualCameraEnabled.load());
    bool storedAccount = false;
    if (!loaded.fileExisted || !loaded.readable) {
        emit hub_->getDefaultLangSig(0);
    } else {
        if (loaded.formatLoaded) {
            pinTopMainWindow();
        }
        if (loaded.cacheLoaded) {
            emit hub_->getDefaultLangSig(loaded.languageIndex);
            qDebug() << "当前语言索引指数：" << loaded.languageIndex;
        } else {
            emit hub_->getDefaultLangSig(0);
        }
        storedAccount = loaded.accountFound;
    }
    signIn_->startUp(storedAccount);
}

void MainWindow::requestSupportContact() {
    support_->requestSupportContact(signedInAccount().token);
}

bool MainWindow::startCameraLibraryAndUpdateCheck() {
    // The preview window this step updates, and the receivers' start, come
    // first, as without the wait for the first picture.
    finishStartUp();
    connect(&updateManager_, &UpdateManager::startDownloadSig, this, &MainWindow::needUpdate,
            Qt::UniqueConnection);
    updateManager_.checkUpdate();
    // SDL would otherwise take over SIGINT and SIGTERM and turn them into
    // quit events nobody reads, leaving the program unstoppable by signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0) {
        qWarning().noquote() << "[shell/startup] SDL could not be initialised:" << SDL_GetError();
        onPopupNotification(kMsgAudioVideoInitFailed);
        return false;
    }
    services_.cameraLibrary.initVirtualCameraLibrary(
        QDir(services_.applicationFolder).filePath(QLatin1String(kPortraitPlaceholderImage)));
    // With the camera registered, its node and the sound nodes can follow.
    deviceNodes_->start();
    // The preview window brings the library's output in line with the
    // camera switch.
    if (hub_ != nullptr) {
        emit hub_->updateVcamStatusLabelSig();
    }
    return true;
}

bool MainWindow::playStartupFiles() {
    finishStartUp();
    return localMedia_->playStartupFiles();
}

void MainWindow::openStartupFiles(const QStringList& filePaths) {
    // The files play in the preview window; the main window stays hidden.
    finishStartUp();
    localMedia_->openStartupFiles(filePaths);
}

void MainWindow::showOzraWindow() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        bringWindowToFront(modal);
        return;
    }
    if (isMinimized()) {
        showNormal();
    }
    qDebug() << "BOOT: before show";
    show();
    qDebug() << "BOOT: after show";
    raise();
    activateWindow();
}

void MainWindow::trayShowNormal() {
    cameraWidget* preview = previewWindow();
    QWidget* target =
        (preview != nullptr && preview->isVisible()) ? static_cast<QWidget*>(preview) : this;
    if (windows_->bringDialogOrChildToFront(target)) {
        return;
    }
    qInfo().noquote() << "[shell/window] bringing" << target->metaObject()->className()
                      << "to the front";
    if (target == this) {
        showOzraWindow();
    } else {
        bringWindowToFront(target);
    }
}

void MainWindow::openMultipleFiles(const QStringList& filePaths) {
    finishStartUp();
    localMedia_->openMultipleFiles(filePaths);
    // The launch that handed the files over has ended; this program's
    // window answers it.
    trayShowNormal();
}

// The choose-from-computer panel; the local-media opener takes it from here.
void MainWindow::onOpenLocalFile() {
    localMedia_->onOpenLocalFile();
}

void MainWindow::onShowQrcode() {
    page_->hideProgressBar();
    accountWindows_->showSignIn();
}

void MainWindow::startReceivers() {
    // A phone may connect before the 300 ms start-up step initialises SDL:
    // the cast sound needs the audio subsystem from the first session on.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        qWarning().noquote() << "[shell/audio] SDL audio could not be initialised:"
                             << SDL_GetError();
    }
    casts_->setResolutionSetting(processSettings().resolutionSetting);
    casts_->enableAllCasts();
    usbWatch_->enumAllUsbDevices();
}

void MainWindow::showSysTray() {
    if (tray_->showInTray()) {
        hide();
        return;
    }
    // No tray to come back from: the task bar keeps the way back.
    qInfo().noquote() << "[shell/window] no system tray: minimised to the task bar";
    showMinimized();
}

void MainWindow::onStartAirPlay() {
    airPlay_->onStartAirPlay();
}

void MainWindow::onRestartAirPlay() {
    // A cast may follow: the preview window and the receivers come first.
    finishStartUp();
    airPlay_->onRestartAirPlay();
}

void MainWindow::pinTopMainWindow() {
    platform::windowLayer().setKeptOnTop(*this, processSettings().keepOnTop);
}

bool MainWindow::uninstallLibUsbWin32Driver() {
    return false;
}

void MainWindow::onConnectTargetDevFail(testDialogMsgCode tmpCode) {
    usbWatch_->onConnectTargetDevFail(tmpCode);
}

void MainWindow::onStartCheckingLibusbK() {
    usbWatch_->onStartCheckingLibusbK();
}

void MainWindow::onChangeAdbStatus() {
    usbWatch_->onChangeAdbStatus();
}

// Child windows, the page and the account --------------------------------------

void MainWindow::onCheckingAction() {
    page_->hideProgressBar();
    accountWindows_->showUpdateCheck();
}

void MainWindow::onCheckUdtStartDownloading() {
    page_->hideProgressBar();
    accountWindows_->offerManualUpdate();
}

QString MainWindow::onLoadCurLanguagePrivacy() const {
    return helpPageUrl(appConfig().webSiteOrigin, webLanguageCode()).toString();
}

void MainWindow::onHelpClicked() {
    openHelpPage(appConfig().webSiteOrigin, webLanguageCode(), services_.openUrl);
}

// The frameless window is dragged by any part of it that a child widget
// does not take for itself.
void MainWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QMainWindow::mousePressEvent(event);
        return;
    }
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QMainWindow::mouseMoveEvent(event);
        return;
    }
    move(event->globalPosition().toPoint() - dragOffset_);
    event->accept();
}

// The space key would otherwise press whichever button has the focus.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        qDebug() << "拦截空格键，不再传递";
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (!firstPaintSeen_) {
        firstPaintSeen_ = true;
        // Queued: the picture reaches the screen before the kept work runs.
        QTimer::singleShot(0, this, [this] { finishStartUp("drawn"); });
    }
}

void MainWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // Hidden before its first picture (to the tray, a cast): nothing to wait
    // for.
    finishStartUp("hidden");
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        qInfo().noquote() << "[shell/window] main window shown";
    }
}

// Audio devices and microphone settings ---------------------------------------

void MainWindow::startLoopbackCapture() {
    AudioDeviceSettings::Dependencies deps;
    if (services_.audioDevices) {
        deps = services_.audioDevices();
    }
    // One variable per value: the settings file, the settings and preview
    // windows and the microphone side all work on the process-wide values.
    SettingsValues& values = processSettings();
    deps.micIndex = &values.micIndex;
    deps.micVolume = &values.micVolume;
    deps.noiseVolume = &values.noiseVolume;
    deps.audioSceneMode = &values.audioSceneMode;
    deps.speakerVolume = &values.speakerVolume;
    if (!deps.setLiveStreamMicrophone) {
        deps.setLiveStreamMicrophone = LiveStreamWiring::microphoneSetter();
    }
    // The writer runs only between the settings load and the final shutdown,
    // while the settings object exists.
    deps.writeSetting = [](const QString& key, int value) {
        if (QSettings* settings = appSettings()) {
            settings->setValue(key, value);
        }
    };
    deps.syncSettings = [] {
        if (QSettings* settings = appSettings()) {
            settings->sync();
        }
    };
    audioDevices_ = new AudioDeviceSettings(std::move(deps), this);
    installPreviewEnvironment(*audioDevices_);
    connect(audioDevices_, &AudioDeviceSettings::microphoneListRefreshed, hub_,
            &OzraIntermidate::microphoneListRefreshedSig);
    audioDevices_->createController();
    // The controller's first call loads the microphone library (and with it
    // the media libraries it is built on), and the list asks the sound
    // system: both follow the first picture, and the stored microphone
    // choice is checked against the list then (the start-up share of the
    // settings window's loadConfigInfo), before the preview window and the
    // receivers that use it.
    afterFirstPicture([this] {
        audioDevices_->startController();
        windows_->loadSettingsValues();
    });
}

void MainWindow::hideMainWindow() {
    // A cast start that arrives while the program stops must not undo the
    // stop requests or start the microphone feed again.
    if (shutdownInProgress()) {
        return;
    }
    // A cast that starts before the first picture needs its preview window.
    finishStartUp();
    receivers::castStopRequested.store(false, std::memory_order_release);
    usbWatch_->onCastStarted();
    page_->stopFirstCastHint();
    if (hub_ != nullptr) {
        const SettingsValues& values = processSettings();
        emit hub_->initMicParametersSig(values.micIndex, values.micVolume, values.noiseVolume);
    }
    if (cameraWidget* preview = previewWindow()) {
        preview->show();
    }
    hideProgressBar();
    // The child windows the main window owns go with it.
    windows_->hideOwnedByMainWindow();
    hide();
    page_->stopWaitingAnimation();
    audioDevices_->startSourcePcmToVirtualMic();
    qInfo().noquote()
        << "[shell/window] cast started: the preview window takes the main window's place";
}

void MainWindow::showMainWindow() {
    media::Morvane_setVcamOn(false);
    // A fresh, hidden preview window for the next cast. The old one may be
    // the sender of this cast end, so it goes once control has left it.
    cameraWidget* old = previewWindow();
    if (old != nullptr) {
        reattachChildWindowsToMain();
        setPreviewWindow(nullptr);
        old->hide();
        old->deleteLater();
    }
    casts_->returnCastMemoryAfter(old);
    auto* preview = new cameraWidget();
    setPreviewWindow(preview);
    preview->hide();
    if (!shutdown_->requested()) {
        show();
    }
    casts_->setResolutionSetting(processSettings().resolutionSetting);
    casts_->resetCastState();
    page_->startWaitingAnimation();
    audioDevices_->stopSourcePcmToVirtualMic();
    if (audioDevices_->loopbackCapture() != nullptr) {
        qInfo() << "直播/通话已停止";
    }
}

void MainWindow::stopMicrophoneBridge() {
    if (audioDevices_ != nullptr) {
        audioDevices_->shutdown();
    }
}

// Responder host ----------------------------------------------------------------

bool MainWindow::startResponderHost() {
    return responderHost_->StartResponderHost(kResponderPipeName);
}

void MainWindow::needUpdate() {
    page_->hideProgressBar();
    accountWindows_->offerAutomaticUpdate();
}

void MainWindow::refreshLanguage(int index) {
    Q_UNUSED(index);
    page_->refreshLanguage();
    pageTextsSet_ = true;
    tray_->retranslate();
}

// Shutdown -------------------------------------------------------------------

void MainWindow::onCloseBtn() {
    if (!processSettings().askOnClose) {
        if (hub_ != nullptr) {
            emit hub_->closeMainWindowSig();
        }
        return;
    }
    hideChildWindows();
    windows_->showExitDialog();
}

StagedShutdown* MainWindow::makeShutdown() {
    StagedShutdown::Steps steps;
    steps.hideProgram = [this] {
        if (exitWidget* dialog = windows_->builtExitDialog()) {
            dialog->hide();
        }
        tray_->hide();
        hide();
    };
    steps.showProgram = [this] {
        tray_->showIfAvailable();
        if (exitWidget* dialog = windows_->builtExitDialog()) {
            dialog->hide();
        }
        showOzraWindow();
    };
    steps.dropNotices = [this] { notifications_->dropAll(); };
    steps.stopReceivers = [this] {
        ResponderHostControl::sendResponderPipeQuit(kResponderPipeName, kResponderQuitPipeWait);
        usbWatch_->stopNotifications();
        casts_->stopAllCasts();
    };
    steps.stopOnce = [this] {
        if (accountWindows_ != nullptr && accountWindows_->stopForShutdown()) {
            connect(accountWindows_, &AccountWindows::downloadEnded, shutdown_,
                    &StagedShutdown::finishShutdown, Qt::UniqueConnection);
        }
        connect(appleCable_, &AppleCableControl::threadFinished, shutdown_,
                &StagedShutdown::finishShutdown, Qt::UniqueConnection);
        appleCable_->stopForShutdown();
        connect(androidCable_, &AndroidCableControl::threadFinished, shutdown_,
                &StagedShutdown::finishShutdown, Qt::UniqueConnection);
        androidCable_->stopForShutdown();
        stopMicrophoneBridge();
        deviceNodes_->stop();
    };
    steps.stopResponderHost = [this] {
        return responderHost_->StopResponderHost(kResponderPipeName, kResponderStopWait, true);
    };
    steps.saveSettings = [this] {
        if (settingsStore_) {
            settingsStore_->writeFinalShutdown();
        }
    };
    auto* shutdown = new StagedShutdown(*this, std::move(steps), this);
    return shutdown;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!shutdown_->complete()) {
        event->ignore();
        onCloseWindow();
        return;
    }
    androidCable_->stopAndroidUsbThread();
    if (cameraWidget* preview = previewWindow()) {
        reattachChildWindowsToMain();
        setPreviewWindow(nullptr);
        delete preview;
    }
    appSettings() = nullptr;
    settingsStore_.reset();
    if (hub_ != nullptr) {
        setOzraHub(nullptr);
        delete hub_;
        hub_ = nullptr;
    }
    event->accept();
}

}  // namespace shell
