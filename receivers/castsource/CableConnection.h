#pragma once

#include <atomic>
#include <cstdint>

// Process-wide values of a cable connection attempt that the shell's USB
// device watching writes and the cable receivers read.
//
// Threads: atomics; the shell writes them on the GUI thread, the Android
// accessory's receive loop reads them on its own thread.
namespace receivers {

// Vendor and product id of the USB device the shell last handled (a listed
// phone found by the scan or an arrival); the Android accessory opens the
// phone by them. Initially the iPhone's 05AC:12A8.
extern std::atomic<int> activeUsbVendorId;
extern std::atomic<int> activeUsbProductId;

// The accessory may wait for its accessory-mode driver (set by the cast-state
// reset; cleared when the driver check times out, when the shell stops the
// accessory thread, and after each wait of the accessory).
extern std::atomic<bool> libusbKWaitEnabled;
// The driver check found the accessory-mode phone usable (set by the shell's
// driver check; cleared by every end of the accessory's receive loop and by
// the cast-state reset).
extern std::atomic<bool> libusbKDriverReady;

}  // namespace receivers
