#pragma once

#include <cstdint>
#include <memory>

#include <QAction>
#include <QMenu>
#include <QMovie>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include "livestream/encoders/request/CastStreamStartRequest.h"

class CameraVideoOverlayWindow;
class LocalPlaybackHost;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QTimer;
class RoundedStatusOverlayLabel;
class Ui_cameraWidget;

namespace media {
class OzraScreenCastWidget;
}

namespace preview {
class PushControl;
}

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
// the event hub (queued from worker threads) or process-wide values. Its
// parts: the form (Ui_cameraWidget), the overlay window over the picture
// (frame rate, 16:9 badge, push status, spinner, notices), the push
// control (preview::PushControl), the local playback (LocalPlaybackHost)
// and the popup menus.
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
    CameraVideoOverlayWindow* overlay() const { return overlayWindow; }
    RoundedStatusOverlayLabel* statusNotice() const { return statusOverlayLabel; }
    QLabel* spinner() const { return spinnerLabel; }
    QPushButton* liveButton() const { return streamLiveButton; }
    QMenu& titleMenu() { return subFunctionMenu; }
    bool maxMode() const { return isMaxMode; }
    bool fpsVisible() const { return fpsShown; }
    bool pinned() const { return pinnedOnTop; }
    QAction* action(const char* name) const;
    QTimer* playbackSliderTimer() const { return sliderTimer; }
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
    void buildExtraWidgets();
    void buildMenu();
    void connectSignals();
    void reloadMicrophoneList();
    void applyTier(int tier, const char* labelText);
    void setSpeakerIcons(bool muted);
    void setMicrophoneIcons(bool muted);
    void layOutNormal(int w, int h);
    void layOutPlayback(int x, int y, int barY, int panelY);
    void showStreamModeLockedNotice();
    // Overlays (frame rate, badge, notices, spinner, live button).
    void syncOverlayGeometry();
    void updateOverlayVisibility();
    void placeSpinner();
    void layoutOverlays();
    // Push status display.
    void showPushStatus(int state);
    void setPushSpinnerVisible(bool visible);
    void drawPushSpinnerFrame();
    void setLiveButtonVisible(bool visible);
    void updateStreamPushAction();
    // Local playback.
    void ensureSliderTimer();
    void onPlaybackStarted();

    // Members in the order of the window's data model.
    bool isMaxMode = false;
    QTimer* hide169Timer = nullptr;
    std::unique_ptr<Ui_cameraWidget> ui;
    bool fpsShown = false;
    bool pinnedOnTop = false;
    QMenu subFunctionMenu;
    QMovie liveMovie;
    QPixmap notLivePixmap;
    QString pinButtonStyleSheet;
    QRect normalGeometry;
    QPixmap speakerMutePixmap;
    QPixmap speakerPixmap;
    QPixmap micMutePixmap;
    QPixmap micPixmap;
    bool itemMenuShown = false;
    QAction* showFpsAction = nullptr;
    QAction* crop169Action = nullptr;
    QAction* rotateAction = nullptr;
    QAction* resetAction = nullptr;
    QAction* muteSpeakerAction = nullptr;
    QAction* muteMicAction = nullptr;
    QAction* cameraSwitchAction = nullptr;
    QAction* streamPushAction = nullptr;
    QAction* spaceKeyAction = nullptr;
    QTimer* sliderTimer = nullptr;
    bool closing = false;
    bool windowBlocked = false;
    CameraVideoOverlayWindow* overlayWindow = nullptr;
    RoundedStatusOverlayLabel* statusOverlayLabel = nullptr;
    QTimer* statusOverlayTimer = nullptr;
    QLabel* spinnerLabel = nullptr;
    QTimer* spinnerTimer = nullptr;
    int spinnerPhase = 0;
    QPushButton* streamLiveButton = nullptr;
    QGraphicsOpacityEffect* liveButtonOpacity = nullptr;
    QPropertyAnimation* liveButtonPulse = nullptr;
    QSize fpsLabelSize{0, 0};
    QPushButton* refreshMicButton = nullptr;
    // The live push (child) and the local playback (child).
    preview::PushControl* push_ = nullptr;
    LocalPlaybackHost* localPlayback_ = nullptr;
    bool nativeFilterInstalled_ = false;
};

// The process-wide preview window (may be null). GUI thread.
cameraWidget* previewWindow();
void setPreviewWindow(cameraWidget* window);
