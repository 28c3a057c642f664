/*
 * Moves settings between an INI file and the values, speaker and account objects that the
 * constructor receives by reference. load() must run first: it looks at what stands at the path,
 * has bad lines removed, and only then creates the QSettings object behind settings_, which all
 * the writers and the support address reader dereference. Loading copies keys into the shared
 * objects; the writers copy them back under the same key names and sync. The account token takes a
 * detour through the secret store in both directions, so the file holds it as prefixed Base64
 * text.
 */
#include "shell/SettingsStore.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/stat.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include "media/audio/SpeakerLevels.h"
#include "platform/secret/SecretStore.h"
#include "shell/SettingsFileRepair.h"

namespace shell {
namespace {

// These names serve the group checks in loadFile() and the removal of the account. The key strings
// spell the groups out again, so a renamed group has to change in both places.
const QString kFormatInfo = QStringLiteral("FormatInfo");
const QString kCacheInfo = QStringLiteral("CacheInfo");
const QString kUserInfo = QStringLiteral("UserInfo");

// Where the settings object points when the file's place holds something it
// must not read and that could not be moved aside: a path under a device,
// from which nothing is read and to which nothing is written (every writer's
// sync then reports an error).
const QString kNowhere = QStringLiteral("/dev/null/morvane.ini");

// Line numbers for the log: the first 20, then how many more.
QString lineList(const QList<int>& lines) {
    QStringList shown;
    for (qsizetype i = 0; i < lines.size() && i < 20; ++i) {
        shown.append(QString::number(lines[i]));
    }
    QString text = shown.join(QStringLiteral(", "));
    // With 23 dropped lines the text lists 20 numbers and ends in "and 3 more"; with exactly 20
    // nothing is added.
    if (lines.size() > 20) {
        text += QStringLiteral(" and %1 more").arg(lines.size() - 20);
    }
    return text;
}

// What stands at `path`, a symbolic link not followed.
struct PathEntry {
    bool present = false;
    bool regularFile = false;
    qint64 size = 0;
    QString what;  // for the log, when it is not a regular file
};

PathEntry inspect(const QString& path) {
    PathEntry entry;
    struct stat info {};
    // Any failure of lstat() counts as an absent entry, whatever errno says: loadFile() then goes
    // on as in a first run, and freeAsideName() takes the name as free.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return entry;  // nothing there (or nothing this user can see)
    }
    entry.present = true;
    entry.size = static_cast<qint64>(info.st_size);
    if (S_ISREG(info.st_mode)) {
        entry.regularFile = true;
    } else if (S_ISLNK(info.st_mode)) {
        entry.what = QStringLiteral("a symbolic link");
    } else if (S_ISDIR(info.st_mode)) {
        entry.what = QStringLiteral("a folder");
    } else if (S_ISFIFO(info.st_mode)) {
        entry.what = QStringLiteral("a named pipe");
    } else if (S_ISSOCK(info.st_mode)) {
        entry.what = QStringLiteral("a socket");
    } else {
        entry.what = QStringLiteral("a device");
    }
    return entry;
}

// A name beside `path` that nothing has yet (a dangling link counts).
QString freeAsideName(const QString& path) {
    const QString base = path + QStringLiteral(".corrupt-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = base;
    // Two files set aside within the same second get the same time stamp, so the second one ends
    // in "-1" and a third in "-2". The free name matters because rename() and QSaveFile both
    // replace an existing file without asking, which would lose the earlier copy.
    for (int n = 1; inspect(name).present; ++n) {
        name = base + QLatin1Char('-') + QString::number(n);
    }
    return name;
}

// The value of `key` unless the file lacks it or holds no text for it.
std::optional<QVariant> storedValue(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    // An unquoted comma makes QSettings return a string list, and a list of several items converts
    // to an empty string. A line such as "vcamName=a, b" therefore counts as holding no value, and
    // the caller's first-run value is used.
    if (!value.isValid() || value.toString().isEmpty()) {
        return std::nullopt;
    }
    return value;
}

QString readString(const QSettings& settings, const QString& key, const QString& firstRun) {
    const std::optional<QVariant> value = storedValue(settings, key);
    return value ? value->toString() : firstRun;
}

int readInt(const QSettings& settings, const QString& key, int firstRun) {
    const std::optional<QVariant> value = storedValue(settings, key);
    bool ok = false;
    // ok stays false when there is no stored value, so a missing key and unreadable text such as
    // "abc" share one way out. A stored "0" reads properly and is returned as 0, not replaced by
    // firstRun.
    const int number = value ? value->toInt(&ok) : 0;
    return ok ? number : firstRun;
}

bool readBool(const QSettings& settings, const QString& key, bool firstRun) {
    const std::optional<QVariant> value = storedValue(settings, key);
    // QVariant takes "false", "0" and empty text as false and any other text as true, so a
    // hand-written "no" switches the setting on. Empty text does not get this far, since
    // storedValue() has already filtered it out.
    return value ? value->toBool() : firstRun;
}

}  // namespace

// Only stores the references; no file is touched before load(). The four objects must outlive the
// store, because the load and the writers work on them directly.
SettingsStore::SettingsStore(const QString& filePath, SettingsValues& values,
                             media::SpeakerLevels& speaker, SignedInAccount& account,
                             platform::SecretStore& secrets)
    : filePath_(filePath),
      values_(values),
      speaker_(speaker),
      account_(account),
      secrets_(secrets) {
}

// settings_ is destroyed with the store, and a QSettings object writes out changes that were not
// yet synced when it goes.
SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultFilePath() {
    // The folder depends on the application and organisation names, so they must be set before
    // this is called. Nothing is created here.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("morvane.ini"));
}

// Returns whether the entry was moved. On failure it redirects settingsPath_, which is why it has
// to run before loadFile() creates the QSettings object: from then on the unread entry is neither
// read nor written through this store.
bool SettingsStore::setAsideUnread(const QString& what, LoadResult& result) {
    const QString aside = freeAsideName(filePath_);
    // rename() moves the entry itself: a link is not followed, a pipe or a
    // device is not opened, a large file is not copied.
    if (::rename(QFile::encodeName(filePath_).constData(), QFile::encodeName(aside).constData()) !=
        0) {
        // errno is turned into text first, before the logging calls below can overwrite it.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        qWarning().noquote() << "[shell/settings] settings file" << filePath_ << "is" << what
                             << "and is not read; it could not be moved aside (" + why +
                                    "); starting with first-run values, and no setting is saved "
                                    "in this run";
        settingsPath_ = kNowhere;
        return false;
    }
    result.setAside = true;
    qWarning().noquote() << "[shell/settings] settings file" << filePath_ << "is" << what
                         << "and is not read; moved aside as" << aside
                         << "and starting with first-run values";
    return true;
}

// Returns true when the file at filePath_ can be handed to QSettings, either because no line was
// bad or because the cleaned text has replaced it. On false the caller keeps first-run values.
// Bytes are read once, and both the check and the copy set aside use that same buffer, so the copy
// holds exactly what was judged.
bool SettingsStore::repairFile(LoadResult& result) {
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[shell/settings] settings file" << filePath_
                             << "cannot be read (" + file.errorString() +
                                    "); starting with first-run values, the file is left as it is";
        return false;
    }
    // One byte more than a settings file may hold tells a file that grew
    // since it was looked at.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    file.close();
    // If the limit were 100 bytes, a file of exactly 100 would return 100 and pass, while one of
    // 150 would return 101 and be moved aside without its remainder being read.
    if (bytes.size() > kMaxFileBytes) {
        setAsideUnread(QStringLiteral("a file of more than %1 bytes").arg(kMaxFileBytes), result);
        return false;
    }
    const SettingsFileRepair repair = SettingsFileRepair::keepParsableLines(bytes);
    // A file without bad lines is not rewritten, and no copy is made beside it.
    if (repair.clean()) {
        return true;
    }
    // The original bytes are kept beside the file before anything changes.
    const QString aside = freeAsideName(filePath_);
    QSaveFile copy(aside);
    QSaveFile cleaned(filePath_);
    // The copy is committed before the cleaned file is even opened, so a full disk or a folder
    // without write permission ends here with the original untouched. QSaveFile writes to a
    // temporary file and puts it in place on commit(), and a short write counts as a failure.
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit()) {
        qWarning().noquote() << "[shell/settings] settings file" << filePath_
                             << repair.firstReason + "; it could not be copied aside ("
                             << copy.errorString() + ") and starting with first-run values";
        return false;
    }
    // Set before the rewrite is tried, because the copy already exists even if the rewrite then
    // fails.
    result.setAside = true;
    if (!cleaned.open(QIODevice::WriteOnly) || cleaned.write(repair.text) != repair.text.size() ||
        !cleaned.commit()) {
        qWarning().noquote() << "[shell/settings] settings file" << filePath_
                             << repair.firstReason + "; kept as" << aside
                             << "but it could not be rewritten (" + cleaned.errorString() +
                                    "); starting with first-run values";
        return false;
    }
    // Filled in only after the commit, so the result lists lines that have really gone from the
    // file.
    result.droppedLines = repair.droppedLines;
    qWarning().noquote() << "[shell/settings] settings file" << filePath_ << "dropped line"
                         << lineList(repair.droppedLines) + " (" + repair.firstReason +
                                "); the original is kept as"
                         << aside + "; every other group and key is loaded";
    return true;
}

