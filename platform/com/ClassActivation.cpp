/*
 * Activates objects by class id: the registry gives a library path, a process-wide table keeps
 * that library loaded, and its exported entry point supplies the factory that builds the object.
 * Registration writes the same keys that lookup reads, so both sides must agree on key layout and
 * view. The table is shared between threads under one mutex, while the initialisation count is
 * separate for each thread.
 */
#include "platform/com/ClassActivation.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/base/Win32Error.h"
#include "platform/dl/DynamicLibrary.h"

namespace platform::com {

namespace {

std::mutex& serversMutex() {
    // Never deleted, so the mutex stays usable for code that runs during process exit.
    static auto* mutex = new std::mutex();
    return *mutex;
}

// Guarded by serversMutex(): loaded server libraries by path. Kept for the
// life of the process (only freeUnusedLibraries() unloads): objects of a
// server may still be in use while the process exits.
std::map<std::string, std::unique_ptr<DynamicLibrary>>& loadedServers() {
    static auto* servers = new std::map<std::string, std::unique_ptr<DynamicLibrary>>();
    return *servers;
}

thread_local int threadInitCount = 0;

std::string classKey(const Guid& clsid) {
    return "CLSID\\" + clsid.toString();
}

}  // namespace

std::string registeredServerPath(const Guid& clsid, RegistryView view) {
    const RegistryStore store = RegistryStore::fromEnvironment();
    const RegistryRead read =
        store.getValue(RegistryHive::ClassesRoot, view, classKey(clsid) + "\\InprocServer32", "");
    // A failed read and a number both count as no registration; getClassObject turns the empty
    // path into kClassNotRegistered.
    if (read.error != 0 || read.value.type == RegistryValueType::Dword) {
        return {};
    }
    return read.value.text;
}

HResult getClassObject(const Guid& clsid, const Guid& iid, void** out, RegistryView view) {
    if (out == nullptr) {
        return kPointer;
    }
    *out = nullptr;
    const std::string path = registeredServerPath(clsid, view);
    if (path.empty()) {
        return kClassNotRegistered;
    }
    DllGetClassObjectFn entry = nullptr;
    {
        // Held across lookup, load and insertion, so two threads asking for the same path do not
        // load it twice. It is released before `entry` runs, which lets a server activate another
        // class from there; the mutex is not recursive.
        std::lock_guard<std::mutex> lock(serversMutex());
        auto& servers = loadedServers();
        auto it = servers.find(path);
        if (it == servers.end()) {
            auto loaded = DynamicLibrary::load(path);
            if (!loaded.library) {
                // Nothing was inserted, so the next request for this path tries the load again.
                return hresultFromWin32(loaded.error);
            }
            it = servers.emplace(path, std::move(loaded.library)).first;
        }
        entry = it->second->function<DllGetClassObjectFn>("DllGetClassObject");
    }
    if (entry == nullptr) {
        return hresultFromWin32(win32::kProcNotFound);
    }
    return entry(&clsid, &iid, out);
}

HResult createInstance(const Guid& clsid, IUnknown* outer, const Guid& iid, void** out,
                       RegistryView view) {
    if (out == nullptr) {
        return kPointer;
    }
    *out = nullptr;
    ComPtr<IClassFactory> factory;
    HResult hr = getClassObject(clsid, kIidClassFactory, factory.putVoid(), view);
    if (failed(hr)) {
        return hr;
    }
    // The factory's reference is dropped on return; the caller keeps only the object's.
    return factory->createInstance(outer, iid, out);
}

void freeUnusedLibraries() {
    std::lock_guard<std::mutex> lock(serversMutex());
    auto& servers = loadedServers();
    for (auto it = servers.begin(); it != servers.end();) {
        auto canUnload = it->second->function<DllCanUnloadNowFn>("DllCanUnloadNow");
        // A library without the export is kept, since it cannot say whether its objects are gone.
        // The export runs under the lock, so it must not call back into getClassObject or
        // freeUnusedLibraries.
        if (canUnload != nullptr && canUnload() == kOk) {
            // Erasing invalidates the iterator, so the loop goes on from the one that erase
            // returns.
            it = servers.erase(it);
        } else {
            ++it;
        }
    }
}

HResult initializeThread() {
    // Tests the count before the increment: 0 gives kOk, 1 or more gives kFalse.
    return threadInitCount++ == 0 ? kOk : kFalse;
}

void uninitializeThread() {
    // A surplus call is ignored; a negative count would keep the next initializeThread from
    // returning kOk.
    if (threadInitCount > 0) {
        --threadInitCount;
    }
}

HResult registerInprocServer(const Guid& clsid, const std::string& name,
                             const std::string& libraryPath, const std::string& threadingModel,
                             RegistryView view) {
    const RegistryStore store = RegistryStore::fromEnvironment();
    const std::string key = classKey(clsid);
    // The writes stop at the first error, and values written before it stay in place.
    std::uint32_t error =
        store.setValue(RegistryHive::ClassesRoot, view, key, "", RegistryValue::string(name));
    if (error == 0) {
        error = store.setValue(RegistryHive::ClassesRoot, view, key + "\\InprocServer32", "",
                               RegistryValue::string(libraryPath));
    }
    if (error == 0) {
        error = store.setValue(RegistryHive::ClassesRoot, view, key + "\\InprocServer32",
                               "ThreadingModel", RegistryValue::string(threadingModel));
    }
    return hresultFromWin32(error);
}

HResult unregisterInprocServer(const Guid& clsid, RegistryView view) {
    const RegistryStore store = RegistryStore::fromEnvironment();
    const std::uint32_t error = store.deleteTree(RegistryHive::ClassesRoot, view, classKey(clsid));
    return error == win32::kFileNotFound ? kOk : hresultFromWin32(error);
}

}  // namespace platform::com
