#pragma once

#include "platform/dshow/SourceFilter.h"

// The camera filter camera clients create by its class id: a source filter
// with one output pin (VCamStream) that streams the frames the desktop
// program publishes into the camera shared memory.
//
// Threads: see SourceFilter; the stream configuration and pin property
// interfaces are answered by the pin.
namespace vcam {

class VCamStream;

class VCam final : public platform::dshow::SourceFilter {
public:
    // The class factory's creation function: a filter with one reference
    // held by the caller.
    static platform::com::IUnknown* createInstance(platform::com::IUnknown* outer,
                                                   platform::com::HResult* hr);

    platform::com::HResult nonDelegatingQueryInterface(const platform::com::Guid& iid,
                                                       void** out) override;

private:
    VCam(platform::com::IUnknown* outer, platform::com::HResult* hr);

    VCamStream* stream_ = nullptr;  // owned by the base's pin list
};

}  // namespace vcam