// Wraps loadFile() so that each of its early returns still ends in one log line with the values
// now in use. That line carries settings only, nothing from the account.
SettingsStore::LoadResult SettingsStore::load() {
    const LoadResult result = loadFile();
    const SettingsValues& v = values_;
    const auto yesNo = [](bool on) {
        return on ? QStringLiteral("true") : QStringLiteral("false");
    };
    // All twelve values go into a single arg() call, which replaces the markers in one pass. With
    // chained calls, a camera name containing "%2" would itself be filled in by a later argument.
    // This form takes strings only, hence the QString::number() calls.
    qInfo().noquote() << QStringLiteral(
                             "[shell/settings] values in use: camera name \"%1\", camera on %2, "
                             "frame rate %3, resolution \"%4\", Wi-Fi quality \"%5\", ask on "
                             "close %6, keep on top %7, microphone %8, microphone volume %9, "
                             "noise suppression %10, speaker volume %11, scene mode %12")
                             .arg(v.cameraName, yesNo(v.virtualCameraEnabled.load()),
                                  QString::number(v.fpsSetting), v.resolutionSetting,
                                  v.wifiCastSetting, yesNo(v.askOnClose), yesNo(v.keepOnTop),
                                  QString::number(v.micIndex), QString::number(v.micVolume),
                                  QString::number(v.noiseVolume), QString::number(v.speakerVolume),
                                  QString::number(v.audioSceneMode));
    return result;
}

