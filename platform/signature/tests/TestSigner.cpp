/*
 * Makes keys and signatures for tests by running the openssl command line tool, so the code under
 * test meets output it didn't produce itself. The constructor has the tool write a private key,
 * reads it back through the OpenSSL library and keeps the public half as base64. That text doubles
 * as the success mark: each early return leaves it empty, and sign() then refuses to run.
 */
#include "platform/signature/tests/TestSigner.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "platform/process/Process.h"

namespace platform::testing {

bool runTool(const std::string& program, const std::vector<std::string>& arguments) {
    SpawnOptions options;
    options.program = program;
    options.arguments = arguments;
    options.detached = false;
    Process tool = Process::spawn(options);
    // A tool still running after 60 seconds is ended and counts as failed, so it can't hang the
    // test run.
    if (!tool.valid() || tool.wait(std::chrono::seconds(60)) != ProcessWaitResult::Exited) {
        tool.terminate();
        return false;
    }
    return tool.exitCode() == 0;
}

TestSigner::TestSigner(const std::string& folder) : keyPath_(folder + "/signing-key.pem") {
    if (!runTool("/usr/bin/openssl", {"genpkey", "-algorithm", "ed25519", "-out", keyPath_})) {
        return;
    }
    FILE* file = std::fopen(keyPath_.c_str(), "re");
    if (file == nullptr) {
        return;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_PrivateKey(file, nullptr, nullptr, nullptr), &EVP_PKEY_free);
    std::fclose(file);
    unsigned char raw[32] = {};
    std::size_t length = sizeof(raw);
    // The length goes in as the buffer's size and comes back as the bytes written, which must be
    // exactly 32.
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), raw, &length) != 1 ||
        length != sizeof(raw)) {
        return;
    }
    unsigned char text[64] = {};
    // 32 bytes become 44 characters plus a terminating zero, which fits in 64; the returned length
    // leaves the zero out.
    const int textLength = EVP_EncodeBlock(text, raw, static_cast<int>(length));
    publicKeyBase64_.assign(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(textLength));
}

bool TestSigner::sign(const std::string& file) const {
    return valid() && runTool("/usr/bin/openssl", {"pkeyutl", "-sign", "-rawin", "-inkey", keyPath_,
                                                   "-in", file, "-out", file + ".sig"});
}

}  // namespace platform::testing
