/*
 * Builds the preview window and joins its buttons, menu entries, shortcuts and hub signals to the
 * parts that do the work. The constructor makes the form and the actions first, then the parts
 * that take them, and connects signals last. A request comes from a widget or from
 * OzraIntermidate, reaches a slot here and goes on to the part for window modes, camera, sound,
 * push or playback. Ending a cast takes two steps: onCloseBtn asks through the hub, and onConfirm
 * stops the push and the running source. The kind of source is a process-wide value read afresh
 * when needed, and `closing` is shared with the push and playback parts through callbacks.
 */
#include "preview/cameraWidget.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QWindow>

#include "localmedia/player/LocalPlaybackValues.h"
#include "localmedia/playlist/MaxPlayItemWidget.h"
#include "localmedia/playlist/PlaylistPanel.h"
#include "media/audio/SpeakerLevels.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/session/SessionFlags.h"
#include "platform/window/WindowLayer.h"
#include "preview/LocalPlaybackHost.h"
#include "preview/PreviewEnvironment.h"
#include "preview/PreviewValues.h"
#include "preview/audio/AudioControls.h"
#include "preview/camera/CameraControls.h"
#include "preview/form/Ui_cameraWidget.h"
#include "preview/fps/OzraFpsWorker.h"
#include "preview/menus/MyMenuWidget.h"
#include "preview/menus/PreviewContextMenu.h"
#include "preview/menus/RightClickMenuStyle.h"
#include "preview/modes/WindowModes.h"
#include "preview/overlay/CameraVideoOverlayWindow.h"
#include "preview/overlay/PreviewOverlays.h"
#include "preview/overlay/RoundedStatusOverlayLabel.h"
#include "preview/playback/PlaybackBar.h"
#include "preview/push/PushControl.h"
#include "preview/push/PushStatusDisplay.h"
#include "preview/push/PushTexts.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/castsource/CastViewInstance.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/kit/ClickableLabel.h"
#include "ui/kit/CustomComboBox.h"
#include "ui/kit/OutlinedLabel.h"
#include "ui/kit/TeskarText.h"
#include "ui/kit/VCamSwitcherLabel.h"
#include "ui/kit/ozradragablewidget.h"

namespace {

// Not an owner: setPreviewWindow stores the pointer, and the window's destructor clears it if it
// still names that window. Null means there is no preview window.
cameraWidget* gPreviewWindow = nullptr;  // GUI thread only.

using receivers::CastSourceKind;

// Each call reads the atomic again, so two calls in one function can give different answers. Keep
// the result in a local where several steps must agree on one source.
CastSourceKind source() {
    return receivers::currentCastSource.load();
}

bool localMediaSource() {
    return source() == CastSourceKind::LocalMedia;
}

// Without a hub the message is dropped silently, so callers need no check of their own.
void notify(testDialogMsgCode code) {
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->popupNotificationSig(code);
    }
}

}  // namespace

// The order of the steps matters: each part receives references to the form, to actions or to
// earlier parts, and these are dereferenced right here. Moving a part above something it is given
// would dereference a pointer that is not set yet.
cameraWidget::cameraWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui_cameraWidget>()), subFunctionMenu(this) {
    ui->setupUi(this);
    // Comes before the parts, since AudioControls takes the two mute actions by reference and
    // CameraControls takes the camera switch action.
    createMenuActions();
    audio_ = new preview::AudioControls(*this, *ui, *muteSpeakerAction, *muteMicAction);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Morvane"));
    adjustForm();
    overlays_ = new preview::PreviewOverlays(*this, *ui);
    // The geometry to restore after maximised mode is the frameless
    // window's first one.
    modes_ = new preview::WindowModes(*this, *ui, *overlays_);
    pushStatus_ = new preview::PushStatusDisplay(*overlays_, *ui, this);
    connect(overlays_, &preview::PreviewOverlays::liveButtonClicked, this,
            &cameraWidget::onStreamLiveButtonClicked);
    ui->volumeControlWidget->hide();
    ui->micSettingWidget->hide();
    // As popups the two panels become windows of their own that close on a click outside them,
    // while they stay children of this window for ownership.
    ui->volumeControlWidget->setWindowFlags(Qt::Popup);
    ui->micSettingWidget->setWindowFlags(Qt::Popup);
    setAttribute(Qt::WA_StyledBackground);
    overlays_->adoptFloatingLabels();

    localPlayback_ = new LocalPlaybackHost(ui->dx11Widget, this);
    // The push part knows the window only through these callbacks. They capture `this` and read at
    // the moment of the call, so it sees the present orientation, PCM session and `closing` flag
    // instead of a copy from construction. They may run only while this window exists.
    preview::PushControl::Window pushWindow;
    pushWindow.parent = this;
    pushWindow.showStatus = [this](int state) { pushStatus_->showPushStatus(state); };
    pushWindow.viewLandscape = [this] { return ui->dx11Widget->horizontal.load(); };
    pushWindow.localPcmSession = [this] { return localPlayback_->pcmSession(); };
    pushWindow.microphoneIds = [] { return preview::microphoneEndpointIds(); };
    pushWindow.closing = [this] { return closing; };
    push_ = new preview::PushControl(std::move(pushWindow), this);
    connect(push_, &preview::PushControl::castStreamPushRequested, this,
            &cameraWidget::castStreamPushRequested);
    // Needs modes_, overlays_ and push_, so it can't be created earlier. It gets the push part as
    // const and can query it, not steer it.
    camera_ =
        new preview::CameraControls(*this, *ui, *modes_, *overlays_, *push_, *cameraSwitchAction);
    // The callback lets the playback bar clear `closing`, which onConfirm sets when a local-media
    // cast ends. Without it the flag would stay set for the rest of this window's life, and the
    // push part reads it too.
    playback_ =
        new preview::PlaybackBar(*this, *ui, *localPlayback_, *modes_,
                                 {&subFunctionMenu, crop169Action, [this] { closing = false; }});

    // This and connectSignals need every part: the menu uses the camera part's timer and the
    // window modes, and connectSignals ends up in refreshLanguage, which calls the sound, playback
    // and camera parts.
    buildMenu();
    connectSignals();
    // Publishes the cast view to the receivers once the window is fully wired. The destructor
    // withdraws it again.
    receivers::setCastViewInstance(ui->dx11Widget, ui->dx11Widget);
    setStyle(new RightClickMenuStyle());
}

