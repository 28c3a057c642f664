#pragma once

#include <cstdint>

#include "vmic/MorvaneMicApi.h"

// HRESULT values of the microphone library. They reach the desktop program
// through morvaneMicGetLastError and keep their numbers.
namespace vmic {

using HResult = std::int32_t;

inline constexpr HResult kOk = 0;
inline constexpr HResult kInvalidArg = MicHrInvalidArg;
inline constexpr HResult kNotReady = MicHrNotReady;
inline constexpr HResult kNotFound = MicHrNotFound;
inline constexpr HResult kAccessDenied = MicHrAccessDenied;
inline constexpr HResult kBusy = MicHrBusy;
inline constexpr HResult kTimeout = MicHrTimeout;
inline constexpr HResult kNotSupported = MicHrNotSupported;
inline constexpr HResult kUnsupportedFormat = MicHrUnsupportedFormat;
inline constexpr HResult kUnexpected = MicHrUnexpected;
inline constexpr HResult kFail = MicHrFail;
inline constexpr HResult kOutOfMemory = MicHrOutOfMemory;
// A thread could not be created (ERROR_NOT_ENOUGH_MEMORY as HRESULT).
inline constexpr HResult kThreadFailed = static_cast<HResult>(0x80070008u);
// The device went away (AUDCLNT_E_DEVICE_INVALIDATED).
inline constexpr HResult kDeviceInvalidated = static_cast<HResult>(0x88890004u);
// A render buffer request does not fit now (AUDCLNT_E_BUFFER_TOO_LARGE,
// AUDCLNT_E_BUFFER_OPERATION_PENDING).
inline constexpr HResult kBufferTooLarge = static_cast<HResult>(0x88890006u);
inline constexpr HResult kBufferPending = static_cast<HResult>(0x8889000Bu);

// HRESULT_FROM_WIN32.
inline constexpr HResult fromWin32(std::uint32_t code) {
    return code == 0 ? 0 : static_cast<HResult>(0x80070000u | (code & 0xFFFFu));
}

}  // namespace vmic