SettingsStore::LoadResult SettingsStore::loadFile() {
    LoadResult result;
    // Reset on each load, since an earlier one may have left the path at kNowhere. It has to come
    // before the checks below, which can redirect it again.
    settingsPath_ = filePath_;
    // Only a regular file of at most kMaxFileBytes is read (by this store or
    // by QSettings); anything else in its place is moved aside unread.
    const PathEntry entry = inspect(filePath_);
    // Records what was found at the start; it stays true for an entry that is then moved aside.
    result.fileExisted = entry.present;
    if (entry.present) {
        // The type is checked before the size and before anything is opened: opening a named pipe
        // for reading could block until a writer appears, and the size lstat() gives for a link is
        // that of the link itself.
        if (!entry.regularFile) {
            setAsideUnread(entry.what, result);
            result.readable = false;
        } else if (entry.size > kMaxFileBytes) {
            setAsideUnread(QStringLiteral("a file of %1 bytes (more than %2)")
                               .arg(entry.size)
                               .arg(kMaxFileBytes),
                           result);
            result.readable = false;
        } else if (!repairFile(result)) {
            result.readable = false;
        }
    }
    // Created whatever the outcome above, because the writers need it. After a move aside the path
    // is free and the next save makes a new file there; after a failed move it is kNowhere, and
    // saves report an error.
    settings_ = std::make_unique<QSettings>(settingsPath_, QSettings::IniFormat);
    if (!result.readable) {
        return result;
    }
    // The groups are asked for before status(), so that the status also covers errors met while
    // the sections are parsed for this call.
    const QStringList groups = settings_->childGroups();
    if (settings_->status() != QSettings::NoError) {
        qWarning().noquote() << "[shell/settings] settings file" << filePath_
                             << "could not be parsed; starting with first-run values";
        result.readable = false;
        return result;
    }
    if (!result.fileExisted) {
        return result;
    }
    // A key keeps its first-run value (the values' initialisers) unless the
    // file holds a value for it: a missing key, an empty value or a number
    // that does not read leaves it, whether its group is there or not. A
    // value that reads is used as it stands (a hand-edited frame rate of 45
    // too), except a frame rate of 0 or below, which is no frame rate.
    QSettings& s = *settings_;
    // A fresh object supplies the fallbacks, so a second load falls back to the initialisers and
    // not to whatever values_ holds by then.
    const SettingsValues firstRun;
    if (groups.contains(kFormatInfo)) {
        values_.cameraName =
            readString(s, QStringLiteral("FormatInfo/vcamName"), firstRun.cameraName);
        values_.virtualCameraEnabled.store(readBool(s,
                                                    QStringLiteral("FormatInfo/vcamDefaultStatus"),
                                                    firstRun.virtualCameraEnabled.load()));
        values_.fpsSetting = readInt(s, QStringLiteral("FormatInfo/fps"), firstRun.fpsSetting);
        // "0" and "-5" are valid numbers to readInt(), so they are caught here.
        if (values_.fpsSetting <= 0) {
            values_.fpsSetting = firstRun.fpsSetting;
        }
        values_.resolutionSetting =
            readString(s, QStringLiteral("FormatInfo/resolution"), firstRun.resolutionSetting);
        values_.askOnClose =
            readBool(s, QStringLiteral("FormatInfo/tipWhenClose"), firstRun.askOnClose);
        values_.keepOnTop =
            readBool(s, QStringLiteral("FormatInfo/pinTopCkbx"), firstRun.keepOnTop);
        values_.wifiCastSetting =
            readString(s, QStringLiteral("FormatInfo/wifiCast"), firstRun.wifiCastSetting);
        // Says that the group was there, even if each key in it fell back to its first-run value.
        values_.formatSettingsLoaded = true;
        result.formatLoaded = true;
    }
    if (groups.contains(kCacheInfo)) {
        values_.lastMediaFolder =
            readString(s, QStringLiteral("CacheInfo/lastpath"), firstRun.lastMediaFolder);
        // The language goes back to the caller in the result and is not kept in values_; a missing
        // or unreadable entry gives index 0.
        result.languageIndex = readInt(s, QStringLiteral("CacheInfo/lastlanguage"), 0);
        values_.micIndex = readInt(s, QStringLiteral("CacheInfo/micIndex"), firstRun.micIndex);
        values_.speakerVolume =
            readInt(s, QStringLiteral("CacheInfo/speakerVolume"), firstRun.speakerVolume);
        // The speaker object holds its own copy of the volume, so it is updated together with
        // values_. Without this group it keeps the volume it already had.
        speaker_.volumePercent.store(values_.speakerVolume);
        values_.micVolume = readInt(s, QStringLiteral("CacheInfo/micVolume"), firstRun.micVolume);
        values_.noiseVolume =
            readInt(s, QStringLiteral("CacheInfo/noiseVolume"), firstRun.noiseVolume);
        values_.audioSceneMode =
            readInt(s, QStringLiteral("CacheInfo/audioSceneMode"), firstRun.audioSceneMode);
        values_.cacheSettingsLoaded = true;
        result.cacheLoaded = true;
    }
    if (groups.contains(kUserInfo)) {
        // Unlike the settings above, these fields have no fallback: a key missing from the group
        // empties the field. The key names, "avtarurl" included, must match those in
        // writeUserInfo(), or the stored value is no longer found.
        account_.email = s.value(QStringLiteral("UserInfo/email")).toString();
        account_.nickname = s.value(QStringLiteral("UserInfo/nickname")).toString();
        account_.phoneNumber = s.value(QStringLiteral("UserInfo/phonenumber")).toString();
        account_.avatarUrl = s.value(QStringLiteral("UserInfo/avtarurl")).toString();
        account_.userId = s.value(QStringLiteral("UserInfo/userid")).toString();
        const QString stored = s.value(QStringLiteral("UserInfo/token")).toString();
        // Cleared first, so no token from before the load survives when the stored one is empty or
        // cannot be opened. The prefix then decides: with it, the rest is a protected blob;
        // without it, non-empty text is taken as the token itself and converted in place.
        account_.token.clear();
        if (stored.startsWith(QLatin1String(kProtectedPrefix))) {
            bool ok = false;
            account_.token = unprotectToken(stored, &ok);
            // The token is empty at this point, but the other account fields stay loaded and the
            // stored text is left in the file.
            if (!ok) {
                qWarning().noquote() << "[shell/settings] the stored account token cannot be "
                                        "opened with this user's key; signing in again renews it";
            }
        } else if (!stored.isEmpty()) {
            // Set before the conversion is tried, so the token is usable in this run even if the
            // secret store fails.
            account_.token = stored;
            bool ok = false;
            const QString protectedToken = protectToken(stored, &ok);
            // Only a successful result may replace the stored text. protectToken() returns an
            // empty string on failure, and writing that would erase the only stored copy of the
            // token.
            if (ok) {
                s.setValue(QStringLiteral("UserInfo/token"), protectedToken);
                s.sync();
                if (s.status() == QSettings::NoError) {
                    qInfo().noquote()
                        << "[shell/settings] the account token was moved into the protected store";
                } else {
                    qWarning().noquote() << "[shell/settings] the account token could not be "
                                            "rewritten in protected form";
                }
            } else {
                qWarning().noquote() << "[shell/settings] the account token stays in the settings "
                                        "file until the protected store is available";
            }
        }
        // Means that the group exists, not that the token could be opened; a caller that needs the
        // token has to look at account_.token.
        result.accountFound = true;
    }
    return result;
}

