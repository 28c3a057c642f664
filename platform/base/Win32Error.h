#pragma once

#include <cstdint>
#include <string>

// Result codes that components return to callers which expect the Windows
// error numbers (the camera library, the library bindings, the
// microphone library). The numbers are part of those interfaces and must not
// change.
namespace platform::win32 {

inline constexpr std::uint32_t kSuccess = 0;
inline constexpr std::uint32_t kFileNotFound = 2;
inline constexpr std::uint32_t kPathNotFound = 3;
inline constexpr std::uint32_t kAccessDenied = 5;
inline constexpr std::uint32_t kInvalidHandle = 6;
inline constexpr std::uint32_t kNotEnoughMemory = 8;
inline constexpr std::uint32_t kBadFormat = 11;
inline constexpr std::uint32_t kInvalidData = 13;
inline constexpr std::uint32_t kOutOfMemory = 14;
inline constexpr std::uint32_t kNotReady = 21;
inline constexpr std::uint32_t kGenFailure = 31;
inline constexpr std::uint32_t kSharingViolation = 32;
inline constexpr std::uint32_t kNotSupported = 50;
inline constexpr std::uint32_t kInvalidParameter = 87;
inline constexpr std::uint32_t kInsufficientBuffer = 122;
inline constexpr std::uint32_t kModNotFound = 126;
inline constexpr std::uint32_t kProcNotFound = 127;
inline constexpr std::uint32_t kBusy = 170;
inline constexpr std::uint32_t kAlreadyExists = 183;
inline constexpr std::uint32_t kBadExeFormat = 193;
inline constexpr std::uint32_t kWaitTimeout = 258;
inline constexpr std::uint32_t kNotOwner = 288;
inline constexpr std::uint32_t kPipeBusy = 231;
inline constexpr std::uint32_t kOperationAborted = 995;
inline constexpr std::uint32_t kDllInitFailed = 1114;
inline constexpr std::uint32_t kElevationRequired = 740;
inline constexpr std::uint32_t kCancelled = 1223;
inline constexpr std::uint32_t kTimeout = 1460;
inline constexpr std::uint32_t kCantResolveFilename = 1921;

// Results of a file-signature check (the trust verification's own codes).
inline constexpr std::uint32_t kTrustSubjectNotTrusted = 0x800B0004;
inline constexpr std::uint32_t kTrustNoSignature = 0x800B0100;
inline constexpr std::uint32_t kTrustBadDigest = 0x80096010;

// Maps an errno value to the closest code above (kGenFailure when none fits).
std::uint32_t fromErrno(int errnoValue);

// A short English sentence describing `code` (one of the codes above), or
// an empty string for a code this table does not know.
std::string errorText(std::uint32_t code);

}  // namespace platform::win32