// The pointer getters here lend objects that belong to the window or its parts. Callers must not
// delete them or keep them past the window's life.
media::OzraScreenCastWidget* cameraWidget::castView() const {
    return ui->dx11Widget;
}

CameraVideoOverlayWindow* cameraWidget::overlay() const {
    return overlays_->overlayWindow();
}

RoundedStatusOverlayLabel* cameraWidget::statusNotice() const {
    return overlays_->statusLabel();
}

QLabel* cameraWidget::spinner() const {
    return overlays_->spinnerLabel();
}

QPushButton* cameraWidget::liveButton() const {
    return overlays_->liveButton();
}

bool cameraWidget::maxMode() const {
    return modes_->maximised();
}

QTimer* cameraWidget::playbackSliderTimer() const {
    return playback_->sliderTimer();
}

int cameraWidget::publisherState() const {
    return push_->publisherState();
}

// Looks the action up by the object name given in createMenuActions, for example "rotateAction".
// An unknown name gives null, and so does the space-key action, which has no name.
QAction* cameraWidget::action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

void cameraWidget::createMenuActions() {
    // The window becomes the parent and so owns the action. The object name is what action()
    // searches for, so renaming one here breaks lookups by the old name.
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
    // Gets no text here, because its look depends on the push state: updateStreamPushAction sets
    // it each time the menu is about to open.
    streamPushAction = new QAction(this);
    streamPushAction->setObjectName(QStringLiteral("streamPushAction"));
    streamPushAction->setShortcut(QKeySequence(QStringLiteral("Alt+2")));
    // The state-dependent texts from the start (the entries show the state).
    muteSpeakerAction->setText(media::processSpeakerLevels().muted.load()
                                   ? teskarText("扬声器已静音")
                                   : teskarText("静音扬声器"));
    muteMicAction->setText(preview::microphoneMuted().load() ? teskarText("麦克风已静音")
                                                             : teskarText("静音麦克风"));
}

// Start state of the form: the normal window size, so the maximise button is shown and the restore
// button hidden, with no frame-rate label and no 16:9 badge.
void cameraWidget::adjustForm() {
    // Lets the mouse through to what lies under the label. The click that changes the resolution
    // is reported by liveStatusLabel, not by this label.
    ui->changeResLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->maxBtn->show();
    ui->normalBtn->hide();
    ui->volumeLabel->show();
    ui->micVolumeLabel->show();
    ui->fpsLabel->hide();
    ui->label16_9->hide();
}

