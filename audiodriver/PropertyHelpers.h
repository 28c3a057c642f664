#pragma once

#include <cstdint>

#include "platform/portdriver/FilterDescriptor.h"
#include "platform/portdriver/NtStatus.h"

// Answers shared by the property handlers of the topology and wave filters.
namespace audiodriver {

namespace pd = platform::portdriver;

// Basic support: a KSPROPERTY_DESCRIPTION (40 bytes or more), only the
// access flags (4..39 bytes), or kStatusBufferTooSmall (below 4).
// `valueType` 0 with a null set means "no value type".
pd::NtStatus answerPropertyDescription(pd::PropertyRequest& request, std::uint32_t accessFlags,
                                       std::uint32_t valueType);

// The value check: size 0 asks for the size (overflow), too small a value or
// instance is refused, a missing buffer fails. Success means the request
// carries `valueBytes` of value and `instanceBytes` of instance.
pd::NtStatus checkPropertyValue(pd::PropertyRequest& request, std::uint32_t valueBytes,
                                std::uint32_t instanceBytes);

}  // namespace audiodriver