// Turns the token into UTF-8 bytes, protects them, and writes the blob as Base64 behind
// kProtectedPrefix. Base64 is needed because the blob can hold any byte while the file must stay
// readable text; a blob of 100 bytes becomes 136 characters. On failure *ok is false and the
// result is empty.
QString SettingsStore::protectToken(const QString& token, bool* ok) {
    const QByteArray utf8 = token.toUtf8();
    const platform::SecretStore::Result blob =
        secrets_.protect(std::vector<uint8_t>(utf8.begin(), utf8.end()), kTokenEntropy);
    *ok = blob.ok();
    if (!blob.ok()) {
        qWarning().noquote() << "[shell/settings] protected store:"
                             << platform::SecretStore::errorText(blob.error);
        return {};
    }
    const QByteArray raw(reinterpret_cast<const char*>(blob.bytes.data()),
                         static_cast<qsizetype>(blob.bytes.size()));
    return QLatin1String(kProtectedPrefix) + QString::fromLatin1(raw.toBase64());
}

// Reverses protectToken() step by step, and must pass the same kTokenEntropy. The caller has
// already checked for the prefix, which is cut off here by length without another look. A failure
// is reported through *ok, since an empty string alone would not tell it from an empty token.
QString SettingsStore::unprotectToken(const QString& stored, bool* ok) {
    const QByteArray raw = QByteArray::fromBase64(
        stored.mid(static_cast<qsizetype>(sizeof(kProtectedPrefix) - 1)).toLatin1());
    const platform::SecretStore::Result plain =
        secrets_.unprotect(std::vector<uint8_t>(raw.begin(), raw.end()), kTokenEntropy);
    *ok = plain.ok();
    if (!plain.ok()) {
        return {};
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(plain.bytes.data()),
                             static_cast<qsizetype>(plain.bytes.size()));
}

