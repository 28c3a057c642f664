/*
 * Fills in or checks a property request in place and reports the outcome as a status. In both
 * functions `valueSize` is input and output: it arrives as the caller's capacity and leaves as the
 * bytes written, the bytes needed, or 0 on refusal.
 */
#include "audiodriver/PropertyHelpers.h"

#include <cstring>

#include "platform/portdriver/KsTypes.h"

namespace audiodriver {

pd::NtStatus answerPropertyDescription(pd::PropertyRequest& request, std::uint32_t accessFlags,
                                       std::uint32_t valueType) {
    if (request.value == nullptr || request.valueSize < sizeof(std::uint32_t)) {
        request.valueSize = 0;
        return pd::kStatusBufferTooSmall;
    }
    if (request.valueSize < sizeof(pd::KsPropertyDescription)) {
        std::memcpy(request.value, &accessFlags, sizeof accessFlags);
        request.valueSize = sizeof(std::uint32_t);
        return pd::kStatusSuccess;
    }
    // Zero-initialised, so members not set below, including the type set when `valueType` is 0,
    // reach the caller as zeros.
    pd::KsPropertyDescription description{};
    description.accessFlags = accessFlags;
    description.descriptionSize = sizeof(pd::KsPropertyDescription);
    if (valueType != 0) {
        description.propTypeSet.set = pd::kKsPropTypeSetIdGeneral;
        description.propTypeSet.id = valueType;
    }
    std::memcpy(request.value, &description, sizeof description);
    request.valueSize = sizeof(pd::KsPropertyDescription);
    return pd::kStatusSuccess;
}

pd::NtStatus checkPropertyValue(pd::PropertyRequest& request, std::uint32_t valueBytes,
                                std::uint32_t instanceBytes) {
    // Tested before the pointers because a size query may come without a buffer. With `valueBytes`
    // 4, size 0 returns 4 and overflow, while size 2 returns 0 and too small.
    if (request.valueSize == 0) {
        request.valueSize = valueBytes;
        return pd::kStatusBufferOverflow;
    }
    if (request.valueSize < valueBytes || request.instanceSize < instanceBytes) {
        request.valueSize = 0;
        return pd::kStatusBufferTooSmall;
    }
    if (request.value == nullptr || (instanceBytes > 0 && request.instance == nullptr)) {
        request.valueSize = 0;
        return pd::kStatusUnsuccessful;
    }
    return pd::kStatusSuccess;
}

}  // namespace audiodriver