// Connects the menu actions and the title bar, then fills the drop-down menu. The order of the
// addAction calls is the order the user sees.
void cameraWidget::buildMenu() {
    ui->liveStatusLabel->setMouseTracking(true);
    ui->liveStatusLabel->setScaledContents(true);
    ui->liveStatusLabel->show();
    // The timer belongs to the camera part, and its timeout comes back there through this window's
    // slot.
    connect(camera_->hide169Timer(), &QTimer::timeout, this, &cameraWidget::hide169Label);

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
    // A mode change travels from modes_ through notifyMaxStateSig to two receivers: the title bar,
    // which takes it as a number (true becomes 1, false 0), and the cast view.
    connect(this, &cameraWidget::notifyMaxStateSig, this,
            [titleBar](bool state) { titleBar->setMaxState(state ? 1 : 0); });
    connect(this, &cameraWidget::notifyMaxStateSig, ui->dx11Widget,
            &media::OzraScreenCastWidget::updateFullScreenState);
    connect(modes_, &preview::WindowModes::maxStateChanged, this, &cameraWidget::notifyMaxStateSig);

    subFunctionMenu.setMinimumWidth(180);
    subFunctionMenu.setStyleSheet(QStringLiteral(
        "QMenu { background-color: #EEEEEE; }QMenu::item { background-color: transparent; "
        "padding:6px 10px 6px 10px; }QMenu::item:selected { background-color: #3399FF; }"));
    subFunctionMenu.addAction(cameraSwitchAction);
    // Stays hidden until the menu first opens, when the handler below sets it up from the push
    // state.
    streamPushAction->setVisible(false);
    connect(streamPushAction, &QAction::triggered, this,
            &cameraWidget::onStreamPushActionTriggered);
    subFunctionMenu.addAction(streamPushAction);
    for (QAction* a : {rotateAction, crop169Action, muteSpeakerAction, muteMicAction, showFpsAction,
                       resetAction}) {
        subFunctionMenu.addAction(a);
    }
    // Runs just before each opening, so the entry matches the publisher state at that moment and
    // push changes in between need no update of the menu.
    connect(&subFunctionMenu, &QMenu::aboutToShow, this, [this] {
        preview::PushStatusDisplay::updateStreamPushAction(*streamPushAction,
                                                           push_->publisherState());
    });
    // The button does not take ownership. The menu is a member of the window, so it is destroyed,
    // and drops out of the window's list of children, before the base class deletes the remaining
    // ones.
    ui->castSubFuncBtn->setMenu(&subFunctionMenu);
    // Actions with shortcuts work while the window has focus.
    addActions(subFunctionMenu.actions());
}

// Call this once, after all parts exist: a second call would connect everything twice, and toggles
// such as mute would then cancel themselves.
void cameraWidget::connectSignals() {
    connect(ui->closeBtn, &QPushButton::clicked, this, &cameraWidget::onCloseBtn);
    connect(ui->maxBtn, &QPushButton::clicked, this, &cameraWidget::onMaxBtn);
    connect(ui->normalBtn, &QPushButton::clicked, this, &cameraWidget::onNormalBtn);
    ui->pinTopBtn->setToolTip(teskarText("未置顶"));
    ui->pinTopBtn->setToolTipDuration(1000);
    // Keeps the form's own style. onSwitchPin goes back to it when unpinning and appends the
    // pinned look to it when pinning.
    pinButtonStyleSheet = ui->pinTopBtn->styleSheet();
    ui->pinTopBtn->setStyleSheet(pinButtonStyleSheet);
    connect(ui->pinTopBtn, &QPushButton::clicked, this, &cameraWidget::onSwitchPin);
    connectHub();
    connect(ui->micListsCmb, &QComboBox::currentIndexChanged, this, &cameraWidget::onSetCurrentMic);
    // The two microphone sliders report in two ways: valueChanged for every step of a drag,
    // sliderReleased once when the handle is let go, each with its own slot. The speaker slider
    // uses valueChanged alone.
    connect(ui->micNoiseSlider, &QSlider::sliderReleased, this,
            &cameraWidget::onChangeNoiseMicValue);
    connect(ui->volumeSlider, &QSlider::valueChanged, this, &cameraWidget::onVolumeChanged);
    connect(ui->micVolumeSlider, &QSlider::sliderReleased, this, &cameraWidget::onMicVolumeChanged);
    connect(ui->micVolumeSlider, &QSlider::valueChanged, this,
            &cameraWidget::onMicVolumeSliderValueChanged);
    connect(ui->micNoiseSlider, &QSlider::valueChanged, this,
            &cameraWidget::onMicNoiceSliderValueChanged);
    connect(ui->localFilePreVideoBtn, &QPushButton::clicked, this,
            &cameraWidget::onPreVideoClicked);
    connect(ui->localFileNextVideoBtn, &QPushButton::clicked, this,
            &cameraWidget::onNextVideoClicked);
    connect(ui->volumeLabel, &ClickableLabel::clicked, this, &cameraWidget::onVolumeControlClicked);
    connect(ui->micVolumeLabel, &ClickableLabel::clicked, this,
            &cameraWidget::onMicVolumeCtrClicked);
    // One label gives two signals: its camera switch part toggles the virtual camera, and its
    // other part asks for the choice of output size.
    connect(ui->liveStatusLabel, &VCamSwitcherLabel::vcamSwitcherClicked, this,
            &cameraWidget::vcamSlotsSwitcher);
    connect(ui->liveStatusLabel, &VCamSwitcherLabel::changeResolutionClicked, this,
            &cameraWidget::onChangeResLabelClicked);
    connect(ui->localFilePauseBtn, &QPushButton::clicked, this, &cameraWidget::onPauseBtnClicked);

    audio_->showInitialValues();
    setMouseTracking(true);
    // Sends this window's own events through eventFilter as well as those of the cast view, so
    // pointer moves over either one are noticed. The native window joins in showEvent, as it may
    // not exist yet.
    installEventFilter(this);
    ui->dx11Widget->installEventFilter(this);
    playback_->setUpControls();
    // Sets all texts for the current language once the controls are in place. The argument is not
    // used.
    refreshLanguage(0);
    QFont timeFont = ui->localFileVideoTimeIndicatorLabel->font();
    timeFont.setPixelSize(16);
    ui->localFileVideoTimeIndicatorLabel->setFont(timeFont);
    ui->localFileVideoListBtn->setFont(timeFont);

    // An action instead of a case in keyPressEvent, so the key works while a child widget has the
    // focus. It is added to the window but not to the menu, so the user sees no entry for it.
    spaceKeyAction = new QAction(this);
    spaceKeyAction->setShortcut(QKeySequence(Qt::Key_Space));
    connect(spaceKeyAction, &QAction::triggered, this, &cameraWidget::onSpackeKeyPressed);
    addAction(spaceKeyAction);

    ui->videoListWidget->hide();
    ui->menuWidget->hide();
    ui->maxVideoListItemMenuWidget->hide();
}

