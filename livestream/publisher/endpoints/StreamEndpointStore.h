#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include "livestream/publisher/endpoints/StreamPushPreset.h"

namespace platform {
class SecretStore;
}

// The user's live-push endpoints in the settings file (appSettings, group
// "Streaming"): up to 30 presets in "Streaming/PresetsV1" and the selected
// id in "Streaming/SelectedPresetIdV1". Stream keys never reach the file in
// clear: each is protected for the current user (platform::SecretStore,
// AES-256-GCM under the per-user key file, the fixed label below as
// associated data) and stored as base64.
//
// The single endpoint of earlier versions ("Streaming/ServerUrl" with
// "Streaming/ProtectedStreamKeyV1") is taken over as the preset "默认预设"
// when no presets are stored; the plain "Streaming/StreamKey" of still
// earlier versions is never read and is removed at the first load. Every
// save removes all three legacy keys.
//
// A key that cannot be decrypted (another user's key file, a blob written by
// another platform) loads as an empty key with the decrypt text; its blob
// is written back unchanged by later saves until the preset gets a new key.
//
// Error texts are translated ("TeskarTextDef") and written only when an
// error string is given. Every copy of key material made here is wiped.
//
// Threads: GUI thread only (the settings object's thread).
namespace livestream {

// The associated data of every protected stream key. With a random per-user
// key it is a label, not a secret.
inline constexpr char kStreamKeyEntropy[] = "Quellbrim|OutboundChannelKey|Mask|z7";

// The secret store the endpoint store protects keys with; null (the
// default) means one on platform::SecretStore::defaultKeyPath(). The caller
// keeps an installed store alive while it is installed.
void setStreamKeySecretStore(platform::SecretStore* store);

bool loadStreamPushPresets(QList<StreamPushPreset>* presets, QString* selectedId,
                           QString* error = nullptr);
bool saveStreamPushPresets(const QList<StreamPushPreset>& presets, const QString& selectedId,
                           QString* error = nullptr);
bool loadLegacyStreamEndpoint(QString* server, QString* streamKey, QString* error = nullptr);
bool protectStreamKey(const QString& key, QByteArray* blob, QString* error = nullptr);
bool unprotectStreamKey(const QByteArray& blob, QString* key, QString* error = nullptr);

}  // namespace livestream
