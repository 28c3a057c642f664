/*
 * Turns slider, button and combo events into speaker and microphone state, and shows state that
 * was set elsewhere on the sliders, labels and icons. Speaker changes end in the process-wide
 * atomics; microphone changes go to the settings values, the mute flag, the event hub and the
 * capture calls of PushControl. The onUpdateCamUi methods and showProcessValues run the other way
 * and send nothing themselves. Combo positions are one higher than microphone indexes, and the
 * list is rebuilt with its signals blocked. The hub pointer may be null, so it is tested before
 * each emit.
 */
#include "preview/audio/AudioControls.h"

#include <algorithm>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "media/audio/SpeakerLevels.h"
#include "media/mic/WasapiLoopbackCapture.h"
#include "preview/PreviewEnvironment.h"
#include "preview/PreviewValues.h"
#include "preview/form/Ui_cameraWidget.h"
#include "preview/layout/PopupPosition.h"
#include "preview/push/PushControl.h"
#include "shell/hub/MicrophoneGain.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/kit/ClickableLabel.h"
#include "ui/kit/CustomComboBox.h"
#include "ui/kit/DirectionLayout.h"
#include "ui/kit/TeskarText.h"

namespace preview {

namespace {

QString percent(int value) {
    return QString::number(value) + QLatin1Char('%');
}

// Combo position <-> microphone index ("No Mic" is position 0).
int micIndexOfPosition(int position, int count) {
    // With 3 microphones, position 3 gives index 2; position 0, an empty combo's -1 and position 4
    // all give -1, the value for no microphone.
    return position >= 1 && position <= count ? position - 1 : -1;
}

// The inverse of micIndexOfPosition. An index the list no longer has falls back to the "No Mic"
// row: with 2 microphones, index 1 gives row 2, but index 2 gives row 0.
int positionOfMicIndex(int index, int count) {
    return index >= 0 && index < count ? index + 1 : 0;
}

// A label's pixmap is replaced only after it was cleared.
void resetIconLabel(QLabel* label) {
    label->clear();
    label->setStyleSheet(QString());
    // repaint() draws the emptied label at once, where update() would wait for the event loop and
    // merge with the next pixmap.
    label->repaint();
}

// Inverts an atomic switch with one exchange; the new value.
bool invert(std::atomic<bool>& flag) {
    bool was = flag.load();
    // A failed exchange reloads `was` with the current value, so the next attempt inverts what is
    // really stored and a change made by another thread in between is not lost.
    while (!flag.compare_exchange_weak(was, !was)) {
    }
    return !was;
}

QString refreshText() {
    return QCoreApplication::translate("cameraWidget", "Refresh microphones");
}

}  // namespace

AudioControls::AudioControls(QWidget& window, Ui_cameraWidget& ui, QAction& muteSpeakerAction,
                             QAction& muteMicAction)
    : QObject(&window),
      window_(window),
      ui_(ui),
      muteSpeakerAction_(muteSpeakerAction),
      muteMicAction_(muteMicAction),
      speakerMutePixmap_(QStringLiteral(":/images/camera/mutelogo.svg")),
      speakerPixmap_(QStringLiteral(":/images/camera/volume.svg")),
      micMutePixmap_(QStringLiteral(":/images/camera/micMuteLogo.svg")),
      micPixmap_(QStringLiteral(":/images/camera/micLogo.svg")) {
    refreshMicButton_ = new QPushButton(ui_.micListsWidget);
    refreshMicButton_->setObjectName(QStringLiteral("refreshMicButton"));
    refreshMicButton_->setGeometry(2, 0, 22, 22);
    // The combo starts at x 25, right of the button, and ends 5 pixels before the row's edge: a
    // row 200 wide gives a combo of 170. The lower bound keeps the width from going negative in a
    // row narrower than 30.
    ui_.micListsCmb->setFixedSize(std::max(0, ui_.micListsWidget->width() - 30), 22);
    ui_.micListsCmb->move(25, 0);
    refreshMicButton_->raise();
    refreshMicButton_->setIcon(QIcon(QStringLiteral(":/images/camera/refreshMic.svg")));
    refreshMicButton_->setIconSize(QSize(14, 14));
    refreshMicButton_->setCursor(Qt::PointingHandCursor);
    refreshMicButton_->setToolTip(refreshText());
    refreshMicButton_->setAccessibleName(refreshText());
    refreshMicButton_->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; color: black; font-size: 19px; }"
        "QPushButton:hover { background: #e6e6e6; border-radius: 3px; }"));
    // The click only sends the request; the combo keeps its rows until reloadMicrophoneList runs.
    connect(refreshMicButton_, &QPushButton::clicked, this, [] {
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->refreshMicrophonesRequestedSig();
        }
    });
    // Only the user's own moves of the speaker slider (drag, click, wheel,
    // keys) are a chosen level; the window's own settings of the slider are
    // not.
    connect(ui_.volumeSlider, &QAbstractSlider::actionTriggered, this,
            [this] { onSpeakerLevelChosen(ui_.volumeSlider->sliderPosition()); });
}

