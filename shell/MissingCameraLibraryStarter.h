#pragma once

#include "shell/CameraLibraryStarter.h"

namespace shell {

// Used while the program is built without a camera binding: logs that none
// is present and reports NotAvailable.
class MissingCameraLibraryStarter final : public CameraLibraryStarter {
public:
    Outcome initVirtualCameraLibrary(const QString& placeholderImagePath) override;
};

}  // namespace shell
