/*
 * Moves a filter between Stopped, Paused and Running and takes its pins through the change. run()
 * on a stopped filter goes through pause(), which calls active() on the connected pins, and stop()
 * calls inactive() on the pins. Both copy the pin list under stateLock_, work on the pins without
 * it, then take it again to publish the new state, so state() changes only after the pins have
 * followed.
 */
#include "platform/dshow/SourceFilter.h"

#include "platform/dshow/SourceStream.h"

namespace platform::dshow {

SourceFilter::SourceFilter(std::string name, IUnknown* /*outer*/, const com::Guid& clsid)
    : name_(std::move(name)), clsid_(clsid) {
    com::ServerLifetime::objectCreated();
}

SourceFilter::~SourceFilter() {
    // Streaming threads must be gone before the pins are.
    for (SourceStream* pin : pins_) {
        // Done for the whole list before the first delete: once a derived pin's destructor has
        // run, a loop still going would call fillBuffer() on an object that no longer has one.
        pin->inactive();
    }
    for (SourceStream* pin : pins_) {
        delete pin;
    }
    com::ServerLifetime::objectDestroyed();
}

HResult SourceFilter::queryInterface(const com::Guid& iid, void** out) {
    return nonDelegatingQueryInterface(iid, out);
}

HResult SourceFilter::nonDelegatingQueryInterface(const com::Guid& iid, void** out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    if (iid == com::kIidUnknown || iid == kIidBaseFilter) {
        addRef();
        *out = static_cast<IBaseFilter*>(this);
        return com::kOk;
    }
    *out = nullptr;
    return com::kNoInterface;
}

std::uint32_t SourceFilter::addRef() {
    return ++refs_;
}

std::uint32_t SourceFilter::release() {
    // Kept in a local, because refs_ is gone once the object is deleted.
    const std::uint32_t left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HResult SourceFilter::getClassId(com::Guid* out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    *out = clsid_;
    return com::kOk;
}

HResult SourceFilter::stop() {
    std::lock_guard<std::mutex> transition(transitionMutex_);
    std::vector<SourceStream*> pins;
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        if (state_ == FilterState::Stopped) {
            return com::kOk;
        }
        pins = pins_;
    }
    HResult result = com::kOk;
    for (SourceStream* pin : pins) {
        const HResult hr = pin->inactive();
        // Keeps the first failure but goes on, so that one failing pin does not leave the others
        // streaming.
        if (com::failed(hr) && com::succeeded(result)) {
            result = hr;
        }
    }
    std::lock_guard<std::mutex> lock(stateLock_);
    state_ = FilterState::Stopped;
    return result;
}

HResult SourceFilter::pause() {
    std::lock_guard<std::mutex> transition(transitionMutex_);
    std::vector<SourceStream*> pins;
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        // From Running only the state changes; the streaming threads carry on and active() is not
        // called again.
        if (state_ != FilterState::Stopped) {
            state_ = FilterState::Paused;
            return com::kOk;
        }
        pins = pins_;
    }
    for (SourceStream* pin : pins) {
        if (!pin->isConnected()) {
            continue;
        }
        const HResult hr = pin->active();
        if (com::failed(hr)) {
            // Undoes a partial start. If the second of three pins fails, the first is joined, the
            // other two have no thread and return kOk, and the state is still Stopped.
            for (SourceStream* other : pins) {
                other->inactive();
            }
            return hr;
        }
    }
    std::lock_guard<std::mutex> lock(stateLock_);
    state_ = FilterState::Paused;
    return com::kOk;
}

HResult SourceFilter::run(std::int64_t /*startTime*/) {
    if (state() == FilterState::Stopped) {
        if (const HResult hr = pause(); com::failed(hr)) {
            return hr;
        }
    }
    std::lock_guard<std::mutex> lock(stateLock_);
    state_ = FilterState::Running;
    return com::kOk;
}

HResult SourceFilter::getState(std::uint32_t /*timeoutMs*/, FilterState* out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    *out = state();
    return com::kOk;
}

FilterState SourceFilter::state() {
    std::lock_guard<std::mutex> lock(stateLock_);
    return state_;
}

int SourceFilter::pinCount() {
    std::lock_guard<std::mutex> lock(stateLock_);
    return static_cast<int>(pins_.size());
}

// On success the caller owns one reference, which counts on the filter because a pin forwards
// addRef().
HResult SourceFilter::pinAt(int index, IPin** out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    std::lock_guard<std::mutex> lock(stateLock_);
    if (index < 0 || index >= static_cast<int>(pins_.size())) {
        *out = nullptr;
        return com::kInvalidArg;
    }
    *out = pins_[static_cast<std::size_t>(index)];
    (*out)->addRef();
    return com::kOk;
}

void SourceFilter::addPin(SourceStream* pin) {
    std::lock_guard<std::mutex> lock(stateLock_);
    // No addRef() here: the pin's count is the filter's, so a reference kept by the filter would
    // stop it from ever reaching zero.
    pins_.push_back(pin);
}

}  // namespace platform::dshow
