/*
 * Stands in for a camera library that is not there: the call logs the placeholder path, starts
 * nothing, and returns NotAvailable.
 */
#include "shell/MissingCameraLibraryStarter.h"

#include <QDebug>

namespace shell {

CameraLibraryStarter::Outcome MissingCameraLibraryStarter::initVirtualCameraLibrary(
    const QString& placeholderImagePath) {
    qWarning().noquote() << "[shell/camera] InitVcam not called: no camera binding is present in "
                            "this build (placeholder"
                         << placeholderImagePath + ")";
    return Outcome::NotAvailable;
}

}  // namespace shell
