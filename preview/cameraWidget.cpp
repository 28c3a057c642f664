#include "preview/cameraWidget.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadialGradient>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QTimer>
#include <QWidgetAction>
#include <QWindow>

#include "localmedia/player/LocalMediaOutputGeometry.h"
#include "localmedia/player/LocalPlaybackPause.h"
#include "localmedia/player/LocalPlaybackState.h"
#include "localmedia/player/LocalPlaybackValues.h"
#include "localmedia/playlist/LocalPlaylist.h"
#include "localmedia/playlist/LocalVideoSlider.h"
#include "localmedia/playlist/MaxPlayItemWidget.h"
#include "localmedia/playlist/PlaylistPanel.h"
#include "media/audio/SpeakerLevels.h"
#include "media/camera/CameraLibrary.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/FrameExchange.h"
#include "media/frames/OutputGeometry.h"
#include "media/mic/WasapiLoopbackCapture.h"
#include "media/session/SessionFlags.h"
#include "platform/window/WindowLayer.h"
#include "preview/LocalPlaybackHost.h"
#include "preview/PreviewEnvironment.h"
#include "preview/PreviewValues.h"
#include "preview/form/Ui_cameraWidget.h"
#include "preview/fps/OzraFpsWorker.h"
#include "preview/layout/PopupPosition.h"
#include "preview/layout/PreviewGeometry.h"
#include "preview/menus/MenuItemWidget.h"
#include "preview/menus/MyMenuWidget.h"
#include "preview/menus/PopupMenus.h"
#include "preview/menus/RightClickMenuStyle.h"
#include "preview/overlay/CameraVideoOverlayWindow.h"
#include "preview/overlay/RoundedStatusOverlayLabel.h"
#include "preview/push/PushControl.h"
#include "preview/push/PushSpinner.h"
#include "preview/push/PushTexts.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/castsource/CastViewInstance.h"
#include "shell/hub/MicrophoneGain.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/kit/ClickableLabel.h"
#include "ui/kit/CustomComboBox.h"
#include "ui/kit/OutlinedLabel.h"
#include "ui/kit/TeskarText.h"
#include "ui/kit/VCamSwitcherLabel.h"
#include "ui/kit/ozradragablewidget.h"

namespace {

cameraWidget* gPreviewWindow = nullptr;  // GUI thread only.

using receivers::CastSourceKind;

CastSourceKind source() {
    return receivers::currentCastSource.load();
}

bool localMediaSource() {
    return source() == CastSourceKind::LocalMedia;
}

bool deviceSource() {
    const int s = static_cast<int>(source());
    return s >= 0 && s <= 3;
}

void notify(testDialogMsgCode code) {
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->popupNotificationSig(code);
    }
}

QString percent(int value) {
    return QString::number(value) + QLatin1Char('%');
}

// Combo position <-> microphone index ("No Mic" is position 0).
int micIndexOfPosition(int position, int count) {
    return position >= 1 && position <= count ? position - 1 : -1;
}

int positionOfMicIndex(int index, int count) {
    return index >= 0 && index < count ? index + 1 : 0;
}

// A label's pixmap is replaced only after it was cleared.
void resetIconLabel(QLabel* label) {
    label->clear();
    label->setStyleSheet(QString());
    label->repaint();
}

preview::ViewShape viewShape(const media::OzraScreenCastWidget& view) {
    preview::ViewShape shape;
    shape.sourceWidth = view.sourceWidth.load();
    shape.sourceHeight = view.sourceHeight.load();
    shape.landscape = view.horizontal.load();
    shape.rotation = view.rotation;
    shape.landscapeCrop = media::landscapeCrop16x9Enabled.load();
    shape.portraitCrop = media::portraitCrop16x9Enabled.load();
    return shape;
}

preview::TierGeometry tierGeometry(const media::OzraScreenCastWidget& view) {
    preview::TierGeometry g;
    g.sourceWidth = view.sourceWidth.load();
    g.sourceHeight = view.sourceHeight.load();
    g.highWidth = view.highWidth.load();
    g.highHeight = view.highHeight.load();
    g.standardWidth = view.standardWidth.load();
    g.standardHeight = view.standardHeight.load();
    g.sourceCropWidth = media::tierCropSizes[0].load();
    g.highCropWidth = media::tierCropSizes[1].load();
    g.sourceCropHeight = media::tierCropSizes[3].load();
    g.highCropHeight = media::tierCropSizes[4].load();
    g.frameShortSide = media::frameShortSide.load();
    g.frameLongSide = media::frameLongSide.load();
    return g;
}

// Inverts an atomic switch with one exchange; the new value.
bool invert(std::atomic<bool>& flag) {
    bool was = flag.load();
    while (!flag.compare_exchange_weak(was, !was)) {
    }
    return !was;
}

// The local-media layout (the selected tier, or `tier` when given) into
// OutputGeometry and to the camera; false when the layout is unusable.
bool applyLocalLayout(const int* tier) {
    localmedia::LocalMediaOutputSnapshot snapshot;
    int width = 0;
    int height = 0;
    {
        media::FrameDataGuard guard;
        if (tier != nullptr) {
            localmedia::selectLocalMediaOutputTier(*tier, &snapshot);
        } else {
            snapshot = localmedia::readLocalMediaOutputGeometry();
        }
        if (!localmedia::LocalMediaOutputGeometry::outputSize(snapshot, &width, &height)) {
            return false;
        }
        const localmedia::LocalMediaOutputLayout& l = snapshot.layout;
        const int values[6] = {l.width, l.height, l.cropY, l.cropX, l.cropWidth, l.cropHeight};
        for (int i = 0; i < 6; ++i) {
            media::outputGeometry[static_cast<std::size_t>(i)].store(values[i]);
        }
    }
    return media::Morvane_SetOutputFormat(width, height, media::cameraOutputNv12First) == 0;
}

}  // namespace

bool applyLocalMediaLayoutToCamera() {
    return applyLocalLayout(nullptr);
}

bool applyLocalMediaTierToCamera(int tier) {
    return applyLocalLayout(&tier);
}

cameraWidget::cameraWidget(QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui_cameraWidget>()),
      subFunctionMenu(this),
      liveMovie(QStringLiteral(":/images/camera/onLive.webp")),
      notLivePixmap(QStringLiteral(":/images/camera/notlive.png")),
      speakerMutePixmap(QStringLiteral(":/images/camera/mutelogo.svg")),
      speakerPixmap(QStringLiteral(":/images/camera/volume.svg")),
      micMutePixmap(QStringLiteral(":/images/camera/micMuteLogo.svg")),
      micPixmap(QStringLiteral(":/images/camera/micLogo.svg")) {
    liveMovie.setFileName(QStringLiteral(":/images/camera/onLive.webp"));
    notLivePixmap.load(QStringLiteral(":/images/camera/notlive.png"));
    speakerMutePixmap.load(QStringLiteral(":/images/camera/mutelogo.svg"));
    speakerPixmap.load(QStringLiteral(":/images/camera/volume.svg"));
    micMutePixmap.load(QStringLiteral(":/images/camera/micMuteLogo.svg"));
    micPixmap.load(QStringLiteral(":/images/camera/micLogo.svg"));
    hide169Timer = new QTimer(this);
    ui->setupUi(this);
    buildExtraWidgets();
    buildMenu();
    connectSignals();

    localPlayback_ = new LocalPlaybackHost(ui->dx11Widget, this);
    connect(localPlayback_, &LocalPlaybackHost::playbackStarted, this,
            &cameraWidget::onPlaybackStarted);
    connect(localPlayback_, &LocalPlaybackHost::pauseToggled, this, [this](bool paused) {
        ui->localFilePauseBtn->setIcon(QIcon(paused ? QStringLiteral(":/images/camera/pause.svg")
                                                    : QStringLiteral(":/images/camera/play.svg")));
    });
    connect(localPlayback_, &LocalPlaybackHost::playbackIdle, this, [this] {
        if (sliderTimer != nullptr) {
            sliderTimer->stop();
        }
    });

    preview::PushControl::Window pushWindow;
    pushWindow.parent = this;
    pushWindow.showStatus = [this](int state) { showPushStatus(state); };
    pushWindow.viewLandscape = [this] { return ui->dx11Widget->horizontal.load(); };
    pushWindow.localPcmSession = [this] { return localPlayback_->pcmSession(); };
    pushWindow.microphoneIds = [] { return preview::microphoneEndpointIds(); };
    pushWindow.closing = [this] { return closing; };
    push_ = new preview::PushControl(std::move(pushWindow), this);
    connect(push_, &preview::PushControl::castStreamPushRequested, this,
            &cameraWidget::castStreamPushRequested);

    receivers::setCastViewInstance(ui->dx11Widget, ui->dx11Widget);
    setStyle(new RightClickMenuStyle());
}

media::OzraScreenCastWidget* cameraWidget::castView() const {
    return ui->dx11Widget;
}

int cameraWidget::publisherState() const {
    return push_->publisherState();
}

QAction* cameraWidget::action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

