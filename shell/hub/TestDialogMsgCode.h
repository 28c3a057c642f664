#pragma once

#include <cstdint>

// Message code of a user notice (0 to 31), carried by the hub's
// popupNotificationSig, connectTargetUsbFailSig and errStrMessageBoxsig; the
// notification dialog shows the translated text of the code (ui/dialogs/
// NoticeTexts). Codes 3, 4, 11 and 19 have no text: their dialog shows an
// empty message. Crosses threads by value.
enum testDialogMsgCode : int32_t {
    kMsgMixedOrientation = 0,     // imported media mix portrait and landscape
    kMsgDeletePlayingVideo = 1,   // deleting the playlist entry that plays
    kMsgPhoneInfoUnreadable = 2,  // the Android cable cannot read the phone's info
    kMsgNoText3 = 3,
    kMsgNoText4 = 4,
    kMsgAnotherCastRunning = 5,
    kMsgNotSignedInCast = 6,
    kMsgAlready16x9 = 7,  // 16:9 asked for a picture already 16:9
    kMsgVideoInfoUnreadable = 8,
    kMsgNoAudioVideoStream = 9,  // a media file without audio or video stream
    kMsgNotAVideo = 10,          // a media file that is not a video
    kMsgNoText11 = 11,
    kMsgAvatarSaveFailed = 12,
    kMsgCloseChannelsFirst = 13,
    kMsgRemoveIosCastDouyin = 14,
    kMsgRemoveIosCastKuaishou = 15,
    kMsgQuitAisiFirst = 16,
    kMsgCheckPhoneApp = 17,
    kMsgNotSignedIn = 18,  // OK opens the QR-code sign-in
    kMsgNoText19 = 19,
    kMsgNoAudioOutput = 20,
    kMsgNoScreenSize = 21,
    kMsgAudioVideoInitFailed = 22,
    kMsgInstallerConflict = 23,
    kMsgSupportContactUnavailable = 24,
    kMsgFileNotSupported = 25,
    kMsgDeviceDisconnected = 26,
    kMsgNetworkLag = 27,  // an account-service request failed
    kMsgUsbDebuggingOn = 28,
    kMsgConnectTimeout = 29,
    kMsgUsbmuxdHoldsIphone = 30,  // the system's usbmuxd holds the iPhone
    kMsgDeviceAccessRule = 31,    // the phone's node needs an access rule (takes 3 values)
    kMsgLastCode = 31,
};
