/*
 * Turns a test "ekey" into the audio key and back. Both directions run through one helper and
 * differ only in its wrap flag. Decoding checks pointer, length and marker before it unwraps, and
 * writes the caller's key only after a full success.
 */
#include "airplay/crypto/AudioKeyDecoder.h"

#include <cstring>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace airplay {

const uint8_t kTestEkeyKek[16] = {'O', 'z', 'r', 'a', 'T', 'e', 's', 't',
                                  'E', 'k', 'e', 'y', 'K', 'E', 'K', '!'};

namespace {

constexpr char kMarker[8] = {'O', 'Z', 'T', 'E', 'K', 'E', 'Y', '1'};

int keyWrap(bool wrap, const uint8_t* in, int inLength, uint8_t* out) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr) {
        return -1;
    }
    // OpenSSL refuses key wrap ciphers in this interface unless the context allows them
    // explicitly.
    EVP_CIPHER_CTX_set_flags(ctx, EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
    int outLength = 0;
    int finalLength = 0;
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_128_wrap(), nullptr, kTestEkeyKek, nullptr,
                                wrap ? 1 : 0) == 1 &&
              EVP_CipherUpdate(ctx, out, &outLength, in, inLength) == 1 &&
              EVP_CipherFinal_ex(ctx, out + outLength, &finalLength) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? outLength + finalLength : -1;
}

}  // namespace

int test_ekey_decode(void* /*context*/, const uint8_t* ekey, size_t length, uint8_t key[16]) {
    if (ekey == nullptr || length < kEkeyLength || memcmp(ekey, kMarker, 8) != 0) {
        return -1;
    }
    uint8_t plain[32];
    int n = keyWrap(false, ekey + 8, 24, plain);
    // Key wrap adds 8 bytes of integrity data, so 24 wrapped bytes must give 16. A failed
    // integrity check returns -1 and ends here as well.
    if (n != 16) {
        OPENSSL_cleanse(plain, sizeof plain);
        return -1;
    }
    memcpy(key, plain, 16);
    OPENSSL_cleanse(plain, sizeof plain);
    return 0;
}

void test_ekey_encode(const uint8_t key[16], uint8_t ekey[kEkeyLength]) {
    memset(ekey, 0, kEkeyLength);
    memcpy(ekey, kMarker, 8);
    uint8_t wrapped[40];
    if (keyWrap(true, key, 16, wrapped) == 24) {
        memcpy(ekey + 8, wrapped, 24);
    }
}

}  // namespace airplay
