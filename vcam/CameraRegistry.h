#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/com/Guid.h"

// The camera's registry entries: the library's own key under the current
// user ("Software\Teskar\MorvaneSDK": "VacantImagePath", "FriendlyName"),
// stored in three views (64-bit, 32-bit, default) and read in that order,
// and the registration keys of the filter under the classes root.
//
// Threads: any thread; each call is one registry transaction per view.
namespace vcam {

inline constexpr const char* kSdkKey = "Software\\Teskar\\MorvaneSDK";
inline constexpr const char* kVacantImagePathValue = "VacantImagePath";
inline constexpr const char* kFriendlyNameValue = "FriendlyName";
inline constexpr const char* kSharedObjectModeValue = "SharedObjectMode";
inline constexpr const char* kFilterName = "Morvane";
inline constexpr const char* kPinName = "Morvane2Output";

inline constexpr platform::com::Guid kFilterClsid = platform::com::makeGuid(
    0xF0EC7409, 0xFF00, 0x45C4, 0xAB, 0xBF, 0xAD, 0xB1, 0x3F, 0xEE, 0x53, 0xC4);
inline constexpr platform::com::Guid kVideoInputCategory = platform::com::makeGuid(
    0x860BB310, 0x5D01, 0x11D0, 0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86);

// "CLSID\{filter}" and "CLSID\{category}\Instance\{filter}".
std::string filterClassKey();
std::string filterInstanceKey();

// Stores a string value of the library's key in the three views; 0 when at
// least one store succeeded, else the last failure's code.
std::uint32_t storeSdkString(const char* valueName, const std::string& text);
// The first view holding a non-empty string value.
std::optional<std::string> readSdkString(const char* valueName);

// Permission bits for the camera's shared objects when this process creates
// them: the DWORD "SharedObjectMode" of the library's key (for example
// 0660 to let a group's camera clients in), else 0600, private to the user.
// Only read and write bits count; the owner always keeps both.
std::uint32_t sharedObjectMode();

// Writes `name` into the filter's registration keys of the 64-bit and the
// 32-bit view; missing keys count as done. True when nothing failed.
bool updateRegisteredName(const std::string& name);

}  // namespace vcam