void cameraWidget::buildExtraWidgets() {
    // Microphone row: the refresh button beside the list.
    refreshMicButton = new QPushButton(ui->micListsWidget);
    refreshMicButton->setObjectName(QStringLiteral("refreshMicButton"));
    refreshMicButton->setGeometry(2, 0, 22, 22);
    ui->micListsCmb->setFixedSize(std::max(0, ui->micListsWidget->width() - 30), 22);
    ui->micListsCmb->move(25, 0);
    refreshMicButton->raise();
    refreshMicButton->setIcon(QIcon(QStringLiteral(":/images/camera/refreshMic.svg")));
    refreshMicButton->setIconSize(QSize(14, 14));
    refreshMicButton->setCursor(Qt::PointingHandCursor);
    refreshMicButton->setToolTip(tr("Refresh microphones"));
    refreshMicButton->setAccessibleName(tr("Refresh microphones"));
    refreshMicButton->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; color: black; font-size: 19px; }"
        "QPushButton:hover { background: #e6e6e6; border-radius: 3px; }"));

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    normalGeometry = geometry();
    setWindowTitle(QStringLiteral("Morvane"));

    ui->changeResLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->maxBtn->show();
    ui->normalBtn->hide();
    ui->volumeLabel->show();
    ui->micVolumeLabel->show();
    ui->fpsLabel->hide();
    ui->label16_9->hide();

    overlayWindow = new CameraVideoOverlayWindow(this);
    statusOverlayLabel = new RoundedStatusOverlayLabel(overlayWindow);
    statusOverlayLabel->setAlignment(Qt::AlignCenter);
    statusOverlayLabel->setAttribute(Qt::WA_NoSystemBackground);
    statusOverlayLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    statusOverlayLabel->setWordWrap(true);
    QFont noticeFont = statusOverlayLabel->font();
    noticeFont.setPixelSize(13);
    statusOverlayLabel->setFont(noticeFont);
    statusOverlayLabel->hide();
    statusOverlayTimer = new QTimer(this);
    statusOverlayTimer->setSingleShot(true);
    connect(statusOverlayTimer, &QTimer::timeout, statusOverlayLabel, &QWidget::hide);
    spinnerLabel = new QLabel(overlayWindow);
    spinnerLabel->setAlignment(Qt::AlignCenter);
    spinnerLabel->setAttribute(Qt::WA_NoSystemBackground);
    spinnerLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinnerLabel->setStyleSheet(
        QStringLiteral("QLabel { background: transparent; border: none; }"));
    spinnerTimer = new QTimer(this);
    spinnerTimer->setInterval(80);
    connect(spinnerTimer, &QTimer::timeout, this, &cameraWidget::drawPushSpinnerFrame);
    spinnerLabel->hide();

    streamLiveButton = new QPushButton(ui->widget);
    streamLiveButton->setObjectName(QStringLiteral("streamLiveButton"));
    streamLiveButton->setCursor(Qt::PointingHandCursor);
    streamLiveButton->setToolTip(teskarText("正在推流..."));
    streamLiveButton->setToolTipDuration(3000);
    streamLiveButton->setAccessibleName(teskarText("正在推流，点击可停止"));
    streamLiveButton->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; padding: 0px; }"
        "QPushButton:hover { background: rgba(190, 18, 44, 45); border-radius: 10px; }"
        "QPushButton:pressed { background: rgba(156, 10, 34, 75); border-radius: 10px; }"));
    QPixmap dot(10, 10);
    dot.fill(Qt::transparent);
    {
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QRadialGradient gradient(QPointF(5, 5), 4);
        gradient.setColorAt(0, QColor(238, 46, 65));
        gradient.setColorAt(0.65, QColor(198, 13, 40));
        gradient.setColorAt(1, QColor(126, 0, 24));
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(1, 1, 8, 8));
    }
    streamLiveButton->setIcon(QIcon(dot));
    streamLiveButton->setIconSize(QSize(10, 10));
    liveButtonOpacity = new QGraphicsOpacityEffect(streamLiveButton);
    streamLiveButton->setGraphicsEffect(liveButtonOpacity);
    liveButtonPulse = new QPropertyAnimation(liveButtonOpacity, "opacity", this);
    liveButtonPulse->setDuration(1500);
    liveButtonPulse->setLoopCount(-1);
    liveButtonPulse->setEasingCurve(QEasingCurve::InOutSine);
    liveButtonPulse->setKeyValueAt(0, 0.5);
    liveButtonPulse->setKeyValueAt(0.5, 1.0);
    liveButtonPulse->setKeyValueAt(1, 0.5);
    connect(streamLiveButton, &QPushButton::clicked, this,
            &cameraWidget::onStreamLiveButtonClicked);
    streamLiveButton->hide();

    ui->volumeControlWidget->hide();
    ui->micSettingWidget->hide();
    ui->volumeControlWidget->setWindowFlags(Qt::Popup);
    ui->micSettingWidget->setWindowFlags(Qt::Popup);
    setAttribute(Qt::WA_StyledBackground);

    // The frame-rate label and the badge float over the picture.
    for (QWidget* floating :
         {static_cast<QWidget*>(ui->fpsLabel), static_cast<QWidget*>(ui->label16_9)}) {
        if (overlayWindow->isAncestorOf(floating)) {
            continue;
        }
        const QPoint position = floating->mapTo(this, QPoint(0, 0));
        const bool hidden = floating->isHidden();
        floating->setAttribute(Qt::WA_NativeWindow, false);
        floating->setParent(overlayWindow);
        floating->setAttribute(Qt::WA_NativeWindow, false);
        floating->setAttribute(Qt::WA_TransparentForMouseEvents);
        floating->move(position);
        floating->setHidden(hidden);
    }
}