// Without a hub the window still works from its own buttons and menu, but nothing outside can
// reach it. The destructor cuts all these connections with one disconnect.
void cameraWidget::connectHub() {
    OzraIntermidate* hub = ozraHub();
    if (hub == nullptr) {
        return;
    }
    connect(hub, &OzraIntermidate::microphoneListRefreshedSig, this,
            [this] { audio_->reloadMicrophoneList(); });
    connect(hub, &OzraIntermidate::maxToggleDoubleClickSig, this, &cameraWidget::onDoubleClick);
    connect(hub, &OzraIntermidate::updateCamUiMicIndexSig, this,
            &cameraWidget::onUpdateCamUiMicIndex);
    connect(hub, &OzraIntermidate::updateCamUiMicVolumeSig, this,
            &cameraWidget::onUpdateCamUiMicVolume);
    connect(hub, &OzraIntermidate::updateCamUiMicNoiseSig, this,
            &cameraWidget::onUpdateCamUiMicNoise);
    connect(hub, &OzraIntermidate::sysMicIndexLockedSig, this, &cameraWidget::onSysMicIndexLocked);
    connect(hub, &OzraIntermidate::requestLockCamMicIndexSig, this,
            &cameraWidget::onRequestLockCamMicIndex);
    connect(hub, &OzraIntermidate::initMicParametersSig, this, &cameraWidget::onInitMicParams);
    connect(hub, &OzraIntermidate::changeWindowSizeSig, this, &cameraWidget::changeWindowSize);
    connect(hub, &OzraIntermidate::updateFpsSig, this, &cameraWidget::onUpdateFps);
    connect(hub, &OzraIntermidate::updateVcamStatusLabelSig, this, &cameraWidget::onUpdateLiveLogo);
    connect(hub, &OzraIntermidate::update169LabelSig, this, &cameraWidget::onUpdate169Label);
    connect(hub, &OzraIntermidate::changeResolutionSig, this, &cameraWidget::onChangeReslution);
    connect(hub, &OzraIntermidate::alreadyHasCastSig, this, &cameraWidget::onAlreadyHasCast);
    connect(hub, &OzraIntermidate::onDefaultUltrRes, this, &cameraWidget::OnUltraResTriggered);
    connect(hub, &OzraIntermidate::startPlayTatalVideoSig, this, &cameraWidget::onPlayTotalVideo);
    connect(hub, &OzraIntermidate::updateVideoSliderSig, this, &cameraWidget::onUpdateVideoSlider);
    connect(hub, &OzraIntermidate::menuWidgetVcamSwitchSig, this, &cameraWidget::vcamSlotsSwitcher);
    // Ends the cast without a further question, whereas menuWidgetCloseSig leads to onCloseBtn,
    // which asks first. Swapping the two would either skip the question or ask it again after the
    // answer.
    connect(hub, &OzraIntermidate::closeCameraWidgetSig, this, &cameraWidget::onConfirm);
    connect(hub, &OzraIntermidate::menuWidgetRotateSig, this, &cameraWidget::rotateVideo);
    connect(hub, &OzraIntermidate::menuWidgetMuteSwitchSig, this, &cameraWidget::muteAudioSwitcher);
    connect(hub, &OzraIntermidate::menuWidgetFpsSig, this, &cameraWidget::showhidefps);
    connect(hub, &OzraIntermidate::menuWidgetExitFSSig, this, &cameraWidget::onNormalBtn);
    connect(hub, &OzraIntermidate::menuWidgetResetSig, this, &cameraWidget::resetCamWindow);
    connect(hub, &OzraIntermidate::menuWidgetChangeRecycleSig, this,
            &cameraWidget::onChangeRecycleMode);
    connect(hub, &OzraIntermidate::menuWidgetCloseSig, this, &cameraWidget::onCloseBtn);
    connect(hub, &OzraIntermidate::maxVideoItemRightClickedSig, this,
            &cameraWidget::onShowMaxVideoItemMenu);
    // Shares the slot of the crop menu entry, so both requests take the same path in the camera
    // part.
    connect(hub, &OzraIntermidate::localVideoForce169Sig, this, &cameraWidget::onProportion16_9);
    connect(hub, &OzraIntermidate::setSliderRangeSig, this, &cameraWidget::onSetSliderRange);
    connect(hub, &OzraIntermidate::signalLanguageChanged, this, &cameraWidget::refreshLanguage);
}

