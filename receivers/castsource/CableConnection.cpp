/*
 * Defines the cable connection globals; waiting starts out allowed, the driver as not ready.
 */
#include "receivers/castsource/CableConnection.h"

namespace receivers {

std::atomic<int> activeUsbVendorId{0x05AC};
std::atomic<int> activeUsbProductId{0x12A8};
std::atomic<bool> libusbKWaitEnabled{true};
std::atomic<bool> libusbKDriverReady{false};

}  // namespace receivers
