#pragma once

#include <atomic>

class QSettings;

#include <QString>

// Process-wide values of the desktop program that several windows and
// workers share. They are read once from the settings file at start-up,
// changed at run time and written back by the settings writers.
//
// Threads: the GUI thread reads and writes the plain fields; worker threads
// read only the atomic ones (camera switch, signed-in flag).

// Values fed by the groups FormatInfo and CacheInfo of "morvane.ini". The
// member initialisers are the first-run values.
struct SettingsValues {
    QString cameraName = QStringLiteral("Morvane");
    std::atomic<bool> virtualCameraEnabled{false};
    int fpsSetting = 60;
    QString resolutionSetting = QStringLiteral("1080");
    bool askOnClose = true;
    bool keepOnTop = false;
    QString wifiCastSetting = QStringLiteral("720P");
    QString lastMediaFolder;
    int micIndex = 0;
    int micVolume = 50;
    int noiseVolume = 50;
    int audioSceneMode = 0;
    // "CacheInfo/speakerVolume": the speaker level the user chose last (the
    // stored one until the user moves the preview window's speaker slider).
    // The players' live level (media::processSpeakerLevels().volumePercent)
    // starts from it, and the cast-state reset puts the live level back to
    // it; only the user's own moves change it, so no writer stores a level
    // the user never chose.
    int speakerVolume = 50;
    // Set when the user changed the microphone choice, the microphone or
    // noise level or the speaker level in this run: the final shutdown then
    // stores those four as well (a cast ended by the phone or by quitting
    // does not reach their writer).
    bool audioValuesChanged = false;
    // Set by the load when the group was present.
    bool formatSettingsLoaded = false;
    bool cacheSettingsLoaded = false;
};

// The signed-in account's data (group UserInfo). The token is a secret: it
// is kept only here and, protected, in the settings file; never logged.
struct SignedInAccount {
    QString email;
    QString nickname;
    QString phoneNumber;
    QString avatarUrl;
    QString userId;
    QString token;
    bool operator==(const SignedInAccount&) const = default;
};

// Contact data delivered by the account service.
struct SupportContact {
    QString techSupportEmail;
    QString whatsAppGroupQrImagePath;
    QString appDownloadQrImagePath;
};

SettingsValues& processSettings();
SignedInAccount& signedInAccount();
SupportContact& supportContact();
// Set when the stored account is loaded or a QR-code sign-in completes;
// cleared at log-out.
std::atomic<bool>& accountSignedIn();
// Set when the second shutdown stage begins, cleared by a cancelled
// shutdown. GUI thread.
bool& shutdownInProgress();
// A popup of the main window (exit dialog) is open; suppresses the sign-in
// suggestion. GUI thread.
bool& mainPopupOpen();
// The user closed the cast in the preview window; the next unplug of a phone
// skips the disconnect check (which would report the phone as gone). GUI
// thread.
bool& castClosedByUser();
// The settings object on "morvane.ini" (null before the main window loaded
// the settings and after the final shutdown deleted them). Writers set their
// keys, sync and check the status. GUI thread only.
QSettings*& appSettings();
// Short code of the interface language used in web addresses ("en").
QString& webLanguageCode();

// The Android phone app's download address, fetched once per run from the
// account service (empty until then); the Android accessory handshake sends
// it to the phone. Written on the GUI thread, read from any thread.
QString androidAppDownloadUrl();
void setAndroidAppDownloadUrl(const QString& url);