bool SettingsStore::checkedSync(const char* failureText) {
    // setValue() and remove() change only what QSettings holds in memory. A write error can show
    // in status() only after sync() has tried to write, so the order of these two steps matters.
    settings_->sync();
    if (settings_->status() != QSettings::NoError) {
        qWarning() << failureText;
        return false;
    }
    return true;
}

// Stores the values as they stand in values_, so the caller must have updated them first. The
// speaker volume, the last media folder and the language are not written here and keep what the
// file holds. When false comes back, values_ still carries the new settings for this run.
bool SettingsStore::writeSettingsWindowSave() {
    QSettings& s = *settings_;
    s.setValue(QStringLiteral("FormatInfo/vcamName"), values_.cameraName);
    s.setValue(QStringLiteral("FormatInfo/vcamDefaultStatus"), values_.virtualCameraEnabled.load());
    s.setValue(QStringLiteral("CacheInfo/micIndex"), values_.micIndex);
    s.setValue(QStringLiteral("CacheInfo/micVolume"), values_.micVolume);
    s.setValue(QStringLiteral("CacheInfo/noiseVolume"), values_.noiseVolume);
    s.setValue(QStringLiteral("CacheInfo/audioSceneMode"), values_.audioSceneMode);
    s.setValue(QStringLiteral("FormatInfo/resolution"), values_.resolutionSetting);
    s.setValue(QStringLiteral("FormatInfo/fps"), values_.fpsSetting);
    s.setValue(QStringLiteral("FormatInfo/wifiCast"), values_.wifiCastSetting);
    s.setValue(QStringLiteral("FormatInfo/tipWhenClose"), values_.askOnClose);
    s.setValue(QStringLiteral("FormatInfo/pinTopCkbx"), values_.keepOnTop);
    return checkedSync("保存用户系统配置失败!");
}