// Takes the window apart in dependency order. The push ends first, before closePlayback closes the
// playback whose PCM session the push can ask for, and it is told whether the source is local
// media.
cameraWidget::~cameraWidget() {
    push_->shutDown(localMediaSource());
    // Set after shutDown, so the push part's `closing` callback still answers false during it,
    // unless onConfirm has set the flag before.
    closing = true;
    playback_->stopSliderTimer();
    if (OzraIntermidate* hub = ozraHub()) {
        // The base class would drop these connections too, but only after this class's members are
        // gone. Cutting them here keeps a hub signal from running a slot on a half-destroyed
        // window.
        disconnect(hub, nullptr, this, nullptr);
    }
    localPlayback_->closePlayback();
    // Withdraws the view only if it is still this window's. If another window has registered its
    // own by now, that one must stay, and the same holds for gPreviewWindow below.
    if (receivers::castViewInstance().view == ui->dx11Widget) {
        receivers::setCastViewInstance(nullptr, nullptr);
    }
    if (gPreviewWindow == this) {
        gPreviewWindow = nullptr;
    }
}

// Ending the cast --------------------------------------------------------------

void cameraWidget::onCloseBtn() {
    // Only asks for confirmation; nothing is stopped here. The cast ends in onConfirm, which
    // closeCameraWidgetSig reaches. Without a hub the button does nothing.
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->popupDialogConfirmCloseCastSig();
    }
}

// Ends the running cast in the way its source needs. Device sources stop their push first and then
// the cast, and local media also closes its playback. With no source, only the user flag is set
// and the sound settings signal is sent.
void cameraWidget::onConfirm() {
    // Set before anything is stopped, so code that reacts to the end of the cast can already tell
    // that the user closed it.
    castClosedByUser() = true;
    OzraIntermidate* hub = ozraHub();
    CastSourceKind s = source();
    if (s == CastSourceKind::AppleCable || s == CastSourceKind::AndroidCable) {
        push_->advanceDevicePushCounter();
        push_->stopDevicePush(static_cast<int>(s));
        // The request is set before the signal is emitted, because directly connected slots run
        // inside the emit and must find it set. The old value returned by exchange is not needed.
        receivers::castStopRequested.exchange(true);
        // The next USB removal is this cast's own end, not a lost phone.
        if (hub != nullptr) {
            emit hub->stopCastSig();
        }
    }
    // The source is read again before each branch, since slots run by the emit above, or another
    // thread, may have changed it. Each branch therefore acts on the source of that moment, and
    // more than one can run in a single call.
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
    // Differs from the other branches: it sets no castStopRequested and emits no stop signal,
    // because dropping the client is what brings the cast to its end.
    if (s == CastSourceKind::AppleWifi) {
        push_->advanceDevicePushCounter();
        push_->stopDevicePush(static_cast<int>(s));
        // The render loop ends once the sender is gone and reports the end.
        receivers::dropAirplayClient();
    }
    s = source();
    if (s == CastSourceKind::LocalMedia) {
        preview::stopLocalMediaPush();
        // Set before the timer and the playback stop, so anything that checks it through the push
        // part's callback during the teardown already sees the window as closing.
        closing = true;
        playback_->stopSliderTimer();
        // The release store makes the writes before it visible to a thread that reads the flag
        // with acquire. It comes before closePlayback, so the request already stands while the
        // playback closes.
        receivers::castStopRequested.store(true, std::memory_order_release);
        localPlayback_->closePlayback();
        if (hub != nullptr) {
            emit hub->stopCastSig();
        }
    }
    // Reached for every source, and also when there is none, so the microphone and speaker
    // settings signal goes out on each confirmed close.
    if (hub != nullptr) {
        emit hub->writeMicSpeakerSettingSig();
    }
}

void cameraWidget::onAlreadyHasCast(int type) {
    // Type 1 means another cast is running. Any other value, 0 or 2 for instance, gives the
    // not-signed-in message.
    notify(type == 1 ? kMsgAnotherCastRunning : kMsgNotSignedInCast);
}

void cameraWidget::hideTopWidget() {
    ui->widget->hide();
}

void cameraWidget::onTopWidgetHide() {
    ui->widget->hide();
}

