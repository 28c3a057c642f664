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
#include "media/audio/SpeakerLevels.h"
#include "media/camera/CameraLibrary.h"
#include "media/frames/FrameExchange.h"
#include "media/session/MediaNotifier.h"
#include "media/session/SessionFlags.h"
#include "preview/cameraWidget.h"
#include "shell/AppConfig.h"
#include "shell/BuildConstants.h"
#include "shell/CameraLibraryStarter.h"
#include "shell/NotificationCenter.h"
#include "shell/SettingsStore.h"
#include "shell/WindowOperations.h"
#include "shell/audiodevices/AudioDeviceSettings.h"
#include "shell/casts/CastReceiverControl.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/responder/ResponderHostControl.h"
#include "ui/AboutWidget.h"
#include "ui/GetAndroidAppUrl.h"
#include "ui/SettingWidget.h"
#include "ui/exitWidget.h"
#include "ui/techSupWidget.h"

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
    casts_->setPorts({appConfig().androidVideoPort, appConfig().androidAudioPort,
                      CastReceiverControl::Ports{}.ssdp, appConfig().discoveryHttpPort});
    casts_->setDiscoveryEnabled(appConfig().discoveryEnabled);
    accountNetworkManager_ = new QNetworkAccessManager(this);

    signInButton_->setText(tr8("登录"));
    moreButton_->setToolTip(tr8("更多设置"));
    minimiseButton_->setToolTip(tr8("最小化"));
    closeButton_->setToolTip(tr8("关闭"));
    versionLabel_->setToolTip(tr8("版本号:"));
    userButton_->setToolTip(tr8("个人中心"));
    supportLabel_->setText(tr8("技术支持"));

    settingAction_ = new QAction(tr8("设置中心"));
    checkingAction_ = new QAction(tr8("检查更新"));
    aboutAction_ = new QAction(tr8("手机端下载"));
    helpAction_ = new QAction(tr8("帮助中心"));
    communicateAction_ = new QAction(tr8("用户交流"));
    for (QAction* action :
         {settingAction_, checkingAction_, aboutAction_, helpAction_, communicateAction_}) {
        action->setParent(moreMenu_);
    }

    startLoopbackCapture();

    qDebug() << "主界面加载完成";
    progressBar_->setTextVisible(true);
    progressBar_->hide();
    versionLabel_->setText(tr8("版本号:") + QLatin1String(kProgramVersion));

    // The connected Wi-Fi network's name is not known in this build.
    networkName_ = tr8("以太网");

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
    layout->addWidget(progressBar_);
    layout->addLayout(footer);
    setCentralWidget(centralFrame_);
    resize(960, 600);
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
    connect(settingAction_, &QAction::triggered, this, [this] {
        if (hub_ != nullptr) {
            emit hub_->loadMorvaneNameSig();
        }
        settingWidget_->show();
        settingWidget_->raise();
        settingWidget_->activateWindow();
    });
    connect(checkingAction_, &QAction::triggered, this, notBuilt("the update check window"));
    connect(aboutAction_, &QAction::triggered, this, [this] {
        aboutWidget_->show();
        aboutWidget_->raise();
    });
    connect(helpAction_, &QAction::triggered, this, notBuilt("the help page"));
    connect(communicateAction_, &QAction::triggered, this, notBuilt("the user community page"));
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
    exitWidget_ = new exitWidget(this);
    settingWidget_ = new SettingWidget(this);
    aboutWidget_ = new AboutWidget(this);
    techSupWidget_ = new techSupWidget(this);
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
        techSupWidget_->onUpdateWhatsAppEmail();
    }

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
    connect(hub_, &OzraIntermidate::updateWhatsAppSig, techSupWidget_,
            &techSupWidget::onUpdateWhatsAppEmail);
    connect(hub_, &OzraIntermidate::updateMobileAppQrCodeSig, aboutWidget_,
            &AboutWidget::onUpdateMobileAppQrCode);
    connect(hub_, &OzraIntermidate::popupDialogConfirmCloseCastSig, this,
            &MainWindow::onPopupDialog);
    connect(hub_, &OzraIntermidate::popupNotificationSig, this, &MainWindow::onPopupNotification);
    connect(hub_, &OzraIntermidate::writeMicSpeakerSettingSig, this,
            &MainWindow::onWriteMicSpeakerSetting);
    // The hub carries the volume as a float; the slot takes it truncated.
    connect(hub_, &OzraIntermidate::setWasMicVolumeSig, this,
            [this](float tmpVolume) { onSetWasMicVolume(static_cast<int>(tmpVolume)); });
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

    appUrlRequester_ = std::make_unique<GetAndroidAppUrl>();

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
    settingWidget_->loadConfigInfo();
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
    // The local-media playlist belongs to the local media player, which this
    // build does not have: it is always empty, so there is nothing to play.
    return true;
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
    for (QWidget* child : std::initializer_list<QWidget*>{exitWidget_, settingWidget_, aboutWidget_,
                                                          techSupWidget_}) {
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
    qWarning().noquote() << "[shell/media] local media opening is not available in this build;"
                         << filePaths.size() << "file(s) not opened";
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
    qInfo().noquote() << "[shell/account] sign-in suggestion is not available in this build";
}