// Sets the values in memory first and then writes those same values, so the two agree. The reset
// values are fixed here, apart from the initialisers of SettingsValues that loadFile() falls back
// to; changing a default in one place does not change the other. Camera name, speaker volume and
// last media folder are not reset.
void SettingsStore::writeSettingsWindowReset(bool microphoneExists) {
    values_.fpsSetting = 30;
    values_.resolutionSetting = QStringLiteral("1080");
    values_.virtualCameraEnabled.store(false);
    values_.askOnClose = false;
    values_.keepOnTop = false;
    values_.wifiCastSetting = QStringLiteral("720P");
    // Index 0 is used only when the caller reports a microphone; -1 stands for having none.
    values_.micIndex = microphoneExists ? 0 : -1;
    values_.micVolume = 100;
    values_.noiseVolume = 0;
    values_.audioSceneMode = 0;
    QSettings& s = *settings_;
    s.setValue(QStringLiteral("FormatInfo/fps"), values_.fpsSetting);
    s.setValue(QStringLiteral("FormatInfo/resolution"), values_.resolutionSetting);
    s.setValue(QStringLiteral("FormatInfo/vcamDefaultStatus"), false);
    s.setValue(QStringLiteral("FormatInfo/tipWhenClose"), values_.askOnClose);
    s.setValue(QStringLiteral("FormatInfo/pinTopCkbx"), values_.keepOnTop);
    s.setValue(QStringLiteral("FormatInfo/wifiCast"), values_.wifiCastSetting);
    s.setValue(QStringLiteral("CacheInfo/micIndex"), values_.micIndex);
    s.setValue(QStringLiteral("CacheInfo/micVolume"), values_.micVolume);
    s.setValue(QStringLiteral("CacheInfo/noiseVolume"), values_.noiseVolume);
    s.setValue(QStringLiteral("CacheInfo/audioSceneMode"), values_.audioSceneMode);
    s.sync();
}

