/*
 * Answers both id questions without state: a linear scan of the vendor table and a range check
 * including both ends.
 */
#include "receivers/usbdriver/UsbDriverKind.h"

#include <algorithm>
#include <iterator>

namespace receivers {

bool isAndroidVendor(std::uint16_t vendorId) {
    return std::find(std::begin(kAndroidVendorIds), std::end(kAndroidVendorIds), vendorId) !=
           std::end(kAndroidVendorIds);
}

bool isAccessoryProduct(std::uint16_t productId) {
    return productId >= 0x2D00 && productId <= 0x2D05;
}

}  // namespace receivers
