// Published vectors for the primitives of the AirPlay library, and the
// behaviours its callers rely on (CTR keystream splitting, CBC restarts,
// GCM with a 16-byte IV cross-checked with python3-cryptography).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "airplay/crypto/AudioKeyDecoder.h"
#include "airplay/crypto/Crypto.h"
#include "airplay/tests/TestBytes.h"

namespace airplay {
namespace {

using test::hex;
using test::unhex;

const std::string kNistKey = "2b7e151628aed2a6abf7158809cf4f3c";
const std::string kNistPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

TEST(AirplayCrypto, NistCbcEncryptDecryptAndReset) {
    auto key = unhex(kNistKey);
    auto iv = unhex("000102030405060708090a0b0c0d0e0f");
    auto plain = unhex(kNistPlain);
    const std::string expected =
        "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
        "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";
    std::vector<uint8_t> out(plain.size());
    aes_ctx* enc = aes_init_cbc(key.data(), iv.data(), kAesEncrypt);
    aes_encrypt(enc, plain.data(), out.data(), plain.size());
    EXPECT_EQ(hex(out), expected);
    aes_destroy(enc);

    aes_ctx* dec = aes_init_cbc(key.data(), iv.data(), kAesDecrypt);
    auto cipher = unhex(expected);
    std::vector<uint8_t> first(32);
    std::vector<uint8_t> second(32);
    aes_decrypt(dec, cipher.data(), first.data(), 32);
    aes_reset(dec);
    aes_decrypt(dec, cipher.data(), second.data(), 32);
    EXPECT_EQ(first, second);
    EXPECT_EQ(hex(first), kNistPlain.substr(0, 64));
    aes_destroy(dec);
}

TEST(AirplayCrypto, NistCtrAndSplitKeystream) {
    auto key = unhex(kNistKey);
    auto counter = unhex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    auto plain = unhex(kNistPlain);
    std::vector<uint8_t> whole(64);
    aes_ctx* ctx = aes_init_ctr(key.data(), counter.data());
    aes_ctr_stream(ctx, plain.data(), whole.data(), 64);
    EXPECT_EQ(hex(whole),
              "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
              "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee");
    aes_reset(ctx);
    std::vector<uint8_t> split(64);
    aes_ctr_stream(ctx, plain.data(), split.data(), 20);
    EXPECT_EQ(aes_ctr_block_offset(ctx), 4);
    aes_ctr_stream(ctx, plain.data() + 20, split.data() + 20, 44);
    EXPECT_EQ(aes_ctr_block_offset(ctx), 0);
    EXPECT_EQ(split, whole);
    // Alignment skips the rest of a started keystream block.
    aes_reset(ctx);
    std::vector<uint8_t> part(16);
    aes_ctr_stream(ctx, plain.data(), part.data(), 5);
    aes_ctr_align_block(ctx);
    aes_ctr_stream(ctx, plain.data() + 16, part.data(), 16);
    EXPECT_EQ(hex(part), hex(whole).substr(32, 32));
    aes_destroy(ctx);
}

// Writes an Ed25519 private seed as the PEM key file the identity reads.
std::string writeSeedPem(const std::string& seedHex) {
    auto der = unhex("302e020100300506032b657004220420" + seedHex);
    std::vector<unsigned char> b64(4 * ((der.size() + 2) / 3) + 1);
    EVP_EncodeBlock(b64.data(), der.data(), static_cast<int>(der.size()));
    char path[] = "/tmp/ozra-ed25519-XXXXXX";
    int fd = mkstemp(path);
    std::string pem = "-----BEGIN PRIVATE KEY-----\n" +
                      std::string(reinterpret_cast<char*>(b64.data())) +
                      "\n-----END PRIVATE KEY-----\n";
    FILE* f = fdopen(fd, "w");
    fputs(pem.c_str(), f);
    fclose(f);
    return path;
}

TEST(AirplayCrypto, Rfc8032Ed25519Vectors) {
    struct Case {
        const char* seed;
        const char* publicKey;
        const char* message;
        const char* signature;
    } cases[] = {
        {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e3970"
         "1cf9b46bd25bf5f0595bbe24655141438e7a100b"},
        {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613"
         "d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
    };
    for (const Case& c : cases) {
        std::string path = writeSeedPem(c.seed);
        int newFile = -1;
        ed25519_key* key = ed25519_key_generate("device", path.c_str(), &newFile);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(newFile, 0) << "an existing key file is used, not replaced";
        uint8_t raw[32];
        ed25519_key_get_raw(key, raw);
        EXPECT_EQ(hex(raw, 32), c.publicKey);
        auto message = unhex(c.message);
        uint8_t signature[64];
        ed25519_sign(signature, message.data(), message.size(), key);
        EXPECT_EQ(hex(signature, 64), c.signature);
        ed25519_key* pub = ed25519_key_from_raw(raw);
        EXPECT_EQ(ed25519_verify(signature, 64, message.data(), message.size(), pub), 1);
        signature[10] ^= 1;
        EXPECT_EQ(ed25519_verify(signature, 64, message.data(), message.size(), pub), 0);
        ed25519_key_destroy(pub);
        ed25519_key_destroy(key);
        remove(path.c_str());
    }
}

TEST(AirplayCrypto, IdentityKeyFileIsCreatedPrivateAndReused) {
    char dir[] = "/tmp/ozra-identity-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/identity.pem";
    int newFile = 0;
    ed25519_key* first = ed25519_key_generate("dev", path.c_str(), &newFile);
    EXPECT_EQ(newFile, 1);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ed25519_key* second = ed25519_key_generate("dev", path.c_str(), &newFile);
    EXPECT_EQ(newFile, 0);
    uint8_t a[32];
    uint8_t b[32];
    ed25519_key_get_raw(first, a);
    ed25519_key_get_raw(second, b);
    EXPECT_EQ(hex(a, 32), hex(b, 32));
    // Two files never share a key: nothing is derived from the device id.
    std::string other = std::string(dir) + "/other.pem";
    ed25519_key* third = ed25519_key_generate("dev", other.c_str(), &newFile);
    ed25519_key_get_raw(third, b);
    EXPECT_NE(hex(a, 32), hex(b, 32));
    ed25519_key_destroy(first);
    ed25519_key_destroy(second);
    ed25519_key_destroy(third);
    remove(path.c_str());
    remove(other.c_str());
    rmdir(dir);
}

TEST(AirplayCrypto, Rfc7748X25519Agreement) {
    auto alicePrivate = unhex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    auto bobPublic = unhex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    x25519_key* alice = x25519_key_from_private_raw(alicePrivate.data());
    x25519_key* bob = x25519_key_from_raw(bobPublic.data());
    uint8_t raw[32];
    x25519_key_get_raw(alice, raw);
    EXPECT_EQ(hex(raw, 32), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    uint8_t secret[32];
    ASSERT_EQ(x25519_derive_secret(secret, alice, bob), 0);
    EXPECT_EQ(hex(secret, 32), "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
    // A low-order peer key (all zero) makes the agreement fail, not the process.
    uint8_t zero[32] = {};
    x25519_key* bad = x25519_key_from_raw(zero);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(x25519_derive_secret(secret, alice, bad), -1);
    x25519_key_destroy(bad);
    x25519_key_destroy(alice);
    x25519_key_destroy(bob);
}

TEST(AirplayCrypto, Sha512AndBase64) {
    sha_ctx* sha = sha_init();
    uint8_t digest[64];
    sha_update(sha, reinterpret_cast<const uint8_t*>("ab"), 2);
    sha_update(sha, reinterpret_cast<const uint8_t*>("c"), 1);
    sha_final(sha, digest);
    const std::string abc =
        "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a"
        "3feebbd454d4423643ce80e2a9ac94fa54ca49f";
    EXPECT_EQ(hex(digest, 64), abc);
    sha_reset(sha);
    sha_update(sha, reinterpret_cast<const uint8_t*>("abc"), 3);
    sha_final(sha, digest);
    EXPECT_EQ(hex(digest, 64), abc);
    sha_destroy(sha);

    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        char out[16];
        key_to_base64(reinterpret_cast<const uint8_t*>(c.in), strlen(c.in), out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
    uint8_t zeros[32] = {};
    char text[45];
    EXPECT_EQ(key_to_base64(zeros, 32, text, sizeof text), 44);
    EXPECT_EQ(std::string(text), std::string(43, 'A') + "=");
}

TEST(AirplayCrypto, GcmWith16ByteIvMatchesPythonCryptography) {
    auto key = unhex("000102030405060708090a0b0c0d0e0f");
    auto iv = unhex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
    auto plain = unhex("00112233445566778899aabbccddeeff0123456789abcdef0123456789abcdef");
    std::vector<uint8_t> cipher(32);
    uint8_t tag[16];
    ASSERT_EQ(gcm_encrypt(plain.data(), 32, cipher.data(), key.data(), iv.data(), tag), 32);
    std::string command = std::string(OZRA_AIRPLAY_PYTHON_FOR_CRYPTO) +
                          " -c \"from cryptography.hazmat.primitives.ciphers.aead import AESGCM;"
                          "print(AESGCM(bytes.fromhex('" +
                          hex(key) + "')).encrypt(bytes.fromhex('" + hex(iv) +
                          "'),bytes.fromhex('" + hex(plain) + "'),None).hex())\"";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    std::string python(line);
    python.erase(python.find_last_not_of("\n") + 1);
    EXPECT_EQ(python, hex(cipher) + hex(tag, 16));

    std::vector<uint8_t> back(32);
    EXPECT_EQ(gcm_decrypt(cipher.data(), 32, back.data(), key.data(), iv.data(), tag), 32);
    EXPECT_EQ(back, plain);
    tag[3] ^= 0x80;
    EXPECT_EQ(gcm_decrypt(cipher.data(), 32, back.data(), key.data(), iv.data(), tag), -1);
}

TEST(AirplayCrypto, TestEkeyRoundTripAndRefusals) {
    auto key = unhex("00112233445566778899aabbccddeeff");
    uint8_t ekey[kEkeyLength];
    test_ekey_encode(key.data(), ekey);
    uint8_t out[16];
    ASSERT_EQ(test_ekey_decode(nullptr, ekey, sizeof ekey, out), 0);
    EXPECT_EQ(hex(out, 16), hex(key));
    EXPECT_EQ(test_ekey_decode(nullptr, ekey, 71, out), -1);
    ekey[12] ^= 1;
    EXPECT_EQ(test_ekey_decode(nullptr, ekey, sizeof ekey, out), -1);
    ekey[12] ^= 1;
    ekey[0] = 'X';
    EXPECT_EQ(test_ekey_decode(nullptr, ekey, sizeof ekey, out), -1);
}

}  // namespace
}  // namespace airplay