void AudioControls::showInitialValues() {
    ui_.volumeLabel->setPixmap(
        speakerPixmap_.scaled(15, 15, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    ui_.volumeLabel->setAlignment(Qt::AlignCenter);
    const SettingsValues& values = processSettings();
    // The speaker level is read from the live atomics, while both microphone values come from the
    // settings.
    const int speaker = media::processSpeakerLevels().volumePercent.load();
    ui_.volumeSlider->setValue(speaker);
    ui_.micVolumeSlider->setValue(values.micVolume);
    ui_.micNoiseSlider->setValue(values.noiseVolume);
    // The labels are written directly because a slider emits no valueChanged when it already
    // stands at the value it is given, which would leave its label unset.
    ui_.micVolumeValueLabel->setText(percent(values.micVolume));
    ui_.micNoiseValueLabel->setText(percent(values.noiseVolume));
    ui_.volueValueLabel->setText(percent(speaker));
    reloadMicrophoneList();
}

void AudioControls::retranslate() {
    ui_.micVolumeCtrLabel->setToolTip(teskarText("调节麦克风音量"));
    ui_.micNoiseCtrLabel->setToolTip(teskarText("调节麦克风降噪"));
    // Only row 0 holds translated text; the rows below it are device names. Before the list is
    // first filled there is no row to rename.
    if (ui_.micListsCmb->count() > 0) {
        ui_.micListsCmb->setItemText(0, teskarText("No Mic"));
    }
    // The mute entries keep showing their state.
    muteSpeakerAction_.setText(media::processSpeakerLevels().muted.load()
                                   ? teskarText("扬声器已静音")
                                   : teskarText("静音扬声器"));
    muteMicAction_.setText(microphoneMuted().load() ? teskarText("麦克风已静音")
                                                    : teskarText("静音麦克风"));
    ui_.volueValueLabel->setToolTip(teskarText("音量控制"));
    ui_.volumeLabel->setToolTip(teskarText("扬声器设置"));
    refreshMicButton_->setToolTip(refreshText());
    refreshMicButton_->setAccessibleName(refreshText());
}

void AudioControls::showProcessValues() {
    const media::SpeakerLevels& speaker = media::processSpeakerLevels();
    const int volume = speaker.volumePercent.load();
    {
        // Without the blocker a slot such as onVolumeChanged would store muted as value == 0, so a
        // speaker muted at level 40 would come back unmuted just by being shown.
        const QSignalBlocker blocker(ui_.volumeSlider);
        ui_.volumeSlider->setValue(volume);
    }
    ui_.volueValueLabel->setText(percent(volume));
    setSpeakerIcons(speaker.muted.load() || volume == 0);
    // Calls showMicrophoneState and not setMicrophoneIcons, so that refreshing the display sends
    // no mute or unmute to the loopback capture.
    showMicrophoneState(microphoneMuted().load() || ui_.micVolumeSlider->value() == 0);
}

// Display only: callers change the mute flag themselves. `muted` may also mean a level of 0, so
// the menu text can say muted while the flag is false.
void AudioControls::setSpeakerIcons(bool muted) {
    resetIconLabel(ui_.volumeControlLabel);
    resetIconLabel(ui_.volumeLabel);
    const QPixmap& picture = muted ? speakerMutePixmap_ : speakerPixmap_;
    ui_.volumeControlLabel->setPixmap(
        picture.scaled(15, 15, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    ui_.volumeLabel->setPixmap(
        picture.scaled(15, 15, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    muteSpeakerAction_.setText(muted ? teskarText("扬声器已静音") : teskarText("静音扬声器"));
}

void AudioControls::showMicrophoneState(bool muted) {
    resetIconLabel(ui_.micVolumeCtrLabel);
    resetIconLabel(ui_.micVolumeLabel);
    const QPixmap& picture = muted ? micMutePixmap_ : micPixmap_;
    ui_.micVolumeCtrLabel->setPixmap(
        picture.scaled(15, 15, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    ui_.micVolumeLabel->setPixmap(
        picture.scaled(15, 15, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    muteMicAction_.setText(muted ? teskarText("麦克风已静音") : teskarText("静音麦克风"));
}

// Besides the icons, passes the mute on to the loopback capture. With no capture object installed,
// only the display changes.
void AudioControls::setMicrophoneIcons(bool muted) {
    showMicrophoneState(muted);
    if (media::WasapiLoopbackCapture* capture = loopbackCapture()) {
        if (muted) {
            capture->onMuteCaptureMicrophoneVoice();
        } else {
            capture->onUnmuteCaptureMicrophoneVoice();
        }
    }
}

void AudioControls::onVolumeControlClicked() {
    ui_.volueValueLabel->setText(percent(media::processSpeakerLevels().volumePercent.load()));
    QWidget* popup = ui_.volumeControlWidget;
    // A pop-up is a window of its own, which the preview's mirroring leaves
    // alone: its row is mirrored here, for the language of the moment.
    layOutForDirection(popup);
    // Centred across the window: a pop-up 100 wide in a window 500 wide asks for x 200. The width
    // is read after layOutForDirection, which may have changed the row.
    const QPoint wanted((window_.width() - popup->width()) / 2, 45);
    popup->move(popupPositionInWindow(&window_, popup->size(), wanted));
    popup->show();
}

void AudioControls::onMicVolumeCtrClicked() {
    QWidget* popup = ui_.micSettingWidget;
    layOutForDirection(popup);
    const QPoint wanted((window_.width() - popup->width()) / 2, 40);
    popup->move(popupPositionInWindow(&window_, popup->size(), wanted));
    popup->show();
}

// Muting leaves volumePercent alone, so the level is still there to return to. At slider position
// 0 the click can only mute; sound comes back by raising the slider.
void AudioControls::muteAudioSwitcher() {
    media::SpeakerLevels& speaker = media::processSpeakerLevels();
    bool muted = true;
    if (ui_.volumeSlider->value() == 0) {
        speaker.muted.store(true);
    } else {
        muted = invert(speaker.muted);
        if (!muted) {
            // The slider may have been moved away from the stored level, so it is put back there
            // when the sound returns.
            ui_.volumeSlider->setValue(speaker.volumePercent.load());
        }
    }
    setSpeakerIcons(muted);
}

// Moving the slider also decides the mute: going from a muted 40 to 41 unmutes, and reaching 0
// mutes. The settings are not touched here; onSpeakerLevelChosen does that.
void AudioControls::onVolumeChanged(int value) {
    const bool muted = value == 0;
    media::SpeakerLevels& speaker = media::processSpeakerLevels();
    speaker.muted.store(muted);
    speaker.volumePercent.store(value);
    setSpeakerIcons(muted);
    ui_.volueValueLabel->setText(percent(value));
}

// The constructor passes sliderPosition(), because actionTriggered fires before value() has taken
// the new position. audioValuesChanged marks that the settings now hold a level the user chose.
void AudioControls::onSpeakerLevelChosen(int value) {
    SettingsValues& values = processSettings();
    values.speakerVolume = value;
    values.audioValuesChanged = true;
}

void AudioControls::muteMicSwitcher() {
    std::atomic<bool>& muted = microphoneMuted();
    // As with the speaker, a microphone at volume 0 cannot be unmuted by the click.
    if (ui_.micVolumeSlider->value() == 0) {
        muted.store(true);
    } else {
        invert(muted);
    }
    setMicrophoneIcons(muted.load());
    // setMicrophoneIcons has told only the loopback capture; the push capture is a separate
    // receiver and needs its own call.
    PushControl::applyMicrophoneMuteToCapture(muted.load() || ui_.micVolumeSlider->value() <= 0);
}

void AudioControls::onMicVolumeSliderValueChanged(int value) {
    ui_.micVolumeValueLabel->setText(percent(value));
}

void AudioControls::onMicVolumeChanged() {
    const int v = ui_.micVolumeSlider->value();
    processSettings().micVolume = v;
    // Any volume above 0 clears the mute, including one set with the mute button. The store comes
    // before the icons and the capture call below, which use the new state.
    microphoneMuted().store(v == 0);
    setMicrophoneIcons(v == 0);
    ui_.micVolumeValueLabel->setText(percent(v));
    if (OzraIntermidate* hub = ozraHub()) {
        // The first signal carries the converted gain, the second the plain slider value for the
        // settings window's own slider.
        emit hub->setWasMicVolumeSig(static_cast<float>(microphoneGainOf(v)));
        emit hub->updateSysUiMicVolumeSig(v);
    }
    PushControl::applyMicrophoneToCapture(v, microphoneMuted().load());
}

void AudioControls::onMicNoiceSliderValueChanged(int value) {
    ui_.micNoiseValueLabel->setText(percent(value));
}

void AudioControls::onChangeNoiseMicValue() {
    const int level = ui_.micNoiseSlider->value();
    processSettings().noiseVolume = level;
    if (OzraIntermidate* hub = ozraHub()) {
        // The two receivers get different scales: level 20 goes out as 60 here and as 20 to the
        // settings window.
        emit hub->setWasMicNoiseSig(level * 3);
        emit hub->updateSysUiMicNoiseSig(level);
    }
    ui_.micNoiseValueLabel->setText(percent(level));
}

void AudioControls::onSetCurrentMic(int position) {
    // The count is taken from the current device list, not from the combo, so a row beyond a list
    // that has since become shorter selects no microphone.
    const int index = micIndexOfPosition(position, static_cast<int>(microphoneNames().size()));
    processSettings().micIndex = index;
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->setWasMicIndexSig(index);
        emit hub->updateSysUiMicIndexSig(index);
    }
}

// Applies the row already selected as if the user had just picked it, storing and sending its
// index again.
void AudioControls::onSysMicIndexLocked() {
    onSetCurrentMic(ui_.micListsCmb->currentIndex());
}

// Takes a microphone index, not a combo position, and only forwards it: neither the setting nor
// the combo changes.
void AudioControls::onMicIndexChanged(int index) {
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->setWasMicIndexSig(index);
    }
}

void AudioControls::onRequestLockCamMicIndex() {
    // The settings window applies its own choice; this combo's signals stay
    // as they were before and after.
    const bool wasBlocked = ui_.micListsCmb->blockSignals(true);
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->camMicIndexLockedSig();
    }
    ui_.micListsCmb->blockSignals(wasBlocked);
}

void AudioControls::onUpdateCamUiMicIndex(int index) {
    // Blocked so that a choice arriving from the settings window is not taken for the user's and
    // sent back by onSetCurrentMic. The previous blocking state is restored, which keeps nested
    // calls correct.
    const bool wasBlocked = ui_.micListsCmb->blockSignals(true);
    ui_.micListsCmb->setCurrentIndex(
        positionOfMicIndex(index, static_cast<int>(microphoneNames().size())));
    ui_.micListsCmb->blockSignals(wasBlocked);
}

// Stores no setting and emits nothing on the hub, so a value mirrored from the settings window
// does not bounce back.
void AudioControls::onUpdateCamUiMicVolume(int volume) {
    ui_.micVolumeSlider->setValue(volume);
    ui_.micVolumeValueLabel->setText(percent(volume));
}

void AudioControls::onUpdateCamUiMicNoise(int level) {
    ui_.micNoiseSlider->setValue(level);
    ui_.micNoiseValueLabel->setText(percent(level));
}

void AudioControls::onInitMicParams(int index, int volume, int level) {
    onUpdateCamUiMicIndex(index);
    onUpdateCamUiMicVolume(volume);
    onUpdateCamUiMicNoise(level);
}

void AudioControls::reloadMicrophoneList() {
    const QStringList names = microphoneNames();
    // Clearing and refilling move the current index through -1 and 0; unblocked, those steps could
    // reach onSetCurrentMic and overwrite the stored choice before it is restored below.
    const bool wasBlocked = ui_.micListsCmb->blockSignals(true);
    ui_.micListsCmb->clear();
    ui_.micListsCmb->addItem(QIcon(), teskarText("No Mic"));
    ui_.micListsCmb->addItems(names);
    // The choice is kept by index: micIndex 1 selects row 2. If the new list is too short, "No
    // Mic" is shown while the setting keeps its value.
    ui_.micListsCmb->setCurrentIndex(
        positionOfMicIndex(processSettings().micIndex, static_cast<int>(names.size())));
    ui_.micListsCmb->blockSignals(wasBlocked);
}

}  // namespace preview
