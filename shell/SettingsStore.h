#pragma once

#include <memory>

#include <QList>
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
// Each key keeps its first-run value (the initialisers of SettingsValues)
// unless the file holds a value for it, whether its group is there or not;
// a value that reads is used as it stands. So no writer stores a zero or an
// empty value for a key the file lacked.
//
// Only a regular file of at most kMaxFileBytes is read, here and by
// QSettings. Anything else in its place (a link, a pipe, a device, a
// folder, a larger file) is not opened: it is moved aside unread as
// "morvane.ini.corrupt-<time>" (one log line) and the program starts with
// first-run values; when it cannot be moved, nothing is saved in this run.
// A file with lines the INI reader cannot take is first copied aside under
// the same name (its bytes are kept); then those lines are dropped from the
// file (SettingsFileRepair, in memory), the dropped line numbers are logged
// and every other group and key is loaded, the account included. A file
// that cannot be read, copied or rewritten is reported and the program
// starts with first-run values.
//
// "CacheInfo/speakerVolume" is read into the speaker level the user chose
// (SettingsValues::speakerVolume) and the audio players' live level
// (media::SpeakerLevels::volumePercent) starts from it; its writers are the
// microphone and speaker setting writer of the audio devices
// (AudioDeviceSettings::onWriteMicSpeakerSetting) and, for values the user
// changed in the run, the final shutdown.
//
// Threads: GUI thread only.
class SettingsStore {
public:
    struct LoadResult {
        bool fileExisted = false;
        bool readable = true;     // false: could not be read or repaired
        bool setAside = false;    // the file (damaged, or none to read) was kept aside
        QList<int> droppedLines;  // lines dropped from a damaged file
        bool formatLoaded = false;
        bool cacheLoaded = false;
        bool accountFound = false;
        int languageIndex = 0;
    };

    // A real settings file is a few kilobytes.
    static constexpr qint64 kMaxFileBytes = 1 << 20;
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

    // Reads the groups FormatInfo, CacheInfo and UserInfo into the values
    // and logs the values in use (the account's are not logged).
    LoadResult load();

    QSettings& settings() { return *settings_; }
    QString filePath() const { return filePath_; }
    // The file the settings object works on: filePath(), or a place where
    // nothing is read or written when the file's place held something that
    // could not be moved aside.
    QString settingsPath() const { return settingsPath_; }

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
    LoadResult loadFile();
    // Drops the lines the INI reader cannot take; false when the file must
    // not be used.
    bool repairFile(LoadResult& result);
    // Moves what stands at the file's place aside without reading it; false
    // (and the settings object pointed nowhere) when it cannot be moved.
    bool setAsideUnread(const QString& what, LoadResult& result);

    const QString filePath_;
    QString settingsPath_;
    SettingsValues& values_;
    media::SpeakerLevels& speaker_;
    SignedInAccount& account_;
    platform::SecretStore& secrets_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace shell
