/*
 * Encrypts byte strings with AES-256-GCM under one key kept in a file, and decrypts them again.
 * Both protect and unprotect get the key through loadKey, which caches it in key_ under mutex_,
 * and then work on a local copy so that the cipher runs outside the lock. A blob holds a version
 * byte, the nonce, the ciphertext and the tag, in that order. The entropy string is authenticated
 * but not stored in the blob, so unprotect needs the same one that protect was given.
 */
#include "platform/secret/SecretStore.h"

#include <memory>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace platform {
namespace {

// Frees the context on every return path; OpenSSL also clears the key material inside it.
struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// Owns one descriptor and closes it at the end of the scope. A negative value, as a failed open
// returns, is held but not closed. Copying and moving are deleted so that two owners cannot close
// the same descriptor.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&&) = delete;
    UniqueFd& operator=(UniqueFd&&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Tries mkdir at each slash after the first character and at the end: "/a/b" gives "/a/" and then
// "/a/b". Results are not checked, because an existing folder fails too; a folder that is still
// missing makes the later open of the temporary file fail.
void makeFolders(const std::string& folder) {
    std::string partial;
    for (size_t i = 0; i < folder.size(); ++i) {
        partial.push_back(folder[i]);
        if ((folder[i] == '/' && i > 0) || i + 1 == folder.size()) {
            ::mkdir(partial.c_str(), 0700);
        }
    }
}

// A write may take fewer bytes than asked, so this advances and repeats until nothing is left. An
// interrupted call is retried; a result of 0 counts as failure, which keeps the loop from
// spinning.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

SecretStore::SecretStore(std::string keyFilePath) : keyFilePath_(std::move(keyFilePath)) {
}

SecretStore::~SecretStore() {
    if (!key_.empty()) {
        // A plain memset just before the memory is freed could be optimised away; OPENSSL_cleanse
        // is not.
        OPENSSL_cleanse(key_.data(), key_.size());
    }
}

std::string SecretStore::defaultKeyPath() {
    std::string base;
    // A relative path is passed over: XDG_DATA_HOME=data falls through to HOME. With neither
    // usable the path is empty, which loadKey reports as KeyFileUnavailable.
    if (const char* dataHome = ::getenv("XDG_DATA_HOME"); dataHome != nullptr && *dataHome == '/') {
        base = dataHome;
    } else if (const char* home = ::getenv("HOME"); home != nullptr && *home == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        return {};
    }
    return base + "/morvane/protected-store.key";
}

const char* SecretStore::errorText(Error error) {
    switch (error) {
        case Error::None:
            return "ok";
        case Error::KeyFileUnavailable:
            return "key file unavailable";
        case Error::KeyFileInsecure:
            return "key file has unsafe owner, type, size or permissions";
        case Error::BadBlob:
            return "protected value has an unknown format";
        case Error::Tampered:
            return "protected value does not authenticate";
        case Error::CryptoFailure:
            return "cryptography failure";
    }
    return "unknown";
}

// Must be called with mutex_ held.
SecretStore::Error SecretStore::loadKey(bool createWhenAbsent) {
    // While key_ is filled the file is not read again, so a later change to it goes unnoticed.
    if (!key_.empty()) {
        return Error::None;
    }
    if (keyFilePath_.empty() || keyFilePath_[0] != '/') {
        return Error::KeyFileUnavailable;
    }
    // The first pass may find no file and create one; the second then reads it back. If the file
    // is gone again by then, the loop ends in KeyFileUnavailable.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_NOFOLLOW makes open fail with ELOOP when the last path component is a symbolic link;
        // that case is reported as KeyFileInsecure below.
        UniqueFd fd(::open(keyFilePath_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.get() >= 0) {
            struct stat st {};
            // Asking the open descriptor, not the path, ties the checks to the very file that is
            // read, even if the path is replaced meanwhile.
            if (::fstat(fd.get(), &st) != 0) {
                return Error::KeyFileUnavailable;
            }
            // The mask 077 covers all group and other bits: mode 0600 passes, while 0640 leaves
            // 040 and is refused.
            if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
                st.st_size != static_cast<off_t>(kKeyBytes)) {
                return Error::KeyFileInsecure;
            }
            std::vector<uint8_t> key(kKeyBytes);
            size_t got = 0;
            while (got < kKeyBytes) {
                ssize_t n = ::read(fd.get(), key.data() + got, kKeyBytes - got);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                // A result of 0 means the file ended early, although fstat reported the full size.
                if (n <= 0) {
                    OPENSSL_cleanse(key.data(), key.size());
                    return Error::KeyFileUnavailable;
                }
                got += static_cast<size_t>(n);
            }
            key_ = std::move(key);
            return Error::None;
        }
        if (errno == ELOOP) {
            return Error::KeyFileInsecure;
        }
        // unprotect passes false here, since a newly made key could not open a blob written under
        // another one.
        if (errno != ENOENT || !createWhenAbsent) {
            return Error::KeyFileUnavailable;
        }
        // Create the key in a private temporary file and link it into place,
        // so a concurrent reader never sees a partial key and exactly one
        // creator wins.
        const size_t slash = keyFilePath_.rfind('/');
        makeFolders(keyFilePath_.substr(0, slash));
        // The temporary file sits beside the key because link cannot cross file systems. A
        // leftover of the same name is removed first, or O_EXCL would refuse to create the file.
        std::string temp = keyFilePath_ + ".tmp." + std::to_string(::getpid());
        ::unlink(temp.c_str());
        std::vector<uint8_t> key(kKeyBytes);
        if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
            return Error::CryptoFailure;
        }
        bool written = false;
        {
            // The key is flushed and the descriptor closed before link gives the file its final
            // name.
            UniqueFd out(
                ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            written = out.get() >= 0 && writeAll(out.get(), key.data(), key.size()) &&
                      ::fsync(out.get()) == 0;
        }
        OPENSSL_cleanse(key.data(), key.size());
        if (!written) {
            ::unlink(temp.c_str());
            return Error::KeyFileUnavailable;
        }
        int linked = ::link(temp.c_str(), keyFilePath_.c_str());
        // Saved at once, because the unlink that follows may overwrite errno.
        int linkErrno = errno;
        ::unlink(temp.c_str());
        // EEXIST means another creator was first; the next pass reads that key.
        if (linked != 0 && linkErrno != EEXIST) {
            return Error::KeyFileUnavailable;
        }
        // Read back whichever key won.
    }
    return Error::KeyFileUnavailable;
}

SecretStore::Result SecretStore::protect(const std::vector<uint8_t>& plain,
                                         const std::string& entropy) {
    Result result;
    std::vector<uint8_t> key;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        result.error = loadKey(true);
        if (result.error != Error::None) {
            return result;
        }
        key = key_;
    }
    // GCM adds no padding, so the ciphertext is as long as the plaintext: 5 bytes in give 5 bytes
    // plus version, nonce and tag.
    std::vector<uint8_t> blob(1 + kNonceBytes + plain.size() + kTagBytes);
    blob[0] = kBlobVersion;
    uint8_t* nonce = blob.data() + 1;
    uint8_t* cipher = nonce + kNonceBytes;
    uint8_t* tag = cipher + plain.size();
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    int outLength = 0;
    // The order matters: the nonce length is set before the key and nonce, the entropy goes in
    // (with a null output) before the plaintext, and the tag exists only after the final call.
    // Each call draws a new random nonce, as GCM must not reuse one under the same key.
    bool ok = ctx && RAND_bytes(nonce, static_cast<int>(kNonceBytes)) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &outLength,
                                reinterpret_cast<const unsigned char*>(entropy.data()),
                                static_cast<int>(entropy.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), cipher, &outLength, plain.data(),
                                static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx.get(), cipher + outLength, &outLength) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        result.error = Error::CryptoFailure;
        return result;
    }
    result.bytes = std::move(blob);
    return result;
}