// Writes a smaller set than writeSettingsWindowSave(): camera name, Wi-Fi quality and scene mode
// are left as the file has them.
bool SettingsStore::writeFinalShutdown() {
    QSettings& s = *settings_;
    s.setValue(QStringLiteral("FormatInfo/vcamDefaultStatus"), values_.virtualCameraEnabled.load());
    s.setValue(QStringLiteral("FormatInfo/resolution"), values_.resolutionSetting);
    s.setValue(QStringLiteral("FormatInfo/fps"), values_.fpsSetting);
    s.setValue(QStringLiteral("FormatInfo/tipWhenClose"), values_.askOnClose);
    s.setValue(QStringLiteral("FormatInfo/pinTopCkbx"), values_.keepOnTop);
    // No folder opened yet: nothing to remember (an absent key reads as
    // none, and no empty one is left behind).
    if (values_.lastMediaFolder.isEmpty()) {
        s.remove(QStringLiteral("CacheInfo/lastpath"));
    } else {
        s.setValue(QStringLiteral("CacheInfo/lastpath"), values_.lastMediaFolder);
    }
    // The microphone and speaker values the user changed in this run, which
    // their writer (the cast's close in the preview window) may not have
    // stored: a cast ended by the phone, or the program quit during a cast.
    if (values_.audioValuesChanged) {
        // writeSettingsWindowSave() leaves the speaker volume out, so a change to it is stored
        // here. When nothing was changed the four keys are not touched, and keys missing from the
        // file stay missing.
        s.setValue(QStringLiteral("CacheInfo/micIndex"), values_.micIndex);
        s.setValue(QStringLiteral("CacheInfo/speakerVolume"), values_.speakerVolume);
        s.setValue(QStringLiteral("CacheInfo/micVolume"), values_.micVolume);
        s.setValue(QStringLiteral("CacheInfo/noiseVolume"), values_.noiseVolume);
    }
    return checkedSync("配置本地素材默认路径失败!");
}

// The return value speaks for the file write only. If the token cannot be protected, the other
// fields are still saved and true can come back, with the problem visible only in the log.
bool SettingsStore::writeUserInfo() {
    QSettings& s = *settings_;
    s.setValue(QStringLiteral("UserInfo/email"), account_.email);
    s.setValue(QStringLiteral("UserInfo/nickname"), account_.nickname);
    s.setValue(QStringLiteral("UserInfo/phonenumber"), account_.phoneNumber);
    s.setValue(QStringLiteral("UserInfo/avtarurl"), account_.avatarUrl);
    s.setValue(QStringLiteral("UserInfo/userid"), account_.userId);
    // Stays empty both for an account without a token and after a failed protection. In the second
    // case the plain token is kept out of the file, at the cost of overwriting a token stored
    // earlier; the next load then finds an empty token.
    QString storedToken;
    if (!account_.token.isEmpty()) {
        bool ok = false;
        storedToken = protectToken(account_.token, &ok);
        if (!ok) {
            qWarning().noquote() << "[shell/settings] the account token is not stored: the "
                                    "protected store is unavailable";
        }
    }
    s.setValue(QStringLiteral("UserInfo/token"), storedToken);
    return checkedSync("保存用户信息和系统配置信息失败!");
}

bool SettingsStore::removeUserInfo() {
    // Removing a group name takes all keys below it along, so the next load finds no such group
    // and does not report an account. The fields in account_ are not cleared here.
    settings_->remove(kUserInfo);
    return checkedSync("清除用户登录缓存信息失败!");
}

// The index is stored as given, without a range check, and comes back as languageIndex on the next
// load.
bool SettingsStore::writeLanguage(int index) {
    settings_->setValue(QStringLiteral("CacheInfo/lastlanguage"), index);
    return checkedSync("配置本地素材默认路径失败!");
}

bool SettingsStore::writeResolutionMenu() {
    // Only this one key is set, so other unsaved changes in values_ do not reach the file through
    // the menu.
    settings_->setValue(QStringLiteral("FormatInfo/resolution"), values_.resolutionSetting);
    return checkedSync("切换清晰度写入配置文件失败!");
}

// This address bypasses values_: loadFile() does not copy it, and it is read from settings_ on
// demand.
void SettingsStore::writeTechSupportEmail(const QString& email) {
    settings_->setValue(QStringLiteral("TechSupport/email"), email);
    settings_->sync();
}

QString SettingsStore::readTechSupportEmail() const {
    // Sees an address as soon as it has been set, even if writing the file failed, because
    // QSettings answers from memory. A missing key gives an empty string.
    return settings_->value(QStringLiteral("TechSupport/email")).toString().trimmed();
}

}  // namespace shell
