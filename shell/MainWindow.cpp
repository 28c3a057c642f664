#include "shell/MainWindow.h"

#include <chrono>

#include <QAction>
#include <QApplication>
#include <QAudioDevice>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMediaDevices>
#include <QMenu>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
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
#include "preview/cameraWidget.h"
#include "shell/AppConfig.h"
#include "shell/BuildConstants.h"
#include "shell/CameraLibraryStarter.h"
#include "shell/NotificationCenter.h"
#include "shell/RequestSigner.h"
#include "shell/SettingsStore.h"
#include "shell/WindowOperations.h"
#include "shell/airplay/AirPlayControl.h"
#include "shell/audiodevices/AudioDeviceSettings.h"
#include "shell/cables/AppleCableControl.h"
#include "shell/casts/CastReceiverControl.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/livestream/LiveStreamWiring.h"
#include "shell/localmedia/LocalMediaOpener.h"
#include "shell/preview/PreviewWiring.h"
#include "shell/responder/ResponderHostControl.h"
#include "shell/secondary/SecondaryWindows.h"
#include "ui/dialogs/exitWidget.h"
#include "ui/panels/GetAndroidAppUrl.h"
#include "ui/panels/techSupWidget.h"
#include "ui/settings/SettingWidget.h"

namespace shell {
namespace {

using namespace std::chrono_literals;

QString tr8(const char* text) {
    return QCoreApplication::translate("TeskarTextDef", text);
}

constexpr auto kResponderQuitPipeWait = 1200ms;
constexpr auto kResponderStopWait = 15000ms;

}  // namespace

MainWindow::MainWindow(const MainWindowServices& services, QWidget* parent)
    : QMainWindow(parent),
      services_(services),
      trayIcon_(new QSystemTrayIcon(this)),
      trayMenu_(new QMenu(this)),
      restoreAction_(new QAction(tr8("还原"), this)),
      quitAction_(new QAction(tr8("退出"), this)),
      moreMenu_(new QMenu(this)),
      movie_(new QMovie(this)),
      responderHost_(std::make_unique<ResponderHostControl>(
          QDir::toNativeSeparators(services.applicationFolder).toStdString())) {
    notifications_ = new NotificationCenter(
        *this, [this] { return shutdown_.requested; }, this);
    setUpInterface();

    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (focused != nullptr && notifications_ != nullptr && notifications_->queuedCount() > 0) {
            QTimer::singleShot(0, notifications_, &NotificationCenter::showNextNotification);
        }
    });

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* shadow = new QGraphicsDropShadowEffect(centralFrame_);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 0);
    shadow->setColor(Qt::gray);
    centralFrame_->setGraphicsEffect(shadow);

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
    casts_->setPorts({appConfig().androidVideoPort, appConfig().androidAudioPort,
                      CastReceiverControl::Ports{}.ssdp, appConfig().discoveryHttpPort});
    casts_->setDiscoveryEnabled(appConfig().discoveryEnabled);
    appleCable_ = new AppleCableControl(hub_, this);
    if (!appConfig().appleCableCompanion.isEmpty()) {
        appleCable_->setCompanionProgram(
            QDir(services.applicationFolder).absoluteFilePath(appConfig().appleCableCompanion));
    }
    airPlay_ = new AirPlayControl(
        hub_, {[this] { return startResponderHost(); }, [] { return shutdownInProgress(); }}, this);
    airPlay_->setPorts({appConfig().airplayMirrorPort, appConfig().airplayServerPort,
                        appConfig().airplayTimingPort, appConfig().airplayAudioControlPort,
                        appConfig().airplayAudioDataPort});
    // The receivers' shares of the cast-state reset; local playback is
    // readied for the next cast.
    casts_->setResetHook([] {
        AirPlayControl::resetCastState();
        AppleCableControl::resetCastState();
        localmedia::resetLocalPlaybackValuesForCast();
        resetPreviewCastState();
    });
    casts_->setFrameRateThreadStarter(
        [this] { startPreviewFrameRateThread(casts_->appQuitting(), this); });
    createLocalMediaOpener();
    accountNetworkManager_ = new QNetworkAccessManager(this);

    settingAction_ = new QAction();
    checkingAction_ = new QAction();
    aboutAction_ = new QAction();
    helpAction_ = new QAction();
    communicateAction_ = new QAction();
    setTexts();
    for (QAction* action :
         {settingAction_, checkingAction_, aboutAction_, helpAction_, communicateAction_}) {
        action->setParent(moreMenu_);
    }

    startLoopbackCapture();

    qDebug() << "主界面加载完成";
    progressBar_->setTextVisible(true);
    progressBar_->hide();

    connect(hub_, &OzraIntermidate::pinTopMainWindowSig, this, &MainWindow::pinTopMainWindow);
    connect(hub_, &OzraIntermidate::signalLanguageChanged, this, &MainWindow::refreshLanguage);

    loadPayLoad();
}

