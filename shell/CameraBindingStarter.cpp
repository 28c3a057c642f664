#include "shell/CameraBindingStarter.h"

#include <QDebug>

#include "media/camera/CameraLibraryBinding.h"

namespace shell {

CameraLibraryStarter::Outcome CameraBindingStarter::initVirtualCameraLibrary(
    const QString& placeholderImagePath) {
    // The binding installs the placeholder by its file name, which the
    // camera library resolves beside the program: the path given.
    const int code = media::initVirtualCameraLibrary();
    if (code == 0) {
        qInfo().noquote() << "[shell/camera] camera library started from"
                          << QString::fromStdString(media::boundCameraLibraryPath())
                          << "(placeholder" << placeholderImagePath + ")";
        return Outcome::Started;
    }
    if (media::boundCameraLibraryPath().empty()) {
        qWarning().noquote() << "[shell/camera] camera library not available, code" << code;
        return Outcome::NotAvailable;
    }
    qWarning().noquote() << "[shell/camera] camera library start failed, code" << code;
    return Outcome::Failed;
}

}  // namespace shell
