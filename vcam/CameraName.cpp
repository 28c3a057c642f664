/*
 * Cleans the name, refuses an empty result, then stores it as UTF-8 and registers it, leaving the
 * returned code as the last error too.
 */
#include "vcam/CameraName.h"

#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "vcam/CameraRegistry.h"
#include "vcam/CameraWriter.h"
#include "vcam/TextArgument.h"

namespace vcam {

std::uint32_t setFriendlyName(const char16_t* name) {
    platform::setLastError(0);
    const std::u16string cleaned = cleanFriendlyName(name);
    if (cleaned.empty()) {
        platform::setLastError(code::kInvalidParameter);
        return code::kInvalidParameter;
    }
    const std::string text = platform::utf8FromUtf16(cleaned);
    const std::uint32_t stored = storeSdkString(kFriendlyNameValue, text);
    // Runs even when storing failed; the storing error then takes precedence in the result.
    const bool updated = updateRegisteredName(text);
    const std::uint32_t result = stored != 0 ? stored : (updated ? 0 : code::kNotReady);
    platform::setLastError(result);
    return result;
}

}  // namespace vcam
