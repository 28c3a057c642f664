/*
 * Runs SecretStore against a key file in a temporary folder that each test gets for itself,
 * checking results by error code and file modes with stat(). The key path starts out absent, so a
 * test must call protect() before there is a key file to inspect or loosen. Further stores on the
 * same path start without a cached key and depend on what the file holds by then.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/secret/SecretStore.h"

namespace {

using platform::SecretStore;

std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/ozra-secret-XXXXXX";
        // mkdtemp() writes the final name over the X's, so the template has to be a writable
        // array. The two folders below dir_ are left for the store to create.
        dir_ = ::mkdtemp(templ);
        keyPath_ = dir_ + "/nested/morvane/protected-store.key";
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string dir_;
    std::string keyPath_;
};

TEST_F(SecretStoreTest, RoundTripCreatesPrivateKeyFile) {
    SecretStore store(keyPath_);
    const std::string secret = "token-0123456789abcdef";
    SecretStore::Result blob = store.protect(bytesOf(secret), "UserInfo/token");
    ASSERT_TRUE(blob.ok()) << SecretStore::errorText(blob.error);
    EXPECT_EQ(blob.bytes[0], SecretStore::kBlobVersion);
    // For this 22-character secret the sum is 1 + 12 + 22 + 16 = 51 bytes; GCM adds no padding.
    EXPECT_EQ(blob.bytes.size(), 1 + 12 + secret.size() + 16);
    EXPECT_EQ(std::search(blob.bytes.begin(), blob.bytes.end(), secret.begin(), secret.end()),
              blob.bytes.end());

    struct stat st {};
    ASSERT_EQ(::stat(keyPath_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_EQ(::stat((dir_ + "/nested/morvane").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A second store on the same key file (next run) opens the blob.
    SecretStore again(keyPath_);
    SecretStore::Result plain = again.unprotect(blob.bytes, "UserInfo/token");
    ASSERT_TRUE(plain.ok()) << SecretStore::errorText(plain.error);
    EXPECT_EQ(std::string(plain.bytes.begin(), plain.bytes.end()), secret);

    // Two protections of one value differ (fresh nonce).
    SecretStore::Result blob2 = store.protect(bytesOf(secret), "UserInfo/token");
    EXPECT_NE(blob.bytes, blob2.bytes);
}

TEST_F(SecretStoreTest, RefusesAlteredBlobsAndWrongEntropy) {
    SecretStore store(keyPath_);
    SecretStore::Result blob = store.protect(bytesOf("stream key"), "entropy-a");
    ASSERT_TRUE(blob.ok());

    struct Case {
        const char* name;
        std::vector<uint8_t> blob;
        std::string entropy;
        SecretStore::Error expected;
    };
    std::vector<uint8_t> flipped = blob.bytes;
    // The 10-byte secret has its ciphertext at indexes 13 to 22, so this edit leaves version and
    // length valid and only authentication can notice it.
    flipped[15] ^= 0x01;
    std::vector<uint8_t> wrongVersion = blob.bytes;
    wrongVersion[0] = 2;
    // 20 bytes is less than the 29 that version, nonce and tag take even with an empty secret.
    std::vector<uint8_t> truncated(blob.bytes.begin(), blob.bytes.begin() + 20);
    const Case cases[] = {
        {"wrong entropy", blob.bytes, "entropy-b", SecretStore::Error::Tampered},
        {"flipped byte", flipped, "entropy-a", SecretStore::Error::Tampered},
        {"unknown version", wrongVersion, "entropy-a", SecretStore::Error::BadBlob},
        {"too short", truncated, "entropy-a", SecretStore::Error::BadBlob},
        {"empty", {}, "entropy-a", SecretStore::Error::BadBlob},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store.unprotect(c.blob, c.entropy).error, c.expected);
    }
}

TEST_F(SecretStoreTest, KeyFileProblemsAreReportedNotRepaired) {
    {
        SecretStore store(keyPath_);
        // Forty bytes of value 1 carry the right version and exceed the 29-byte minimum, so the
        // error stems from the absent key file, which unprotect() does not create.
        EXPECT_EQ(store.unprotect(std::vector<uint8_t>(40, 1), "e").error,
                  SecretStore::Error::KeyFileUnavailable);
        ASSERT_TRUE(store.protect(bytesOf("x"), "e").ok());
    }
    ASSERT_EQ(::chmod(keyPath_.c_str(), 0644), 0);
    SecretStore loose(keyPath_);
    EXPECT_EQ(loose.protect(bytesOf("x"), "e").error, SecretStore::Error::KeyFileInsecure);
    struct stat st {};
    ASSERT_EQ(::stat(keyPath_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    SecretStore relative("relative/key");
    EXPECT_EQ(relative.protect(bytesOf("x"), "e").error, SecretStore::Error::KeyFileUnavailable);
}

}  // namespace
