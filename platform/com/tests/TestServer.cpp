// An in-process server with one class, for the activation and registration
// tests.
#include <string>

#include "platform/com/ClassActivation.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/tests/TestInterfaces.h"
#include "platform/dl/ModulePath.h"

namespace {

using namespace platform::com;

// Each instance keeps its own value and reference count. It reports to ServerLifetime on
// construction and destruction, and deletes itself when the last reference goes, so it must live
// on the heap.
class Counter final : public comtest::ICounter {
public:
    Counter() { ServerLifetime::objectCreated(); }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    HResult queryInterface(const Guid& iid, void** out) override {
        if (out == nullptr) {
            return kPointer;
        }
        // Both identifiers yield the same pointer, and the reference is added before the caller
        // receives it.
        if (iid == kIidUnknown || iid == comtest::kIidCounter) {
            addRef();
            *out = static_cast<comtest::ICounter*>(this);
            return kOk;
        }
        *out = nullptr;
        return kNoInterface;
    }
    std::uint32_t addRef() override { return ++refs_; }
    std::uint32_t release() override {
        // Kept in a local because refs_ no longer exists after delete this.
        const std::uint32_t left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    int next() override { return ++value_; }

private:
    ~Counter() { ServerLifetime::objectDestroyed(); }
    // Starts at 1: the creator already holds a reference, so a release() with no addRef() before
    // it destroys the object.
    std::atomic<std::uint32_t> refs_{1};
    int value_ = 0;
};

IUnknown* createCounter(IUnknown*, HResult* hr) {
    *hr = kOk;
    return new Counter();
}

const FactoryTemplate kTemplates[] = {{"Counter", comtest::kClsidCounter, &createCounter}};

}  // namespace

#define SERVER_EXPORT extern "C" __attribute__((visibility("default")))

SERVER_EXPORT HResult DllGetClassObject(const Guid* clsid, const Guid* iid, void** out) {
    if (clsid == nullptr || iid == nullptr) {
        return kPointer;
    }
    // The 1 is the number of rows in kTemplates; a row added there needs it raised.
    return getClassObjectFromTemplates(kTemplates, 1, *clsid, *iid, out);
}

SERVER_EXPORT HResult DllCanUnloadNow() {
    return canUnloadServerNow();
}

SERVER_EXPORT HResult DllRegisterServer() {
    // createCounter lies inside this library, so its address leads to the library's own file
    // rather than the host program's.
    const std::string path = platform::modulePathOf(reinterpret_cast<const void*>(&createCounter));
    return registerInprocServer(comtest::kClsidCounter, "Counter", path, "Both",
                                platform::RegistryView::Default);
}

SERVER_EXPORT HResult DllUnregisterServer() {
    return unregisterInprocServer(comtest::kClsidCounter, platform::RegistryView::Default);
}

SERVER_EXPORT HResult DllInstall(std::int32_t install, const char16_t*) {
    // Any nonzero value registers; the text argument is ignored.
    return install != 0 ? DllRegisterServer() : DllUnregisterServer();
}
