/*
 * Turns the configured key text into raw key bytes and checks Ed25519 signatures with OpenSSL.
 * Parsing trims the text, decodes it, encodes the result again to compare, and has OpenSSL build a
 * key from it; verification builds that key handle afresh. No state outlives a call, and smart
 * pointers free OpenSSL's objects on each return path.
 */
#include "platform/signature/SigningKey.h"

#include <algorithm>
#include <memory>

#include <openssl/evp.h>

namespace platform {
namespace {

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

Pkey ed25519Key(const SigningPublicKey& key) {
    return Pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<SigningPublicKey> parseSigningPublicKey(std::string_view base64) {
    while (!base64.empty() && isSpace(base64.front())) {
        base64.remove_prefix(1);
    }
    while (!base64.empty() && isSpace(base64.back())) {
        base64.remove_suffix(1);
    }
    // 32 bytes are 44 characters of padded base64.
    constexpr std::size_t kTextLength = (kSigningKeyBytes + 2) / 3 * 4;
    if (base64.size() != kTextLength) {
        return std::nullopt;
    }
    unsigned char decoded[kTextLength] = {};
    const int decodedLength =
        EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(base64.data()),
                        static_cast<int>(base64.size()));
    // Padding still counts in the returned length: 44 characters give 44 / 4 * 3 = 33, not 32, so
    // the test is for too few bytes. Invalid characters give -1 and fail here too.
    if (decodedLength < static_cast<int>(kSigningKeyBytes)) {
        return std::nullopt;
    }
    SigningPublicKey key{};
    std::copy(decoded, decoded + kSigningKeyBytes, key.begin());
    // EVP_DecodeBlock accepts more than the canonical text (it ignores what
    // padding hides); the key is only taken when it encodes back the same.
    unsigned char encoded[kTextLength + 1] = {};
    // Writes 44 characters and a terminating zero, hence the extra byte in the buffer.
    EVP_EncodeBlock(encoded, key.data(), static_cast<int>(key.size()));
    if (base64 != std::string_view(reinterpret_cast<const char*>(encoded), kTextLength)) {
        return std::nullopt;
    }
    if (!ed25519Key(key)) {
        return std::nullopt;
    }
    return key;
}

std::string detachedSignaturePath(const std::string& filePath) {
    return filePath + kDetachedSignatureSuffix;
}

bool verifyEd25519(const void* data, std::size_t size, const Signature& signature,
                   const SigningPublicKey& key) {
    Pkey pkey = ed25519Key(key);
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    if (!pkey || !ctx) {
        return false;
    }
    static const unsigned char kNothing = 0;
    // Gives OpenSSL a valid pointer for an empty message even when data is null.
    const auto* bytes = size == 0 ? &kNothing : static_cast<const unsigned char*>(data);
    // Ed25519 takes no separate digest, so that argument is null and the message goes in whole
    // with one call. Comparing with 1 matters because an error may be negative, which would count
    // as true.
    return EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
           EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), bytes, size) == 1;
}

}  // namespace platform
