/*
 * Overwrites the memory behind a string or byte buffer and empties the Qt and std holders only
 * afterwards, since emptying may give up the very buffer that has to be overwritten.
 */
#include "livestream/publisher/SecretWipe.h"

#include <cstring>

#include <openssl/crypto.h>

namespace livestream {

void wipeString(QString& text) {
    // Calling data() on a shared Qt buffer would copy it first, and the zeros would land in that
    // copy.
    if (text.isDetached() && text.capacity() > 0) {
        OPENSSL_cleanse(text.data(), static_cast<std::size_t>(text.capacity()) * sizeof(QChar));
    }
    text = QString();
}

void wipeString(std::string& text) {
    if (text.capacity() > 0) {
        OPENSSL_cleanse(text.data(), text.capacity());
    }
    text.clear();
}

void wipeBytes(QByteArray& bytes) {
    if (bytes.isDetached() && bytes.capacity() > 0) {
        OPENSSL_cleanse(bytes.data(), static_cast<std::size_t>(bytes.capacity()));
    }
    bytes = QByteArray();
}

void wipeBytes(std::vector<std::uint8_t>& bytes) {
    if (bytes.capacity() > 0) {
        OPENSSL_cleanse(bytes.data(), bytes.capacity());
    }
    bytes.clear();
}

void wipeCString(char* text) {
    if (text != nullptr) {
        OPENSSL_cleanse(text, std::strlen(text));
    }
}

}  // namespace livestream
