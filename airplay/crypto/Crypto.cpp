/*
 * Wraps OpenSSL in small handle types for AES, Ed25519, X25519 and SHA-512, plus AES-GCM and
 * helper calls that need no handle. A handle comes from an init, generate, from_raw or copy call
 * and belongs to the caller until the matching destroy, which accepts null. AES and hash handles
 * carry state from call to call, so the order of calls matters and a reset returns them to their
 * start. Failures of the library itself end the process, while refused keys, bad signatures and
 * wrong tags come back as return values.
 */
#include "airplay/crypto/Crypto.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

namespace airplay {

namespace {

// Prints the oldest queued OpenSSL error and ends the process, so the code after a failed check
// needs no way back.
[[noreturn]] void fatal(const char* where) {
    fprintf(stderr, "Crypto error at %s: %s\n", where, ERR_error_string(ERR_get_error(), nullptr));
    exit(1);
}

// Prints the same text but returns. It is for keys that came in as data and may be refused, where
// the caller gets null or -1.
void report(const char* where) {
    fprintf(stderr, "Crypto error at %s: %s\n", where, ERR_error_string(ERR_get_error(), nullptr));
}

}  // namespace

// Key, IV and direction are kept so that aes_reset can start again without the caller. blockOffset
// is the position within the current CTR block, 0 to 15; only the aes_ctr_ functions and aes_reset
// change it.
struct aes_ctx {
    EVP_CIPHER_CTX* ctx = nullptr;
    const EVP_CIPHER* cipher = nullptr;
    uint8_t key[16]{};
    uint8_t iv[16]{};
    int direction = 0;
    int blockOffset = 0;
};

struct ed25519_key {
    EVP_PKEY* pkey = nullptr;
};

struct x25519_key {
    EVP_PKEY* pkey = nullptr;
};

struct sha_ctx {
    EVP_MD_CTX* ctx = nullptr;
};

// Wraps 32 raw key bytes of `type` (public, or private when `isPrivate`) in
// the key record Key; null after a report when the bytes are refused.
template <typename Key>
static Key* keyFromRaw(int type, const uint8_t raw[32], bool isPrivate, const char* where) {
    EVP_PKEY* pkey = isPrivate ? EVP_PKEY_new_raw_private_key(type, nullptr, raw, 32)
                               : EVP_PKEY_new_raw_public_key(type, nullptr, raw, 32);
    if (pkey == nullptr) {
        report(where);
        return nullptr;
    }
    auto* key = new Key();
    key->pkey = pkey;
    return key;
}

static void rawPublicKey(EVP_PKEY* pkey, uint8_t raw[32], const char* where) {
    // The length goes in as the room in the buffer and comes back as the bytes written. For a key
    // built from private bytes this yields the public half that belongs to it.
    size_t length = 32;
    if (EVP_PKEY_get_raw_public_key(pkey, raw, &length) != 1 || length != 32) {
        fatal(where);
    }
}

static void aesStart(aes_ctx* c, const char* where) {
    if (EVP_CipherInit_ex(c->ctx, c->cipher, nullptr, c->key, c->iv, c->direction) != 1) {
        fatal(where);
    }
    // Padding is on by default and a context reset restores that, so it is turned off at every
    // start. With it, encrypting 16 bytes in CBC would write 32 and overrun a buffer of the
    // input's size.
    EVP_CIPHER_CTX_set_padding(c->ctx, 0);
}

// Any cipher value other than kAes128Ctr selects CBC, and any direction other than kAesEncrypt
// decrypts.
aes_ctx* aes_init(const uint8_t key[16], const uint8_t iv[16], int cipher, int direction) {
    auto* c = new aes_ctx();
    c->ctx = EVP_CIPHER_CTX_new();
    if (c->ctx == nullptr) {
        fatal("aes_init");
    }
    c->cipher = cipher == kAes128Ctr ? EVP_aes_128_ctr() : EVP_aes_128_cbc();
    memcpy(c->key, key, 16);
    memcpy(c->iv, iv, 16);
    c->direction = direction == kAesEncrypt ? 1 : 0;
    aesStart(c, "aes_init");
    return c;
}

aes_ctx* aes_init_cbc(const uint8_t key[16], const uint8_t iv[16], int direction) {
    return aes_init(key, iv, kAes128Cbc, direction);
}

aes_ctx* aes_init_ctr(const uint8_t key[16], const uint8_t iv[16]) {
    // CTR combines the data with a key stream by XOR, so the same operation encrypts and decrypts
    // and no direction is needed.
    return aes_init(key, iv, kAes128Ctr, kAesEncrypt);
}

// The chaining value or counter continues from one call to the next until aes_reset. In CBC each
// call must bring whole blocks: after 20 bytes, 4 would be left over, the final step would fail
// and the process would end. A length of 0 skips the update.
static void aesRun(aes_ctx* c, const uint8_t* in, uint8_t* out, size_t length, const char* where) {
    int outLength = 0;
    if (length > 0 &&
        EVP_CipherUpdate(c->ctx, out, &outLength, in, static_cast<int>(length)) != 1) {
        fatal(where);
    }
    int finalLength = 0;
    if (EVP_CipherFinal_ex(c->ctx, out + outLength, &finalLength) != 1) {
        fatal(where);
    }
}

void aes_encrypt(aes_ctx* c, const uint8_t* in, uint8_t* out, size_t length) {
    aesRun(c, in, out, length, "aes_encrypt");
}

void aes_decrypt(aes_ctx* c, const uint8_t* in, uint8_t* out, size_t length) {
    aesRun(c, in, out, length, "aes_decrypt");
}

void aes_reset(aes_ctx* c) {
    if (EVP_CIPHER_CTX_reset(c->ctx) != 1) {
        fatal("aes_reset");
    }
    // The reset has cleared the key as well, so the stored key and the first IV are loaded again.
    aesStart(c, "aes_reset");
    c->blockOffset = 0;
}

void aes_ctr_stream(aes_ctx* c, const uint8_t* in, uint8_t* out, size_t length) {
    aesRun(c, in, out, length, "aes_encrypt");
    // From offset 10, a call with 25 bytes ends at (10 + 25) % 16 = 3.
    c->blockOffset = static_cast<int>((c->blockOffset + length) % 16);
}

void aes_ctr_align_block(aes_ctx* c) {
    if (c->blockOffset == 0) {
        return;
    }
    uint8_t scratch[16] = {};
    // At offset 5 the remaining 11 key stream bytes are used up on scratch data and dropped, so
    // the next data starts on a fresh block. At offset 0 nothing may be skipped, hence the early
    // return above.
    size_t rest = 16 - c->blockOffset;
    aesRun(c, scratch, scratch, rest, "aes_encrypt");
    c->blockOffset = 0;
}

int aes_ctr_block_offset(const aes_ctx* c) {
    return c->blockOffset;
}

void aes_destroy(aes_ctx* c) {
    if (c == nullptr) {
        return;
    }
    EVP_CIPHER_CTX_free(c->ctx);
    // The key copy is wiped before its memory is released.
    OPENSSL_cleanse(c->key, sizeof c->key);
    delete c;
}

// The order of the steps matters: the cipher is chosen first, then the IV length is raised from
// GCM's default of 12 bytes to 16, and only then are key and IV loaded. Loading them earlier would
// use just 12 bytes of the IV.
static EVP_CIPHER_CTX* gcmStart(const uint8_t key[16], const uint8_t iv[16], int enc,
                                const char* where) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr ||
        EVP_CipherInit_ex(ctx, EVP_aes_128_gcm(), nullptr, nullptr, nullptr, enc) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 16, nullptr) != 1 ||
        EVP_CipherInit_ex(ctx, nullptr, nullptr, key, iv, enc) != 1) {
        fatal(where);
    }
    return ctx;
}

