#pragma once

#include "shell/CameraLibraryStarter.h"

namespace shell {

// The start-up step through the camera library binding: loads and registers
// libMorvane.so beside the program, calls InitVcam and installs the portrait
// placeholder. NotAvailable when the library could not be bound (missing or
// unusable file), Failed when a later step failed. The program's default;
// tests give their own starter.
//
// Threads: GUI thread (the binding serialises itself).
class CameraBindingStarter final : public CameraLibraryStarter {
public:
    Outcome initVirtualCameraLibrary(const QString& placeholderImagePath) override;
};

}  // namespace shell
