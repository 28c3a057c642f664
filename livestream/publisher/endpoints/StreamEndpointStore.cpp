/*
 * Keeps the push presets and the selected id in the application's QSettings, with stream keys
 * stored as base64 of blobs made by a SecretStore. Loading parses the stored array and opens each
 * key through unprotectStreamKey; when nothing is stored yet, it builds one preset from the older
 * single-endpoint values and saves it at once. Saving checks and protects the whole list before it
 * touches the settings. The functions share the installed store pointer and the settings object,
 * which must exist before loading or saving.
 */
#include "livestream/publisher/endpoints/StreamEndpointStore.h"

#include <cstdint>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QUuid>

#include "livestream/publisher/SecretWipe.h"
#include "livestream/publisher/endpoints/StoredPresets.h"
#include "platform/secret/SecretStore.h"
#include "shell/hub/ProcessValues.h"

namespace livestream {

namespace {

// Must equal the context literal in the QT_TRANSLATE_NOOP lines below, since setError looks the
// texts up under it at run time.
const char kContext[] = "TeskarTextDef";
const char kOutputInvalid[] = QT_TRANSLATE_NOOP("TeskarTextDef", "推流配置输出参数无效。");
const char kNotInitialised[] = QT_TRANSLATE_NOOP("TeskarTextDef", "推流配置尚未初始化。");
const char kPresetsInvalid[] = QT_TRANSLATE_NOOP("TeskarTextDef", "已保存的推流预设数据无效。");
const char kTooMany[] =
    QT_TRANSLATE_NOOP("TeskarTextDef", "预设数量已达上限，请先删除不再使用的预设。");
const char kKeyTooLong[] = QT_TRANSLATE_NOOP("TeskarTextDef", "推流密钥过长，无法保存。");
const char kCannotProtect[] = QT_TRANSLATE_NOOP("TeskarTextDef", "无法加密推流密钥，配置未保存。");
const char kBlobInvalid[] = QT_TRANSLATE_NOOP("TeskarTextDef", "已保存的推流密钥无效。");
const char kCannotDecrypt[] =
    QT_TRANSLATE_NOOP("TeskarTextDef", "当前 Windows 用户无法解密已保存的推流密钥。");
const char kSaveFailed[] = QT_TRANSLATE_NOOP("TeskarTextDef", "推流配置保存失败。");
const char kDefaultPresetName[] = QT_TRANSLATE_NOOP("TeskarTextDef", "默认预设");

const QString kPresetsKey = QStringLiteral("Streaming/PresetsV1");
const QString kSelectedKey = QStringLiteral("Streaming/SelectedPresetIdV1");
const QString kLegacyServerKey = QStringLiteral("Streaming/ServerUrl");
const QString kLegacyProtectedKey = QStringLiteral("Streaming/ProtectedStreamKeyV1");
const QString kLegacyPlainKey = QStringLiteral("Streaming/StreamKey");

constexpr std::uint64_t kMaxPlatformBytes = 4294967295ULL;

// Borrowed, not owned: an installed store has to outlive its use here. Null selects the default
// store.
platform::SecretStore* installedStore = nullptr;

platform::SecretStore& secretStore() {
    if (installedStore != nullptr) {
        return *installedStore;
    }
    // Built on the first call that finds no installed store, so a program that installs its own
    // beforehand does not create this one.
    static platform::SecretStore defaultStore(platform::SecretStore::defaultKeyPath());
    return defaultStore;
}

// Takes one of the marked constants above, untranslated, and translates it on use, so the text
// follows the language active at that moment.
void setError(QString* error, const char* text) {
    if (error != nullptr) {
        *error = QCoreApplication::translate(kContext, text);
    }
}

QString newPresetId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// "Streaming/StreamKey" held a key in clear; it is never read, only removed.
void removePlainLegacyKey(QSettings& settings) {
    if (settings.contains(kLegacyPlainKey)) {
        settings.remove(kLegacyPlainKey);
        // Pushes the removal to storage now instead of waiting for a later write. Sitting inside
        // the check, it costs nothing once the value is gone.
        settings.sync();
    }
}

}  // namespace

void setStreamKeySecretStore(platform::SecretStore* store) {
    installedStore = store;
}

bool protectStreamKey(const QString& key, QByteArray* blob, QString* error) {
    if (blob == nullptr) {
        return false;
    }
    // Cleared before anything can fail, so the caller does not mistake an old blob for the result.
    wipeBytes(*blob);
    // No key is stored as an empty blob, without calling the store. unprotectStreamKey mirrors
    // this, so "" comes back as "" with no error.
    if (key.isEmpty()) {
        return true;
    }
    QByteArray utf8 = key.toUtf8();
    std::string entropy(kStreamKeyEntropy);
    if (static_cast<std::uint64_t>(utf8.size()) > kMaxPlatformBytes ||
        entropy.size() > kMaxPlatformBytes) {
        wipeBytes(utf8);
        wipeString(entropy);
        setError(error, kKeyTooLong);
        return false;
    }
    std::vector<std::uint8_t> plain(utf8.begin(), utf8.end());
    // The clear key now exists in several buffers, and each is wiped as soon as the next step no
    // longer needs it. A new exit path has to keep to this.
    wipeBytes(utf8);
    platform::SecretStore::Result result = secretStore().protect(plain, entropy);
    wipeBytes(plain);
    wipeString(entropy);
    // An empty result counts as failure even when the store reports success, because an empty blob
    // would later be read as "no key" and the key would be lost silently.
    if (!result.ok() || result.bytes.empty()) {
        wipeBytes(result.bytes);
        setError(error, kCannotProtect);
        return false;
    }
    *blob = QByteArray(reinterpret_cast<const char*>(result.bytes.data()),
                       static_cast<qsizetype>(result.bytes.size()));
    wipeBytes(result.bytes);
    return true;
}

bool unprotectStreamKey(const QByteArray& blob, QString* key, QString* error) {
    if (key == nullptr) {
        return false;
    }
    wipeString(*key);
    if (blob.isEmpty()) {
        return true;
    }
    if (static_cast<std::uint64_t>(blob.size()) > kMaxPlatformBytes) {
        setError(error, kBlobInvalid);
        return false;
    }
    std::vector<std::uint8_t> input(blob.begin(), blob.end());
    // The same constant is passed when protecting; the two calls have to stay in step.
    std::string entropy(kStreamKeyEntropy);
    platform::SecretStore::Result result = secretStore().unprotect(input, entropy);
    wipeBytes(input);
    wipeString(entropy);
    if (!result.ok()) {
        wipeBytes(result.bytes);
        setError(error, kCannotDecrypt);
        return false;
    }
    *key = QString::fromUtf8(reinterpret_cast<const char*>(result.bytes.data()),
                             static_cast<qsizetype>(result.bytes.size()));
    wipeBytes(result.bytes);
    return true;
}

bool loadLegacyStreamEndpoint(QString* server, QString* streamKey, QString* error) {
    if (server == nullptr || streamKey == nullptr) {
        setError(error, kOutputInvalid);
        return false;
    }
    server->clear();
    wipeString(*streamKey);
    QSettings* settings = appSettings();
    if (settings == nullptr) {
        setError(error, kNotInitialised);
        return false;
    }
    *server = settings->value(kLegacyServerKey).toString().trimmed();
    QByteArray stored = settings->value(kLegacyProtectedKey).toByteArray();
    // Without a stored key the server alone decides the result, and no error is set, so a first
    // run with neither value is just "nothing to load".
    if (stored.isEmpty()) {
        return !server->isEmpty();
    }
    QByteArray blob = QByteArray::fromBase64(stored);
    wipeBytes(stored);
    const bool opened = unprotectStreamKey(blob, streamKey, error);
    wipeBytes(blob);
    if (opened) {
        return !server->isEmpty() || !streamKey->isEmpty();
    }
    // The key did not open, but a server address is still worth loading. The caller can then get
    // true together with an error text.
    return !server->isEmpty();
}

bool loadStreamPushPresets(QList<StreamPushPreset>* presets, QString* selectedId, QString* error) {
    if (presets == nullptr || selectedId == nullptr) {
        setError(error, kOutputInvalid);
        return false;
    }
    // The list may still hold keys from an earlier load, so they are wiped before the entries are
    // dropped.
    for (StreamPushPreset& preset : *presets) {
        preset.wipeKey();
    }
    presets->clear();
    selectedId->clear();
    if (error != nullptr) {
        error->clear();
    }
    QSettings* settings = appSettings();
    if (settings == nullptr) {
        setError(error, kNotInitialised);
        return false;
    }
    removePlainLegacyKey(*settings);

    const QByteArray stored = settings->value(kPresetsKey).toByteArray();
    // Empty bytes mean that no list was ever saved. A list the user emptied is stored as "[]", two
    // bytes, so deleting the last preset does not bring the older values into play again.
    if (stored.isEmpty()) {
        QString server;
        QString key;
        QString legacyError;
        if (loadLegacyStreamEndpoint(&server, &key, &legacyError)) {
            StreamPushPreset preset;
            preset.id = newPresetId();
            preset.name = QCoreApplication::translate(kContext, kDefaultPresetName);
            preset.server = server;
            preset.streamKey = key;
            presets->append(preset);
            *selectedId = preset.id;
            QString saveError;
            // The preset is already in the output list, so it stays usable for this session even
            // if saving fails. A separate error string is used because saving clears the one it is
            // given; a save failure takes precedence over the key error.
            if (!saveStreamPushPresets(*presets, *selectedId, &saveError)) {
                if (error != nullptr) {
                    *error = saveError;
                }
            } else if (!legacyError.isEmpty() && error != nullptr) {
                *error = legacyError;
            }
            preset.wipeKey();
            wipeString(key);
        } else if (!legacyError.isEmpty() && error != nullptr) {
            *error = legacyError;
        }
        // True even with no presets or with an error text set: here the text is a warning, so
        // callers should look at it on success too.
        return true;
    }

    QString keyError;
    const KeyUnprotector unprotect = [](const QByteArray& blob, QString* key, QString* why) {
        return unprotectStreamKey(blob, key, why);
    };
    if (parseStoredPresets(stored, unprotect, presets, &keyError) != StoredPresetsResult::Ok) {
        setError(error, kPresetsInvalid);
        return false;
    }
    const QString stored_selection = settings->value(kSelectedKey).toString().trimmed();
    // The saved id can name a preset that was skipped or is no longer there. With presets a and b
    // and a saved id c, a becomes selected; with no presets the id is empty.
    bool found = false;
    for (const StreamPushPreset& preset : *presets) {
        if (preset.id == stored_selection) {
            found = true;
            break;
        }
    }
    if (found) {
        *selectedId = stored_selection;
    } else {
        *selectedId = presets->isEmpty() ? QString() : presets->first().id;
    }
    if (!keyError.isEmpty() && error != nullptr) {
        *error = keyError;
    }
    return true;
}

bool saveStreamPushPresets(const QList<StreamPushPreset>& presets, const QString& selectedId,
                           QString* error) {
    if (error != nullptr) {
        error->clear();
    }
    QSettings* settings = appSettings();
    if (settings == nullptr) {
        setError(error, kNotInitialised);
        return false;
    }
    // Same bound as in parseStoredPresets, so a list that is accepted here is not refused for its
    // size on the next load.
    if (presets.size() > kMaxStreamPushPresets) {
        setError(error, kTooMany);
        return false;
    }
    QJsonArray array;
    for (const StreamPushPreset& original : presets) {
        StreamPushPreset copy = original;
        copy.id = copy.id.trimmed();
        copy.name = copy.name.trimmed();
        copy.server = copy.server.trimmed();
        // Checked after trimming, as the parser does. One invalid preset stops the whole save,
        // since the parser would otherwise drop it without a word on the next load.
        if (!copy.isValid()) {
            copy.wipeKey();
            setError(error, kPresetsInvalid);
            return false;
        }
        QByteArray blob;
        // A key that could not be opened is written back as its original blob, so saving other
        // changes does not erase it. Once a new key is typed, streamKey is not empty and the new
        // key is protected instead.
        if (copy.streamKey.isEmpty() && !copy.undecryptedKeyBlob.isEmpty()) {
            blob = copy.undecryptedKeyBlob;
        } else if (!protectStreamKey(copy.streamKey, &blob, error)) {
            copy.wipeKey();
            return false;
        }
        QJsonObject object;
        object.insert(QLatin1String("id"), copy.id);
        object.insert(QLatin1String("name"), copy.name);
        object.insert(QLatin1String("server"), copy.server);
        object.insert(QLatin1String("protectedKey"), QString::fromLatin1(blob.toBase64()));
        wipeBytes(blob);
        array.append(object);
        copy.wipeKey();
    }
    // The first write happens after all presets have passed, so an earlier return leaves the
    // stored list and the older values as they were.
    settings->setValue(kPresetsKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
    settings->setValue(kSelectedKey, selectedId.trimmed());
    settings->remove(kLegacyPlainKey);
    settings->remove(kLegacyServerKey);
    settings->remove(kLegacyProtectedKey);
    // setValue and remove report no failure themselves; status() is read after sync() so that
    // write errors show up in it.
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        setError(error, kSaveFailed);
        return false;
    }
    return true;
}

}  // namespace livestream
