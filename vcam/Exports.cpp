// The exported functions of libMorvane.so. Everything else in the library
// is hidden. No exception crosses these functions: the code below them
// reports failures as result codes.
//
// Data path: the desktop program calls the frame exports (CameraWriter),
// which scale each frame to the output size into a staging buffer and copy
// it into both slots of the camera shared memory under the frame sequence
// lock, then set the new-frame event. In every camera client the filter
// (VCam, created by class id through DllGetClassObject) has one pin
// (VCamStream) whose streaming thread paces itself to the negotiated rate,
// waits up to 15 ms for a newer frame and converts it (or the vacant image)
// straight into the client's sample. There is no queue: the shared memory
// holds only the newest frame, and a slow client simply repeats or skips.
// Threads: any caller thread for the exports (one process-wide writer
// mutex); one streaming thread per running filter in a client.
#include <cstdint>

#include "platform/base/LastError.h"
#include "platform/com/ClassFactory.h"
#include "vcam/CameraName.h"
#include "vcam/CameraRegistry.h"
#include "vcam/CameraSections.h"
#include "vcam/CameraWriter.h"
#include "vcam/FilePlayback.h"
#include "vcam/FilterRegistration.h"
#include "vcam/VCam.h"
#include "vcam/VacantImage.h"

#define MORVANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace com = platform::com;

const com::FactoryTemplate kTemplates[] = {
    {vcam::kFilterName, vcam::kFilterClsid, &vcam::VCam::createInstance}};

// Library unload (or process end): the writer's view and handles go, and
// the reader's too when no filter object is left that could still read.
__attribute__((destructor)) void onLibraryUnload() {
    vcam::closeWriter();
    if (com::ServerLifetime::canUnload()) {
        vcam::CameraSections::readerSide().close();
    }
}

}  // namespace

MORVANE_EXPORT std::uint32_t InitVcam() {
    return vcam::initVcam();
}

MORVANE_EXPORT std::uint32_t SetOutputFormat(std::int32_t width, std::int32_t height,
                                             std::int32_t nv12First) {
    return vcam::setOutputFormat(width, height, nv12First);
}

MORVANE_EXPORT std::uint32_t SendFrameNV12(const std::uint8_t* data, std::int32_t width,
                                           std::int32_t height, std::int32_t stride) {
    return vcam::sendFrameNv12(data, width, height, stride);
}

MORVANE_EXPORT std::uint32_t SendFrameYUY2(const std::uint8_t* data, std::int32_t width,
                                           std::int32_t height, std::int32_t stride) {
    return vcam::sendFrameYuy2(data, width, height, stride);
}

MORVANE_EXPORT void setVcamOn(std::int32_t on) {
    vcam::setCameraOn(on);
}

MORVANE_EXPORT void SetMirrorEnabled(std::int32_t enabled) {
    vcam::setMirrorEnabled(enabled);
}

MORVANE_EXPORT void SetFlipEnabled(std::int32_t enabled) {
    vcam::setFlipEnabled(enabled);
}

MORVANE_EXPORT void SetRotateRightDegree(std::int32_t step) {
    vcam::setRotateRightDegree(step);
}

MORVANE_EXPORT std::uint32_t SetVacantImg(const char16_t* path) {
    return vcam::setVacantImg(path);
}

MORVANE_EXPORT std::uint32_t SetFriendlyName(const char16_t* name) {
    return vcam::setFriendlyName(name);
}

MORVANE_EXPORT std::uint32_t getMultiMediaToCamera(const char16_t* path) {
    return vcam::getMultiMediaToCamera(path);
}

MORVANE_EXPORT std::uint32_t getImageToCamera(const char16_t* path) {
    return vcam::getImageToCamera(path);
}

// The calling thread's last error as this library left it (the library
// keeps its own per-thread value; the four exports without a result report
// only here).
MORVANE_EXPORT std::uint32_t MorvaneGetLastError() {
    return platform::lastError();
}

MORVANE_EXPORT com::HResult DllRegisterServer() {
    return vcam::registerCameraFilter(true);
}

MORVANE_EXPORT com::HResult DllUnregisterServer() {
    return vcam::registerCameraFilter(false);
}

// The command line is not examined: install registers, otherwise it
// unregisters, exactly as the two exports above.
MORVANE_EXPORT com::HResult DllInstall(std::int32_t install, const char16_t* /*commandLine*/) {
    return vcam::registerCameraFilter(install != 0);
}

MORVANE_EXPORT com::HResult DllGetClassObject(const com::Guid* clsid, const com::Guid* iid,
                                              void** out) {
    if (clsid == nullptr || iid == nullptr) {
        return com::kPointer;
    }
    return com::getClassObjectFromTemplates(kTemplates, 1, *clsid, *iid, out);
}

MORVANE_EXPORT com::HResult DllCanUnloadNow() {
    return com::canUnloadServerNow();
}