MainWindow::~MainWindow() {
    qDebug() << "~MainWindow called";
    stopMicrophoneBridge();
    // Wait without limit for threads still owned by the window.
    const QList<QThread*> threads = findChildren<QThread*>();
    for (QThread* thread : threads) {
        if (thread != QThread::currentThread() && thread->isRunning()) {
            qWarning() << "析构前等待仍在运行的所属线程:"
                       << (thread->parent() ? thread->parent()->metaObject()->className()
                                            : "<no parent>")
                       << thread;
            thread->requestInterruption();
            thread->quit();
            thread->wait();
        }
    }
    if (cameraWidget* preview = previewWindow()) {
        setPreviewWindow(nullptr);
        delete preview;
    }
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

void MainWindow::createLocalMediaOpener() {
    LocalMediaOpener::Window localMediaWindow;
    localMediaWindow.dialogParent = this;
    localMediaWindow.notify = [this](int code) {
        onPopupNotification(static_cast<testDialogMsgCode>(code));
    };
    localMediaWindow.setOpenControlEnabled = [this](bool enabled) {
        browseLocalFileButton_->setEnabled(enabled);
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
    centralFrame_ = new QFrame(this);
    centralFrame_->setObjectName(QStringLiteral("centralFrame"));
    centralFrame_->setStyleSheet(
        QStringLiteral("#centralFrame { background: white; border-radius: 6px; }"));
    signInButton_ = new QPushButton(centralFrame_);
    signInButton_->setObjectName(QStringLiteral("notloginBtn"));
    userButton_ = new QPushButton(centralFrame_);
    userButton_->setObjectName(QStringLiteral("userBtn"));
    moreButton_ = new QPushButton(QStringLiteral("≡"), centralFrame_);
    minimiseButton_ = new QPushButton(QStringLiteral("–"), centralFrame_);
    closeButton_ = new QPushButton(QStringLiteral("×"), centralFrame_);
    versionLabel_ = new QLabel(centralFrame_);
    supportLabel_ = new QLabel(centralFrame_);
    progressBar_ = new QProgressBar(centralFrame_);
    browseLocalFileButton_ = new QPushButton(centralFrame_);
    browseLocalFileButton_->setObjectName(QStringLiteral("browseLocalFileWidget"));
    auto* title = new QLabel(QStringLiteral("Morvane"), centralFrame_);
    auto* header = new QHBoxLayout;
    header->addWidget(title, 1);
    header->addWidget(signInButton_);
    header->addWidget(userButton_);
    header->addWidget(moreButton_);
    header->addWidget(minimiseButton_);
    header->addWidget(closeButton_);
    auto* footer = new QHBoxLayout;
    footer->addWidget(versionLabel_, 1);
    footer->addWidget(supportLabel_);
    auto* layout = new QVBoxLayout(centralFrame_);
    layout->addLayout(header);
    layout->addStretch(1);
    layout->addWidget(browseLocalFileButton_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(progressBar_);
    layout->addLayout(footer);
    setCentralWidget(centralFrame_);
    resize(960, 600);
}

void MainWindow::setTexts() {
    restoreAction_->setText(tr8("还原"));
    quitAction_->setText(tr8("退出"));
    signInButton_->setText(tr8("登录"));
    moreButton_->setToolTip(tr8("更多设置"));
    minimiseButton_->setToolTip(tr8("最小化"));
    closeButton_->setToolTip(tr8("关闭"));
    versionLabel_->setToolTip(tr8("版本号:"));
    versionLabel_->setText(tr8("版本号:") + QLatin1String(kProgramVersion));
    userButton_->setToolTip(tr8("个人中心"));
    supportLabel_->setText(tr8("技术支持"));
    browseLocalFileButton_->setText(tr8("从电脑选择"));
    settingAction_->setText(tr8("设置中心"));
    checkingAction_->setText(tr8("检查更新"));
    aboutAction_->setText(tr8("手机端下载"));
    helpAction_->setText(tr8("帮助中心"));
    communicateAction_->setText(tr8("用户交流"));
    // The connected Wi-Fi network's name is not known in this build.
    networkName_ = tr8("以太网");
}

void MainWindow::initTrayIcon() {
    trayIcon_->setIcon(QIcon(QStringLiteral(":/images/main/morvane.ico")));
    trayIcon_->setToolTip(QStringLiteral("Morvane"));
    connect(restoreAction_, &QAction::triggered, this, &MainWindow::trayShowNormal);
    connect(quitAction_, &QAction::triggered, this, &MainWindow::onCloseWindow);
    trayMenu_->addAction(restoreAction_);
    trayMenu_->addAction(quitAction_);
    trayIcon_->setContextMenu(trayMenu_);
    connect(trayIcon_, &QSystemTrayIcon::activated, this, &MainWindow::onTrayIconActivated);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        trayIcon_->setVisible(true);
    } else {
        qWarning() << "系统不支持托盘图标，无法显示系统托盘";
    }
}

void MainWindow::connectMoreMenuActions() {
    auto notBuilt = [](const char* what) {
        return [what] {
            qInfo().noquote() << "[shell/menu]" << what << "is not available in this build";
        };
    };
    connect(settingAction_, &QAction::triggered, windows_, &SecondaryWindows::showSettings);
    connect(checkingAction_, &QAction::triggered, this, notBuilt("the update check window"));
    connect(aboutAction_, &QAction::triggered, windows_, &SecondaryWindows::showAbout);
    connect(helpAction_, &QAction::triggered, this, notBuilt("the help page"));
    connect(communicateAction_, &QAction::triggered, windows_, &SecondaryWindows::showSupport);
    connect(userButton_, &QPushButton::clicked, windows_, &SecondaryWindows::showAccount);
    moreMenu_->addAction(settingAction_);
    moreMenu_->addAction(checkingAction_);
    moreMenu_->addAction(aboutAction_);
    moreMenu_->addAction(communicateAction_);
    moreMenu_->addAction(helpAction_);
    moreButton_->setMenu(moreMenu_);
}

void MainWindow::loadPayLoad() {
    qDebug() << "开始检测音视频驱动...";
    media::SpeakerLevels& speaker = media::processSpeakerLevels();
    // The speaker starts unmuted; its level comes from the settings below.
    speaker.muted.store(false);
    if (qEnvironmentVariableIsSet("SDL_AUDIODRIVER") &&
        qEnvironmentVariable("SDL_AUDIODRIVER") != QLatin1String("dummy")) {
        // An explicitly chosen sound driver (a file, a network sink) is an
        // output even where the system lists no speaker.
        qInfo().noquote() << "[shell/audio] sound output through the chosen driver"
                          << qEnvironmentVariable("SDL_AUDIODRIVER");
        speaker.outputAvailable.store(true);
    } else if (QMediaDevices::defaultAudioOutput().isNull()) {
        qputenv("SDL_AUDIODRIVER", "dummy");
        speaker.outputAvailable.store(false);
        onPopupNotification(kMsgNoAudioOutput);
    } else {
        speaker.outputAvailable.store(true);
    }
    qDebug() << "检测音视频驱动完成";

    qDebug() << "开始准备投屏窗口...";
    auto* preview = new cameraWidget();
    setPreviewWindow(preview);
    preview->hide();
    qDebug() << "投屏窗口准备完成";

    initTrayIcon();
    windows_ = new SecondaryWindows(*this, user_, this);
    windows_->setOfficialSiteUrl(appConfig().webSiteOrigin);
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

    if (settingsStore_) {
        const QString email = settingsStore_->readTechSupportEmail();
        if (!email.isEmpty()) {
            supportContact().techSupportEmail = email;
        }
    }
    const QString groupPicture =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .filePath(QStringLiteral("WhatsAppGroup.cache"));
    if (!QImage(groupPicture).isNull()) {
        supportContact().whatsAppGroupQrImagePath = groupPicture;
    }
    windows_->support()->onUpdateWhatsAppEmail();

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        screenWidth_ = screen->geometry().width();
        screenHeight_ = screen->geometry().height();
    } else {
        onPopupNotification(kMsgNoScreenSize);
    }
    qDebug() << "用户配置加载完成";

    driverStatusTimer_ = new QTimer(this);
    driverStatusTimer_->setInterval(250);
    updateProgressTimer_ = new QTimer(this);
    updateProgressTimer_->setInterval(200);
    castTimeoutTimer_ = new QTimer(this);
    castTimeoutTimer_->setInterval(200);

    connect(closeButton_, &QPushButton::clicked, this, &MainWindow::onCloseBtn);
    connect(browseLocalFileButton_, &QPushButton::clicked, this, &MainWindow::onOpenLocalFile);
    connect(signInButton_, &QPushButton::clicked, this, &MainWindow::onShowQrcode);
    connect(minimiseButton_, &QPushButton::clicked, this, &QWidget::showMinimized);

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
    // Cast start and end move the window and the microphone feed.
    connect(hub_, &OzraIntermidate::startCastSig, this, &MainWindow::hideMainWindow,
            Qt::UniqueConnection);
    connect(hub_, &OzraIntermidate::stopCastSig, this, &MainWindow::showMainWindow,
            Qt::UniqueConnection);

    // The three timers' handlers (progress bar, driver status, cast time-out)
    // belong to the USB device watching, which this build does not have; the
    // timers are never started.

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

void MainWindow::loadSettings() {
    connect(&user_, &OzraUser::userExpiredSig, this,
            [] { qInfo().noquote() << "[shell/account] sign-out is not available in this build"; });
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
    bool avatarEmpty = true;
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
        if (loaded.accountFound) {
            const bool avatarLoaded = user_.loadCachedAvatar();
            if (!avatarLoaded) {
                onlyUpdateUserAvtar(true);
            }
            avatarEmpty = !avatarLoaded;
            signInButton_->hide();
            userButton_->show();
            storedAccount = true;
        }
    }
    if (!storedAccount) {
        qInfo().noquote() << "[shell/account] no stored account: not signed in";
        userButton_->hide();
        signInButton_->show();
    }
    windows_->settings()->loadConfigInfo();
    if (storedAccount) {
        QTimer::singleShot(0, this, [this, avatarEmpty] {
            accountSignedIn().store(true);
            onUpdateUserBtnAvtar(avatarEmpty);
        });
    }
}

void MainWindow::requestSupportContact() {
    if (!appConfig().accountServiceConfigured()) {
        qInfo().noquote() << "[shell/support] support-contact request not sent: the account "
                             "service is not configured";
        return;
    }
    qInfo().noquote() << "[shell/support] support-contact request not sent: account-service "
                         "requests are not available in this build";
}

bool MainWindow::startCameraLibraryAndUpdateCheck() {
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
    // The preview window brings the library's output in line with the
    // camera switch.
    if (hub_ != nullptr) {
        emit hub_->updateVcamStatusLabelSig();
    }
    return true;
}

bool MainWindow::playStartupFiles() {
    return localMedia_->playStartupFiles();
}

void MainWindow::openStartupFiles(const QStringList& filePaths) {
    localMedia_->openStartupFiles(filePaths);
}

void MainWindow::onOpenLocalFile() {
    localMedia_->onOpenLocalFile();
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
    if (QWidget* modal = QApplication::activeModalWidget()) {
        qInfo().noquote() << "[shell/window] bringing the open dialog to the front";
        bringWindowToFront(modal);
        return;
    }
    cameraWidget* preview = previewWindow();
    QWidget* target =
        (preview != nullptr && preview->isVisible()) ? static_cast<QWidget*>(preview) : this;
    for (QWidget* child : windows_->all()) {
        if (child != nullptr && child->isVisible() && isWindowRelatedTo(child, target)) {
            qInfo().noquote() << "[shell/window] bringing" << child->metaObject()->className()
                              << "to the front";
            bringWindowToFront(child);
            return;
        }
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
    localMedia_->openMultipleFiles(filePaths);
    // The launch that handed the files over has ended; this program's
    // window answers it.
    trayShowNormal();
}

void MainWindow::onShowQrcode() {
    qInfo().noquote() << "[shell/account] QR-code sign-in is not available in this build";
}

void MainWindow::onUpdateUserBtnAvtar(bool isAvtarEmpty) {
    const bool cached =
        !user_.cachedAvatarPath().isEmpty() && QFileInfo::exists(user_.cachedAvatarPath());
    onlyUpdateUserAvtar(isAvtarEmpty && !cached);
    signInButton_->hide();
    userButton_->show();
    qInfo().noquote() << "[shell/account] signed-in account loaded; starting the cast receivers";
    // A phone may connect before the 300 ms start-up step initialises SDL:
    // the cast sound needs the audio subsystem from the first session on.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        qWarning().noquote() << "[shell/audio] SDL audio could not be initialised:"
                             << SDL_GetError();
    }
    casts_->setResolutionSetting(processSettings().resolutionSetting);
    casts_->enableAllCasts();
}

void MainWindow::onlyUpdateUserAvtar(bool useDefaultAvtar) {
    const QString path = useDefaultAvtar ? QStringLiteral(":/images/main/defaultavtar.png")
                                         : user_.cachedAvatarPath();
    userButton_->setIcon(QIcon(path));
    userButton_->setIconSize(QSize(20, 20));
}

void MainWindow::showSysTray() {
    trayIcon_->setToolTip(QStringLiteral("Morvane"));
    trayIcon_->setVisible(true);
    hide();
}

void MainWindow::onPopupDialog() {
    notifications_->onPopupDialog();
}

void MainWindow::onPopupNotification(testDialogMsgCode tmpcode) {
    notifications_->onPopupNotification(tmpcode);
}

void MainWindow::onLoginSuggestion() {
    notifications_->showLoginSuggestion();
}

void MainWindow::onStartAirPlay() {
    airPlay_->onStartAirPlay();
}

void MainWindow::onRestartAirPlay() {
    airPlay_->onRestartAirPlay();
}

void MainWindow::pinTopMainWindow() {
    platform::windowLayer().setKeptOnTop(*this, processSettings().keepOnTop);
}

bool MainWindow::uninstallLibUsbWin32Driver() {
    return false;
}

void MainWindow::onConnectTargetDevFail(testDialogMsgCode tmpCode) {
    qInfo().noquote() << "[shell/usb] cable connection failure" << static_cast<int>(tmpCode)
                      << "reported; USB device watching is not part of this build";
}

void MainWindow::onStartCheckingLibusbK() {
}

void MainWindow::onChangeAdbStatus() {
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
    deps.speakerLevels = &media::processSpeakerLevels();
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
    audioDevices_->startLoopbackCapture();
}

void MainWindow::onSetWasMicVolume(float tmpVolume) {
    audioDevices_->onSetWasMicVolume(tmpVolume);
}

void MainWindow::onSetWasMicNoise(int tmpValue) {
    audioDevices_->onSetWasMicNoise(tmpValue);
}

void MainWindow::onSetWasMicIndex(int tmpIndex) {
    audioDevices_->onSetWasMicIndex(tmpIndex);
}

void MainWindow::refreshMicrophones() {
    audioDevices_->refreshMicrophones();
}

void MainWindow::onWriteMicSpeakerSetting() {
    audioDevices_->onWriteMicSpeakerSetting();
}

void MainWindow::hideMainWindow() {
    if (updateProgressTimer_ != nullptr) {
        updateProgressTimer_->stop();
    }
    if (driverStatusTimer_ != nullptr) {
        driverStatusTimer_->stop();
    }
    progressBar_->setValue(0);
    progressBar_->hide();
    if (hub_ != nullptr) {
        const SettingsValues& values = processSettings();
        emit hub_->initMicParametersSig(values.micIndex, values.micVolume, values.noiseVolume);
    }
    if (cameraWidget* preview = previewWindow()) {
        preview->show();
    }
    hide();
    audioDevices_->startSourcePcmToVirtualMic();
}

void MainWindow::showMainWindow() {
    media::Morvane_setVcamOn(false);
    // A fresh, hidden preview window for the next cast. The old one may be
    // the sender of this cast end, so it goes once control has left it.
    if (cameraWidget* old = previewWindow()) {
        setPreviewWindow(nullptr);
        old->hide();
        old->deleteLater();
    }
    auto* preview = new cameraWidget();
    setPreviewWindow(preview);
    preview->hide();
    if (!shutdown_.requested) {
        show();
    }
    audioDevices_->stopSourcePcmToVirtualMic();
    casts_->setResolutionSetting(processSettings().resolutionSetting);
    casts_->resetCastState();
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
}

void MainWindow::onTrayIconActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger) {
        trayShowNormal();
    }
}