int gcm_encrypt(const uint8_t* plain, int length, uint8_t* cipherOut, const uint8_t key[16],
                const uint8_t iv[16], uint8_t tagOut[16]) {
    EVP_CIPHER_CTX* ctx = gcmStart(key, iv, 1, "gcm_encrypt");
    int outLength = 0;
    int finalLength = 0;
    // The tag exists only after the final step, so it is fetched last. The output is as long as
    // the input.
    if (EVP_EncryptUpdate(ctx, cipherOut, &outLength, plain, length) != 1 ||
        EVP_EncryptFinal_ex(ctx, cipherOut + outLength, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tagOut) != 1) {
        fatal("gcm_encrypt");
    }
    EVP_CIPHER_CTX_free(ctx);
    return outLength + finalLength;
}

int gcm_decrypt(const uint8_t* cipherIn, int length, uint8_t* plainOut, const uint8_t key[16],
                const uint8_t iv[16], const uint8_t tag[16]) {
    EVP_CIPHER_CTX* ctx = gcmStart(key, iv, 0, "gcm_decrypt");
    int outLength = 0;
    int finalLength = 0;
    uint8_t tagCopy[16];
    // The control call takes a pointer to writable memory, so the constant tag is copied first.
    memcpy(tagCopy, tag, 16);
    if (EVP_DecryptUpdate(ctx, plainOut, &outLength, cipherIn, length) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tagCopy) != 1) {
        fatal("gcm_decrypt");
    }
    // The plaintext is already in the caller's buffer when this step compares the tags. On a
    // mismatch it is wiped and -1 returned, so unauthenticated data is not handed on.
    int ok = EVP_DecryptFinal_ex(ctx, plainOut + outLength, &finalLength);
    EVP_CIPHER_CTX_free(ctx);
    if (ok != 1) {
        OPENSSL_cleanse(plainOut, length);
        return -1;
    }
    return outLength + finalLength;
}

