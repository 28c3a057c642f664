#pragma once

#include <QStringList>

namespace shell {

// What the single-instance server asks of the running program when a later
// launch hands its request over. Implemented by the main window. GUI thread.
class LaunchRequestTarget {
public:
    virtual ~LaunchRequestTarget() = default;
    // A shutdown has been requested (pending, running or complete).
    virtual bool shutdownRequested() const = 0;
    // Undoes a shutdown that is still pending; true when it did.
    virtual bool cancelPendingShutdown() = 0;
    // Brings the program's current top window to the front.
    virtual void trayShowNormal() = 0;
    // Opens the paths as local media.
    virtual void openMultipleFiles(const QStringList& filePaths) = 0;
};

}  // namespace shell
