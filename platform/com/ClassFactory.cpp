/*
 * Serves class factories from a table: a request is matched by class id, a small reference-counted
 * factory is made for that entry, and the factory calls the entry's create function for each
 * object. Live factories and server locks both raise the ServerLifetime count, and
 * canUnloadServerNow answers kOk only while that count is zero.
 */
#include "platform/com/ClassFactory.h"

#include <new>

namespace platform::com {

namespace {

class TemplateClassFactory final : public IClassFactory {
public:
    explicit TemplateClassFactory(const FactoryTemplate& entry) : entry_(entry) {
        ServerLifetime::objectCreated();
    }
    TemplateClassFactory(const TemplateClassFactory&) = delete;
    TemplateClassFactory& operator=(const TemplateClassFactory&) = delete;

    HResult queryInterface(const Guid& iid, void** out) override {
        if (out == nullptr) {
            return kPointer;
        }
        if (iid == kIidUnknown || iid == kIidClassFactory) {
            addRef();
            *out = static_cast<IClassFactory*>(this);
            return kOk;
        }
        *out = nullptr;
        return kNoInterface;
    }
    std::uint32_t addRef() override { return ++refs_; }
    std::uint32_t release() override {
        // Kept in a local because refs_ must not be read once the object has deleted itself.
        const std::uint32_t left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HResult createInstance(IUnknown* outer, const Guid& iid, void** out) override {
        if (out == nullptr) {
            return kPointer;
        }
        *out = nullptr;
        if (outer != nullptr) {
            return kNoAggregation;
        }
        HResult hr = kOk;
        IUnknown* object = entry_.create(nullptr, &hr);
        if (object == nullptr) {
            // A null object with a success code must not be reported as success, so it becomes
            // kOutOfMemory.
            return failed(hr) ? hr : kOutOfMemory;
        }
        if (failed(hr)) {
            object->release();
            return hr;
        }
        // On success the object's count goes 1, 2, 1: the query adds the caller's reference and
        // release drops the one from creation. If the interface is missing, release takes it to
        // zero.
        hr = object->queryInterface(iid, out);
        object->release();
        return hr;
    }

    HResult lockServer(bool lock) override {
        if (lock) {
            ServerLifetime::objectCreated();
        } else {
            ServerLifetime::objectDestroyed();
        }
        return kOk;
    }

private:
    // Private, so outside code has to go through release(). Balances the count taken in the
    // constructor.
    ~TemplateClassFactory() { ServerLifetime::objectDestroyed(); }

    // Refers to the table's own entry, so the table must outlive each factory.
    const FactoryTemplate& entry_;
    std::atomic<std::uint32_t> refs_{1};
};

}  // namespace

HResult getClassObjectFromTemplates(const FactoryTemplate* templates, std::size_t count,
                                    const Guid& clsid, const Guid& iid, void** out) {
    if (out == nullptr) {
        return kPointer;
    }
    *out = nullptr;
    if (iid != kIidUnknown && iid != kIidClassFactory) {
        return kNoInterface;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // An entry without a create function is passed over as if it were not listed.
        if (templates[i].clsid == clsid && templates[i].create != nullptr) {
            auto* factory = new (std::nothrow) TemplateClassFactory(templates[i]);
            if (factory == nullptr) {
                return kOutOfMemory;
            }
            const HResult hr = factory->queryInterface(iid, out);
            factory->release();
            return hr;
        }
    }
    return kClassNotAvailable;
}

HResult canUnloadServerNow() {
    return ServerLifetime::canUnload() ? kOk : kFalse;
}

}  // namespace platform::com