// An absolute XDG_CONFIG_HOME wins, then HOME with "/.config" added. If neither is absolute the
// result is an empty path, which ed25519_key_generate takes to mean that no key file is used.
void ed25519_default_key_path(char* buffer, size_t size) {
    std::string base;
    const char* config = getenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else if (home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.config";
    } else {
        snprintf(buffer, size, "%s", "");
        return;
    }
    // The results are not checked because the folders usually exist already. If one cannot be
    // made, opening the key file fails later.
    mkdir(base.c_str(), 0700);
    base += "/ozracast";
    mkdir(base.c_str(), 0700);
    snprintf(buffer, size, "%s/airplay_identity.pem", base.c_str());
}

// A missing file, unreadable content and a key of another type all give null, and the caller then
// makes a new key.
static EVP_PKEY* readKeyFile(const char* path) {
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    EVP_PKEY* pkey = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
    fclose(file);
    if (pkey != nullptr && EVP_PKEY_get_id(pkey) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(pkey);
        return nullptr;
    }
    // A failed parse leaves entries in OpenSSL's error queue; a later message would print those
    // instead of its own error.
    ERR_clear_error();
    return pkey;
}

static bool writeKeyFile(const char* path, EVP_PKEY* pkey) {
    // Written beside the target and renamed, so a crash never leaves half a key.
    std::string temp = std::string(path) + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // The mode given to open() counts only for a file it creates. A leftover temporary file would
    // keep its old, perhaps wider, permissions.
    fchmod(fd, 0600);
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    bool ok = PEM_write_PrivateKey(file, pkey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Flush and sync run even after an earlier error, with ok last in each condition to carry that
    // error along. The data must reach the disk before the rename makes it the key file.
    ok = fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    fclose(file);
    if (!ok || rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// Loads the identity from its file or makes a new one. A null or empty path selects the default
// path.
ed25519_key* ed25519_key_generate(const char* /*device*/, const char* keyFilePath, int* newFile) {
    *newFile = 0;
    char defaultPath[1024];
    const char* path = keyFilePath;
    if (path == nullptr || path[0] == '\0') {
        ed25519_default_key_path(defaultPath, sizeof defaultPath);
        path = defaultPath;
    }
    EVP_PKEY* pkey = path[0] != '\0' ? readKeyFile(path) : nullptr;
    if (pkey == nullptr) {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (ctx == nullptr || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &pkey) != 1) {
            fatal("ed25519_key_generate");
        }
        EVP_PKEY_CTX_free(ctx);
        // newFile becomes 1 only when a new key was also saved. If saving fails the key still
        // works for this run, but the next run will make a different one.
        if (path[0] != '\0' && writeKeyFile(path, pkey)) {
            *newFile = 1;
        }
    }
    auto* key = new ed25519_key();
    key->pkey = pkey;
    return key;
}

ed25519_key* ed25519_key_from_raw(const uint8_t raw[32]) {
    return keyFromRaw<ed25519_key>(EVP_PKEY_ED25519, raw, false, "ed25519_key_from_raw");
}

void ed25519_key_get_raw(const ed25519_key* key, uint8_t raw[32]) {
    rawPublicKey(key->pkey, raw, "ed25519_key_get_raw");
}

// The copy shares the OpenSSL key through its reference count. Both handles must be destroyed, in
// either order.
ed25519_key* ed25519_key_copy(ed25519_key* key) {
    if (EVP_PKEY_up_ref(key->pkey) != 1) {
        fatal("ed25519_key_copy");
    }
    auto* copy = new ed25519_key();
    copy->pkey = key->pkey;
    return copy;
}

void ed25519_key_destroy(ed25519_key* key) {
    if (key == nullptr) {
        return;
    }
    EVP_PKEY_free(key->pkey);
    delete key;
}

void ed25519_sign(uint8_t signature[64], const uint8_t* message, size_t length,
                  const ed25519_key* key) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t signatureLength = 64;
    // Ed25519 does its own hashing, so no digest is named and the message is signed in one call.
    // The key needs its private half; one from ed25519_key_from_raw has only the public half and
    // would end the process here.
    if (ctx == nullptr || EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key->pkey) != 1 ||
        EVP_DigestSign(ctx, signature, &signatureLength, message, length) != 1) {
        fatal("ed25519_sign");
    }
    EVP_MD_CTX_free(ctx);
}

