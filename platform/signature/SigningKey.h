#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Ed25519 keys and detached signatures of files.
//
// A signed file travels with a detached signature beside it: the file
// "<path>.sig" holds the 64 raw bytes of an Ed25519 signature (pure Ed25519,
// RFC 8032) over every byte of the file, as `openssl pkeyutl -sign -rawin`
// writes it. The public key that must have made it is a deployment setting,
// written as the standard base64 of its 32 raw bytes.
//
// Pure functions; callable from any thread.
namespace platform {

inline constexpr std::size_t kSigningKeyBytes = 32;
inline constexpr std::size_t kSignatureBytes = 64;
inline constexpr char kDetachedSignatureSuffix[] = ".sig";

using SigningPublicKey = std::array<std::uint8_t, kSigningKeyBytes>;
using Signature = std::array<std::uint8_t, kSignatureBytes>;

// The key from its base64 text (surrounding spaces and line ends ignored);
// nothing unless the text is canonical standard base64 of exactly 32 bytes.
std::optional<SigningPublicKey> parseSigningPublicKey(std::string_view base64);

// "<filePath>.sig".
std::string detachedSignaturePath(const std::string& filePath);

// True when `signature` is `key`'s Ed25519 signature over the `size` bytes
// at `data` (`data` may be null when `size` is 0).
bool verifyEd25519(const void* data, std::size_t size, const Signature& signature,
                   const SigningPublicKey& key);

}  // namespace platform