void cameraWidget::buildMenu() {
    auto makeAction = [this](const char* name, const char* text, const char* shortcut) {
        auto* a = new QAction(teskarText(text), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        return a;
    };
    showFpsAction = makeAction("showFpsAction", "显示帧率", "Alt+7");
    crop169Action = makeAction("crop169Action", "裁剪为16:9", "Alt+4");
    rotateAction = makeAction("rotateAction", "旋转90度", "Alt+3");
    resetAction = makeAction("resetAction", "重置", "Alt+8");
    muteSpeakerAction = makeAction("muteSpeakerAction", "扬声器已静音", "Alt+5");
    muteMicAction = makeAction("muteMicAction", "麦克风已静音", "Alt+6");
    cameraSwitchAction =
        makeAction("cameraSwitchAction",
                   media::virtualCameraEnabled.load() ? "相机已开启" : "相机已关闭", "Alt+1");
    streamPushAction = new QAction(this);
    streamPushAction->setObjectName(QStringLiteral("streamPushAction"));
    streamPushAction->setShortcut(QKeySequence(QStringLiteral("Alt+2")));
    // The state-dependent texts from the start (the entries show the state).
    muteSpeakerAction->setText(media::processSpeakerLevels().muted.load()
                                   ? teskarText("扬声器已静音")
                                   : teskarText("静音扬声器"));
    muteMicAction->setText(preview::microphoneMuted().load() ? teskarText("麦克风已静音")
                                                             : teskarText("静音麦克风"));

    ui->liveStatusLabel->setMouseTracking(true);
    ui->liveStatusLabel->setScaledContents(true);
    ui->liveStatusLabel->show();
    hide169Timer->setSingleShot(true);
    connect(hide169Timer, &QTimer::timeout, this, &cameraWidget::hide169Label);

    connect(ui->minBtn, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(cameraSwitchAction, &QAction::triggered, this, &cameraWidget::vcamSlotsSwitcher);
    connect(crop169Action, &QAction::triggered, this, &cameraWidget::onProportion16_9);
    connect(muteSpeakerAction, &QAction::triggered, this, &cameraWidget::muteAudioSwitcher);
    connect(muteMicAction, &QAction::triggered, this, &cameraWidget::muteMicSwitcher);
    connect(rotateAction, &QAction::triggered, this, &cameraWidget::rotateVideo);
    connect(showFpsAction, &QAction::triggered, this, &cameraWidget::showhidefps);
    connect(resetAction, &QAction::triggered, this, &cameraWidget::resetCamWindow);
    connect(ui->volumeControlLabel, &ClickableLabel::clicked, this,
            &cameraWidget::muteAudioSwitcher);
    connect(ui->micVolumeCtrLabel, &ClickableLabel::clicked, this, &cameraWidget::muteMicSwitcher);
    connect(ui->localFileVideoListBtn, &QPushButton::clicked, this, &cameraWidget::onShowVideoList);
    ozradragablewidget* titleBar = ui->widget;
    connect(this, &cameraWidget::notifyMaxStateSig, this,
            [titleBar](bool state) { titleBar->setMaxState(state ? 1 : 0); });
    connect(this, &cameraWidget::notifyMaxStateSig, ui->dx11Widget,
            &media::OzraScreenCastWidget::updateFullScreenState);

    subFunctionMenu.setMinimumWidth(180);
    subFunctionMenu.setStyleSheet(QStringLiteral(
        "QMenu { background-color: #EEEEEE; }QMenu::item { background-color: transparent; "
        "padding:6px 10px 6px 10px; }QMenu::item:selected { background-color: #3399FF; }"));
    subFunctionMenu.addAction(cameraSwitchAction);
    streamPushAction->setVisible(false);
    connect(streamPushAction, &QAction::triggered, this,
            &cameraWidget::onStreamPushActionTriggered);
    subFunctionMenu.addAction(streamPushAction);
    for (QAction* a : {rotateAction, crop169Action, muteSpeakerAction, muteMicAction, showFpsAction,
                       resetAction}) {
        subFunctionMenu.addAction(a);
    }
    connect(&subFunctionMenu, &QMenu::aboutToShow, this, &cameraWidget::updateStreamPushAction);
    ui->castSubFuncBtn->setMenu(&subFunctionMenu);
    // Actions with shortcuts work while the window has focus.
    addActions(subFunctionMenu.actions());
}

void cameraWidget::connectSignals() {
    connect(ui->closeBtn, &QPushButton::clicked, this, &cameraWidget::onCloseBtn);
    connect(ui->maxBtn, &QPushButton::clicked, this, &cameraWidget::onMaxBtn);
    connect(ui->normalBtn, &QPushButton::clicked, this, &cameraWidget::onNormalBtn);
    ui->pinTopBtn->setToolTip(teskarText("未置顶"));
    ui->pinTopBtn->setToolTipDuration(1000);
    pinButtonStyleSheet = ui->pinTopBtn->styleSheet();
    ui->pinTopBtn->setStyleSheet(pinButtonStyleSheet);
    connect(ui->pinTopBtn, &QPushButton::clicked, this, &cameraWidget::onSwitchPin);
    connect(refreshMicButton, &QPushButton::clicked, this, [] {
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->refreshMicrophonesRequestedSig();
        }
    });

    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::microphoneListRefreshedSig, this,
                [this] { reloadMicrophoneList(); });
        connect(hub, &OzraIntermidate::maxToggleDoubleClickSig, this, &cameraWidget::onDoubleClick);
        connect(hub, &OzraIntermidate::updateCamUiMicIndexSig, this,
                &cameraWidget::onUpdateCamUiMicIndex);
        connect(hub, &OzraIntermidate::updateCamUiMicVolumeSig, this,
                &cameraWidget::onUpdateCamUiMicVolume);
        connect(hub, &OzraIntermidate::updateCamUiMicNoiseSig, this,
                &cameraWidget::onUpdateCamUiMicNoise);
        connect(hub, &OzraIntermidate::sysMicIndexLockedSig, this,
                &cameraWidget::onSysMicIndexLocked);
        connect(hub, &OzraIntermidate::requestLockCamMicIndexSig, this,
                &cameraWidget::onRequestLockCamMicIndex);
        connect(hub, &OzraIntermidate::initMicParametersSig, this, &cameraWidget::onInitMicParams);
        connect(hub, &OzraIntermidate::changeWindowSizeSig, this, &cameraWidget::changeWindowSize);
        connect(hub, &OzraIntermidate::updateFpsSig, this, &cameraWidget::onUpdateFps);
        connect(hub, &OzraIntermidate::updateVcamStatusLabelSig, this,
                &cameraWidget::onUpdateLiveLogo);
        connect(hub, &OzraIntermidate::update169LabelSig, this, &cameraWidget::onUpdate169Label);
        connect(hub, &OzraIntermidate::changeResolutionSig, this, &cameraWidget::onChangeReslution);
        connect(hub, &OzraIntermidate::alreadyHasCastSig, this, &cameraWidget::onAlreadyHasCast);
        connect(hub, &OzraIntermidate::onDefaultUltrRes, this, &cameraWidget::OnUltraResTriggered);
        connect(hub, &OzraIntermidate::startPlayTatalVideoSig, this,
                &cameraWidget::onPlayTotalVideo);
        connect(hub, &OzraIntermidate::updateVideoSliderSig, this,
                &cameraWidget::onUpdateVideoSlider);
        connect(hub, &OzraIntermidate::menuWidgetVcamSwitchSig, this,
                &cameraWidget::vcamSlotsSwitcher);
        connect(hub, &OzraIntermidate::closeCameraWidgetSig, this, &cameraWidget::onConfirm);
        connect(hub, &OzraIntermidate::menuWidgetRotateSig, this, &cameraWidget::rotateVideo);
        connect(hub, &OzraIntermidate::menuWidgetMuteSwitchSig, this,
                &cameraWidget::muteAudioSwitcher);
        connect(hub, &OzraIntermidate::menuWidgetFpsSig, this, &cameraWidget::showhidefps);
        connect(hub, &OzraIntermidate::menuWidgetExitFSSig, this, &cameraWidget::onNormalBtn);
        connect(hub, &OzraIntermidate::menuWidgetResetSig, this, &cameraWidget::resetCamWindow);
        connect(hub, &OzraIntermidate::menuWidgetChangeRecycleSig, this,
                &cameraWidget::onChangeRecycleMode);
        connect(hub, &OzraIntermidate::menuWidgetCloseSig, this, &cameraWidget::onCloseBtn);
        connect(hub, &OzraIntermidate::maxVideoItemRightClickedSig, this,
                &cameraWidget::onShowMaxVideoItemMenu);
        connect(hub, &OzraIntermidate::localVideoForce169Sig, this,
                &cameraWidget::onProportion16_9);
        connect(hub, &OzraIntermidate::setSliderRangeSig, this, &cameraWidget::onSetSliderRange);
        connect(hub, &OzraIntermidate::signalLanguageChanged, this, &cameraWidget::refreshLanguage);
    }
    connect(ui->micListsCmb, &QComboBox::currentIndexChanged, this, &cameraWidget::onSetCurrentMic);
    connect(ui->micNoiseSlider, &QSlider::sliderReleased, this,
            &cameraWidget::onChangeNoiseMicValue);
    connect(ui->volumeSlider, &QSlider::valueChanged, this, &cameraWidget::onVolumeChanged);
    connect(ui->micVolumeSlider, &QSlider::sliderReleased, this, &cameraWidget::onMicVolumeChanged);
    connect(ui->micVolumeSlider, &QSlider::valueChanged, this,
            &cameraWidget::onMicVolumeSliderValueChanged);
    connect(ui->micNoiseSlider, &QSlider::valueChanged, this,
            &cameraWidget::onMicNoiceSliderValueChanged);

    ui->volumeLabel->setPixmap(
        speakerPixmap.scaled(15, 15, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    ui->volumeLabel->setAlignment(Qt::AlignCenter);
    connect(ui->localFilePreVideoBtn, &QPushButton::clicked, this,
            &cameraWidget::onPreVideoClicked);
    connect(ui->localFileNextVideoBtn, &QPushButton::clicked, this,
            &cameraWidget::onNextVideoClicked);
    ui->horizontalSlider->setTracking(false);
    connect(ui->volumeLabel, &ClickableLabel::clicked, this, &cameraWidget::onVolumeControlClicked);
    connect(ui->micVolumeLabel, &ClickableLabel::clicked, this,
            &cameraWidget::onMicVolumeCtrClicked);
    connect(ui->liveStatusLabel, &VCamSwitcherLabel::vcamSwitcherClicked, this,
            &cameraWidget::vcamSlotsSwitcher);
    connect(ui->liveStatusLabel, &VCamSwitcherLabel::changeResolutionClicked, this,
            &cameraWidget::onChangeResLabelClicked);
    connect(ui->localFilePauseBtn, &QPushButton::clicked, this, &cameraWidget::onPauseBtnClicked);

    // Initial audio values.
    const SettingsValues& values = processSettings();
    const int speaker = media::processSpeakerLevels().volumePercent.load();
    ui->volumeSlider->setValue(speaker);
    ui->micVolumeSlider->setValue(values.micVolume);
    ui->micNoiseSlider->setValue(values.noiseVolume);
    ui->micVolumeValueLabel->setText(percent(values.micVolume));
    ui->micNoiseValueLabel->setText(percent(values.noiseVolume));
    ui->volueValueLabel->setText(percent(speaker));
    reloadMicrophoneList();

    setMouseTracking(true);
    installEventFilter(this);
    ui->dx11Widget->installEventFilter(this);
    ui->localFilevVideoPlayInfoWidget->hide();

    ui->localFilePreVideoBtn->setIcon(QIcon(QStringLiteral(":/images/camera/preVideo.svg")));
    ui->localFileNextVideoBtn->setIcon(QIcon(QStringLiteral(":/images/camera/nextVideo.svg")));
    ui->localFilePauseBtn->setIcon(QIcon(QStringLiteral(":/images/camera/play.svg")));
    ui->localFileVideoListBtn->setIcon(QIcon(QStringLiteral(":/images/camera/videolist.svg")));
    for (QPushButton* b : {ui->localFilePreVideoBtn, ui->localFileNextVideoBtn,
                           ui->localFilePauseBtn, ui->localFileVideoListBtn}) {
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    }
    refreshLanguage(0);
    QFont timeFont = ui->localFileVideoTimeIndicatorLabel->font();
    timeFont.setPixelSize(16);
    ui->localFileVideoTimeIndicatorLabel->setFont(timeFont);
    ui->localFileVideoListBtn->setFont(timeFont);

    spaceKeyAction = new QAction(this);
    spaceKeyAction->setShortcut(QKeySequence(Qt::Key_Space));
    connect(spaceKeyAction, &QAction::triggered, this, &cameraWidget::onSpackeKeyPressed);
    addAction(spaceKeyAction);

    ui->videoListWidget->hide();
    ui->menuWidget->hide();
    ui->maxVideoListItemMenuWidget->hide();
}

cameraWidget::~cameraWidget() {
    push_->shutDown(localMediaSource());
    closing = true;
    if (sliderTimer != nullptr) {
        sliderTimer->stop();
    }
    if (OzraIntermidate* hub = ozraHub()) {
        disconnect(hub, nullptr, this, nullptr);
    }
    localPlayback_->closePlayback();
    if (receivers::castViewInstance().view == ui->dx11Widget) {
        receivers::setCastViewInstance(nullptr, nullptr);
    }
    if (gPreviewWindow == this) {
        gPreviewWindow = nullptr;
    }
}

// Ending the cast --------------------------------------------------------------

void cameraWidget::onCloseBtn() {
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->popupDialogConfirmCloseCastSig();
    }
}

void cameraWidget::onConfirm() {
    castClosedByUser() = true;
    OzraIntermidate* hub = ozraHub();
    CastSourceKind s = source();
    if (s == CastSourceKind::AppleCable || s == CastSourceKind::AndroidCable) {
        push_->advanceDevicePushCounter();
        push_->stopDevicePush(static_cast<int>(s));
        receivers::castStopRequested.exchange(true);
        // The next USB removal is this cast's own end, not a lost phone.
        if (hub != nullptr) {
            emit hub->stopCastSig();
        }
    }
    s = source();
    if (s == CastSourceKind::AndroidWifi) {
        push_->advanceDevicePushCounter();
        push_->stopDevicePush(static_cast<int>(s));
        receivers::castStopRequested.exchange(true);
        if (hub != nullptr) {
            emit hub->closeClientSocketSig();
        }
    }
    s = source();
    if (s == CastSourceKind::AppleWifi) {
        push_->advanceDevicePushCounter();
        push_->stopDevicePush(static_cast<int>(s));
        // The render loop ends once the sender is gone and reports the end.
        receivers::dropAirplayClient();
    }
    s = source();
    if (s == CastSourceKind::LocalMedia) {
        preview::stopLocalMediaPush();
        closing = true;
        if (sliderTimer != nullptr) {
            sliderTimer->stop();
        }
        receivers::castStopRequested.store(true, std::memory_order_release);
        localPlayback_->closePlayback();
        if (hub != nullptr) {
            emit hub->stopCastSig();
        }
    }
    if (hub != nullptr) {
        emit hub->writeMicSpeakerSettingSig();
    }
}

