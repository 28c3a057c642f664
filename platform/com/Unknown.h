#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

// Reference-counted objects with interface lookup, the way in-process
// servers (the camera filter) and their clients talk across a shared
// library boundary. Both sides are built by the same compiler, so the
// interfaces are plain abstract classes.
namespace platform::com {

inline constexpr Guid kIidUnknown =
    makeGuid(0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
inline constexpr Guid kIidClassFactory =
    makeGuid(0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

class IUnknown {
public:
    // On success `*out` holds an added reference; on failure it is null and
    // the result kNoInterface (kPointer for a null `out`).
    virtual HResult queryInterface(const Guid& iid, void** out) = 0;
    virtual std::uint32_t addRef() = 0;
    // Drops a reference; the object deletes itself at zero.
    virtual std::uint32_t release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HResult createInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
    virtual HResult lockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// Owning pointer to an interface: releases on destruction.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller already holds.
    explicit ComPtr(T* adopted) : p_(adopted) {}
    ComPtr(const ComPtr& other) : p_(other.p_) {
        if (p_ != nullptr) {
            p_->addRef();
        }
    }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComPtr() { reset(); }

    void reset() {
        if (T* p = std::exchange(p_, nullptr); p != nullptr) {
            p->release();
        }
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For out-parameters: releases what is held and hands out the slot.
    T** put() {
        reset();
        return &p_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    // Queries `source` for U.
    template <typename U>
    static ComPtr<T> query(U* source, const Guid& iid) {
        ComPtr<T> out;
        if (source != nullptr) {
            source->queryInterface(iid, out.putVoid());
        }
        return out;
    }

private:
    T* p_ = nullptr;
};

// Process-wide count of live objects and server locks of one in-process
// server library (what its "can unload now" export reports).
class ServerLifetime {
public:
    static void objectCreated() { count().fetch_add(1); }
    static void objectDestroyed() { count().fetch_sub(1); }
    static bool canUnload() { return count().load() == 0; }

private:
    static std::atomic<long>& count() {
        static std::atomic<long> value{0};
        return value;
    }
};

}  // namespace platform::com