void MainWindow::onStartAirPlay() {
    qInfo().noquote() << "[shell/casts] the AirPlay receiver is not part of this build";
}

void MainWindow::onRestartAirPlay() {
    onStartAirPlay();
}

void MainWindow::pinTopMainWindow() {
    const bool onTop = processSettings().keepOnTop;
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) {
        return;
    }
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible) {
        // Changing window flags hides the window; show it again without
        // activating it.
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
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
    connect(audioDevices_, &AudioDeviceSettings::microphoneListRefreshed, hub_,
            &OzraIntermidate::microphoneListRefreshedSig);
    audioDevices_->startLoopbackCapture();
}

void MainWindow::onSetWasMicVolume(int tmpValue) {
    audioDevices_->onSetWasMicVolume(tmpValue);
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
    cameraWidget* old = previewWindow();
    if (old != nullptr) {
        setPreviewWindow(nullptr);
        old->hide();
        old->deleteLater();
    }
    casts_->returnCastMemoryAfter(old);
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
    versionLabel_->setText(tr8("版本号:") + QLatin1String(kProgramVersion));
}

// Shutdown -------------------------------------------------------------------

void MainWindow::onCloseBtn() {
    if (!processSettings().askOnClose) {
        if (hub_ != nullptr) {
            emit hub_->closeMainWindowSig();
        }
        return;
    }
    for (QWidget* child : std::initializer_list<QWidget*>{exitWidget_, settingWidget_, aboutWidget_,
                                                          techSupWidget_}) {
        child->hide();
    }
    progressBar_->hide();
    const QPoint centre = mapToGlobal(rect().center());
    exitWidget_->adjustSize();
    exitWidget_->move(centre.x() - exitWidget_->width() / 2,
                      centre.y() - exitWidget_->height() / 2);
    exitWidget_->show();
    exitWidget_->raise();
    exitWidget_->activateWindow();
    mainPopupOpen() = true;
}

void MainWindow::onCloseWindow() {
    if (shutdown_.requested) {
        return;
    }
    shutdown_.requested = true;
    shutdown_.started = false;
    mainPopupOpen() = false;
    QApplication::setQuitOnLastWindowClosed(false);
    exitWidget_->hide();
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
    exitWidget_->hide();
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
    ResponderHostControl::sendResponderPipeQuit(kResponderPipeName, kResponderQuitPipeWait);
    casts_->stopAllCasts();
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
    if (!shutdown_.threadsStoppedOnce) {
        shutdown_.threadsStoppedOnce = true;
        stopMicrophoneBridge();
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
