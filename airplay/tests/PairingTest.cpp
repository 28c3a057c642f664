// Pairing session states, the pair-verify keystream split and the PIN
// steps' ordering rules.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "airplay/crypto/Crypto.h"
#include "airplay/pairing/Pairing.h"

namespace airplay {
namespace {

// Each test gets a new identity, with its key file in a private directory, and one session made
// from it. The tests call the server side directly, and verifyAsSender plays the peer.
class PairingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/ozra-pairing-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        int newFile = 0;
        identity_ = pairing_identity_create("dev", (dir_ + "/key.pem").c_str(), &newFile);
        ASSERT_NE(identity_, nullptr);
        session_ = pairing_session_create(identity_);
    }
    void TearDown() override {
        // Teardown runs in reverse order: the session goes before the identity it was made from,
        // and the key file before the directory, which can only be removed when empty.
        pairing_session_destroy(session_);
        pairing_identity_destroy(identity_);
        remove((dir_ + "/key.pem").c_str());
        remove(dir_.c_str());
    }

    // Sender side of step 1 and 2; skip is where the sender's keystream starts.
    int verifyAsSender(int skip) {
        x25519_key* own = x25519_key_generate();
        uint8_t ownRaw[32];
        x25519_key_get_raw(own, ownRaw);
        uint8_t seed[32];
        random_bytes(seed, 32);
        char path[] = "/tmp/ozra-sender-XXXXXX";
        // mkstemp serves only to find an unused name; the file is removed again so that nothing
        // exists at the path when the key generator runs.
        close(mkstemp(path));
        remove(path);
        int newFile = 0;
        ed25519_key* signer = ed25519_key_generate("s", path, &newFile);
        remove(path);
        uint8_t signerRaw[32];
        ed25519_key_get_raw(signer, signerRaw);
        // Step one hands over the sender's two public keys. The server's own key can be fetched
        // only afterwards, and both the shared secret and the signed message need it.
        EXPECT_EQ(pairing_session_key_agreement(session_, ownRaw, signerRaw), 0);
        uint8_t serverKey[32];
        EXPECT_EQ(pairing_session_own_key(session_, serverKey), 0);
        x25519_key* server = x25519_key_from_raw(serverKey);
        uint8_t secret[32];
        EXPECT_EQ(x25519_derive_secret(secret, own, server), 0);
        uint8_t message[64];
        // The signed message is 32 + 32 = 64 bytes with the sender's key first. The order is part
        // of what is signed, so swapping the halves would make the signature fail.
        memcpy(message, ownRaw, 32);
        memcpy(message + 32, serverKey, 32);
        uint8_t signature[64];
        ed25519_sign(signature, message, 64, signer);
        uint8_t key[16];
        uint8_t iv[16];
        // Key and IV come from the same secret and differ only by the label hashed in front of it;
        // 16 bytes of each digest are used.
        sha512_prefixed("Pair-Verify-AES-Key", secret, 32, key, 16);
        sha512_prefixed("Pair-Verify-AES-IV", secret, 32, iv, 16);
        aes_ctx* ctr = aes_init_ctr(key, iv);
        uint8_t scratch[64] = {};
        if (skip > 0) {
            // Running zero bytes through the cipher moves the counter on. A skip of 64 uses up
            // four 16-byte blocks, so the signature is encrypted from keystream byte 64.
            aes_ctr_stream(ctr, scratch, scratch, skip);
        }
        aes_ctr_stream(ctr, signature, signature, 64);
        aes_destroy(ctr);
        x25519_key_destroy(own);
        x25519_key_destroy(server);
        ed25519_key_destroy(signer);
        return pairing_session_verify_finish(session_, signature);
    }

    std::string dir_;
    // gtest calls TearDown even when SetUp stopped at an assertion, so both pointers need a
    // defined value from the start.
    pairing* identity_ = nullptr;
    pairing_session* session_ = nullptr;
};

TEST_F(PairingFixture, VerifyStateRules) {
    uint8_t signature[64] = {};
    EXPECT_EQ(pairing_session_verify_finish(session_, signature), -1) << "step 2 before step 1";
    uint8_t secret[32];
    EXPECT_FALSE(pairing_session_get_ecdh_secret(session_, secret));
    pairing_session_mark_setup(session_);
    // The 0xff fill proves that the zeros found below were written by the call. Marking the setup
    // is enough for it to answer true, before any key agreement.
    memset(secret, 0xff, sizeof secret);
    EXPECT_TRUE(pairing_session_get_ecdh_secret(session_, secret));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(secret), 32), std::string(32, '\0'));
    EXPECT_EQ(pairing_session_ready_for_verify(session_), 0);
}

