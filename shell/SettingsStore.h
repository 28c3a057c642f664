#pragma once

#include <memory>

#include <QString>

#include "shell/hub/ProcessValues.h"

class QSettings;

namespace media {
struct SpeakerLevels;
}

namespace platform {
class SecretStore;
}

namespace shell {

// The settings file "morvane.ini" (Qt INI format) and its writers. The file
// is read once at start-up into the process-wide values; afterwards the
// program works on the values and writers bring the file up to date.
//
// The account token ("UserInfo/token") is stored protected for the current
// user (platform::SecretStore), as "ozrasec1:" followed by the base64 blob; a
// plain token found in the file is moved into the protected form at load.
// The token never reaches the log.
//
// A file that cannot be parsed is set aside as "morvane.ini.corrupt-<time>"
// (its bytes are kept) and the program starts with first-run values; a file
// that cannot be read is reported and left alone.
//
// "CacheInfo/speakerVolume" is read into the audio players' speaker level
// (media::SpeakerLevels::volumePercent), the one speaker volume of the
// program; its writer is the microphone and speaker setting writer of the
// audio devices (AudioDeviceSettings::onWriteMicSpeakerSetting).
//
// Threads: GUI thread only.
class SettingsStore {
public:
    struct LoadResult {
        bool fileExisted = false;
        bool readable = true;   // false: could not be read or parsed
        bool setAside = false;  // the unparsable file was renamed
        bool formatLoaded = false;
        bool cacheLoaded = false;
        bool accountFound = false;
        int languageIndex = 0;
    };

    static constexpr char kProtectedPrefix[] = "ozrasec1:";
    static constexpr char kTokenEntropy[] = "morvane/UserInfo/token";

    SettingsStore(const QString& filePath, SettingsValues& values, media::SpeakerLevels& speaker,
                  SignedInAccount& account, platform::SecretStore& secrets);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    SettingsStore(SettingsStore&&) = delete;
    SettingsStore& operator=(SettingsStore&&) = delete;

    // "<per-user configuration folder>/Morvane/morvane.ini".
    static QString defaultFilePath();

    // Reads the groups FormatInfo, CacheInfo and UserInfo into the values.
    LoadResult load();

    QSettings& settings() { return *settings_; }
    QString filePath() const { return filePath_; }

    // Writers; each writes its key set and syncs. Those whose failure is
    // logged log their text and return false on a non-OK status.
    bool writeSettingsWindowSave();
    void writeSettingsWindowReset(bool microphoneExists);
    bool writeFinalShutdown();
    bool writeUserInfo();
    bool removeUserInfo();
    bool writeLanguage(int index);
    bool writeResolutionMenu();
    void writeTechSupportEmail(const QString& email);
    // TechSupport/email, trimmed; empty when absent.
    QString readTechSupportEmail() const;

private:
    QString protectToken(const QString& token, bool* ok);
    QString unprotectToken(const QString& stored, bool* ok);
    bool checkedSync(const char* failureText);
    bool validateFile();

    const QString filePath_;
    SettingsValues& values_;
    media::SpeakerLevels& speaker_;
    SignedInAccount& account_;
    platform::SecretStore& secrets_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace shell
