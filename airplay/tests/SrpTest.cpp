// SRP-6a against the RFC 5054 appendix B vectors (1024-bit group, SHA-1,
// padded form), and the refusals of bad client values.

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "airplay/crypto/Srp.h"
#include "airplay/tests/TestBytes.h"

namespace airplay {
namespace {

using test::hex;
using test::unhex;

// The group is passed to the library as hex text: 256 digits, which is 1024 bits, together with
// the generator "2" and kSrpGroupCustom. The zero test below also turns it into bytes and sends it
// as a client value.
const char* const kN1024 =
    "EEAF0AB9ADB38DD69C33F80AFA8FC5E86072618775FF3C0B9EA2314C9C256576D674DF7496EA81D3383B4813D692"
    "C6E0E0D5D8E250B98BE48E495C1D6089DAD15DC7D7B46154D6B6CE8EF4AD69B15D4982559B297BCF1885C529F566"
    "660E57EC68EDBC3C05726CC02FD4CBF4976EAA9AFD5138FE8376435B9FC61D2FC0EB06E3";
const char* const kUser = "alice";
const char* const kPassword = "password123";
const std::string kSalt = "BEB25379D1A8581EB5A727673A2441EE";
const std::string kA =
    "61D5E490F6F1B79547B0704C436F523DD0E560F0C64115BB72557EC44352E8903211C04692272D8B2D1A5358A2CF"
    "1B6E0BFCF99F921530EC8E39356179EAE45E42BA92AEACED825171E1E8B9AF6D9C03E1327F44BE087EF06530E69F"
    "66615261EEF54073CA11CF5858F0EDFDFE15EFEAB349EF5D76988A3672FAC47B0769447B";
// The server's private value is fixed here, because B, u and S all depend on it and could not be
// compared with constants if it were random.
const std::string kb = "E487CB59D31AC550471E81F00F6928E01DDA08E974A004F49E61F5D105284D20";

std::string upper(std::string s) {
    for (char& c : s) {
        // hex() writes lower-case digits while the expected values are in upper case, so results
        // pass through here before they are compared.
        c = static_cast<char>(toupper(c));
    }
    return s;
}

TEST(AirplaySrp, Rfc5054AppendixBValues) {
    auto salt = unhex(kSalt);
    uint8_t* verifier = nullptr;
    size_t verifierLength = 0;
    srp_create_verifier_with_salt(
        kSrpSha1, kSrpGroupCustom, kUser, reinterpret_cast<const uint8_t*>(kPassword),
        strlen(kPassword), salt.data(), salt.size(), &verifier, &verifierLength, kN1024, "2");
    ASSERT_NE(verifier, nullptr);
    EXPECT_EQ(upper(hex(verifier, verifierLength)),
              "7E273DE8696FFC4F4E337D05B4B375BEB0DDE1569E8FA00A9886D8129BADA1F1822223CA1A605B530E"
              "379BA4729FDC59F105B4787E5186F5C671085A1447B52A48CF1970B4FB6F8400BBF4CEBFBB168152E0"
              "8AB5EA53D15C1AFF87B2B9DA6E04E058AD51CC72BFC9033B564E26480D78E955A5E29E7AB245DB2BE3"
              "15E2099AFB");
    auto A = unhex(kA);
    auto b = unhex(kb);
    uint8_t* B = nullptr;
    size_t BLength = 0;
    // This takes the verifier made above rather than a constant, so a wrong verifier would also
    // spoil B and S further down.
    srp_server_verifier* v = srp_server_verifier_create(
        kSrpSha1, kSrpGroupCustom, kUser, salt.data(), salt.size(), verifier, verifierLength,
        A.data(), A.size(), b.data(), b.size(), &B, &BLength, kN1024, "2", true);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(upper(hex(B, BLength)),
              "BD0C61512C692C0CB6D041FA01BB152D4916A1E77AF46AE105393011BAF38964DC46A0670DD125B95A"
              "981652236F99D9B681CBF87837EC996C6DA04453728610D0C6DDB58B318885D7D82C7F8DEB75CE7BD4"
              "FBAA37089E6F9C6059F388838E7A00030B331EB76840910440B1B27AAEAEEB4012B7D7665238A8E3FB"
              "004B117B58");
    // The intermediate values are compared one by one, so a failure shows which step went wrong: k
    // rests on the group alone, x on salt, user and password, u on A and B, and S on all of them.
    srp_debug_values values{};
    srp_debug_compute(kSrpSha1, kSrpGroupCustom, kUser, reinterpret_cast<const uint8_t*>(kPassword),
                      strlen(kPassword), salt.data(), salt.size(), v, kN1024, "2", true, &values);
    EXPECT_EQ(upper(hex(values.k, values.kLength)), "7556AA045AEF2CDD07ABAF0F665C3E818913186F");
    EXPECT_EQ(upper(hex(values.x, values.xLength)), "94B7555AABE9127CC58CCF4993DB6CF84D16C124");
    EXPECT_EQ(upper(hex(values.u, values.uLength)), "CE38B9593487DA98554ED47D70A7AE5F462EF019");
    EXPECT_EQ(upper(hex(values.S, values.SLength)),
              "B0DC82BABCF30674AE450C0287745E7990A3381F63B387AAF271A10D233861E359B48220F7C4693C9A"
              "E12B0A6F67809F0876E2D013800D6C41BB59B6D5979B5C00A172B4A2A5903A0BDCAF8A709585EB2AFA"
              "FA8F3499B200210DCC1F10EB33943CD67FC88A2F39A4BE5BEC4EC0A3212DC346D7E474B29EDE8A469F"
              "FECA686E5A");
    size_t keyLength = 0;
    srp_session_key(v, &keyLength);
    // The session key is two SHA-1 digests long, 2 * 20 = 40 bytes, not the length of S.
    EXPECT_EQ(keyLength, 40u);
    // An all-zero proof of SHA-1's 20 bytes stands for a client with the wrong password. The check
    // must give null and must leave the session unauthenticated.
    uint8_t wrong[20] = {};
    EXPECT_EQ(srp_check_client_proof(v, wrong), nullptr);
    EXPECT_FALSE(srp_authenticated(v));
    srp_server_verifier_free(v);
    // B and the verifier are plain heap buffers owned by the caller, and srp_server_verifier_free
    // does not release them.
    free(B);
    free(verifier);
}

TEST(AirplaySrp, ClientValueThatIsZeroModNIsRefused) {
    auto salt = unhex(kSalt);
    uint8_t verifier[4] = {1, 2, 3, 4};
    auto N = unhex(kN1024);
    uint8_t zero[1] = {0};
    // N and 0 are both 0 modulo N. With such an A the shared secret is 0 whatever the password, so
    // a client could finish the exchange without knowing it.
    for (const auto& A : {N, std::vector<uint8_t>(zero, zero + 1)}) {
        uint8_t* B = nullptr;
        // The length starts at 1 so that the check for 0 proves the refusal wrote it.
        size_t BLength = 1;
        srp_server_verifier* v = srp_server_verifier_create(
            kSrpSha1, kSrpGroupCustom, kUser, salt.data(), salt.size(), verifier, 4, A.data(),
            A.size(), nullptr, 0, &B, &BLength, kN1024, "2", true);
        EXPECT_EQ(v, nullptr);
        EXPECT_EQ(BLength, 0u);
    }
}

TEST(AirplaySrp, GroupPrimeAndSaltForms) {
    uint8_t* salt = nullptr;
    size_t saltLength = 0;
    uint8_t* verifier = nullptr;
    size_t verifierLength = 0;
    srp_create_verifier(kSrpSha1, kSrpGroup2048, "user", reinterpret_cast<const uint8_t*>("1234"),
                        4, &salt, &saltLength, &verifier, &verifierLength, nullptr, nullptr);
    ASSERT_NE(salt, nullptr);
    // Leading zero bytes are dropped, so a salt can come out shorter than 16 bytes. The lower
    // bound of 14 leaves room for two dropped bytes.
    EXPECT_LE(saltLength, 16u);
    EXPECT_GE(saltLength, 14u);
    EXPECT_NE(salt[0], 0) << "salt strings are minimal";
    // The verifier is a number below the 2048-bit prime, so it takes at most 256 bytes and fewer
    // when its top bytes are zero.
    EXPECT_LE(verifierLength, 256u);
    EXPECT_EQ(strlen(kSrpGroup2048Hex), 512u);
    free(salt);
    free(verifier);
}

}  // namespace
}  // namespace airplay
