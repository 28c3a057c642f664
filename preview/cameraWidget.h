#pragma once

#include <cstdint>
#include <memory>

#include <QAction>
#include <QMenu>
#include <QString>
#include <QWidget>

#include "livestream/encoders/request/CastStreamStartRequest.h"

class CameraVideoOverlayWindow;
class LocalPlaybackHost;
class QLabel;
class QPushButton;
class QTimer;
class RoundedStatusOverlayLabel;
class Ui_cameraWidget;

namespace media {
class OzraScreenCastWidget;
}

namespace preview {
class AudioControls;
class CameraControls;
class PlaybackBar;
class PreviewOverlays;
class PushControl;
class PushStatusDisplay;
class WindowModes;
}  // namespace preview

// The preview window: the frameless top-level window in which the user
// watches the current cast (a phone over Wi-Fi or cable, or local media),
// switches the virtual camera and its output tier and 16:9 crop, rotates the
// picture, goes full screen, sets speaker and microphone levels, controls
// local playback, starts and stops live pushes and sees their state and the
// frame rate.
//
// The main window owns one at a time (previewWindow()): it creates it
// hidden, shows it when a cast starts, and deletes it and creates a fresh
// one when the cast ends, so construction and destruction run once per
// cast. The window has no worker of its own; everything reaches it through
// the event hub (queued from worker threads) or process-wide values.
//
// The window is the composition of its parts, and its slots (the names the
// hub, the form and the menus connect to) hand each request to the part of
// its area:
//   the form                   Ui_cameraWidget
//   overlays over the picture  preview::PreviewOverlays
//   window modes and layout    preview::WindowModes
//   camera, tiers, 16:9        preview::CameraControls
//   speaker and microphone     preview::AudioControls
//   live push and its status   preview::PushControl, preview::PushStatusDisplay
//   local playback             preview::PlaybackBar over LocalPlaybackHost
// It keeps itself: construction and wiring, the title-bar menu, ending the
// cast, its events, the frame-rate label, keep-on-top, the right-click menu
// and the language refresh.
//
// Threads: GUI thread only.
class cameraWidget : public QWidget {
    Q_OBJECT

public:
    explicit cameraWidget(QWidget* parent = nullptr);
    ~cameraWidget() override;
    cameraWidget(const cameraWidget&) = delete;
    cameraWidget& operator=(const cameraWidget&) = delete;
    cameraWidget(cameraWidget&&) = delete;
    cameraWidget& operator=(cameraWidget&&) = delete;

    // For the program's wiring and the tests.
    media::OzraScreenCastWidget* castView() const;
    LocalPlaybackHost* localPlayback() const { return localPlayback_; }
    Ui_cameraWidget& form() const { return *ui; }
    preview::PushControl& pushControl() const { return *push_; }
    preview::WindowModes& windowModes() const { return *modes_; }
    CameraVideoOverlayWindow* overlay() const;
    RoundedStatusOverlayLabel* statusNotice() const;
    QLabel* spinner() const;
    QPushButton* liveButton() const;
    QMenu& titleMenu() { return subFunctionMenu; }
    bool maxMode() const;
    bool fpsVisible() const { return fpsShown; }
    bool pinned() const { return pinnedOnTop; }
    QAction* action(const char* name) const;
    QTimer* playbackSliderTimer() const;
    int publisherState() const;

signals:
    void notifyMaxStateSig(bool tmpState);
    void streamPushRequested(QString serverUrl, QString streamKey);
    void castStreamPushRequested(TeskarStream::CastStreamStartRequest request);

public slots:
    void onInitMicParams(int tmpIndex, int tmpVolume, int tmpNoise);
    void onShowMaxVideoItemMenu(QContextMenuEvent* event, int index);
    void changeWindowSize(int windowWidth, int windowHeight, bool isRotate);
    void muteAudioSwitcher();
    void rotateVideo();
    void resetCamWindow();
    void onDoubleClick();
    void onUpdateLiveLogo();
    void onMaxConfirm();
    void onUpdateCamUiMicVolume(int tmpIndex);
    void onChangeNoiseMicValue();
    void onMicVolumeSliderValueChanged(int tmpValue);
    void onSysMicIndexLocked();
    void onSetCurrentMic(int tmpIndex);
    void hide169Label();
    void onMicVolumeCtrClicked();
    void onTopWidgetHide();
    void OnHighResTriggered();
    void onChangeRecycleMode();
    void onSpackeKeyPressed();
    void onSetSliderRange(int tmpMax);
    void onNextVideoClicked();
    void onDoubleClickToPlay(int index);
    void onPlayTotalVideo();
    void onShowDelNowVideoWarn();
    void updateSlider();
    void onCloseBtn();
    void onMicIndexChanged(int tmpIndex);
    void muteMicSwitcher();
    void vcamSlotsSwitcher();
    void showhidefps();
    void onProportion16_9();
    void onUpdateFps();
    void onConfirm();
    void onUpdateCamUiMicIndex(int tmpIndex);
    void onUpdateCamUiMicNoise(int tmpIndex);
    void onMicVolumeChanged();
    void onMicNoiceSliderValueChanged(int tmpValue);
    void onRequestLockCamMicIndex();
    void onUpdate169Label();
    void onVolumeControlClicked();
    void onVolumeChanged(int value);
    void OnStandardResTriggered();
    void OnUltraResTriggered();
    void onPauseBtnClicked();
    void onUpdateVideoSlider();
    void onPreVideoClicked();
    void onSelfVideoClicked();
    void onPlayAfterTermination(int index);
    void onShowVideoList();
    void onLocalPlaybackFailed();

private slots:
    void onSwitchPin();
    void onMaxBtn();
    void hideTopWidget();
    void onNormalBtn();
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void onChangeResLabelClicked();
    void onChangeReslution();
    void onAlreadyHasCast(int type);
    void refreshLanguage(int index);
    void onStreamPushActionTriggered();
    void onStreamLiveButtonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createMenuActions();
    void adjustForm();
    void buildMenu();
    void connectSignals();
    void connectHub();

    std::unique_ptr<Ui_cameraWidget> ui;
    bool fpsShown = false;
    bool pinnedOnTop = false;
    QMenu subFunctionMenu;
    QString pinButtonStyleSheet;
    QAction* showFpsAction = nullptr;
    QAction* crop169Action = nullptr;
    QAction* rotateAction = nullptr;
    QAction* resetAction = nullptr;
    QAction* muteSpeakerAction = nullptr;
    QAction* muteMicAction = nullptr;
    QAction* cameraSwitchAction = nullptr;
    QAction* streamPushAction = nullptr;
    QAction* spaceKeyAction = nullptr;
    // The window is ending its cast or being destroyed: late push reports
    // are dropped.
    bool closing = false;
    bool nativeFilterInstalled_ = false;
    // The parts (children of the window), in construction order.
    preview::AudioControls* audio_ = nullptr;
    preview::PreviewOverlays* overlays_ = nullptr;
    preview::WindowModes* modes_ = nullptr;
    preview::PushStatusDisplay* pushStatus_ = nullptr;
    preview::PushControl* push_ = nullptr;
    preview::CameraControls* camera_ = nullptr;
    LocalPlaybackHost* localPlayback_ = nullptr;
    preview::PlaybackBar* playback_ = nullptr;
};

// The process-wide preview window (may be null). GUI thread.
cameraWidget* previewWindow();
void setPreviewWindow(cameraWidget* window);