int ed25519_verify(const uint8_t* signature, size_t signatureLength, const uint8_t* message,
                   size_t length, const ed25519_key* key) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (ctx == nullptr || EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key->pkey) != 1) {
        fatal("ed25519_verify");
    }
    int result = EVP_DigestVerify(ctx, signature, signatureLength, message, length);
    EVP_MD_CTX_free(ctx);
    // A wrong signature is an ordinary result, so its errors are cleared. Zero and negative
    // results both become 0.
    ERR_clear_error();
    return result == 1 ? 1 : 0;
}

x25519_key* x25519_key_generate() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
    EVP_PKEY* pkey = nullptr;
    if (ctx == nullptr || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &pkey) != 1) {
        fatal("x25519_key_generate");
    }
    EVP_PKEY_CTX_free(ctx);
    auto* key = new x25519_key();
    key->pkey = pkey;
    return key;
}

x25519_key* x25519_key_from_raw(const uint8_t raw[32]) {
    return keyFromRaw<x25519_key>(EVP_PKEY_X25519, raw, false, "x25519_key_from_raw");
}

x25519_key* x25519_key_from_private_raw(const uint8_t raw[32]) {
    return keyFromRaw<x25519_key>(EVP_PKEY_X25519, raw, true, "x25519_key_from_private_raw");
}

void x25519_key_get_raw(const x25519_key* key, uint8_t raw[32]) {
    rawPublicKey(key->pkey, raw, "x25519_key_get_raw");
}

