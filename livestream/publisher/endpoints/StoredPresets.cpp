/*
 * Turns the stored JSON bytes into a preset list in one pass. The document is judged as a whole
 * first, then element by element, so a bad element costs only itself while a bad document yields
 * an empty list. Keys are opened through the callback.
 */
#include "livestream/publisher/endpoints/StoredPresets.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include "livestream/publisher/SecretWipe.h"

namespace livestream {

StoredPresetsResult parseStoredPresets(const QByteArray& bytes, const KeyUnprotector& unprotect,
                                       QList<StreamPushPreset>* presets, QString* firstKeyError) {
    presets->clear();
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Elements that would be skipped below still count towards the limit: 30 elements pass, 31
    // give Invalid.
    if (parseError.error != QJsonParseError::NoError || !document.isArray() ||
        document.array().size() > kMaxStreamPushPresets) {
        return StoredPresetsResult::Invalid;
    }
    bool keyFailed = false;
    for (const QJsonValue& element : document.array()) {
        if (!element.isObject()) {
            continue;
        }
        const QJsonObject object = element.toObject();
        StreamPushPreset preset;
        preset.id = object.value(QLatin1String("id")).toString().trimmed();
        preset.name = object.value(QLatin1String("name")).toString().trimmed();
        preset.server = object.value(QLatin1String("server")).toString().trimmed();
        if (!preset.isValid()) {
            continue;
        }
        QByteArray blob = QByteArray::fromBase64(
            object.value(QLatin1String("protectedKey")).toString().toLatin1());
        QString error;
        // A key that does not open must not cost the user the preset. Its blob is kept so that
        // saveStreamPushPresets can write it back unchanged.
        if (!unprotect(blob, &preset.streamKey, &error)) {
            wipeString(preset.streamKey);
            preset.undecryptedKeyBlob = blob;
            if (!keyFailed && firstKeyError != nullptr) {
                *firstKeyError = error;
            }
            keyFailed = true;
        }
        wipeBytes(blob);
        presets->append(std::move(preset));
    }
    return StoredPresetsResult::Ok;
}

}  // namespace livestream
