#pragma once

#include <QString>

namespace shell {

// The start-up step that loads, registers and initialises the virtual camera
// library with the portrait placeholder picture. The camera binding provides
// the real implementation; the shell only calls through this interface.
// GUI thread.
class CameraLibraryStarter {
public:
    enum class Outcome { Started = 1, NotAvailable, Failed };

    virtual ~CameraLibraryStarter() = default;
    // placeholderImagePath: "verImg.bmp" beside the executable.
    virtual Outcome initVirtualCameraLibrary(const QString& placeholderImagePath) = 0;
};

}  // namespace shell
