#pragma once

#include <cstdint>

// Message code of a user notice (0 to 29), carried by the hub's
// popupNotificationSig, connectTargetUsbFailSig and errStrMessageBoxsig; the
// notification dialog shows the translated text of the code. Crosses threads
// by value.
enum testDialogMsgCode : int32_t {
    kMsgMixedOrientation = 0,
    kMsgAnotherCastRunning = 5,
    kMsgNotSignedInCast = 6,
    kMsgVideoInfoUnreadable = 8,
    kMsgAvatarSaveFailed = 12,
    kMsgCloseChannelsFirst = 13,
    kMsgRemoveIosCastDouyin = 14,
    kMsgRemoveIosCastKuaishou = 15,
    kMsgQuitAisiFirst = 16,
    kMsgCheckPhoneApp = 17,
    kMsgNotSignedIn = 18,
    kMsgNoAudioOutput = 20,
    kMsgNoScreenSize = 21,
    kMsgAudioVideoInitFailed = 22,
    kMsgInstallerConflict = 23,
    kMsgSupportContactUnavailable = 24,
    kMsgFileNotSupported = 25,
    kMsgDeviceDisconnected = 26,
    kMsgUsbDebuggingOn = 28,
    kMsgConnectTimeout = 29,
    kMsgLastCode = 29,
};
