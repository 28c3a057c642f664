#pragma once

#include <string>
#include <vector>

namespace platform::testing {

// An Ed25519 key pair made by the openssl tool (`openssl genpkey -algorithm
// ed25519`) in a folder of the test, and detached signatures made with it
// (`openssl pkeyutl -sign -rawin`), in the form that VerifiedFile reads.
class TestSigner {
public:
    // Makes the key pair "<folder>/signing-key.pem"; valid() tells whether
    // that worked.
    explicit TestSigner(const std::string& folder);

    bool valid() const { return !publicKeyBase64_.empty(); }
    // The public key as the configuration carries it.
    const std::string& publicKeyBase64() const { return publicKeyBase64_; }
    // The private key's PEM file (for signers outside this process).
    const std::string& keyPath() const { return keyPath_; }
    // Writes "<file>.sig"; false when the tool failed.
    bool sign(const std::string& file) const;

private:
    std::string keyPath_;
    std::string publicKeyBase64_;
};

// Runs `program` with `arguments` and waits for it (bounded); true when it
// exited with code 0.
bool runTool(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform::testing
