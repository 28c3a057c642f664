#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dshow/Interfaces.h"

// Base of a source filter: a reference-counted filter object that owns its
// output pins (SourceStream) and moves them through the states Stopped,
// Paused and Running. Leaving Stopped starts every connected pin's
// streaming thread; stopping ends them.
//
// Threads: the client's threads call the IBaseFilter methods; stateLock()
// guards the state and is taken by derived classes around their own state
// changes. It is never held while a streaming thread is joined or a pin
// negotiates a connection.
namespace platform::dshow {

class SourceStream;

class SourceFilter : public IBaseFilter {
public:
    // `outer` must be null (no aggregation); `clsid` is reported by
    // getClassId().
    SourceFilter(std::string name, IUnknown* outer, const com::Guid& clsid);
    SourceFilter(const SourceFilter&) = delete;
    SourceFilter& operator=(const SourceFilter&) = delete;

    // IUnknown
    HResult queryInterface(const com::Guid& iid, void** out) override;
    std::uint32_t addRef() override;
    std::uint32_t release() override;
    // The filter's own interface lookup; derived filters extend it.
    virtual HResult nonDelegatingQueryInterface(const com::Guid& iid, void** out);

    // IBaseFilter
    HResult getClassId(com::Guid* out) override;
    HResult stop() override;
    HResult pause() override;
    HResult run(std::int64_t startTime) override;
    HResult getState(std::uint32_t timeoutMs, FilterState* out) override;
    int pinCount() override;
    HResult pinAt(int index, IPin** out) override;

    FilterState state();
    std::mutex& stateLock() { return stateLock_; }
    // Called by the SourceStream constructor; the filter owns the pin.
    void addPin(SourceStream* pin);
    const std::string& name() const { return name_; }

protected:
    virtual ~SourceFilter();

private:
    const std::string name_;
    const com::Guid clsid_;
    std::atomic<std::uint32_t> refs_{1};

    std::mutex stateLock_;
    // Guarded by stateLock_:
    FilterState state_ = FilterState::Stopped;
    std::vector<SourceStream*> pins_;
    // Serialises the state changes themselves (they join threads, so they
    // run without stateLock_ held). Lock order: transitionMutex_ before
    // stateLock_.
    std::mutex transitionMutex_;
};

}  // namespace platform::dshow