// The own key needs its private half. The peer's key comes from outside, so a failure returns -1
// instead of ending the process; OpenSSL, for one, refuses a peer key that leads to an all-zero
// secret.
int x25519_derive_secret(uint8_t secret[32], const x25519_key* own, const x25519_key* peer) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(own->pkey, nullptr);
    size_t length = 32;
    int ok = ctx != nullptr && EVP_PKEY_derive_init(ctx) == 1 &&
             EVP_PKEY_derive_set_peer(ctx, peer->pkey) == 1 &&
             EVP_PKEY_derive(ctx, secret, &length) == 1 && length == 32;
    EVP_PKEY_CTX_free(ctx);
    if (!ok) {
        report("x25519_derive_secret");
        ERR_clear_error();
        return -1;
    }
    return 0;
}

void x25519_key_destroy(x25519_key* key) {
    if (key == nullptr) {
        return;
    }
    EVP_PKEY_free(key->pkey);
    delete key;
}

sha_ctx* sha_init() {
    auto* c = new sha_ctx();
    c->ctx = EVP_MD_CTX_new();
    if (c->ctx == nullptr || EVP_DigestInit_ex(c->ctx, EVP_sha512(), nullptr) != 1) {
        fatal("sha_init");
    }
    return c;
}

void sha_update(sha_ctx* c, const uint8_t* data, size_t length) {
    if (EVP_DigestUpdate(c->ctx, data, length) != 1) {
        fatal("sha_update");
    }
}

// The context is used up afterwards and needs sha_reset before it can take more data.
void sha_final(sha_ctx* c, uint8_t digest[64]) {
    unsigned int length = 64;
    if (EVP_DigestFinal_ex(c->ctx, digest, &length) != 1) {
        fatal("sha_final");
    }
}

void sha_reset(sha_ctx* c) {
    if (EVP_MD_CTX_reset(c->ctx) != 1 || EVP_DigestInit_ex(c->ctx, EVP_sha512(), nullptr) != 1) {
        fatal("sha_reset");
    }
}

void sha_destroy(sha_ctx* c) {
    if (c == nullptr) {
        return;
    }
    EVP_MD_CTX_free(c->ctx);
    delete c;
}

void sha512_prefixed(const char* prefix, const uint8_t* data, size_t length, uint8_t* out,
                     size_t outLength) {
    uint8_t digest[64];
    sha_ctx* c = sha_init();
    sha_update(c, reinterpret_cast<const uint8_t*>(prefix), strlen(prefix));
    sha_update(c, data, length);
    sha_final(c, digest);
    sha_destroy(c);
    // The digest is cut to the size asked for: an outLength of 16 gets its first 16 bytes. Above
    // 64 only 64 bytes are written and the rest of out is left alone. The prefix was hashed
    // without its terminating zero.
    memcpy(out, digest, outLength < 64 ? outLength : 64);
    OPENSSL_cleanse(digest, sizeof digest);
}

int random_bytes(uint8_t* buffer, size_t count) {
    // OpenSSL's own result is passed on: 1 means success, unlike the 0 of the other calls here.
    return RAND_bytes(buffer, static_cast<int>(count));
}

int key_to_base64(const uint8_t* data, size_t length, char* out, size_t capacity) {
    // Every 3 bytes started give 4 characters, so 32 bytes need 4 * (34 / 3) = 44. The extra byte
    // in the string below is for the terminator that the encoder writes.
    size_t needed = 4 * ((length + 2) / 3);
    std::string text(needed + 1, '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data, static_cast<int>(length));
    memset(out, 0, capacity);
    size_t copy = needed < capacity ? needed : capacity;
    memcpy(out, text.data(), copy);
    // When the text fills or exceeds the buffer, its last place goes to the terminator: with a
    // capacity of 20, 19 characters remain and 20 is returned.
    if (capacity > 0 && copy == capacity) {
        out[capacity - 1] = '\0';
    }
    return static_cast<int>(copy);
}

}  // namespace airplay
