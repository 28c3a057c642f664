/*
 * Runs two pairing flows on one pairing_session, whose status and key material decide which call
 * is accepted next. For pair-verify, the key agreement stores both X25519 keys and the shared
 * secret, our signature is then produced, and the sender's signature is checked last. For the PIN
 * flow, the start step fixes salt, verifier and b, the verify step turns the sender's A and proof
 * into the session key K, and the finish step spends K on swapping Ed25519 public keys. The
 * pairing object holds the long-term key, which each session copies.
 */
#include "airplay/pairing/Pairing.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <openssl/crypto.h>

#include "airplay/crypto/Crypto.h"
#include "airplay/crypto/Srp.h"

namespace airplay {

namespace {

constexpr size_t kMaxDeviceId = 24;
// The PIN flow needs full-length values: the sender expects a 16-byte salt
// and a 256-byte verifier-derived B; a leading zero byte would shorten them.
constexpr int kSrpAttempts = 64;

// State of one PIN attempt, kept between its three steps. K counts only once haveK is set.
// Allocating with new SrpState() zero-fills the arrays first, so a K shorter than 40 bytes ends in
// zeros.
struct SrpState {
    uint8_t salt[16];
    uint8_t verifier[256];
    uint8_t K[40];
    bool haveK = false;
    uint8_t b[32];
};

// Takes the pointer by reference so that it ends up null, which the later PIN steps read as no
// attempt in progress. OPENSSL_cleanse is used because a plain memset just before delete may be
// optimised away.
void wipeSrp(SrpState*& srp) {
    if (srp != nullptr) {
        OPENSSL_cleanse(srp, sizeof *srp);
        delete srp;
        srp = nullptr;
    }
}

// Both directions of pair-verify get the same key and IV from this; they differ only in which 64
// bytes of the key stream they use.
void deriveVerifyKeys(const uint8_t secret[32], uint8_t key[16], uint8_t iv[16]) {
    sha512_prefixed("Pair-Verify-AES-Key", secret, 32, key, 16);
    sha512_prefixed("Pair-Verify-AES-IV", secret, 32, iv, 16);
}

}  // namespace

struct pairing {
    ed25519_key* key = nullptr;
};

// The session owns all five pointers. The three agreement keys and secret belong together and are
// replaced as a set by the key agreement.
struct pairing_session {
    int status = kPairingInitial;
    ed25519_key* identity = nullptr;
    ed25519_key* clientSigningKey = nullptr;
    x25519_key* ownKey = nullptr;
    x25519_key* clientAgreementKey = nullptr;
    uint8_t secret[32]{};
    char deviceId[kMaxDeviceId + 1]{};
    uint8_t clientKey[32]{};
    bool clientKeyStored = false;
    SrpState* srp = nullptr;
};

pairing* pairing_identity_create(const char* device, const char* keyFilePath, int* newFile) {
    ed25519_key* key = ed25519_key_generate(device, keyFilePath, newFile);
    if (key == nullptr) {
        return nullptr;
    }
    auto* identity = new (std::nothrow) pairing();
    if (identity == nullptr) {
        // Nothing else holds the new key yet, so it has to be released here.
        ed25519_key_destroy(key);
        return nullptr;
    }
    identity->key = key;
    return identity;
}

void pairing_identity_destroy(pairing* identity) {
    if (identity == nullptr) {
        return;
    }
    ed25519_key_destroy(identity->key);
    delete identity;
}

void pairing_identity_key(const pairing* identity, uint8_t key[32]) {
    ed25519_key_get_raw(identity->key, key);
}

pairing_session* pairing_session_create(pairing* identity) {
    if (identity == nullptr) {
        return nullptr;
    }
    auto* session = new (std::nothrow) pairing_session();
    if (session == nullptr) {
        return nullptr;
    }
    // A copy, so that the session can free its key without touching the shared identity.
    session->identity = ed25519_key_copy(identity->key);
    return session;
}

// Clears the pointers as well, because the session lives on after a new agreement and will free
// them again when it is destroyed.
static void dropVerifyKeys(pairing_session* s) {
    ed25519_key_destroy(s->clientSigningKey);
    x25519_key_destroy(s->ownKey);
    x25519_key_destroy(s->clientAgreementKey);
    s->clientSigningKey = nullptr;
    s->ownKey = nullptr;
    s->clientAgreementKey = nullptr;
}

void pairing_session_destroy(pairing_session* s) {
    if (s == nullptr) {
        return;
    }
    dropVerifyKeys(s);
    ed25519_key_destroy(s->identity);
    wipeSrp(s->srp);
    OPENSSL_cleanse(s->secret, sizeof s->secret);
    delete s;
}

int pairing_session_status(const pairing_session* s) {
    return s->status;
}

void pairing_session_mark_setup(pairing_session* s) {
    s->status = kPairingSetUp;
}

// Returns 0 when ready and -1 when not, so the result must not be tested as a bool. A session
// already verifying is ready too, which lets the sender start over.
int pairing_session_ready_for_verify(const pairing_session* s) {
    return s->status == kPairingSetUp || s->status == kPairingVerifying ? 0 : -1;
}

// Builds everything in locals first, so a bad key or a failed derivation leaves the previous
// agreement and status as they were. A verified session refuses a new agreement.
int pairing_session_key_agreement(pairing_session* s, const uint8_t senderX25519[32],
                                  const uint8_t senderEd25519[32]) {
    if (s->status == kPairingVerified) {
        return -1;
    }
    x25519_key* peer = x25519_key_from_raw(senderX25519);
    ed25519_key* signer = ed25519_key_from_raw(senderEd25519);
    if (peer == nullptr || signer == nullptr) {
        x25519_key_destroy(peer);
        ed25519_key_destroy(signer);
        return -1;
    }
    x25519_key* own = x25519_key_generate();
    uint8_t secret[32];
    if (x25519_derive_secret(secret, own, peer) != 0) {
        x25519_key_destroy(peer);
        ed25519_key_destroy(signer);
        x25519_key_destroy(own);
        return -1;
    }
    dropVerifyKeys(s);
    s->clientAgreementKey = peer;
    s->clientSigningKey = signer;
    s->ownKey = own;
    memcpy(s->secret, secret, 32);
    OPENSSL_cleanse(secret, sizeof secret);
    s->status = kPairingVerifying;
    return 0;
}

int pairing_session_own_key(const pairing_session* s, uint8_t key[32]) {
    if (s->status != kPairingVerifying) {
        return -1;
    }
    x25519_key_get_raw(s->ownKey, key);
    return 0;
}

// Signs our X25519 key followed by the sender's, then encrypts the signature in place with the
// first 64 bytes of the CTR key stream.
int pairing_session_sign(const pairing_session* s, uint8_t signature[64]) {
    if (s->status != kPairingVerifying) {
        return -1;
    }
    uint8_t message[64];
    x25519_key_get_raw(s->ownKey, message);
    x25519_key_get_raw(s->clientAgreementKey, message + 32);
    ed25519_sign(signature, message, sizeof message, s->identity);
    uint8_t key[16];
    uint8_t iv[16];
    deriveVerifyKeys(s->secret, key, iv);
    aes_ctx* ctx = aes_init_ctr(key, iv);
    aes_ctr_stream(ctx, signature, signature, 64);
    aes_destroy(ctx);
    OPENSSL_cleanse(key, sizeof key);
    return 0;
}

int pairing_session_verify_finish(pairing_session* s, const uint8_t signature[64]) {
    if (s->status != kPairingVerifying) {
        return -1;
    }
    uint8_t key[16];
    uint8_t iv[16];
    deriveVerifyKeys(s->secret, key, iv);
    aes_ctx* ctx = aes_init_ctr(key, iv);
    // Our own signature used key stream bytes 0 to 63, so 64 dummy bytes are run through to bring
    // the counter to byte 64, where the sender's signature starts.
    uint8_t scratch[64] = {};
    aes_ctr_stream(ctx, scratch, scratch, 64);
    uint8_t plain[64];
    aes_ctr_stream(ctx, signature, plain, 64);
    aes_destroy(ctx);
    OPENSSL_cleanse(key, sizeof key);
    // The reverse order of pairing_session_sign: the signer puts its own key first, and here the
    // signer is the sender.
    uint8_t message[64];
    x25519_key_get_raw(s->clientAgreementKey, message);
    x25519_key_get_raw(s->ownKey, message + 32);
    if (ed25519_verify(plain, 64, message, sizeof message, s->clientSigningKey) != 1) {
        return -2;
    }
    s->status = kPairingVerified;
    return 0;
}

bool pairing_session_get_ecdh_secret(const pairing_session* s, uint8_t secret[32]) {
    if (s->status == kPairingInitial) {
        return false;
    }
    memcpy(secret, s->secret, 32);
    return true;
}

void pairing_get_client_pk_base64(const pairing_session* s, const char** deviceId, char** base64,
                                  bool* stored) {
    *deviceId = s->deviceId;
    *stored = s->clientKeyStored;
    *base64 = s->clientKeyStored ? pairing_key_base64(s->clientKey) : nullptr;
}

char* pairing_key_base64(const uint8_t key[32]) {
    // 32 bytes encode to 11 groups of 4 characters, 44 in all, plus the terminator.
    char* text = static_cast<char*>(malloc(45));
    if (text != nullptr) {
        key_to_base64(key, 32, text, 45);
    }
    return text;
}

// Gives 1 to 9999, or -1 when no random bytes are available. Bytes 0x30 0x39 make 12345 and so PIN
// 2345; a remainder of 0 is drawn again.
int pairing_random_pin() {
    for (;;) {
        uint8_t raw[2];
        if (random_bytes(raw, sizeof raw) != 1) {
            return -1;
        }
        int pin = (raw[0] << 8 | raw[1]) % 10000;
        if (pin != 0) {
            return pin;
        }
    }
}

// Any earlier attempt is wiped first, so its salt pointer dies here. The salt handed out stays
// valid until the attempt is wiped by a new start, a failed verify, the finish step or the
// session's end.
int pairing_srp_start(pairing_session* s, pairing* /*identity*/, const char* deviceId,
                      const char* pin, const uint8_t** salt, size_t* saltLength, uint8_t** B,
                      size_t* BLength) {
    *salt = nullptr;
    *saltLength = 0;
    *B = nullptr;
    *BLength = 0;
    if (deviceId == nullptr || strlen(deviceId) > kMaxDeviceId || pin == nullptr) {
        return -1;
    }
    snprintf(s->deviceId, sizeof s->deviceId, "%s", deviceId);
    wipeSrp(s->srp);
    s->srp = new (std::nothrow) SrpState();
    if (s->srp == nullptr) {
        return -2;
    }
    for (int attempt = 0;; attempt++) {
        if (attempt == kSrpAttempts) {
            wipeSrp(s->srp);
            return -3;
        }
        uint8_t* saltBytes = nullptr;
        size_t saltBytesLength = 0;
        uint8_t* verifier = nullptr;
        size_t verifierLength = 0;
        srp_create_verifier(kSrpSha1, kSrpGroup2048, deviceId,
                            reinterpret_cast<const uint8_t*>(pin), strlen(pin), &saltBytes,
                            &saltBytesLength, &verifier, &verifierLength, nullptr, nullptr);
        bool full = saltBytesLength == 16 && verifierLength == 256;
        if (full) {
            memcpy(s->srp->salt, saltBytes, 16);
            memcpy(s->srp->verifier, verifier, 256);
        }
        if (verifier != nullptr) {
            OPENSSL_cleanse(verifier, verifierLength);
        }
        free(saltBytes);
        free(verifier);
        if (full) {
            break;
        }
    }
    // B must be a full 256 bytes as well, or the sender's padding differs.
    for (int attempt = 0;; attempt++) {
        // The attempt cap and a failing random source both end in -3. B was already freed and
        // nulled by the previous round, so the caller has nothing to release.
        if (attempt == kSrpAttempts || random_bytes(s->srp->b, sizeof s->srp->b) != 1) {
            wipeSrp(s->srp);
            return -3;
        }
        srp_server_session(kSrpSha1, kSrpGroup2048, s->srp->verifier, 256, s->srp->b, 32, B,
                           BLength, nullptr, nullptr, true);
        if (*B != nullptr && *BLength == 256) {
            break;
        }
        free(*B);
        *B = nullptr;
        *BLength = 0;
    }
    *salt = s->srp->salt;
    *saltLength = 16;
    return 0;
}

// Rebuilds the server side from the stored salt, verifier and b. A rejected A or proof wipes the
// attempt, so the sender must begin again with pairing_srp_start.
int pairing_srp_verify(pairing_session* s, pairing* /*identity*/, const uint8_t* A, size_t ALength,
                       uint8_t proof[64]) {
    if (s->srp == nullptr || A == nullptr) {
        return -1;
    }
    uint8_t* B = nullptr;
    size_t BLength = 0;
    srp_server_verifier* v = srp_server_verifier_create(
        kSrpSha1, kSrpGroup2048, s->deviceId, s->srp->salt, 16, s->srp->verifier, 256, A, ALength,
        s->srp->b, 32, &B, &BLength, nullptr, nullptr, true);
    // The sender already received B in the first step; this recomputed copy is not needed.
    free(B);
    if (v == nullptr) {
        wipeSrp(s->srp);
        return -1;
    }
    const uint8_t* hamk = srp_check_client_proof(v, proof);
    if (hamk == nullptr) {
        srp_server_verifier_free(v);
        wipeSrp(s->srp);
        return -1;
    }
    size_t keyLength = 0;
    const uint8_t* K = srp_session_key(v, &keyLength);
    // K and the reply proof are both copied out before the verifier object is freed.
    memcpy(s->srp->K, K, keyLength < 40 ? keyLength : 40);
    s->srp->haveK = true;
    memcpy(proof, hamk, 20);
    srp_server_verifier_free(v);
    return 0;
}

// Needs haveK, so it works only after a successful pairing_srp_verify. The buffers are reused: epk
// and authTag bring in the sender's encrypted key and tag and leave with ours.
int pairing_setup_finish(pairing_session* s, pairing* identity, uint8_t epk[32],
                         uint8_t authTag[16]) {
    if (s->srp == nullptr || !s->srp->haveK) {
        return -1;
    }
    uint8_t key[16];
    uint8_t iv[16];
    sha512_prefixed("Pair-Setup-AES-Key", s->srp->K, 40, key, 16);
    sha512_prefixed("Pair-Setup-AES-IV", s->srp->K, 40, iv, 16);
    iv[15]++;
    // K is spent once key and IV are derived, so a second finish needs a whole new PIN attempt,
    // even if the decryption below fails.
    wipeSrp(s->srp);
    uint8_t plain[32];
    int result = gcm_decrypt(epk, 32, plain, key, iv, authTag);
    if (result < 0) {
        OPENSSL_cleanse(key, sizeof key);
        return result;
    }
    // Stored only after the GCM tag has matched.
    memcpy(s->clientKey, plain, 32);
    s->clientKeyStored = true;
    // The reply uses the same key and so needs another IV. If the derived last byte is 0x0F,
    // decryption uses 0x10 and encryption 0x11; the byte wraps without a carry.
    iv[15]++;
    uint8_t ours[32];
    ed25519_key_get_raw(identity->key, ours);
    result = gcm_encrypt(ours, 32, epk, key, iv, authTag);
    OPENSSL_cleanse(key, sizeof key);
    return result;
}

}  // namespace airplay
