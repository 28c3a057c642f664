/*
 * Registers or unregisters the camera filter with COM, with the DirectShow filter mapper and in
 * the registry keys that the library writes itself. registerCameraFilter() finds the library's
 * path, initialises COM on the thread, runs the steps of one direction and gives COM back.
 * writeOwnKeys() is the last step of registering.
 */
#include "vcam/FilterRegistration.h"

#include <string>

#include "platform/base/LastError.h"
#include "platform/base/Win32Error.h"
#include "platform/com/ClassActivation.h"
#include "platform/dl/ModulePath.h"
#include "platform/dshow/FilterMapper.h"
#include "platform/registry/RegistryStore.h"
#include "vcam/CameraRegistry.h"

namespace vcam {

namespace com = platform::com;
namespace dshow = platform::dshow;
using platform::RegistryHive;
using platform::RegistryStore;
using platform::RegistryValue;
// Every key goes into the library's own view: a 32-bit build registers its
// path where 32-bit clients look, without overwriting the 64-bit one.
constexpr platform::RegistryView kView = platform::RegistryView::Default;

namespace {

// Writes the keys in table order and stops at the first failure; the entries before it stay
// written.
com::HResult writeOwnKeys(const std::string& libraryPath) {
    const RegistryStore store = RegistryStore::fromEnvironment();
    const std::string clsid = kFilterClsid.toString();
    struct Entry {
        std::string key;
        const char* name;
        std::string data;
    };
    // An empty name stands for the key's default value.
    const Entry entries[] = {
        {filterClassKey(), "", kFilterName},
        {filterClassKey() + "\\InprocServer32", "", libraryPath},
        {filterClassKey() + "\\InprocServer32", "ThreadingModel", "Both"},
        {filterInstanceKey(), "", kFilterName},
        {filterInstanceKey(), kFriendlyNameValue, kFilterName},
        {filterInstanceKey(), "CLSID", clsid},
    };
    for (const Entry& entry : entries) {
        const std::uint32_t error = store.setValue(RegistryHive::ClassesRoot, kView, entry.key,
                                                   entry.name, RegistryValue::string(entry.data));
        if (error != 0) {
            return com::hresultFromWin32(error);
        }
    }
    return com::kOk;
}

}  // namespace

com::HResult registerCameraFilter(bool doRegister) {
    // The function's own address identifies the module it lives in, so the path is that of this
    // library and not of the program that loaded it.
    const std::string libraryPath =
        platform::modulePathOf(reinterpret_cast<const void*>(&registerCameraFilter));
    if (libraryPath.empty()) {
        return com::hresultFromWin32(platform::win32::kModNotFound);
    }
    const com::HResult init = com::initializeThread();
    // kChangedMode means that the thread already runs COM in another threading mode. COM is usable
    // then, so the work goes on.
    if (com::failed(init) && init != com::kChangedMode) {
        return init;
    }
    com::HResult hr = com::kOk;
    const dshow::FilterMapper mapper(kView);
    if (doRegister) {
        // Each step runs only if the one before succeeded, so hr carries the first failure.
        hr = com::registerInprocServer(kFilterClsid, kFilterName, libraryPath, "Both", kView);
        if (com::succeeded(hr)) {
            dshow::FilterRegistration registration;
            registration.merit = 0x600000;
            // The filter is listed with a single pin, which offers NV12 first and YUY2 second.
            registration.pins.push_back({kPinName,
                                         true,
                                         {{dshow::kMediaTypeVideo, dshow::kSubtypeNv12},
                                          {dshow::kMediaTypeVideo, dshow::kSubtypeYuy2}}});
            hr =
                mapper.registerFilter(kFilterClsid, kFilterName, kVideoInputCategory, registration);
        }
        if (com::succeeded(hr)) {
            hr = writeOwnKeys(libraryPath);
        }
    } else {
        const RegistryStore store = RegistryStore::fromEnvironment();
        // The results of the two deletions do not enter hr, so keys that are already gone do not
        // fail the call; the outcome comes from the mapper and the class removal.
        store.deleteTree(RegistryHive::ClassesRoot, kView, filterInstanceKey());
        store.deleteTree(RegistryHive::ClassesRoot, kView, filterClassKey());
        hr = mapper.unregisterFilter(kVideoInputCategory, kFilterClsid);
        if (com::succeeded(hr)) {
            hr = com::unregisterInprocServer(kFilterClsid, kView);
        }
    }
    com::freeUnusedLibraries();
    // kFalse also counts as an initialisation and needs its counterpart. After kChangedMode
    // nothing was added, and an uninitialise here would take away the caller's own.
    if (init == com::kOk || init == com::kFalse) {
        com::uninitializeThread();
    }
    return hr;
}

}  // namespace vcam
