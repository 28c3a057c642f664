#pragma once

#include <QObject>
#include <QPixmap>

class QAction;
class QPushButton;
class QWidget;
class Ui_cameraWidget;

// The preview window's speaker and microphone controls: the two title-bar
// icons and their popups (speaker: mute icon, volume slider, percentage;
// microphone: volume row, noise-suppression row, device list with its
// refresh button), and the mute entries of the menus.
//
// The speaker values are process-wide (media::processSpeakerLevels) and
// every audio output reads them; the microphone values go over the event
// hub to the main window (which drives the loopback capture of the virtual
// microphone) as the gain volume * 3 / 100 (microphoneGainOf), straight to
// a running live-stream audio capture, and are mirrored to and from the
// settings window. The sliders apply the microphone volume and the noise
// level on release only; their percentage labels follow every change.
//
// Threads: GUI thread only.
namespace preview {

class AudioControls : public QObject {
    Q_OBJECT

public:
    // Builds the refresh button beside the device list; a child of `window`.
    // The actions are the title-bar menu's mute entries.
    AudioControls(QWidget& window, Ui_cameraWidget& ui, QAction& muteSpeakerAction,
                  QAction& muteMicAction);

    QPushButton* refreshButton() const { return refreshMicButton_; }
    // The initial values of the sliders, labels and device list.
    void showInitialValues();
    // Shows the process-wide speaker level and mute and the microphone mute
    // as they are now (a cast's end resets the speaker after the next
    // window was built): slider, value and icons, nothing written back.
    void showProcessValues();
    void retranslate();

    void onVolumeControlClicked();
    void onMicVolumeCtrClicked();
    void muteAudioSwitcher();
    void onVolumeChanged(int value);
    // The user moved the speaker slider to `value`: the level the settings
    // file keeps (the live level follows through onVolumeChanged).
    void onSpeakerLevelChosen(int value);
    void muteMicSwitcher();
    void onMicVolumeSliderValueChanged(int value);
    void onMicVolumeChanged();
    void onMicNoiceSliderValueChanged(int value);
    void onChangeNoiseMicValue();
    void onSetCurrentMic(int position);
    void onSysMicIndexLocked();
    void onMicIndexChanged(int index);
    void onRequestLockCamMicIndex();
    void onUpdateCamUiMicIndex(int index);
    void onUpdateCamUiMicVolume(int volume);
    void onUpdateCamUiMicNoise(int level);
    void onInitMicParams(int index, int volume, int level);
    void reloadMicrophoneList();

private:
    void setSpeakerIcons(bool muted);
    void setMicrophoneIcons(bool muted);
    void showMicrophoneState(bool muted);

    QWidget& window_;
    Ui_cameraWidget& ui_;
    QAction& muteSpeakerAction_;
    QAction& muteMicAction_;
    QPushButton* refreshMicButton_ = nullptr;
    QPixmap speakerMutePixmap_;
    QPixmap speakerPixmap_;
    QPixmap micMutePixmap_;
    QPixmap micPixmap_;
};

}  // namespace preview
