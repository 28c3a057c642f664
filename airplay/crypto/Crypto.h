#pragma once

// Cryptographic primitives of the AirPlay library over OpenSSL 3: AES-128
// (CBC, CTR, GCM with a 16-byte IV), Ed25519, X25519, SHA-512, random bytes
// and base64. Handles are owned by the caller and freed with their destroy
// function. A library failure that no peer input can cause prints
// "Crypto error at <function>: <text>" to standard error and ends the process
// with status 1; failures a sender's bytes can cause are returned.
// Threads: no shared state; a handle is used by one thread at a time.

#include <cstddef>
#include <cstdint>

namespace airplay {

enum AesDirection : int { kAesDecrypt = 0, kAesEncrypt = 1 };
enum AesCipher : int { kAes128Cbc = 1, kAes128Ctr = 2 };

struct aes_ctx;
struct ed25519_key;
struct x25519_key;
struct sha_ctx;

aes_ctx* aes_init(const uint8_t key[16], const uint8_t iv[16], int cipher, int direction);
aes_ctx* aes_init_cbc(const uint8_t key[16], const uint8_t iv[16], int direction);
aes_ctx* aes_init_ctr(const uint8_t key[16], const uint8_t iv[16]);
void aes_encrypt(aes_ctx* ctx, const uint8_t* in, uint8_t* out, size_t length);
void aes_decrypt(aes_ctx* ctx, const uint8_t* in, uint8_t* out, size_t length);
void aes_reset(aes_ctx* ctx);
void aes_ctr_stream(aes_ctx* ctx, const uint8_t* in, uint8_t* out, size_t length);
void aes_ctr_align_block(aes_ctx* ctx);
int aes_ctr_block_offset(const aes_ctx* ctx);
void aes_destroy(aes_ctx* ctx);

// AES-128-GCM, 16-byte IV, no additional data, 16-byte tag. gcm_decrypt
// returns -1 when the tag does not match.
int gcm_encrypt(const uint8_t* plain, int length, uint8_t* cipherOut, const uint8_t key[16],
                const uint8_t iv[16], uint8_t tagOut[16]);
int gcm_decrypt(const uint8_t* cipherIn, int length, uint8_t* plainOut, const uint8_t key[16],
                const uint8_t iv[16], const uint8_t tag[16]);

// Server identity: with a key file path, the PEM private key there is used,
// or a new random key is generated and written there (0600, *newFile = 1).
// An empty path uses the per-user default (ed25519_default_key_path).
ed25519_key* ed25519_key_generate(const char* device, const char* keyFilePath, int* newFile);
// $XDG_CONFIG_HOME (or ~/.config) + "/ozracast/airplay_identity.pem"; the
// folder is created 0700. Empty text when no home folder is known.
void ed25519_default_key_path(char* buffer, size_t size);
ed25519_key* ed25519_key_from_raw(const uint8_t raw[32]);  // none on a bad key
void ed25519_key_get_raw(const ed25519_key* key, uint8_t raw[32]);
ed25519_key* ed25519_key_copy(ed25519_key* key);
void ed25519_key_destroy(ed25519_key* key);
void ed25519_sign(uint8_t signature[64], const uint8_t* message, size_t length,
                  const ed25519_key* key);
// 1 valid, 0 invalid.
int ed25519_verify(const uint8_t* signature, size_t signatureLength, const uint8_t* message,
                   size_t length, const ed25519_key* key);

x25519_key* x25519_key_generate();
x25519_key* x25519_key_from_raw(const uint8_t raw[32]);  // none on a bad key
// A key pair from a 32-byte private value (fixed vectors).
x25519_key* x25519_key_from_private_raw(const uint8_t raw[32]);
void x25519_key_get_raw(const x25519_key* key, uint8_t raw[32]);
// 0, or -1 when the agreement fails (e.g. a low-order peer key).
int x25519_derive_secret(uint8_t secret[32], const x25519_key* own, const x25519_key* peer);
void x25519_key_destroy(x25519_key* key);

sha_ctx* sha_init();
void sha_update(sha_ctx* ctx, const uint8_t* data, size_t length);
void sha_final(sha_ctx* ctx, uint8_t digest[64]);
void sha_reset(sha_ctx* ctx);
void sha_destroy(sha_ctx* ctx);
// SHA-512 of a prefix text followed by bytes, cut to outLength bytes.
void sha512_prefixed(const char* prefix, const uint8_t* data, size_t length, uint8_t* out,
                     size_t outLength);

int random_bytes(uint8_t* buffer, size_t count);
// Standard base64 with padding, no line breaks; writes a terminated text when
// capacity allows. Returns the number of characters.
int key_to_base64(const uint8_t* data, size_t length, char* out, size_t capacity);

}  // namespace airplay