void cameraWidget::onAlreadyHasCast(int type) {
    notify(type == 1 ? kMsgAnotherCastRunning : kMsgNotSignedInCast);
}

void cameraWidget::hideTopWidget() {
    ui->widget->hide();
}

void cameraWidget::onTopWidgetHide() {
    ui->widget->hide();
}

void cameraWidget::onMaxConfirm() {
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->closeCameraWidgetSig();
    }
}

// Events -----------------------------------------------------------------------

void cameraWidget::closeEvent(QCloseEvent* event) {
    if (event->spontaneous() && !shutdownInProgress() && isVisible() &&
        source() != CastSourceKind::None) {
        event->ignore();
        onCloseBtn();
        return;
    }
    QWidget::closeEvent(event);
}

bool cameraWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle()) {
        if (event->type() == QEvent::WindowBlocked) {
            windowBlocked = true;
            overlayWindow->hide();
        } else if (event->type() == QEvent::WindowUnblocked) {
            windowBlocked = false;
            QTimer::singleShot(0, this, [this] { updateOverlayVisibility(); });
        }
        return false;
    }
    if (watched == ui->dx11Widget) {
        if (event->type() == QEvent::Resize) {
            layoutOverlays();
        } else if (event->type() == QEvent::ContextMenu) {
            contextMenuEvent(static_cast<QContextMenuEvent*>(event));
            return true;
        }
    }
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove || type == QEvent::Enter || type == QEvent::Leave ||
        type == QEvent::HoverMove) {
        const int y = mapFromGlobal(QCursor::pos()).y();
        if (isMaxMode) {
            ui->widget->setVisible(y >= 0 && y <= 34);
        }
        if (localMediaSource()) {
            ui->localFilevVideoPlayInfoWidget->setVisible(y >= height() - 50 && y < height());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void cameraWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (isMaxMode) {
        itemMenuShown = false;
        ui->menuWidget->hide();
        ui->maxVideoListItemMenuWidget->hide();
    }
    const int x = static_cast<int>(event->position().x());
    if (localMediaSource() && localmedia::playlistPanelShown() && x > 0 &&
        x < width() - ui->videoListWidget->listWidth()) {
        onShowVideoList();
    }
}

void cameraWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (windowHandle() != nullptr && !nativeFilterInstalled_) {
        windowHandle()->installEventFilter(this);
        nativeFilterInstalled_ = true;
    }
    syncOverlayGeometry();
    updateOverlayVisibility();
}

void cameraWidget::hideEvent(QHideEvent* event) {
    overlayWindow->hide();
    QWidget::hideEvent(event);
}

void cameraWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutOverlays();
}

void cameraWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    layoutOverlays();
}

void cameraWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && isMaxMode) {
        onNormalBtn();
    }
}

void cameraWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    onDoubleClick();
    if (event != nullptr) {
        event->ignore();
    }
}

// Language and pin -------------------------------------------------------------

void cameraWidget::refreshLanguage(int) {
    ui->retranslateUi(this);
    ui->pinTopBtn->setToolTip(pinnedOnTop ? teskarText("已置顶") : teskarText("未置顶"));
    ui->micVolumeCtrLabel->setToolTip(teskarText("调节麦克风音量"));
    ui->micNoiseCtrLabel->setToolTip(teskarText("调节麦克风降噪"));
    ui->localFilePreVideoBtn->setToolTip(teskarText("上一个"));
    ui->localFileNextVideoBtn->setToolTip(teskarText("下一个"));
    ui->localFilePauseBtn->setToolTip(teskarText("暂停"));
    showFpsAction->setText(teskarText("显示帧率"));
    crop169Action->setText(teskarText("裁剪为16:9"));
    rotateAction->setText(teskarText("旋转90度"));
    resetAction->setText(teskarText("重置"));
    // The mute entries keep showing their state.
    muteSpeakerAction->setText(media::processSpeakerLevels().muted.load()
                                   ? teskarText("扬声器已静音")
                                   : teskarText("静音扬声器"));
    muteMicAction->setText(preview::microphoneMuted().load() ? teskarText("麦克风已静音")
                                                             : teskarText("静音麦克风"));
    cameraSwitchAction->setText(media::virtualCameraEnabled.load() ? teskarText("相机已开启")
                                                                   : teskarText("相机已关闭"));
    ui->volueValueLabel->setToolTip(teskarText("音量控制"));
    ui->volumeLabel->setToolTip(teskarText("扬声器设置"));
    ui->minBtn->setToolTip(teskarText("最小化"));
    ui->maxBtn->setToolTip(teskarText("最大化"));
    ui->closeBtn->setToolTip(teskarText("关闭"));
    ui->localFileVideoListBtn->setToolTip(teskarText("素材列表"));
    refreshMicButton->setToolTip(tr("Refresh microphones"));
    refreshMicButton->setAccessibleName(tr("Refresh microphones"));
    if (streamLiveButton != nullptr) {
        streamLiveButton->setToolTip(teskarText("正在推流..."));
        streamLiveButton->setAccessibleName(teskarText("正在推流，点击可停止"));
    }
    const int state = push_ != nullptr ? push_->publisherState() : 0;
    if ((state >= preview::kPublisherConnecting && state <= preview::kPublisherStopping) ||
        (statusOverlayLabel != nullptr && statusOverlayLabel->isVisible())) {
        showPushStatus(state);
    }
}

void cameraWidget::onSwitchPin() {
    platform::windowLayer().setKeptOnTop(*this, !pinnedOnTop);
    if (pinnedOnTop) {
        ui->pinTopBtn->setToolTip(teskarText("未置顶"));
        ui->pinTopBtn->setStyleSheet(pinButtonStyleSheet);
        pinnedOnTop = false;
    } else {
        ui->pinTopBtn->setToolTip(teskarText("已置顶"));
        ui->pinTopBtn->setStyleSheet(
            pinButtonStyleSheet +
            QStringLiteral("QPushButton{background-color: rgba(0,0,0,50);background-image: "
                           "url(:/images/camera/pin.svg);}"));
        pinnedOnTop = true;
    }
    ui->pinTopBtn->setToolTipDuration(1000);
}

// Camera switch, tiers, crop, rotation ----------------------------------------

void cameraWidget::vcamSlotsSwitcher() {
    const bool on = invert(media::virtualCameraEnabled);
    processSettings().virtualCameraEnabled.store(on);
    if (on) {
        media::Morvane_setVcamOn(true);
        if (localMediaSource()) {
            applyLocalMediaLayoutToCamera();
        } else {
            const media::OzraScreenCastWidget& view = *ui->dx11Widget;
            const QSize size = preview::switchOnOutputSize(
                tierGeometry(view), view.horizontal.load(), media::landscapeCrop16x9Enabled.load(),
                media::portraitCrop16x9Enabled.load(), media::resolutionTier.load(),
                source() == CastSourceKind::AppleWifi);
            media::Morvane_SetOutputFormat(size.width(), size.height(),
                                           media::cameraOutputNv12First);
        }
    } else {
        media::Morvane_setVcamOn(false);
    }
    onUpdateLiveLogo();
    qInfo().noquote() << "[preview] virtual camera switched" << (on ? "on" : "off");
}