TEST_F(PairingFixture, SenderKeystreamMustStartAtByte64) {
    pairing_session_mark_setup(session_);
    EXPECT_EQ(verifyAsSender(0), -2);
    // The refused attempt does not spoil the session: this call runs step one again on the same
    // session and succeeds.
    EXPECT_EQ(verifyAsSender(64), 0);
    EXPECT_EQ(pairing_session_status(session_), kPairingVerified);
    uint8_t raw[32] = {9};
    EXPECT_EQ(pairing_session_key_agreement(session_, raw, raw), -1) << "refused once verified";
}

// Both calls pass the same peer keys, so a different answer can only come from a new key pair on
// the server. A sender that repeats step one must use the latest key.
TEST_F(PairingFixture, RepeatedStepOneReplacesTheSessionKey) {
    pairing_session_mark_setup(session_);
    uint8_t peer[32];
    uint8_t signer[32];
    x25519_key* k = x25519_key_generate();
    x25519_key_get_raw(k, peer);
    x25519_key_destroy(k);
    int newFile = 0;
    ed25519_key* e = ed25519_key_generate("x", (dir_ + "/s.pem").c_str(), &newFile);
    ed25519_key_get_raw(e, signer);
    ed25519_key_destroy(e);
    // Removed here because TearDown deletes only its own key file and then needs an empty
    // directory.
    remove((dir_ + "/s.pem").c_str());
    uint8_t first[32];
    uint8_t second[32];
    ASSERT_EQ(pairing_session_key_agreement(session_, peer, signer), 0);
    pairing_session_own_key(session_, first);
    ASSERT_EQ(pairing_session_key_agreement(session_, peer, signer), 0);
    pairing_session_own_key(session_, second);
    EXPECT_NE(memcmp(first, second, 32), 0);
}

TEST_F(PairingFixture, PinStepsOrderAndLengths) {
    const uint8_t* salt = nullptr;
    size_t saltLength = 0;
    uint8_t* B = nullptr;
    size_t BLength = 0;
    uint8_t proof[64] = {};
    uint8_t A[256] = {1};
    // The steps must run as start, verify, finish. Here the last two are called with nothing
    // started, and both give -1.
    EXPECT_EQ(pairing_srp_verify(session_, identity_, A, sizeof A, proof), -1);
    uint8_t epk[32] = {};
    uint8_t tag[16] = {};
    EXPECT_EQ(pairing_setup_finish(session_, identity_, epk, tag), -1);
    // This name has 25 characters and is refused; the short one below is accepted.
    EXPECT_EQ(pairing_srp_start(session_, identity_, "0123456789012345678901234", "1234", &salt,
                                &saltLength, &B, &BLength),
              -1);
    // Salts and verifiers that start with a zero byte are drawn again, so
    // every start gives full-length values (about 1 in 128 would not).
    for (int i = 0; i < 300; i++) {
        // A start may be repeated on one session. If short values were let through at 1 in 128,
        // all 300 rounds would miss them with a chance of (127/128)^300, about 10%.
        ASSERT_EQ(pairing_srp_start(session_, identity_, "AA:BB", "1234", &salt, &saltLength, &B,
                                    &BLength),
                  0);
        ASSERT_EQ(saltLength, 16u);
        ASSERT_EQ(BLength, 256u);
        // The caller owns B and frees it each round; the salt comes back as a const pointer and is
        // not freed.
        free(B);
    }
    EXPECT_EQ(pairing_srp_verify(session_, identity_, A, sizeof A, proof), -1) << "bad proof";
    EXPECT_EQ(pairing_setup_finish(session_, identity_, epk, tag), -1) << "state discarded";
}

// Zero must stay out of the range because the "pin" option uses 0 to ask for a random PIN. If 0
// were one of 10000 equally likely results, 5000 draws would hit it in about 39% of runs.
TEST(AirplayPairing, RandomPinIsNeverZero) {
    for (int i = 0; i < 5000; i++) {
        int pin = pairing_random_pin();
        ASSERT_GE(pin, 1);
        ASSERT_LE(pin, 9999);
    }
}

}  // namespace
}  // namespace airplay