SecretStore::Result SecretStore::unprotect(const std::vector<uint8_t>& blob,
                                           const std::string& entropy) {
    Result result;
    // The size check also keeps the subtraction for cipherLength from wrapping. A blob with no
    // ciphertext is accepted, as protect makes one from empty input.
    if (blob.size() < 1 + kNonceBytes + kTagBytes || blob[0] != kBlobVersion) {
        result.error = Error::BadBlob;
        return result;
    }
    std::vector<uint8_t> key;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        result.error = loadKey(false);
        if (result.error != Error::None) {
            return result;
        }
        key = key_;
    }
    const size_t cipherLength = blob.size() - 1 - kNonceBytes - kTagBytes;
    const uint8_t* nonce = blob.data() + 1;
    const uint8_t* cipher = nonce + kNonceBytes;
    // Copied because the control call takes a pointer to non-const data.
    std::vector<uint8_t> tag(cipher + cipherLength, cipher + cipherLength + kTagBytes);
    // The spare byte keeps data() non-null for an empty ciphertext, since a null output marks
    // additional data; the final resize cuts it off.
    std::vector<uint8_t> plain(cipherLength + 1);
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    int outLength = 0;
    int finalLength = 0;
    bool setup =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &outLength,
                          reinterpret_cast<const unsigned char*>(entropy.data()),
                          static_cast<int>(entropy.size())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), plain.data(), &outLength, cipher,
                          static_cast<int>(cipherLength)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!setup) {
        OPENSSL_cleanse(plain.data(), plain.size());
        result.error = Error::CryptoFailure;
        return result;
    }
    // The tag is compared only here, so until this succeeds the decrypted bytes are unverified and
    // must not be returned. An altered blob, a different entropy and a different key all end as
    // Tampered.
    if (EVP_DecryptFinal_ex(ctx.get(), plain.data() + outLength, &finalLength) != 1) {
        OPENSSL_cleanse(plain.data(), plain.size());
        result.error = Error::Tampered;
        return result;
    }
    plain.resize(static_cast<size_t>(outLength + finalLength));
    result.bytes = std::move(plain);
    return result;
}

}  // namespace platform
