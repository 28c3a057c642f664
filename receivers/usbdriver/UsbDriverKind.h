#pragma once

#include <cstdint>

// Which driver a phone needs, by the mode it is in, and the vendors whose
// devices are Android phones.
namespace receivers {

enum class UsbDriverKind : int {
    None = -1,
    WinUsb = 1,       // an Android phone in its normal mode
    LibusbWin32 = 2,  // the iPhone's screen-capture device 05AC:12A8
    LibusbK = 3,      // an Android phone in accessory mode (18D1:2D00)
};

// The vendors whose phones the Android receiver handles (19 ids).
inline constexpr std::uint16_t kAndroidVendorIds[] = {
    0x043E, 0x04E8, 0x054C, 0x05C6, 0x0C44, 0x0E8D, 0x1004, 0x12D1, 0x17EF, 0x18D1,
    0x19D2, 0x22B8, 0x22D9, 0x2717, 0x2A45, 0x2A70, 0x2B5B, 0x2D95, 0x339B};

bool isAndroidVendor(std::uint16_t vendorId);

// The accessory-mode products of an Android phone (vendor 18D1): 2D00 to
// 2D05, by whether audio and USB debugging are on.
inline constexpr std::uint16_t kAccessoryVendorId = 0x18D1;
bool isAccessoryProduct(std::uint16_t productId);

}  // namespace receivers