void MainWindow::onRestartCastDaemon(int type) {
    casts_->onRestartCastDaemon(type);
}

void MainWindow::refreshLanguage(int index) {
    Q_UNUSED(index);
    setTexts();
}

// Shutdown -------------------------------------------------------------------

void MainWindow::onCloseBtn() {
    if (!processSettings().askOnClose) {
        if (hub_ != nullptr) {
            emit hub_->closeMainWindowSig();
        }
        return;
    }
    progressBar_->hide();
    windows_->showExitDialog();
}

void MainWindow::onCloseWindow() {
    if (shutdown_.requested) {
        return;
    }
    shutdown_.requested = true;
    shutdown_.started = false;
    mainPopupOpen() = false;
    QApplication::setQuitOnLastWindowClosed(false);
    windows_->exitDialog()->hide();
    trayIcon_->hide();
    hide();
    qInfo().noquote() << "[shell/shutdown] stage one: hidden, final shutdown in 3000 ms";
    QTimer::singleShot(3000, this, [this] {
        if (shutdown_.requested && !shutdown_.started) {
            beginFinalShutdown();
        }
    });
}

bool MainWindow::cancelPendingShutdown() {
    if (!shutdown_.requested || shutdown_.started || shutdown_.complete) {
        return false;
    }
    shutdown_.requested = false;
    shutdownInProgress() = false;
    mainPopupOpen() = false;
    QApplication::setQuitOnLastWindowClosed(true);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        trayIcon_->show();
    }
    windows_->exitDialog()->hide();
    qInfo() << "Pending final shutdown cancelled by a new launch request";
    showOzraWindow();
    return true;
}

