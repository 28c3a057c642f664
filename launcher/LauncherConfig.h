#pragma once

#include <optional>
#include <string>

#include "platform/signature/SigningKey.h"

namespace launcher {

// The deployment configuration the desktop program reads too: the file named
// by OZRACAST_CONFIG when set and non-empty, else "ozracast.conf" in
// `programFolder` (the launcher sits beside the desktop program).
std::string configurationPath(const std::string& programFolder);

// The key installers must be signed with: [Update] installerSigningKey, the
// base64 of the raw 32-byte Ed25519 public key. Nothing when the file, the
// value or a valid key is missing (logged once): then no installer verifies.
std::optional<platform::SigningPublicKey> readInstallerSigningKey(const std::string& configPath);

}  // namespace launcher
