#pragma once

// The mirroring stream's cipher: AES-128-CTR whose keystream runs on across
// the payloads of one connection, so a payload that ends inside a keystream
// block leaves the rest of that block for the start of the next payload.
//
// Pure state, no I/O; one thread at a time (the mirroring thread).

#include <cstddef>
#include <cstdint>

namespace airplay {

struct aes_ctx;

struct mirror_cipher {
    uint8_t key[16]{};          // the connection key from SETUP
    aes_ctx* stream = nullptr;  // created by mirror_cipher_init_aes
    uint8_t keystreamBlock[16]{};
    int savedCount = 0;  // unused bytes at the end of keystreamBlock
};

// A cipher for `key`; no stream key until mirror_cipher_init_aes. None when
// memory runs out.
mirror_cipher* mirror_cipher_init(const uint8_t key[16]);
// Derives the stream key and IV from the SETUP stream's
// "streamConnectionID" (SHA-512 of "AirPlayStreamKey<id>" and
// "AirPlayStreamIV<id>" followed by the key, first 16 bytes each) and starts
// a new keystream. The derived pair is written out when asked for.
void mirror_cipher_init_aes(mirror_cipher* cipher, uint64_t streamConnectionId,
                            uint8_t streamKeyOut[16] = nullptr, uint8_t streamIvOut[16] = nullptr);
// Decrypts `length` bytes; `input` and `output` may be the same buffer. A
// cipher without a stream key copies the bytes unchanged.
void mirror_cipher_decrypt(mirror_cipher* cipher, const uint8_t* input, uint8_t* output,
                           size_t length);
void mirror_cipher_destroy(mirror_cipher* cipher);

}  // namespace airplay