void MainWindow::beginFinalShutdown() {
    if (!shutdown_.requested || shutdown_.started || shutdown_.complete) {
        return;
    }
    shutdown_.started = true;
    shutdownInProgress() = true;
    qInfo().noquote() << "[shell/shutdown] stage two: stopping";
    if (notifications_ != nullptr) {
        notifications_->dropAll();
    }
    if (QThread* airPlayThread = airPlay_->runningThread()) {
        connect(airPlayThread, &QThread::finished, this, &MainWindow::finishShutdown,
                Qt::QueuedConnection);
    }
    ResponderHostControl::sendResponderPipeQuit(kResponderPipeName, kResponderQuitPipeWait);
    casts_->stopAllCasts();
    airPlay_->stopForShutdown();
    if (airPlay_->runningThread() != nullptr) {
        qInfo().noquote() << "等待苹果无线监听线程完成清理...";
        return;
    }
    finishShutdown();
}

bool MainWindow::waitOwnedThreads() {
    bool running = false;
    const QList<QThread*> threads = findChildren<QThread*>();
    QSet<QThread*> seen;
    for (QThread* thread : threads) {
        if (seen.contains(thread) || thread == QThread::currentThread()) {
            continue;
        }
        seen.insert(thread);
        connect(thread, &QThread::finished, this, &MainWindow::finishShutdown,
                Qt::UniqueConnection);
        if (thread->isRunning()) {
            thread->requestInterruption();
            thread->quit();
            qInfo() << "等待主窗口所属线程完成清理:"
                    << (thread->parent() ? thread->parent()->metaObject()->className()
                                         : "<no parent>")
                    << thread;
            running = true;
        }
    }
    return running;
}

