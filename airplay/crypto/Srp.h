#pragma once

// Server side of SRP-6a over OpenSSL big numbers, with the RFC 5054 padding
// rules when the padded form is chosen. The session key K is two hashes of
// the premaster secret (counters 0 and 1), twice the hash length.
// Byte strings are big-endian and minimal unless stated. Allocated outputs
// are freed by the caller with free().
// A digest failure prints "SRP error at ..." and ends the process; a bad
// client value or an allocation failure returns nothing.

#include <cstddef>
#include <cstdint>

namespace airplay {

enum SrpHash : int { kSrpSha1 = 0, kSrpSha224 = 1, kSrpSha256 = 2, kSrpSha384 = 3, kSrpSha512 = 4 };
enum SrpGroup : int { kSrpGroup2048 = 0, kSrpGroupCustom = 1 };

struct srp_server_verifier;

// The RFC 5054 2048-bit modulus in hexadecimal (generator 2).
extern const char* const kSrpGroup2048Hex;

int srp_hash_length(int hash);

void srp_create_verifier(int hash, int group, const char* user, const uint8_t* password,
                         size_t passwordLength, uint8_t** salt, size_t* saltLength,
                         uint8_t** verifier, size_t* verifierLength, const char* nHex,
                         const char* gHex);
// Same with a given salt (for tests and fixed vectors).
void srp_create_verifier_with_salt(int hash, int group, const char* user, const uint8_t* password,
                                   size_t passwordLength, const uint8_t* salt, size_t saltLength,
                                   uint8_t** verifier, size_t* verifierLength, const char* nHex,
                                   const char* gHex);
void srp_server_session(int hash, int group, const uint8_t* verifier, size_t verifierLength,
                        const uint8_t* b, size_t bLength, uint8_t** B, size_t* BLength,
                        const char* nHex, const char* gHex, bool padded);
srp_server_verifier* srp_server_verifier_create(int hash, int group, const char* user,
                                                const uint8_t* salt, size_t saltLength,
                                                const uint8_t* verifier, size_t verifierLength,
                                                const uint8_t* A, size_t ALength, const uint8_t* b,
                                                size_t bLength, uint8_t** B, size_t* BLength,
                                                const char* nHex, const char* gHex, bool padded);
// Compares the client proof with M over the hash length; on a match sets
// authenticated and returns HAMK (owned by the verifier), else none.
const uint8_t* srp_check_client_proof(srp_server_verifier* v, const uint8_t* clientProof);
bool srp_authenticated(const srp_server_verifier* v);
const uint8_t* srp_session_key(const srp_server_verifier* v, size_t* length);
void srp_server_verifier_free(srp_server_verifier* v);

// Intermediate values for checks against published vectors (minimal bytes).
struct srp_debug_values {
    uint8_t k[64];
    size_t kLength;
    uint8_t u[64];
    size_t uLength;
    uint8_t S[512];
    size_t SLength;
    uint8_t x[64];
    size_t xLength;
};
// x and k for the given inputs; u and S when the verifier record is given.
void srp_debug_compute(int hash, int group, const char* user, const uint8_t* password,
                       size_t passwordLength, const uint8_t* salt, size_t saltLength,
                       const srp_server_verifier* v, const char* nHex, const char* gHex,
                       bool padded, srp_debug_values* out);

}  // namespace airplay