void cameraWidget::onMaxConfirm() {
    // Goes through the hub instead of calling onConfirm, so any other listener to the signal hears
    // of it too. The signal comes back to onConfirm through connectHub.
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->closeCameraWidgetSig();
    }
}

// Events -----------------------------------------------------------------------

void cameraWidget::closeEvent(QCloseEvent* event) {
    // A spontaneous event comes from the window system, such as Alt+F4, and must not end a running
    // cast unasked: it is refused and the question is shown instead. A close() from code, a
    // shutdown, a hidden window or no source lets the close go through.
    if (event->spontaneous() && !shutdownInProgress() && isVisible() &&
        source() != CastSourceKind::None) {
        event->ignore();
        onCloseBtn();
        return;
    }
    QWidget::closeEvent(event);
}

// Serves three watched objects: the native window, the cast view and this window itself. Apart
// from the cast view's context menu, no event is consumed here.
bool cameraWidget::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends WindowBlocked to the native window when a modal dialog blocks it, and
    // WindowUnblocked afterwards. The overlays are told both, so a missed second event would leave
    // them in the blocked state.
    if (watched == windowHandle()) {
        if (event->type() == QEvent::WindowBlocked) {
            overlays_->setWindowBlocked(true);
        } else if (event->type() == QEvent::WindowUnblocked) {
            overlays_->setWindowBlocked(false);
        }
        return false;
    }
    if (watched == ui->dx11Widget) {
        if (event->type() == QEvent::Resize) {
            // The cast view can change size without the window doing so, for example when a bar is
            // shown or hidden, so resizeEvent alone would not be enough to keep the overlays in
            // place.
            overlays_->layoutOverlays();
        } else if (event->type() == QEvent::ContextMenu) {
            contextMenuEvent(static_cast<QContextMenuEvent*>(event));
            // Consumes the event. Otherwise it could travel on from the cast view to this window
            // and open the menu a second time.
            return true;
        }
    }
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove || type == QEvent::Enter || type == QEvent::Leave ||
        type == QEvent::HoverMove) {
        // Takes the cursor's global position and maps it to this window, as the event's own
        // coordinates would be relative to whichever widget was watched. Above the window's top
        // edge y is negative.
        modes_->revealForPointer(mapFromGlobal(QCursor::pos()).y(), localMediaSource());
    }
    return QWidget::eventFilter(watched, event);
}

// Only the left button counts. In maximised mode a press first closes an open item menu, then the
// playback bar gets the x position within the window, cut to a whole number: 120.8 becomes 120.
void cameraWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (modes_->maximised()) {
        playback_->closeItemMenu();
    }
    playback_->onWindowPressed(static_cast<int>(event->position().x()));
}

void cameraWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The sound values are process-wide and may have changed while the window was hidden, so the
    // controls are set anew on every show.
    audio_->showProcessValues();
    // The native window need not exist before the first show, so its filter can't be installed in
    // the constructor. The flag keeps later shows from installing it again.
    if (windowHandle() != nullptr && !nativeFilterInstalled_) {
        windowHandle()->installEventFilter(this);
        nativeFilterInstalled_ = true;
    }
    // Position before visibility, so the overlay doesn't appear for a moment at its old place.
    overlays_->syncOverlayGeometry();
    overlays_->updateOverlayVisibility();
}

void cameraWidget::hideEvent(QHideEvent* event) {
    // The overlay is a window of its own and has to be hidden explicitly, or it could stay on the
    // screen without the picture beneath it.
    overlays_->overlayWindow()->hide();
    QWidget::hideEvent(event);
}

void cameraWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    overlays_->layoutOverlays();
}

void cameraWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Needed on moves as well as on resizes: a separate window doesn't follow this one the way a
    // child widget would.
    overlays_->layoutOverlays();
}

// Escape leaves maximised mode and does nothing in the normal one, so it can't close the window or
// end the cast.
void cameraWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && modes_->maximised()) {
        onNormalBtn();
    }
}

// Accepts null, so it can be called without a real event. ignore() leaves the event unclaimed, and
// it may pass on to a parent.
void cameraWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    onDoubleClick();
    if (event != nullptr) {
        event->ignore();
    }
}

// Language and pin -------------------------------------------------------------