void MainWindow::finishShutdown() {
    if (shutdown_.complete) {
        return;
    }
    if (airPlay_->runningThread() != nullptr) {
        qInfo().noquote() << "苹果无线监听线程仍在清理，延后最终退出";
        return;
    }
    if (!shutdown_.threadsStoppedOnce) {
        shutdown_.threadsStoppedOnce = true;
        connect(appleCable_, &AppleCableControl::threadFinished, this, &MainWindow::finishShutdown,
                Qt::UniqueConnection);
        appleCable_->stopForShutdown();
        stopMicrophoneBridge();
    }
    if (appleCable_->threadRunning()) {
        qInfo().noquote() << "[shell/shutdown] waiting for the iPhone cable session to end";
        return;
    }
    if (waitOwnedThreads()) {
        return;
    }
    if (!shutdown_.responderStoppedOnce) {
        shutdown_.responderStoppedOnce = true;
        if (responderHost_->StopResponderHost(kResponderPipeName, kResponderStopWait, true)) {
            qInfo() << "mDNS responder process fully stopped";
        } else {
            qWarning() << "mDNS responder did not complete normal shutdown; the kill-on-close "
                          "job remains as the final guard";
        }
    }
    if (settingsStore_) {
        settingsStore_->writeFinalShutdown();
    }
    shutdown_.complete = true;
    close();
    qInfo() << "Final shutdown cleanup complete; quitting application event loop";
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!shutdown_.complete) {
        event->ignore();
        onCloseWindow();
        return;
    }
    if (cameraWidget* preview = previewWindow()) {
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
