#pragma once

#include <cstdint>

// COM result codes: negative values are failures. Codes the callers of the
// camera library compare against keep their Windows numbers.
namespace platform::com {

using HResult = std::int32_t;

inline constexpr HResult kOk = 0;
inline constexpr HResult kFalse = 1;
inline constexpr HResult kNotImplemented = static_cast<HResult>(0x80004001u);
inline constexpr HResult kNoInterface = static_cast<HResult>(0x80004002u);
inline constexpr HResult kPointer = static_cast<HResult>(0x80004003u);
inline constexpr HResult kFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult kUnexpected = static_cast<HResult>(0x8000FFFFu);
inline constexpr HResult kAccessDenied = static_cast<HResult>(0x80070005u);
inline constexpr HResult kOutOfMemory = static_cast<HResult>(0x8007000Eu);
inline constexpr HResult kInvalidArg = static_cast<HResult>(0x80070057u);
inline constexpr HResult kNoAggregation = static_cast<HResult>(0x80040110u);
inline constexpr HResult kClassNotAvailable = static_cast<HResult>(0x80040111u);
inline constexpr HResult kClassNotRegistered = static_cast<HResult>(0x80040154u);
inline constexpr HResult kChangedMode = static_cast<HResult>(0x80010106u);

inline constexpr bool succeeded(HResult hr) {
    return hr >= 0;
}
inline constexpr bool failed(HResult hr) {
    return hr < 0;
}

// HRESULT_FROM_WIN32: 0 stays 0; other codes get facility 7 and the
// failure bit.
inline constexpr HResult hresultFromWin32(std::uint32_t code) {
    return code == 0 ? kOk : static_cast<HResult>((code & 0xFFFFu) | 0x80070000u);
}

}  // namespace platform::com