void cameraWidget::refreshLanguage(int) {
    // Must come first: it resets the form's widgets to their fixed texts, and the lines after it
    // put back those that depend on state, such as the pin tooltip. In the other order these would
    // be overwritten.
    ui->retranslateUi(this);
    ui->pinTopBtn->setToolTip(pinnedOnTop ? teskarText("已置顶") : teskarText("未置顶"));
    // The two mute entries are not renamed here with the other actions; the sound part was given
    // them at construction.
    audio_->retranslate();
    playback_->retranslate();
    showFpsAction->setText(teskarText("显示帧率"));
    crop169Action->setText(teskarText("裁剪为16:9"));
    rotateAction->setText(teskarText("旋转90度"));
    resetAction->setText(teskarText("重置"));
    cameraSwitchAction->setText(media::virtualCameraEnabled.load() ? teskarText("相机已开启")
                                                                   : teskarText("相机已关闭"));
    ui->minBtn->setToolTip(teskarText("最小化"));
    ui->maxBtn->setToolTip(teskarText("最大化"));
    ui->closeBtn->setToolTip(teskarText("关闭"));
    if (QPushButton* live = overlays_->liveButton()) {
        live->setToolTip(teskarText("正在推流..."));
        live->setAccessibleName(teskarText("正在推流，点击可停止"));
    }
    const int state = push_ != nullptr ? push_->publisherState() : 0;
    RoundedStatusOverlayLabel* notice = overlays_->statusLabel();
    // Shows the push status again in the new language if a push is anywhere from connecting to
    // stopping, or if a notice is still on the screen. With neither, the call is left out so that
    // a language change doesn't bring up a notice.
    if ((state >= preview::kPublisherConnecting && state <= preview::kPublisherStopping) ||
        (notice != nullptr && notice->isVisible())) {
        pushStatus_->showPushStatus(state);
    }
    // The tier's word in the new language, its pill fitted to it, and the
    // window laid out for the language's direction.
    camera_->onChangeReslution();
}

void cameraWidget::onSwitchPin() {
    // Gets the new state, while pinnedOnTop still holds the old one and is flipped in the branches
    // below. Flipping it earlier would reverse both the request and the choice of branch.
    platform::windowLayer().setKeptOnTop(*this, !pinnedOnTop);
    if (pinnedOnTop) {
        ui->pinTopBtn->setToolTip(teskarText("未置顶"));
        ui->pinTopBtn->setStyleSheet(pinButtonStyleSheet);
        pinnedOnTop = false;
    } else {
        ui->pinTopBtn->setToolTip(teskarText("已置顶"));
        // Built from the saved style each time, not from the button's present one, so repeated
        // pinning doesn't make the style sheet grow.
        ui->pinTopBtn->setStyleSheet(
            pinButtonStyleSheet +
            QStringLiteral("QPushButton{background-color: rgba(0,0,0,50);background-image: "
                           "url(:/images/camera/pin.svg);}"));
        pinnedOnTop = true;
    }
    ui->pinTopBtn->setToolTipDuration(1000);
}

// Right-click menu --------------------------------------------------------------

void cameraWidget::contextMenuEvent(QContextMenuEvent* event) {
    // Closes the form's own menu panel first, so that two menus aren't open at once. The position
    // is global because the menu opens in screen coordinates.
    ui->menuWidget->hide();
    preview::showPreviewContextMenu(*this, event->globalPos());
}

// Frame rate --------------------------------------------------------------------

void cameraWidget::showhidefps() {
    fpsShown = !fpsShown;
    if (!fpsShown) {
        ui->fpsLabel->hide();
        return;
    }
    const QSize size = showFpsLabel(*ui->fpsLabel);
    // The window modes learn the label's size only when it is shown; hiding it leaves the last
    // size with them.
    modes_->setFpsLabelSize(size);
}

void cameraWidget::onUpdateFps() {
    // The text is also updated while the label is hidden.
    ui->fpsLabel->setText(fpsOverlayText());
}

// The slots of each area, handed to its part ----------------------------------

void cameraWidget::changeWindowSize(int windowWidth, int windowHeight, bool) {
    // The third argument of the hub's signal is ignored; width and height alone decide.
    modes_->changeWindowSize(windowWidth, windowHeight);
}

void cameraWidget::onMaxBtn() {
    modes_->enterMaxMode();
}

void cameraWidget::onNormalBtn() {
    modes_->leaveMaxMode();
}

void cameraWidget::onDoubleClick() {
    modes_->toggleMaxMode();
}

// Common end of three routes: the menu entry with its shortcut, the switch part of liveStatusLabel
// and the hub's menuWidgetVcamSwitchSig.
void cameraWidget::vcamSlotsSwitcher() {
    camera_->vcamSlotsSwitcher();
}

void cameraWidget::onUpdateLiveLogo() {
    camera_->onUpdateLiveLogo();
}

void cameraWidget::OnStandardResTriggered() {
    camera_->applyTier(0);
}

void cameraWidget::OnHighResTriggered() {
    camera_->applyTier(1);
}

// Also the slot for the hub's onDefaultUltrRes, so the highest tier can be chosen from outside the
// window, not just by the user.
void cameraWidget::OnUltraResTriggered() {
    camera_->applyTier(2);
}

void cameraWidget::onChangeReslution() {
    camera_->onChangeReslution();
}

void cameraWidget::onChangeResLabelClicked() {
    camera_->onChangeResLabelClicked();
}

void cameraWidget::onProportion16_9() {
    camera_->onProportion16_9();
}

void cameraWidget::onUpdate169Label() {
    camera_->onUpdate169Label();
}

