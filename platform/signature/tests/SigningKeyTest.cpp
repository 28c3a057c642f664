// Key texts and Ed25519 verification against the RFC 8032 test vectors.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/signature/SigningKey.h"

namespace {

using platform::Signature;
using platform::SigningPublicKey;

std::vector<std::uint8_t> fromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    // Takes two digits at a time, so "d75a" gives 0xd7 and 0x5a; a single digit left at the end is
    // ignored.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The hex text must not hold more bytes than the array, since the copy doesn't check; a shorter
// text leaves zeros at the end. 64 digits fill the 32 bytes of a key.
template <typename Array>
Array arrayFromHex(const std::string& hex) {
    const std::vector<std::uint8_t> bytes = fromHex(hex);
    Array out{};
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// RFC 8032, 7.1, tests 1 and 2.
const std::string kKey1 = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
// Made over the empty message, which is why the test below passes null and size 0 with it.
const std::string kSig1 =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9"
    "b46bd25bf5f0595bbe24655141438e7a100b";
const std::string kKey2 = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
// Made over the single byte 0x72.
const std::string kSig2 =
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f1"
    "1d8c387b2eaeb4302aeeb00d291612bb0c00";

// The refused texts fail at different steps of the parser. The unpadded text has 43 characters and
// the one with an inner space 45, so both fail the length check, while '!' fails in decoding.
// Ending in 'p' (41, binary 101001) instead of 'o' (40, binary 101000) changes just the two low
// bits that padding hides: the key bytes are the same, and only encoding them again shows the
// difference. Text ending in "==" fails there too, as 32 bytes encode with one '='.
TEST(SigningKeyTest, KeyTexts) {
    const SigningPublicKey key1 = arrayFromHex<SigningPublicKey>(kKey1);
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=", true},
        {"  11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=\r\n", true},
        {"11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo", false},    // unpadded
        {"11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURp=", false},   // bits hidden by padding
        {"11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHUR==", false},   // 31 bytes
        {"11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcH!Ro=", false},   // not base64
        {"11qYAYKxCrfVS/7TyWQHOg7hcvPa piMlrwIaaPcHURo=", false},  // inner space
        {"", false},
    };
    for (const Case& c : cases) {
        const std::optional<SigningPublicKey> key = platform::parseSigningPublicKey(c.text);
        EXPECT_EQ(key.has_value(), c.accepted) << "'" << c.text << "'";
        // Checking the key as well keeps a wrongly refused text from dereferencing an empty
        // optional; the expectation above has already reported it.
        if (key && c.accepted) {
            EXPECT_EQ(*key, key1);
        }
    }
}

TEST(SigningKeyTest, VerifiesRfc8032Vectors) {
    const SigningPublicKey key1 = arrayFromHex<SigningPublicKey>(kKey1);
    const SigningPublicKey key2 = arrayFromHex<SigningPublicKey>(kKey2);
    const Signature sig1 = arrayFromHex<Signature>(kSig1);
    const Signature sig2 = arrayFromHex<Signature>(kSig2);
    const std::uint8_t message2[] = {0x72};
    EXPECT_TRUE(platform::verifyEd25519(nullptr, 0, sig1, key1));
    EXPECT_TRUE(platform::verifyEd25519(message2, 1, sig2, key2));

    const std::uint8_t otherMessage[] = {0x73};
    Signature flipped = sig2;
    // One flipped bit is enough to make the signature wrong while its length stays right.
    flipped[10] ^= 0x01;
    EXPECT_FALSE(platform::verifyEd25519(otherMessage, 1, sig2, key2)) << "other bytes";
    EXPECT_FALSE(platform::verifyEd25519(message2, 1, flipped, key2)) << "damaged signature";
    EXPECT_FALSE(platform::verifyEd25519(message2, 1, sig2, key1)) << "other key";
}

TEST(SigningKeyTest, SignatureFileSitsBesideTheFile) {
    EXPECT_EQ(platform::detachedSignaturePath("/opt/app/newversion.exe"),
              "/opt/app/newversion.exe.sig");
}

}  // namespace
