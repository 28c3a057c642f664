#pragma once

// Server identity and per-connection pairing of the AirPlay library:
// pair-setup (the sender learns our key), pair-verify (X25519 agreement and
// Ed25519 signatures exchanged under AES-128-CTR) and the PIN flow
// (SRP-6a with SHA-1 and the 2048-bit group, then an AES-GCM exchange of
// public keys). Threads: a session is used only by the daemon thread; the
// identity is shared read-only.

#include <cstddef>
#include <cstdint>

namespace airplay {

struct pairing;
struct pairing_session;

enum PairingStatus : int {
    kPairingInitial = 0,
    kPairingSetUp = 1,
    kPairingVerifying = 2,
    kPairingVerified = 3,
};

pairing* pairing_identity_create(const char* device, const char* keyFilePath, int* newFile);
void pairing_identity_destroy(pairing* identity);
void pairing_identity_key(const pairing* identity, uint8_t key[32]);

pairing_session* pairing_session_create(pairing* identity);
void pairing_session_destroy(pairing_session* session);
int pairing_session_status(const pairing_session* session);
void pairing_session_mark_setup(pairing_session* session);
int pairing_session_ready_for_verify(const pairing_session* session);
int pairing_session_key_agreement(pairing_session* session, const uint8_t senderX25519[32],
                                  const uint8_t senderEd25519[32]);
int pairing_session_own_key(const pairing_session* session, uint8_t key[32]);
int pairing_session_sign(const pairing_session* session, uint8_t signature[64]);
int pairing_session_verify_finish(pairing_session* session, const uint8_t signature[64]);
bool pairing_session_get_ecdh_secret(const pairing_session* session, uint8_t secret[32]);
// Device id and client key stored by PIN step 3; *base64 is a new 45-byte
// text the caller frees (none when no key was stored).
void pairing_get_client_pk_base64(const pairing_session* session, const char** deviceId,
                                  char** base64, bool* stored);
char* pairing_key_base64(const uint8_t key[32]);
int pairing_random_pin();
// PIN step 1: -1 id too long, -2 no memory, -3 salt or verifier short.
// *salt (16 bytes, owned by the session) and *B (new, caller frees).
int pairing_srp_start(pairing_session* session, pairing* identity, const char* deviceId,
                      const char* pin, const uint8_t** salt, size_t* saltLength, uint8_t** B,
                      size_t* BLength);
// PIN step 2: proof holds the sender's M on entry and M2 in its first 20
// bytes on success (0); -1 otherwise.
int pairing_srp_verify(pairing_session* session, pairing* identity, const uint8_t* A,
                       size_t ALength, uint8_t proof[64]);
// PIN step 3: decrypts the sender's key, answers ours; 32 or a negative value.
int pairing_setup_finish(pairing_session* session, pairing* identity, uint8_t epk[32],
                         uint8_t authTag[16]);

}  // namespace airplay
