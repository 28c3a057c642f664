#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Protects small secrets for the current user, so that a copied settings file
// does not reveal them: AES-256-GCM under a random 32-byte key kept in a
// per-user key file (mode 0600 in a 0700 folder), with the caller's entropy
// as associated data (a blob protected with one entropy does not open with
// another).
//
// Blob, version 1: byte 0 = 0x01, 12 bytes nonce, ciphertext, 16 bytes tag.
//
// The key file is created on the first protect() when absent; a key file that
// is not a regular file owned by the user with no group or other access is
// refused, never repaired. Losing the key file makes earlier blobs unreadable
// (unprotect() reports KeyFileUnavailable or Tampered), which callers treat as
// "secret not stored".
//
// Threads: every method may be called from any thread; the cached key is
// guarded by mutex_.
class SecretStore {
public:
    enum class Error {
        None = 1,
        KeyFileUnavailable,  // cannot be created or read
        KeyFileInsecure,     // wrong owner, type, size or permissions
        BadBlob,             // unknown version or too short
        Tampered,            // authentication failed (other key, entropy or edited blob)
        CryptoFailure,
    };
    struct Result {
        Error error = Error::None;
        std::vector<uint8_t> bytes;
        bool ok() const { return error == Error::None; }
    };

    static constexpr uint8_t kBlobVersion = 1;
    static constexpr size_t kKeyBytes = 32;
    static constexpr size_t kNonceBytes = 12;
    static constexpr size_t kTagBytes = 16;

    explicit SecretStore(std::string keyFilePath);
    ~SecretStore();
    SecretStore(const SecretStore&) = delete;
    SecretStore& operator=(const SecretStore&) = delete;
    SecretStore(SecretStore&&) = delete;
    SecretStore& operator=(SecretStore&&) = delete;

    // $XDG_DATA_HOME/morvane/protected-store.key, or
    // $HOME/.local/share/morvane/protected-store.key; empty when neither is set.
    static std::string defaultKeyPath();

    Result protect(const std::vector<uint8_t>& plain, const std::string& entropy);
    Result unprotect(const std::vector<uint8_t>& blob, const std::string& entropy);

    const std::string& keyFilePath() const { return keyFilePath_; }
    static const char* errorText(Error error);

private:
    Error loadKey(bool createWhenAbsent);

    const std::string keyFilePath_;  // Immutable.
    std::mutex mutex_;
    // Guarded by mutex_:
    std::vector<uint8_t> key_;
};

}  // namespace platform