void cameraWidget::hide169Label() {
    camera_->hide169Label();
}

void cameraWidget::rotateVideo() {
    camera_->rotateVideo();
}

void cameraWidget::resetCamWindow() {
    camera_->resetCamWindow();
}

void cameraWidget::onStreamPushActionTriggered() {
    push_->onStreamPushActionTriggered();
}

void cameraWidget::onStreamLiveButtonClicked() {
    push_->onStreamLiveButtonClicked();
}

void cameraWidget::onVolumeControlClicked() {
    audio_->onVolumeControlClicked();
}

void cameraWidget::onMicVolumeCtrClicked() {
    audio_->onMicVolumeCtrClicked();
}

// Reached from the menu entry, from a click on volumeControlLabel and from the hub. All of them
// toggle, so a caller that needs a certain state must check the present one first.
void cameraWidget::muteAudioSwitcher() {
    audio_->muteAudioSwitcher();
}

void cameraWidget::onVolumeChanged(int value) {
    audio_->onVolumeChanged(value);
}

void cameraWidget::muteMicSwitcher() {
    audio_->muteMicSwitcher();
}

void cameraWidget::onMicVolumeSliderValueChanged(int tmpValue) {
    audio_->onMicVolumeSliderValueChanged(tmpValue);
}

void cameraWidget::onMicVolumeChanged() {
    audio_->onMicVolumeChanged();
}

void cameraWidget::onMicNoiceSliderValueChanged(int tmpValue) {
    audio_->onMicNoiceSliderValueChanged(tmpValue);
}

void cameraWidget::onChangeNoiseMicValue() {
    audio_->onChangeNoiseMicValue();
}

void cameraWidget::onSetCurrentMic(int tmpIndex) {
    audio_->onSetCurrentMic(tmpIndex);
}

void cameraWidget::onSysMicIndexLocked() {
    audio_->onSysMicIndexLocked();
}

void cameraWidget::onMicIndexChanged(int tmpIndex) {
    audio_->onMicIndexChanged(tmpIndex);
}

void cameraWidget::onRequestLockCamMicIndex() {
    audio_->onRequestLockCamMicIndex();
}

void cameraWidget::onUpdateCamUiMicIndex(int tmpIndex) {
    audio_->onUpdateCamUiMicIndex(tmpIndex);
}

void cameraWidget::onUpdateCamUiMicVolume(int tmpIndex) {
    audio_->onUpdateCamUiMicVolume(tmpIndex);
}

void cameraWidget::onUpdateCamUiMicNoise(int tmpIndex) {
    audio_->onUpdateCamUiMicNoise(tmpIndex);
}

void cameraWidget::onInitMicParams(int tmpIndex, int tmpVolume, int tmpNoise) {
    audio_->onInitMicParams(tmpIndex, tmpVolume, tmpNoise);
}

void cameraWidget::onPlayTotalVideo() {
    playback_->onPlayTotalVideo();
}

void cameraWidget::onPreVideoClicked() {
    // Changing the file, pausing and handling a failure go to the playback host, while the slider,
    // the list and the item menu go to playback_.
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
    // Only shows the warning; nothing is deleted or stopped here.
    notify(kMsgDeletePlayingVideo);
}

void cameraWidget::onPauseBtnClicked() {
    localPlayback_->onPauseBtnClicked();
}

void cameraWidget::onSpackeKeyPressed() {
    // The space shortcut is active for every source, so it is limited here to local media. For a
    // phone's cast the key does nothing.
    if (localMediaSource()) {
        onPauseBtnClicked();
    }
}

void cameraWidget::onChangeRecycleMode() {
    // The load and the store are two steps, not one atomic toggle. That holds while a single
    // thread changes the value; with a second writer one of the changes could be lost.
    localmedia::singleLoopPlayback.store(!localmedia::singleLoopPlayback.load(),
                                         std::memory_order_release);
}

void cameraWidget::onShowVideoList() {
    playback_->onShowVideoList();
}

void cameraWidget::onSetSliderRange(int tmpMax) {
    playback_->onSetSliderRange(tmpMax);
}

void cameraWidget::updateSlider() {
    playback_->updateSlider();
}

void cameraWidget::onUpdateVideoSlider() {
    // The hub's signal does the same as updateSlider, so both routes keep the slider in step in
    // one way.
    playback_->updateSlider();
}

void cameraWidget::onShowMaxVideoItemMenu(QContextMenuEvent* event, int index) {
    playback_->onShowMaxVideoItemMenu(event, index);
}

// May return null before a window is set and after it is destroyed, so callers have to check. For
// use on the GUI thread, as the pointer has no lock.
cameraWidget* previewWindow() {
    return gPreviewWindow;
}

// Replaces the pointer without deleting the former window, whose destructor then leaves the new
// value alone. Null is allowed and means no window.
void setPreviewWindow(cameraWidget* window) {
    gPreviewWindow = window;
}
