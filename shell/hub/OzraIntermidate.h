#pragma once

#include <QObject>

#include "shell/hub/TestDialogMsgCode.h"

class QContextMenuEvent;

// The application-wide signal hub: windows, receivers, decoders and workers
// that do not know each other announce events and requests here. 98 signals,
// no slots, no state; the declaration order fixes the meta-object indexes and
// is part of the contract.
//
// One instance per process, created by the main window before the settings
// load and deleted at the end of the shutdown; ozraHub() returns it or null.
//
// Threads: lives on the GUI thread. Emitting from any thread is allowed:
// connections use the default type, so a worker's emission reaches GUI-thread
// handlers queued with copied arguments. Emitters that may run after the
// shutdown read ozraHub() once and skip the emission when it is null.
class OzraIntermidate : public QObject {
    Q_OBJECT

public:
    explicit OzraIntermidate(QObject* parent = nullptr);
    ~OzraIntermidate() override;
    OzraIntermidate(const OzraIntermidate&) = delete;
    OzraIntermidate& operator=(const OzraIntermidate&) = delete;
    OzraIntermidate(OzraIntermidate&&) = delete;
    OzraIntermidate& operator=(OzraIntermidate&&) = delete;

signals:
    void refreshMicrophonesRequestedSig();
    void microphoneListRefreshedSig();
    void updateUserInfoSig();
    void showSysTraySig();
    void closeMainWindowSig();
    void updateProgressBarSig(int value);
    void finishProgressBarSig();
    void changeWindowSizeSig(int windowWidth, int windowHeight, bool isRotate);
    void showCastWindowSig(int windowWidth, int windowHeight);
    void newFrameSig();
    void renderAppleVideoSig(int tmpWidth, int tmpHeight);
    void cancelDownloadRequestSig();
    void maxToggleDoubleClickSig();
    void onFullScreenMouseClickSig();
    void appleUsbCastConnectedSig();
    void startCastSig();
    void stopCastSig();
    void closeClientSocketSig();
    void errStrMessageBoxsig(testDialogMsgCode tmpCode, int type, int parentWidgetType);
    void StartCountingFpsSig();
    void loginSuggestionsig();
    void resumeLoginSuggestTimer();
    void showQrcodeSig();
    void cancelLibusbTransferSig();
    void updateFpsSig();
    void updateVcamStatusLabelSig();
    void update169LabelSig();
    void stopAirPlaySig();
    void startAirPlaySig();
    void restartAirPlaySig();
    void userTrustProgressBarSig();
    void lockScreenSig();
    void appleusbStopSig();
    void pinTopMainWindowSig();
    bool uninstallLibusbwin32Sig();
    void connectTargetUsbFailSig(testDialogMsgCode tmpCode);
    void changeResolutionSig();
    void syncResolutionSig();
    void alreadyHasCastSig(int type);
    void restartCastDaemonSig(int type);
    void onDefaultUltrRes();
    void updateVideoSliderSig();
    void setSliderRangeSig(int tmpValue);
    void pauseLocalFileSig();
    void startPlayTatalVideoSig();
    void autoPlayNextSig();
    void autoPlaySelfSig();
    void loadVideoListSig();
    void doubleclickToPlaySig(int index);
    void setPlayingVideosig();
    void localVideoForce169Sig();
    void playVideoAfterTermination(int index);
    void menuWidgetVcamSwitchSig();
    void menuWidgetMuteSwitchSig();
    void menuWidgetRotateSig();
    void menuWidgetFpsSig();
    void menuWidgetExitFSSig();
    void menuWidgetResetSig();
    void menuWidgetChangeRecycleSig();
    void menuWidgetCloseSig();
    void maxVideoItemRightClickedSig(QContextMenuEvent* event, int index);
    void maxVideoItemMenuUpSig();
    void maxVideoItemMenuDownSig();
    void maxVideoItemMenuPinUpSig();
    void maxVideoItemMenuPinDownSig();
    void maxVideoItemMenuPlaySig(int index);
    void maxVideoItemMenuDeleteSig();
    void deleNowVideoSig();
    void closeCameraWidgetSig();
    void restartProgramAsAdminsig();
    void startCheckingLibusbKSig();
    void udtOnOffVcamLabelSig(bool isVcamOn);
    void changeAdbStatusSig();
    void videoStartedSig();
    void signalLanguageChanged(int index);
    void getDefaultLangSig(int index);
    void updateWhatsAppSig();
    void updateMobileAppQrCodeSig();
    void popupDialogConfirmCloseCastSig();
    void popupNotificationSig(testDialogMsgCode tmpcode);
    void setWasMicIndexSig(int tmpIndex);
    void setWasMicVolumeSig(float tmpVolume);
    void setWasMicNoiseSig(int tmpReduceNoise);
    void writeMicSpeakerSettingSig();
    void requestLockSysMicIndexSig();
    void updateSysUiMicIndexSig(int tmpIndex);
    void sysMicIndexLockedSig();
    void updateSysUiMicVolumeSig(int tmpValue);
    void updateSysUiMicNoiseSig(int tmpValue);
    void requestLockCamMicIndexSig();
    void updateCamUiMicIndexSig(int tmpIndex);
    void camMicIndexLockedSig();
    void updateCamUiMicVolumeSig(int tmpValue);
    void updateCamUiMicNoiseSig(int tmpValue);
    void initMicParametersSig(int tmpIndex, int tmpVolume, int tmpNoise);
    void showSwitchModeWidgetSig();
    void cancelSwitchModeSig();
    void loadMorvaneNameSig();
};

// The process-wide hub, or null before the main window created it and after
// the shutdown deleted it. Safe to call from any thread.
OzraIntermidate* ozraHub();
// Publishes (or clears, with null) the process-wide hub; GUI thread.
void setOzraHub(OzraIntermidate* hub);
