#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// One push endpoint of the user: a named server address with its stream
// key. The key is plain text in memory only; the settings file holds it
// protected (StreamEndpointStore).
//
// A stored key that cannot be decrypted here (another user's or another
// computer's blob) loads as an empty `streamKey` with the stored blob kept
// in `undecryptedKeyBlob`: a save writes that blob back unchanged unless the
// preset was given a new key, so opening the settings never destroys a key
// that another account can still read.
namespace livestream {

struct StreamPushPreset {
    QString id;      // random UUID text without braces
    QString name;    // 1 to 80 UTF-16 units (trimmed)
    QString server;  // 1 to 2048 UTF-16 units (trimmed)
    QString streamKey;
    QByteArray undecryptedKeyBlob;

    static constexpr int kMaxNameLength = 80;
    static constexpr int kMaxServerLength = 2048;

    // Trimmed id, name and server not empty; name and server within their
    // limits. The key is not checked.
    bool isValid() const;
    // Gives the preset a new key (wiping the old one and any blob kept for
    // an undecryptable key).
    void replaceStreamKey(const QString& key);
    // Wipes the key and the kept blob.
    void wipeKey();
};

}  // namespace livestream
