#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#include "platform/portdriver/Guid.h"
#include "platform/portdriver/NtStatus.h"
#include "platform/portdriver/PoolAllocator.h"

// The object model of drivers on this framework: every object is reference
// counted, answers interface queries through a non-delegating unknown and
// lives in a pool block with a tag that names its kind. The last release
// runs the destructor exactly once and frees the block with its own tag.
//
// Interfaces are abstract classes deriving from IUnknownLike with a static
// kIid; an object implements several by multiple inheritance and answers
// queries in nonDelegatingQueryInterface (a hit adds a reference; a miss
// nulls the result and returns kStatusInvalidParameter).
namespace platform::portdriver {

inline constexpr Guid kIidUnknown = guid("00000000-0000-0000-C000-000000000046");

class IUnknownLike {
public:
    static constexpr Guid kIid = kIidUnknown;
    virtual NtStatus queryInterface(const Guid& iid, void** out) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;

protected:
    ~IUnknownLike() = default;
};

class UnknownObject {
public:
    // Answers iid; on a hit adds a reference through nonDelegatingAddRef.
    virtual NtStatus nonDelegatingQueryInterface(const Guid& iid, void** out) = 0;
    std::uint32_t nonDelegatingAddRef();
    // At zero the count is set to 1 (so releases made by the destructor
    // itself cannot run it again) and the object is destroyed and freed.
    std::uint32_t nonDelegatingRelease();
    std::int32_t referenceCount() const { return references_.load(); }

    UnknownObject(const UnknownObject&) = delete;
    UnknownObject& operator=(const UnknownObject&) = delete;

    template <typename T, typename... Args>
    friend T* newPoolObject(PoolType type, std::uint32_t tag, Args&&... args);

protected:
    UnknownObject() = default;
    virtual ~UnknownObject() = default;

    // Hands out `iface` with a reference (helper for query answers).
    template <typename I>
    NtStatus answer(I* iface, void** out) {
        *out = iface;
        nonDelegatingAddRef();
        return kStatusSuccess;
    }
    static NtStatus miss(void** out) {
        *out = nullptr;
        return kStatusInvalidParameter;
    }

private:
    std::atomic<std::int32_t> references_{0};
    void* poolBlock_ = nullptr;
    std::uint32_t poolTag_ = 0;
};

// Constructs T in a zero-filled pool block; nullptr when out of memory. The
// object starts with no reference: take the first with nonDelegatingAddRef.
template <typename T, typename... Args>
T* newPoolObject(PoolType type, std::uint32_t tag, Args&&... args) {
    void* block = allocatePool(type, sizeof(T), tag);
    if (block == nullptr) {
        return nullptr;
    }
    T* object = new (block) T(std::forward<Args>(args)...);
    UnknownObject* base = object;
    base->poolBlock_ = block;
    base->poolTag_ = tag;
    return object;
}

// Interface query with the interface's own id.
template <typename I>
NtStatus queryAs(IUnknownLike* object, I** out) {
    void* result = nullptr;
    const NtStatus status =
        object == nullptr ? kStatusInvalidParameter : object->queryInterface(I::kIid, &result);
    *out = ntSuccess(status) ? static_cast<I*>(result) : nullptr;
    return ntSuccess(status) ? status : kStatusInvalidParameter;
}

// Releases and nulls a held interface pointer.
template <typename I>
void releaseAndClear(I*& pointer) {
    if (pointer != nullptr) {
        I* held = pointer;
        pointer = nullptr;
        held->release();
    }
}

}  // namespace platform::portdriver

// Forwards the three unknown methods of every interface of an object to its
// non-delegating unknown.
#define PORTDRIVER_FORWARD_UNKNOWN                                                           \
    ::platform::portdriver::NtStatus queryInterface(const ::platform::portdriver::Guid& iid, \
                                                    void** out) override {                   \
        return nonDelegatingQueryInterface(iid, out);                                        \
    }                                                                                        \
    std::uint32_t addRef() override {                                                        \
        return nonDelegatingAddRef();                                                        \
    }                                                                                        \
    std::uint32_t release() override {                                                       \
        return nonDelegatingRelease();                                                       \
    }
