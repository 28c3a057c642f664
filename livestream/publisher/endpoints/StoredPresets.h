#pragma once

#include <functional>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include "livestream/publisher/endpoints/StreamPushPreset.h"

// The stored form of the push presets ("Streaming/PresetsV1"): a compact
// UTF-8 JSON array of at most 30 objects {"id", "name", "protectedKey",
// "server"}, "protectedKey" being the base64 of the protected key blob
// ("" for no key). Pure functions: the key protection is the caller's.
namespace livestream {

inline constexpr int kMaxStreamPushPresets = 30;

// Turns a stored blob into the plain key; false (and a user text) when it
// cannot be opened.
using KeyUnprotector = std::function<bool(const QByteArray& blob, QString* key, QString* error)>;

enum class StoredPresetsResult { Ok, Invalid };

// Reads the array: elements that are not objects or not valid presets are
// skipped; a key that does not open leaves the preset with an empty key and
// its blob in undecryptedKeyBlob, and the first such failure's text in
// `firstKeyError`. Invalid (and an empty list) for bytes that are not a JSON
// array or hold more than 30 elements.
StoredPresetsResult parseStoredPresets(const QByteArray& bytes, const KeyUnprotector& unprotect,
                                       QList<StreamPushPreset>* presets, QString* firstKeyError);

}  // namespace livestream
