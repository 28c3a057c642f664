#pragma once

#include <string>

#include "platform/com/Unknown.h"
#include "platform/registry/RegistryStore.h"

// Creating objects by class id: the class's in-process server is found
// under the classes root ("CLSID\{id}\InprocServer32", default value = the
// library path), loaded once per process and asked for its class factory
// through its "DllGetClassObject" export.
//
// Threads: any thread; the table of loaded servers has its own lock.
namespace platform::com {

// Signatures of the exports every in-process server library provides.
extern "C" {
using DllGetClassObjectFn = HResult (*)(const Guid* clsid, const Guid* iid, void** out);
using DllCanUnloadNowFn = HResult (*)();
using DllRegisterServerFn = HResult (*)();
using DllUnregisterServerFn = HResult (*)();
using DllInstallFn = HResult (*)(std::int32_t install, const char16_t* commandLine);
}

// kClassNotRegistered when the class has no usable registration; the
// loader's failure as hresultFromWin32 when the library cannot be loaded or
// lacks the export.
HResult getClassObject(const Guid& clsid, const Guid& iid, void** out,
                       RegistryView view = RegistryView::Default);
HResult createInstance(const Guid& clsid, IUnknown* outer, const Guid& iid, void** out,
                       RegistryView view = RegistryView::Default);

// The registered server path of a class ("" when there is none).
std::string registeredServerPath(const Guid& clsid, RegistryView view = RegistryView::Default);

// Unloads every server library that reports it can be unloaded.
void freeUnusedLibraries();

// Per-thread initialisation count: kOk for the first call on a thread,
// kFalse for later ones; uninitialize() undoes one call.
HResult initializeThread();
void uninitializeThread();

// Writes "CLSID\{clsid}" (default value `name`) with its
// "InprocServer32" key (default value `libraryPath`, "ThreadingModel"
// `threadingModel`) under the classes root of `view`.
HResult registerInprocServer(const Guid& clsid, const std::string& name,
                             const std::string& libraryPath, const std::string& threadingModel,
                             RegistryView view);
// Removes "CLSID\{clsid}" with everything below it; a missing key counts
// as removed.
HResult unregisterInprocServer(const Guid& clsid, RegistryView view);

}  // namespace platform::com