void cameraWidget::onUpdateLiveLogo() {
    const bool on = media::virtualCameraEnabled.load();
    if (on) {
        cameraSwitchAction->setText(teskarText("相机已开启"));
        ui->liveStatusLabel->setMovie(&liveMovie);
        liveMovie.setScaledSize(ui->liveStatusLabel->size());
        liveMovie.start();
    } else {
        liveMovie.stop();
        cameraSwitchAction->setText(teskarText("相机已关闭"));
        ui->liveStatusLabel->setPixmap(notLivePixmap.scaled(
            ui->liveStatusLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    ui->liveStatusLabel->setStyleSheet(QString());
    media::Morvane_setVcamOn(on);
    qInfo().noquote() << "[preview] virtual camera" << (on ? "on" : "off");
}

void cameraWidget::applyTier(int tier, const char* labelText) {
    ui->changeResLabel->setText(teskarText(labelText));
    media::resolutionTier.store(tier);
    if (localMediaSource()) {
        applyLocalMediaTierToCamera(tier);
        return;
    }
    const media::OzraScreenCastWidget& view = *ui->dx11Widget;
    const preview::TierOffsets offsets{view.sourceCropLeft.load(),   view.sourceCropTop.load(),
                                       view.highCropLeft.load(),     view.highCropTop.load(),
                                       view.standardCropLeft.load(), view.standardCropTop.load()};
    preview::TierOutput out;
    {
        media::FrameDataGuard guard;
        out =
            preview::tierOutput(tierGeometry(view), offsets, tier, view.horizontal.load(),
                                media::landscapeCrop16x9Enabled.load(),
                                media::portraitCrop16x9Enabled.load(), media::sourceIs16x9.load());
        const int values[6] = {out.frameWidth, out.frameHeight, out.cropTop,
                               out.cropLeft,   out.cropWidth,   out.cropHeight};
        for (int i = 0; i < 6; ++i) {
            media::outputGeometry[static_cast<std::size_t>(i)].store(values[i]);
        }
    }
    media::Morvane_SetOutputFormat(out.output.width(), out.output.height(),
                                   media::cameraOutputNv12First);
}

void cameraWidget::OnStandardResTriggered() {
    applyTier(media::kTierStandard, "标清");
}

void cameraWidget::OnHighResTriggered() {
    applyTier(media::kTierHigh, "高清");
}

void cameraWidget::OnUltraResTriggered() {
    applyTier(media::kTierSource, "超清");
}

void cameraWidget::onChangeReslution() {
    const int tier = media::resolutionTier.load();
    ui->changeResLabel->setText(tier == 0   ? teskarText("标清")
                                : tier == 1 ? teskarText("高清")
                                            : teskarText("超清"));
}

void cameraWidget::onChangeResLabelClicked() {
    QMenu* popup = newAutoDeleteMenu(this);
    popup->setObjectName(QStringLiteral("resolutionMenu"));
    popup->setStyleSheet(QStringLiteral(
        "QMenu { background-color: white; border-radius: 8px; padding: 5px 0px; }"
        "QMenu::item { padding: 5px 30px 5px 10px; margin: 2px 5px; border-radius: 4px;"
        " color: #333333; font-size: 12px; }"
        "QMenu::item:selected { background-color: #E0E0E0; }"));
    struct Row {
        const char* text;
        void (cameraWidget::*slot)();
        const char* setting;
    };
    const Row rows[] = {{"标清", &cameraWidget::OnStandardResTriggered, "1080"},
                        {"高清", &cameraWidget::OnHighResTriggered, "2K"},
                        {"超清", &cameraWidget::OnUltraResTriggered, "4K"}};
    for (int index = 0; index < 3; ++index) {
        const Row& row = rows[index];
        auto* widgetAction = new QWidgetAction(popup);
        auto* item = new MenuItemWidget(teskarText(row.text), QIcon(), popup);
        widgetAction->setDefaultWidget(item);
        const QString setting = QString::fromLatin1(row.setting);
        connect(item, &MenuItemWidget::clicked, popup, [popup, index, setting] {
            media::resolutionTier.store(index);
            processSettings().resolutionSetting = setting;
            if (QSettings* settings = appSettings()) {
                settings->setValue(QStringLiteral("FormatInfo/resolution"), setting);
                settings->sync();
                if (settings->status() != QSettings::NoError) {
                    qWarning().noquote() << "切换清晰度写入配置文件失败!";
                }
            }
            if (OzraIntermidate* hub = ozraHub()) {
                emit hub->syncResolutionSig();
            }
            popup->close();
        });
        connect(item, &MenuItemWidget::clicked, this, row.slot);
        popup->addAction(widgetAction);
    }
    popup->popup(ui->widget->mapToGlobal(QPoint(1, ui->changeResLabel->height() + 11)));
}

void cameraWidget::showStreamModeLockedNotice() {
    auto* notice = overlayWindow->findChild<QLabel*>(QStringLiteral("streamModeLockedNotice"));
    auto* rounded = qobject_cast<RoundedStatusOverlayLabel*>(notice);
    if (rounded == nullptr) {
        rounded = new RoundedStatusOverlayLabel(overlayWindow);
        rounded->setObjectName(QStringLiteral("streamModeLockedNotice"));
        rounded->setAlignment(Qt::AlignCenter);
        rounded->setAttribute(Qt::WA_NoSystemBackground);
        rounded->setAttribute(Qt::WA_TransparentForMouseEvents);
        rounded->setWordWrap(true);
        QFont font = rounded->font();
        font.setPixelSize(13);
        font.setWeight(QFont::Medium);
        rounded->setFont(font);
        auto* timer = new QTimer(rounded);
        timer->setObjectName(QStringLiteral("streamModeLockedNoticeTimer"));
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, rounded, &QWidget::hide);
    }
    rounded->setText(teskarText("推流中，无法执行此操作。"));
    rounded->setBackgroundColor(QColor(211, 126, 24, 235));
    syncOverlayGeometry();
    const int maxWidth = preview::noticeMaximumWidth(width());
    rounded->setMaximumWidth(maxWidth);
    rounded->adjustSize();
    const int noticeWidth =
        std::min(QFontMetrics(rounded->font()).horizontalAdvance(rounded->text()) + 28, maxWidth);
    const QRect r =
        preview::noticeRect(size(), QSize(noticeWidth, rounded->sizeHint().height()), -1, 12);
    rounded->setGeometry(r);
    updateOverlayVisibility();
    rounded->show();
    rounded->raise();
    if (auto* timer = rounded->findChild<QTimer*>(QStringLiteral("streamModeLockedNoticeTimer"))) {
        timer->start(3000);
    }
}

void cameraWidget::onProportion16_9() {
    const int pushState = push_->publisherState();
    if (deviceSource() && pushState >= preview::kPublisherConnecting &&
        pushState <= preview::kPublisherStopping) {
        if (overlayWindow != nullptr) {
            showStreamModeLockedNotice();
        }
        return;
    }
    const bool local = localMediaSource();
    if (media::sourceIs16x9.load() && !local) {
        notify(kMsgAlready16x9);
        return;
    }
    media::OzraScreenCastWidget& view = *ui->dx11Widget;
    const bool landscape = view.horizontal.load();
    std::atomic<bool>& flag =
        landscape ? media::landscapeCrop16x9Enabled : media::portraitCrop16x9Enabled;
    const bool on = invert(flag);
    OzraIntermidate* hub = ozraHub();
    if (isMaxMode) {
        if (hub != nullptr) {
            emit hub->changeWindowSizeSig(0, -3, false);
        }
    } else if (!local) {
        // Sized from the picture (the cast view), not the window with its
        // title bar; nothing before the source's geometry is known.
        const auto picture = preview::cropToggleWindowSize(viewShape(view), view.size(),
                                                           media::frameLongSideCopy.load(),
                                                           media::frameShortSideCopy.load());
        if (picture && picture->width() > 0 && picture->height() > 0 && hub != nullptr) {
            emit hub->changeWindowSizeSig(picture->width(), picture->height(), false);
        }
    }
    if (deviceSource()) {
        push_->applyCrop16x9(static_cast<int>(source()), on);
    }
    if (media::virtualCameraEnabled.load()) {
        if (local) {
            applyLocalMediaLayoutToCamera();
        } else {
            const int w = media::outputGeometry[media::kOutputWidth].load();
            const int h = media::outputGeometry[media::kOutputHeight].load();
            const int cw = media::outputGeometry[media::kCropWidth].load();
            const int ch = media::outputGeometry[media::kCropHeight].load();
            QSize out(w, h);
            if (landscape && media::landscapeCrop16x9Enabled.load()) {
                out = QSize(cw, h);
            } else if (!landscape && media::portraitCrop16x9Enabled.load()) {
                out = QSize(w, ch);
            }
            media::Morvane_SetOutputFormat(out.width(), out.height(), media::cameraOutputNv12First);
        }
    }
    if (!local && hub != nullptr) {
        emit hub->update169LabelSig();
    }
}

void cameraWidget::onUpdate169Label() {
    const media::OzraScreenCastWidget& view = *ui->dx11Widget;
    const bool portrait = view.sourceWidth.load() < view.sourceHeight.load();
    const bool on =
        portrait ? media::portraitCrop16x9Enabled.load() : media::landscapeCrop16x9Enabled.load();
    if (!on) {
        ui->label16_9->hide();
        hide169Timer->stop();
        return;
    }
    ui->label16_9->setText(portrait ? teskarText("竖屏16:9") : teskarText("横屏16:9"));
    ui->label16_9->show();
    hide169Timer->start(5000);
}

void cameraWidget::hide169Label() {
    ui->label16_9->hide();
}

void cameraWidget::rotateVideo() {
    media::OzraScreenCastWidget& view = *ui->dx11Widget;
    view.rotation = (view.rotation + 90) % 360;
    if (OzraIntermidate* hub = ozraHub()) {
        if (isMaxMode) {
            emit hub->changeWindowSizeSig(0, -5, false);
        } else {
            emit hub->changeWindowSizeSig(view.height(), view.width(), true);
        }
    }
    view.modelMatrix.setToIdentity();
    view.modelMatrix.rotate(static_cast<float>(view.rotation), 0, 0, 1);
    view.update();
}

void cameraWidget::resetCamWindow() {
    media::OzraScreenCastWidget& view = *ui->dx11Widget;
    if (OzraIntermidate* hub = ozraHub()) {
        if (isMaxMode) {
            emit hub->changeWindowSizeSig(0, -4, true);
        } else if (view.rotation == 90 || view.rotation == 270) {
            emit hub->changeWindowSizeSig(view.height(), view.width(), true);
        }
    }
    view.modelMatrix.setToIdentity();
    view.rotation = 0;
    view.update();
}

// Window modes and layout -------------------------------------------------------

void cameraWidget::layOutNormal(int w, int h) {
    ui->widget->setGeometry(0, 0, w, 35);
    ui->fpsLabel->setGeometry(10, 38, fpsLabelSize.width(), fpsLabelSize.height());
    ui->closeBtn->setGeometry(w - 28, 5, 25, 25);
    ui->maxBtn->setGeometry(w - 53, 5, 25, 25);
    ui->minBtn->setGeometry(w - 78, 5, 25, 25);
    ui->castSubFuncBtn->setGeometry(w - 103, 5, 25, 25);
    ui->pinTopBtn->setGeometry(w - 128, 5, 25, 25);
    ui->volumeLabel->setGeometry(w - 153, 5, 25, 25);
    ui->micVolumeLabel->setGeometry(w - 178, 5, 25, 25);
    ui->label16_9->setGeometry(w - 60, 38, 50, 25);
    if (localMediaSource()) {
        localmedia::localPreviewAreaWidth.store(w);
        localmedia::localPreviewAreaHeight.store(h);
        layOutPlayback(w, h, h - 20, 35);
    }
}

void cameraWidget::layOutPlayback(int x, int y, int barY, int panelY) {
    ui->localFilevVideoPlayInfoWidget->setGeometry(0, barY, x, 50);
    ui->horizontalSlider->setGeometry(0, 2, x, 12);
    ui->localFilePreVideoBtn->setGeometry(5, 16, 30, 30);
    ui->localFilePauseBtn->setGeometry(40, 16, 30, 30);
    ui->localFileNextVideoBtn->setGeometry(75, 16, 30, 30);
    ui->localFileVideoTimeIndicatorLabel->setGeometry(110, 16, 200, 30);
    ui->localFileVideoListBtn->setGeometry(x - 35, 16, 30, 30);
    const int panelWidth = ui->videoListWidget->listWidth() > 0 ? ui->videoListWidget->listWidth()
                                                                : ui->videoListWidget->width();
    ui->videoListWidget->setGeometry(x - panelWidth, panelY, panelWidth, y);
}

void cameraWidget::changeWindowSize(int windowWidth, int windowHeight, bool) {
    media::OzraScreenCastWidget& view = *ui->dx11Widget;
    const preview::ViewShape shape = viewShape(view);
    media::FrameDataGuard guard;
    if (windowWidth == -1) {
        // Restore; nothing while the source's geometry is unknown.
        if (const auto picture = preview::restoredPictureSize(shape)) {
            const int w = picture->width();
            const int h = picture->height();
            view.setGeometry(0, 35, w, h);
            setGeometry(normalGeometry.x(), normalGeometry.y(), w, h + 35);
            layOutNormal(w, h);
            ui->widget->show();
            ui->volumeLabel->show();
            ui->micVolumeLabel->show();
        }
    } else if (windowWidth == 0) {
        if (view.videoReady.load()) {
            QScreen* screen = windowHandle() != nullptr ? windowHandle()->screen() : nullptr;
            if (screen == nullptr) {
                qWarning().noquote() << "无法获取当前屏幕信息";
                return;
            }
            const QRect area = screen->geometry();
            const QSize full = area.size();
            std::optional<QRect> rect;
            const bool displayedLandscape = shape.displayedLandscape();
            if (windowHeight == -3 || windowHeight == -5) {
                rect = preview::maximisedViewRect(shape, full, displayedLandscape, shape.ownCrop());
            } else if (windowHeight == -4) {
                if (shape.rotation == 90 || shape.rotation == 270) {
                    rect = shape.landscape
                               ? preview::maximisedViewRect(shape, full, true, shape.landscapeCrop)
                               : preview::maximisedViewRect(shape, full, false, shape.portraitCrop);
                }
                view.rotation = 0;
            } else {
                rect = displayedLandscape
                           ? preview::maximisedViewRect(shape, full, true, shape.landscapeCrop)
                           : preview::maximisedViewRect(shape, full, false, shape.portraitCrop);
                if (localMediaSource()) {
                    layOutPlayback(full.width(), full.height(), full.height() - 50, 0);
                }
            }
            if (rect) {
                view.setGeometry(*rect);
            }
            const int w = full.width();
            setGeometry(area.x(), area.y(), w, full.height());
            ui->widget->setGeometry(0, 0, w, 35);
            ui->fpsLabel->setGeometry(10, 38, fpsLabelSize.width(), fpsLabelSize.height());
            ui->closeBtn->setGeometry(w - 28, 5, 25, 25);
            ui->normalBtn->setGeometry(w - 53, 5, 25, 25);
            ui->minBtn->setGeometry(w - 78, 5, 25, 25);
            ui->label16_9->setGeometry(w - 60, 38, 50, 25);
            ui->volumeLabel->setGeometry(w - 103, 5, 25, 25);
            ui->micVolumeLabel->setGeometry(w - 128, 5, 25, 25);
            ui->volumeLabel->show();
            ui->micVolumeLabel->show();
            ui->castSubFuncBtn->hide();
            ui->pinTopBtn->hide();
            ui->maxBtn->hide();
            ui->widget->hide();
        }
    } else if (windowWidth > 0 && windowHeight > 0) {
        resize(windowWidth, windowHeight + 35);
        layOutNormal(windowWidth, windowHeight);
        view.setGeometry(0, 35, windowWidth, windowHeight);
        ui->volumeLabel->show();
        ui->micVolumeLabel->show();
    }
    layoutOverlays();
}

void cameraWidget::onMaxBtn() {
    if (!ui->dx11Widget->videoReady.load()) {
        return;
    }
    isMaxMode = true;
    localmedia::previewWindowMaximized.store(true);
    normalGeometry = geometry();
    changeWindowSize(0, 0, false);
    ui->maxBtn->hide();
    ui->normalBtn->show();
    emit notifyMaxStateSig(true);
}

void cameraWidget::onNormalBtn() {
    isMaxMode = false;
    localmedia::previewWindowMaximized.store(false);
    emit notifyMaxStateSig(false);
    changeWindowSize(-1, -1, false);
    ui->widget->show();
    ui->castSubFuncBtn->show();
    ui->pinTopBtn->show();
    ui->maxBtn->show();
    ui->normalBtn->hide();
}

void cameraWidget::onDoubleClick() {
    if (!ui->dx11Widget->videoReady.load()) {
        return;
    }
    if (isMaxMode) {
        changeWindowSize(-1, -1, false);
        ui->widget->show();
        ui->castSubFuncBtn->show();
        ui->pinTopBtn->show();
        ui->maxBtn->show();
        ui->normalBtn->hide();
        isMaxMode = false;
        localmedia::previewWindowMaximized.store(false);
        emit notifyMaxStateSig(false);
        return;
    }
    normalGeometry = geometry();
    changeWindowSize(0, 0, false);
    ui->maxBtn->hide();
    ui->normalBtn->show();
    isMaxMode = true;
    localmedia::previewWindowMaximized.store(true);
    emit notifyMaxStateSig(true);
}

void cameraWidget::syncOverlayGeometry() {
    if (overlayWindow == nullptr) {
        return;
    }
    const QRect target(mapToGlobal(QPoint(0, 0)), size());
    if (overlayWindow->geometry() != target) {
        overlayWindow->setGeometry(target);
    }
}

void cameraWidget::updateOverlayVisibility() {
    if (overlayWindow == nullptr) {
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    const bool appModal = modal != nullptr && modal->windowModality() == Qt::ApplicationModal;
    if (windowBlocked || appModal || !isVisible() || isMinimized()) {
        overlayWindow->hide();
    } else if (overlayWindow->isHidden()) {
        overlayWindow->show();
        overlayWindow->raise();
    }
}

void cameraWidget::placeSpinner() {
    if (spinnerLabel == nullptr || overlayWindow == nullptr) {
        return;
    }
    syncOverlayGeometry();
    const media::OzraScreenCastWidget& view = *ui->dx11Widget;
    const int side = preview::spinnerSide(view.size());
    const QPoint origin = overlayWindow->mapFromGlobal(view.mapToGlobal(QPoint(0, 0)));
    const QRect r(origin.x() + std::max((view.width() - side) / 2, 0),
                  origin.y() + std::max((view.height() - side) / 2, 0), side, side);
    if (spinnerLabel->geometry() != r) {
        spinnerLabel->setGeometry(r);
    }
}

void cameraWidget::layoutOverlays() {
    syncOverlayGeometry();
    if (overlayWindow == nullptr) {
        return;
    }
    if (auto* notice =
            overlayWindow->findChild<QLabel*>(QStringLiteral("streamModeLockedNotice"))) {
        notice->setMaximumWidth(preview::noticeMaximumWidth(width()));
        notice->adjustSize();
        notice->setGeometry(preview::noticeRect(size(), notice->sizeHint(), -1, 12));
    }
    if (statusOverlayLabel != nullptr) {
        statusOverlayLabel->setMaximumWidth(preview::noticeMaximumWidth(width()));
        statusOverlayLabel->adjustSize();
        statusOverlayLabel->setGeometry(
            preview::noticeRect(size(), statusOverlayLabel->sizeHint(), 24, 0));
    }
    placeSpinner();
    if (streamLiveButton != nullptr && ui->widget != nullptr) {
        const int x =
            ui->micVolumeLabel != nullptr ? ui->micVolumeLabel->x() : ui->widget->width() - 178;
        streamLiveButton->setGeometry(std::max(x - 21, 0), 7, 21, 21);
        streamLiveButton->raise();
    }
}

// Right-click menu --------------------------------------------------------------

void cameraWidget::contextMenuEvent(QContextMenuEvent* event) {
    ui->menuWidget->hide();
    QMenu* menu = newAutoDeleteMenu(this);
    menu->setObjectName(QStringLiteral("previewContextMenu"));
    menu->setStyleSheet(QStringLiteral(
        "QMenu {   background-color: #FFFFFF;   border: none;   padding: 5px 6px;}"));
    const CastSourceKind s = source();
    const bool local = s == CastSourceKind::LocalMedia;
    const bool anySource = static_cast<unsigned>(static_cast<int>(s)) <= 4U;
    const bool speakerMuted = media::processSpeakerLevels().muted.load();
    const bool micMuted = preview::microphoneMuted().load();
    const bool single = localmedia::singleLoopPlayback.load();
    struct Row {
        bool shown;
        QString text;
        QIcon icon;
        std::function<void()> action;
    };
    const Row rows[] = {
        {true,
         media::virtualCameraEnabled.load() ? teskarText("相机已开启") : teskarText("相机已关闭"),
         QIcon(), [this] { vcamSlotsSwitcher(); }},
        {true, teskarText("旋转90度"), QIcon(QStringLiteral(":/images/camera/rotate90.svg")),
         [this] { rotateVideo(); }},
        {!local, teskarText("裁剪为16:9"), QIcon(), [this] { onProportion16_9(); }},
        {true, speakerMuted ? teskarText("扬声器已静音") : teskarText("静音扬声器"),
         QIcon(speakerMuted ? QStringLiteral(":/images/camera/mutelogo.svg")
                            : QStringLiteral(":/images/camera/volume.svg")),
         [this] { muteAudioSwitcher(); }},
        {true, micMuted ? teskarText("麦克风已静音") : teskarText("静音麦克风"),
         QIcon(micMuted ? QStringLiteral(":/images/camera/micMuteLogo.svg")
                        : QStringLiteral(":/images/camera/micLogo.svg")),
         [this] { muteMicSwitcher(); }},
        {anySource, preview::pushActionText(push_->publisherState()), QIcon(),
         [this] { onStreamPushActionTriggered(); }},
        {true, teskarText("显示帧率"), QIcon(), [this] { showhidefps(); }},
        {true, isMaxMode ? teskarText("退出全屏") : teskarText("全屏"),
         QIcon(QStringLiteral(":/images/camera/fullscreen.svg")),
         [this] {
             if (isMaxMode) {
                 onNormalBtn();
             } else {
                 onMaxBtn();
             }
         }},
        {true, teskarText("重置"), QIcon(), [this] { resetCamWindow(); }},
        {local, single ? teskarText("单循环播放") : teskarText("列表循环播放"),
         QIcon(single ? QStringLiteral(":/images/camera/singlecycle.svg")
                      : QStringLiteral(":/images/camera/listcycle.svg")),
         [] { localmedia::singleLoopPlayback.store(!localmedia::singleLoopPlayback.load()); }},
        {true, teskarText("关闭投屏"), QIcon(),
         [] {
             if (OzraIntermidate* hub = ozraHub()) {
                 emit hub->popupDialogConfirmCloseCastSig();
             }
         }},
    };
    QFont measureFont;
    measureFont.setPointSize(12);
    const QFontMetrics metrics(measureFont);
    int widest = 0;
    for (const Row& row : rows) {
        if (row.shown) {
            widest = std::max(widest, metrics.horizontalAdvance(row.text));
        }
    }
    const int rowWidth = std::max(widest + 30, 150);
    menu->setFixedWidth(rowWidth + 12);
    for (const Row& row : rows) {
        if (row.shown) {
            addContextMenuRow(menu, row.text, row.icon, rowWidth, this, row.action);
        }
    }
    menu->popup(event->globalPos());
}

// Frame rate --------------------------------------------------------------------

namespace {

void fitLabelToText(QWidget* widget, int extraWidth, int extraHeight, bool grow) {
    if (widget == nullptr) {
        return;
    }
    const QString text = widget->property("text").toString();
    if (text.isEmpty()) {
        return;
    }
    const QFontMetrics metrics(widget->font());
    QRect bounds;
    if (widget->property("wordWrap").toBool()) {
        const int width = widget->width() < 1 ? 10000 : widget->width();
        bounds = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text);
    } else {
        bounds = metrics.boundingRect(text);
    }
    const QMargins m = widget->contentsMargins();
    const int w = extraWidth + bounds.width() + m.left() + m.right() + 10;
    const int h =
        grow ? extraHeight + bounds.height() + m.top() + m.bottom() + 10 : widget->height();
    widget->resize(w, h);
}

}  // namespace

void cameraWidget::showhidefps() {
    fpsShown = !fpsShown;
    if (!fpsShown) {
        ui->fpsLabel->hide();
        return;
    }
    ui->fpsLabel->setText(fpsOverlayText());
    fitLabelToText(ui->fpsLabel, 0, 0, true);
    fpsLabelSize = ui->fpsLabel->size();
    ui->fpsLabel->setGeometry(10, 38, fpsLabelSize.width(), fpsLabelSize.height());
    qInfo().noquote() << "宽宽宽：" << fpsLabelSize.width() << "高高高:" << fpsLabelSize.height()
                      << "内容：" << ui->fpsLabel->text();
    ui->fpsLabel->show();
}

void cameraWidget::onUpdateFps() {
    ui->fpsLabel->setText(fpsOverlayText());
}

// Push status --------------------------------------------------------------------

void cameraWidget::onStreamPushActionTriggered() {
    push_->onStreamPushActionTriggered();
}

void cameraWidget::onStreamLiveButtonClicked() {
    push_->onStreamLiveButtonClicked();
}

void cameraWidget::showPushStatus(int state) {
    if (statusOverlayLabel == nullptr || statusOverlayTimer == nullptr) {
        return;
    }
    statusOverlayTimer->stop();
    if (static_cast<unsigned>(static_cast<int>(source())) > 4U) {
        statusOverlayLabel->hide();
        if (spinnerLabel != nullptr && spinnerTimer != nullptr) {
            spinnerLabel->hide();
            spinnerTimer->stop();
            spinnerPhase = 0;
            ui->dx11Widget->update();
        }
        setLiveButtonVisible(false);
        return;
    }
    setPushSpinnerVisible(state == preview::kPublisherConnecting ||
                          state == preview::kPublisherReconnecting);
    setLiveButtonVisible(state == preview::kPublisherPublishing);
    struct Look {
        const char* text;
        QColor color;
        int timeMs;
    };
    Look look{"推流已停止", QColor(70, 78, 92, 220), 2000};
    switch (state) {
        case preview::kPublisherConnecting:
            look = {"正在连接推流服务器...", QColor(35, 111, 219, 220), 0};
            break;
        case preview::kPublisherPublishing:
            look = {"推流已开始", QColor(24, 151, 96, 220), 3000};
            break;
        case preview::kPublisherReconnecting:
            look = {"网络中断，正在重新连接...", QColor(213, 126, 24, 225), 0};
            break;
        case preview::kPublisherStopping:
            look = {"正在停止推流...", QColor(70, 78, 92, 220), 0};
            break;
        case preview::kPublisherFailed:
            look = {"推流已停止", QColor(197, 57, 57, 225), 4000};
            break;
        default:
            break;
    }
    statusOverlayLabel->setText(teskarText(look.text));
    statusOverlayLabel->setBackgroundColor(look.color);
    layoutOverlays();
    updateOverlayVisibility();
    statusOverlayLabel->raise();
    statusOverlayLabel->show();
    if (look.timeMs != 0) {
        statusOverlayTimer->start(look.timeMs);
    }
}

void cameraWidget::setPushSpinnerVisible(bool visible) {
    if (spinnerLabel == nullptr || spinnerTimer == nullptr) {
        return;
    }
    if (!visible) {
        spinnerLabel->hide();
        spinnerTimer->stop();
        spinnerPhase = 0;
        ui->dx11Widget->update();
        return;
    }
    layoutOverlays();
    spinnerPhase = 0;
    drawPushSpinnerFrame();
    spinnerLabel->show();
    spinnerLabel->raise();
    if (!spinnerTimer->isActive()) {
        spinnerTimer->start();
    }
}

void cameraWidget::drawPushSpinnerFrame() {
    placeSpinner();
    if (spinnerLabel->width() == 0 || spinnerLabel->height() == 0) {
        return;
    }
    if (spinnerPhase > 11) {
        spinnerPhase = 0;
    }
    spinnerLabel->setPixmap(
        preview::drawPushSpinner(std::min(spinnerLabel->width(), spinnerLabel->height()),
                                 spinnerLabel->devicePixelRatioF(), spinnerPhase));
    spinnerPhase = (spinnerPhase + 1) % 12;
}

void cameraWidget::setLiveButtonVisible(bool visible) {
    if (streamLiveButton == nullptr || liveButtonOpacity == nullptr || liveButtonPulse == nullptr) {
        return;
    }
    if (visible) {
        layoutOverlays();
        streamLiveButton->raise();
        streamLiveButton->show();
        if (liveButtonPulse->state() != QAbstractAnimation::Running) {
            liveButtonPulse->start();
        }
        return;
    }
    liveButtonPulse->stop();
    liveButtonOpacity->setOpacity(1.0);
    streamLiveButton->hide();
    ui->widget->repaint(streamLiveButton->geometry());
}

void cameraWidget::updateStreamPushAction() {
    if (static_cast<unsigned>(static_cast<int>(source())) > 4U) {
        streamPushAction->setVisible(false);
        return;
    }
    streamPushAction->setVisible(true);
    streamPushAction->setText(preview::pushActionText(push_->publisherState()));
}

// Speaker and microphone -----------------------------------------------------------

void cameraWidget::setSpeakerIcons(bool muted) {
    resetIconLabel(ui->volumeControlLabel);
    resetIconLabel(ui->volumeLabel);
    const QPixmap& picture = muted ? speakerMutePixmap : speakerPixmap;
    ui->volumeControlLabel->setPixmap(
        picture.scaled(15, 15, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    ui->volumeLabel->setPixmap(
        picture.scaled(15, 15, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    muteSpeakerAction->setText(muted ? teskarText("扬声器已静音") : teskarText("静音扬声器"));
}

void cameraWidget::setMicrophoneIcons(bool muted) {
    resetIconLabel(ui->micVolumeCtrLabel);
    resetIconLabel(ui->micVolumeLabel);
    const QPixmap& picture = muted ? micMutePixmap : micPixmap;
    ui->micVolumeCtrLabel->setPixmap(
        picture.scaled(15, 15, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    ui->micVolumeLabel->setPixmap(
        picture.scaled(15, 15, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    muteMicAction->setText(muted ? teskarText("麦克风已静音") : teskarText("静音麦克风"));
    if (media::WasapiLoopbackCapture* capture = preview::loopbackCapture()) {
        if (muted) {
            capture->onMuteCaptureMicrophoneVoice();
        } else {
            capture->onUnmuteCaptureMicrophoneVoice();
        }
    }
}

void cameraWidget::onVolumeControlClicked() {
    ui->volueValueLabel->setText(percent(media::processSpeakerLevels().volumePercent.load()));
    QWidget* popup = ui->volumeControlWidget;
    const QPoint wanted((width() - popup->width()) / 2, 45);
    popup->move(preview::popupPositionInWindow(this, popup->size(), wanted));
    popup->show();
}

void cameraWidget::onMicVolumeCtrClicked() {
    QWidget* popup = ui->micSettingWidget;
    const QPoint wanted((width() - popup->width()) / 2, 40);
    popup->move(preview::popupPositionInWindow(this, popup->size(), wanted));
    popup->show();
}

void cameraWidget::muteAudioSwitcher() {
    media::SpeakerLevels& speaker = media::processSpeakerLevels();
    bool muted = true;
    if (ui->volumeSlider->value() == 0) {
        speaker.muted.store(true);
    } else {
        muted = invert(speaker.muted);
        if (!muted) {
            ui->volumeSlider->setValue(speaker.volumePercent.load());
        }
    }
    setSpeakerIcons(muted);
}

void cameraWidget::onVolumeChanged(int value) {
    const bool muted = value == 0;
    media::SpeakerLevels& speaker = media::processSpeakerLevels();
    speaker.muted.store(muted);
    speaker.volumePercent.store(value);
    setSpeakerIcons(muted);
    ui->volueValueLabel->setText(percent(value));
}

void cameraWidget::muteMicSwitcher() {
    std::atomic<bool>& muted = preview::microphoneMuted();
    if (ui->micVolumeSlider->value() == 0) {
        muted.store(true);
    } else {
        invert(muted);
    }
    setMicrophoneIcons(muted.load());
    preview::PushControl::applyMicrophoneMuteToCapture(muted.load() ||
                                                       ui->micVolumeSlider->value() <= 0);
}

void cameraWidget::onMicVolumeSliderValueChanged(int tmpValue) {
    ui->micVolumeValueLabel->setText(percent(tmpValue));
}

void cameraWidget::onMicVolumeChanged() {
    const int v = ui->micVolumeSlider->value();
    processSettings().micVolume = v;
    preview::microphoneMuted().store(v == 0);
    setMicrophoneIcons(v == 0);
    ui->micVolumeValueLabel->setText(percent(v));
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->setWasMicVolumeSig(static_cast<float>(microphoneGainOf(v)));
        emit hub->updateSysUiMicVolumeSig(v);
    }
    preview::PushControl::applyMicrophoneToCapture(v, preview::microphoneMuted().load());
}

void cameraWidget::onMicNoiceSliderValueChanged(int tmpValue) {
    ui->micNoiseValueLabel->setText(percent(tmpValue));
}

void cameraWidget::onChangeNoiseMicValue() {
    const int level = ui->micNoiseSlider->value();
    processSettings().noiseVolume = level;
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->setWasMicNoiseSig(level * 3);
        emit hub->updateSysUiMicNoiseSig(level);
    }
    ui->micNoiseValueLabel->setText(percent(level));
}

void cameraWidget::onSetCurrentMic(int tmpIndex) {
    const int index =
        micIndexOfPosition(tmpIndex, static_cast<int>(preview::microphoneNames().size()));
    processSettings().micIndex = index;
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->setWasMicIndexSig(index);
        emit hub->updateSysUiMicIndexSig(index);
    }
}

void cameraWidget::onSysMicIndexLocked() {
    onSetCurrentMic(ui->micListsCmb->currentIndex());
}

void cameraWidget::onMicIndexChanged(int tmpIndex) {
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->setWasMicIndexSig(tmpIndex);
    }
}

void cameraWidget::onRequestLockCamMicIndex() {
    // The settings window applies its own choice; this combo's signals stay
    // as they were before and after.
    const bool wasBlocked = ui->micListsCmb->blockSignals(true);
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->camMicIndexLockedSig();
    }
    ui->micListsCmb->blockSignals(wasBlocked);
}

void cameraWidget::onUpdateCamUiMicIndex(int tmpIndex) {
    const bool wasBlocked = ui->micListsCmb->blockSignals(true);
    ui->micListsCmb->setCurrentIndex(
        positionOfMicIndex(tmpIndex, static_cast<int>(preview::microphoneNames().size())));
    ui->micListsCmb->blockSignals(wasBlocked);
}

void cameraWidget::onUpdateCamUiMicVolume(int tmpIndex) {
    ui->micVolumeSlider->setValue(tmpIndex);
    ui->micVolumeValueLabel->setText(percent(tmpIndex));
}

void cameraWidget::onUpdateCamUiMicNoise(int tmpIndex) {
    ui->micNoiseSlider->setValue(tmpIndex);
    ui->micNoiseValueLabel->setText(percent(tmpIndex));
}

void cameraWidget::onInitMicParams(int tmpIndex, int tmpVolume, int tmpNoise) {
    onUpdateCamUiMicIndex(tmpIndex);
    onUpdateCamUiMicVolume(tmpVolume);
    onUpdateCamUiMicNoise(tmpNoise);
}

void cameraWidget::reloadMicrophoneList() {
    const QStringList names = preview::microphoneNames();
    const bool wasBlocked = ui->micListsCmb->blockSignals(true);
    ui->micListsCmb->clear();
    ui->micListsCmb->addItem(QIcon(), QStringLiteral("No Mic"));
    ui->micListsCmb->addItems(names);
    ui->micListsCmb->setCurrentIndex(
        positionOfMicIndex(processSettings().micIndex, static_cast<int>(names.size())));
    ui->micListsCmb->blockSignals(wasBlocked);
}

// Local playback -----------------------------------------------------------------

void cameraWidget::ensureSliderTimer() {
    if (sliderTimer != nullptr) {
        return;
    }
    sliderTimer = new QTimer(this);
    sliderTimer->setInterval(200);
    connect(sliderTimer, &QTimer::timeout, this, &cameraWidget::updateSlider);
}

void cameraWidget::onPlaybackStarted() {
    localmedia::LocalPlaybackState* state = localmedia::activeLocalPlayback.load();
    const double seconds = state != nullptr ? state->durationSeconds : 0.0;
    const int ms = !std::isfinite(seconds) || seconds <= 0
                       ? 0
                       : static_cast<int>(std::min(seconds * 1000, 2147483647.0));
    ui->horizontalSlider->setValue(0);
    onSetSliderRange(ms);
    ui->localFileVideoTimeIndicatorLabel->setText(localmedia::formatPlaybackTime(0) +
                                                  QStringLiteral(" / ") +
                                                  localmedia::localMediaDurationText());
    ui->localFilePauseBtn->setIcon(QIcon(QStringLiteral(":/images/camera/play.svg")));
    ensureSliderTimer();
    sliderTimer->start();
}

void cameraWidget::onPlayTotalVideo() {
    if (localmedia::localPlaylist().empty() || localPlayback_->switching()) {
        return;
    }
    ui->videoListWidget->show();
    subFunctionMenu.removeAction(crop169Action);
    ensureSliderTimer();
    const bool fresh =
        localmedia::activeLocalPlayback.load() == nullptr && !localPlayback_->player();
    if (fresh) {
        closing = false;
    }
    localPlayback_->onPlayTotalVideo();
    ui->videoListWidget->reloadItems();
    if (fresh && localmedia::activeLocalPlayback.load() != nullptr) {
        ui->localFilevVideoPlayInfoWidget->show();
    }
}

void cameraWidget::onPreVideoClicked() {
    localPlayback_->onPreVideoClicked();
}

void cameraWidget::onNextVideoClicked() {
    localPlayback_->onNextVideoClicked();
}

void cameraWidget::onSelfVideoClicked() {
    localPlayback_->onSelfVideoClicked();
}

void cameraWidget::onDoubleClickToPlay(int index) {
    localPlayback_->onDoubleClickToPlay(index);
}

void cameraWidget::onPlayAfterTermination(int index) {
    localPlayback_->onPlayAfterTermination(index);
}

void cameraWidget::onLocalPlaybackFailed() {
    localPlayback_->onLocalPlaybackFailed();
}

void cameraWidget::onShowDelNowVideoWarn() {
    notify(kMsgDeletePlayingVideo);
}

void cameraWidget::onPauseBtnClicked() {
    localPlayback_->onPauseBtnClicked();
}

void cameraWidget::onSpackeKeyPressed() {
    if (localMediaSource()) {
        onPauseBtnClicked();
    }
}

void cameraWidget::onChangeRecycleMode() {
    localmedia::singleLoopPlayback.store(!localmedia::singleLoopPlayback.load(),
                                         std::memory_order_release);
}

void cameraWidget::onShowVideoList() {
    bool& shown = localmedia::playlistPanelShown();
    shown = !shown;
    ui->videoListWidget->setVisible(shown);
}

void cameraWidget::onSetSliderRange(int tmpMax) {
    const int m = std::max(tmpMax, 0);
    const int position = std::clamp(ui->horizontalSlider->value(), 0, m);
    ui->horizontalSlider->setRange(0, m);
    ui->horizontalSlider->setValue(position);
}

void cameraWidget::updateSlider() {
    localmedia::LocalPlaybackState* state = localmedia::activeLocalPlayback.load();
    if (state == nullptr || state->abortRequested.load() || state->paused.load() ||
        ui->horizontalSlider->isSliderDown()) {
        return;
    }
    const double t = localmedia::localPlaybackPosition(*state);
    if (!std::isfinite(t)) {
        return;
    }
    const int ms = t > 0 ? static_cast<int>(std::min(t * 1000, 2147483647.0)) : 0;
    ui->horizontalSlider->setValue(ms);
    ui->localFileVideoTimeIndicatorLabel->setText(
        localmedia::formatPlaybackTime(static_cast<std::int64_t>(t)) + QStringLiteral(" / ") +
        localmedia::localMediaDurationText());
}

void cameraWidget::onUpdateVideoSlider() {
    updateSlider();
}

void cameraWidget::onShowMaxVideoItemMenu(QContextMenuEvent* event, int index) {
    if (!isMaxMode || event == nullptr) {
        return;
    }
    ui->menuWidget->hide();
    localmedia::MaxPlayItemWidget* menu = ui->maxVideoListItemMenuWidget;
    menu->showForItem(index);
    const QPoint at = event->globalPos();
    QScreen* screen = QGuiApplication::screenAt(at);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(at, menu->size());
    int x = at.x();
    if (x + menu->width() > area.right()) {
        x = area.right() - menu->width();
    }
    x = std::max(x, area.left());
    int y = at.y();
    if (y + menu->height() > area.bottom()) {
        y = area.bottom() - menu->height();
    }
    y = std::max(y, area.top());
    menu->move(mapFromGlobal(QPoint(x, y)));
    itemMenuShown = true;
    menu->show();
    menu->raise();
}

cameraWidget* previewWindow() {
    return gPreviewWindow;
}

void setPreviewWindow(cameraWidget* window) {
    gPreviewWindow = window;
}
