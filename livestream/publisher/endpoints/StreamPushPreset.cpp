/*
 * Checks a preset's trimmed fields against the length limits and wipes its key material on request
 * or on replacement.
 */
#include "livestream/publisher/endpoints/StreamPushPreset.h"

#include "livestream/publisher/SecretWipe.h"

namespace livestream {

bool StreamPushPreset::isValid() const {
    const QString trimmedName = name.trimmed();
    const QString trimmedServer = server.trimmed();
    return !id.trimmed().isEmpty() && !trimmedName.isEmpty() &&
           trimmedName.size() <= kMaxNameLength && !trimmedServer.isEmpty() &&
           trimmedServer.size() <= kMaxServerLength;
}

void StreamPushPreset::replaceStreamKey(const QString& key) {
    // Wiping comes first, so the old key's characters are cleared before the assignment lets go of
    // them.
    wipeKey();
    streamKey = key;
}

void StreamPushPreset::wipeKey() {
    wipeString(streamKey);
    wipeBytes(undecryptedKeyBlob);
}

}  // namespace livestream
