#pragma once

// Where the virtual audio device and its endpoints are recorded in the
// registry store (platform/registry, local-machine hive, default view). The
// microphone library reads and renames the device here; the virtual audio
// driver's host registers the device node and its endpoints here and reads
// their friendly names back.
//
// Device nodes: "SYSTEM\CurrentControlSet\Enum\ROOT\<class>\<instance>",
// e.g. "SYSTEM\CurrentControlSet\Enum\ROOT\MEDIA\0000"; the device instance
// id is the path below "Enum" ("ROOT\MEDIA\0000"). String values:
//   "HardwareID"   the hardware ids, one per line ('\n' separated),
//   "FriendlyName" the name shown to users (may be absent),
//   "DeviceDesc"   the driver's description (used when FriendlyName is absent).
// Audio endpoints: kCaptureEndpointsKey or kRenderEndpointsKey followed by
// "\<endpoint id>", string values:
//   "DeviceInstanceId" the instance id of the device node it belongs to,
//   "FriendlyName"     the endpoint's name.
// Writing needs the right to change the machine hive (administrator).

#include <string_view>

namespace vmic::devicedb {

inline constexpr std::string_view kHardwareId = "ROOT\\TeskarAudioDriver";
inline constexpr std::string_view kEnumRootKey = "SYSTEM\\CurrentControlSet\\Enum\\ROOT";
inline constexpr std::string_view kEnumKeyPrefix = "SYSTEM\\CurrentControlSet\\Enum\\";
inline constexpr std::string_view kCaptureEndpointsKey =
    "SOFTWARE\\Teskar\\AudioEndpoints\\Capture";
inline constexpr std::string_view kRenderEndpointsKey = "SOFTWARE\\Teskar\\AudioEndpoints\\Render";
inline constexpr std::string_view kHardwareIdValue = "HardwareID";
inline constexpr std::string_view kFriendlyNameValue = "FriendlyName";
inline constexpr std::string_view kDeviceDescValue = "DeviceDesc";
inline constexpr std::string_view kDeviceInstanceIdValue = "DeviceInstanceId";

}  // namespace vmic::devicedb
