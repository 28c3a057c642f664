/*
 * Derives a stream key and IV from a stored connection key and XORs payloads with one continuous
 * keystream. The order is init, init_aes, then decrypt for each payload in the order it was sent,
 * since the cipher context and the saved keystream bytes both advance with the data. A skipped
 * payload would garble those after it. Calling init_aes again starts over from the same connection
 * key.
 */
#include "airplay/streams/MirrorCipher.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include <openssl/crypto.h>

#include "airplay/crypto/Crypto.h"

namespace airplay {

mirror_cipher* mirror_cipher_init(const uint8_t key[16]) {
    auto* cipher = new (std::nothrow) mirror_cipher();
    if (cipher != nullptr) {
        memcpy(cipher->key, key, 16);
    }
    return cipher;
}

void mirror_cipher_init_aes(mirror_cipher* cipher, uint64_t streamConnectionId,
                            uint8_t streamKeyOut[16], uint8_t streamIvOut[16]) {
    // 64 bytes hold the longest text: 16 letters, 20 digits and the terminator make 37.
    char keyText[64];
    char ivText[64];
    snprintf(keyText, sizeof keyText, "AirPlayStreamKey%llu",
             static_cast<unsigned long long>(streamConnectionId));
    snprintf(ivText, sizeof ivText, "AirPlayStreamIV%llu",
             static_cast<unsigned long long>(streamConnectionId));
    uint8_t streamKey[16];
    uint8_t streamIv[16];
    sha512_prefixed(keyText, cipher->key, 16, streamKey, 16);
    sha512_prefixed(ivText, cipher->key, 16, streamIv, 16);
    aes_destroy(cipher->stream);
    cipher->stream = aes_init_ctr(streamKey, streamIv);
    // Saved bytes belong to the old keystream and would garble the start of the new one.
    cipher->savedCount = 0;
    if (streamKeyOut != nullptr) {
        memcpy(streamKeyOut, streamKey, 16);
    }
    if (streamIvOut != nullptr) {
        memcpy(streamIvOut, streamIv, 16);
    }
    OPENSSL_cleanse(streamKey, sizeof streamKey);
    OPENSSL_cleanse(streamIv, sizeof streamIv);
}

void mirror_cipher_decrypt(mirror_cipher* cipher, const uint8_t* input, uint8_t* output,
                           size_t length) {
    if (cipher->stream == nullptr) {
        if (output != input) {
            memmove(output, input, length);
        }
        return;
    }
    // Saved keystream first. A payload shorter than what is saved uses only
    // its own length of it; the rest stays for the next payload.
    const int saved = std::clamp(cipher->savedCount, 0, 16);
    const size_t used = std::min(static_cast<size_t>(saved), length);
    // With 6 saved bytes this points at index 10, the first unused one.
    const uint8_t* keystream = cipher->keystreamBlock + (16 - saved);
    for (size_t i = 0; i < used; i++) {
        output[i] = input[i] ^ keystream[i];
    }
    cipher->savedCount = saved - static_cast<int>(used);
    const size_t rest = length - used;
    if (rest == 0) {
        return;
    }
    const size_t whole = rest / 16 * 16;
    if (whole > 0) {
        aes_ctr_stream(cipher->stream, input + used, output + used, whole);
    }
    const size_t tail = rest % 16;
    if (tail > 0) {
        // Zero padding makes the cipher output pure keystream behind the tail. A tail of 10 leaves
        // bytes 10 to 15 for the next payload, so savedCount becomes 6.
        uint8_t block[16] = {};
        memcpy(block, input + used + whole, tail);
        aes_ctr_stream(cipher->stream, block, cipher->keystreamBlock, 16);
        memcpy(output + used + whole, cipher->keystreamBlock, tail);
        cipher->savedCount = static_cast<int>(16 - tail);
    } else {
        cipher->savedCount = 0;
    }
}

void mirror_cipher_destroy(mirror_cipher* cipher) {
    if (cipher == nullptr) {
        return;
    }
    aes_destroy(cipher->stream);
    // Must follow aes_destroy, because it also wipes the stream pointer.
    OPENSSL_cleanse(cipher, sizeof *cipher);
    delete cipher;
}

}  // namespace airplay
