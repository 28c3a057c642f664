#pragma once

#include <cstdint>

// Status values of the port-driver framework and the drivers it hosts. The
// numbers are those of the kernel's status codes, which drivers and their
// tests compare against; they must not change.
namespace platform::portdriver {

using NtStatus = std::int32_t;

inline constexpr NtStatus ntStatus(std::uint32_t value) {
    return static_cast<NtStatus>(value);
}

inline constexpr NtStatus kStatusSuccess = ntStatus(0x00000000u);
inline constexpr NtStatus kStatusTimeout = ntStatus(0x00000102u);
inline constexpr NtStatus kStatusBufferOverflow = ntStatus(0x80000005u);
inline constexpr NtStatus kStatusDeviceBusy = ntStatus(0x80000011u);
inline constexpr NtStatus kStatusUnsuccessful = ntStatus(0xC0000001u);
inline constexpr NtStatus kStatusNotImplemented = ntStatus(0xC0000002u);
inline constexpr NtStatus kStatusInvalidParameter = ntStatus(0xC000000Du);
inline constexpr NtStatus kStatusInvalidDeviceRequest = ntStatus(0xC0000010u);
inline constexpr NtStatus kStatusInvalidViewSize = ntStatus(0xC000001Fu);
inline constexpr NtStatus kStatusBufferTooSmall = ntStatus(0xC0000023u);
inline constexpr NtStatus kStatusObjectNameNotFound = ntStatus(0xC0000034u);
inline constexpr NtStatus kStatusObjectNameCollision = ntStatus(0xC0000035u);
inline constexpr NtStatus kStatusDataOverrun = ntStatus(0xC000003Cu);
inline constexpr NtStatus kStatusDataLateError = ntStatus(0xC000003Eu);
inline constexpr NtStatus kStatusInsufficientResources = ntStatus(0xC000009Au);
inline constexpr NtStatus kStatusDeviceNotReady = ntStatus(0xC00000A3u);
inline constexpr NtStatus kStatusNotSupported = ntStatus(0xC00000BBu);
inline constexpr NtStatus kStatusInvalidDeviceState = ntStatus(0xC0000184u);
inline constexpr NtStatus kStatusNotFound = ntStatus(0xC0000225u);
inline constexpr NtStatus kStatusNoMatch = ntStatus(0xC0000272u);

// Success and informational values are not negative.
inline constexpr bool ntSuccess(NtStatus status) {
    return status >= 0;
}

}  // namespace platform::portdriver
