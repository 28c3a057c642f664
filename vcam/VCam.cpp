#include "vcam/VCam.h"

#include <new>

#include "platform/dshow/Interfaces.h"
#include "vcam/CameraRegistry.h"
#include "vcam/CameraSections.h"
#include "vcam/VCamStream.h"

namespace vcam {

namespace com = platform::com;
namespace dshow = platform::dshow;

VCam::VCam(com::IUnknown* outer, com::HResult* hr)
    : SourceFilter(kFilterName, outer, kFilterClsid) {
    // Without shared memory the pin offers the default format and streams
    // black; that is not an error.
    CameraSections::readerSide().openReader();
    (void)hr;
}

com::IUnknown* VCam::createInstance(com::IUnknown* outer, com::HResult* hr) {
    if (hr == nullptr) {
        return nullptr;
    }
    if (outer != nullptr) {
        *hr = com::kNoAggregation;
        return nullptr;
    }
    *hr = com::kOk;
    auto* filter = new (std::nothrow) VCam(outer, hr);
    if (filter == nullptr) {
        *hr = com::kOutOfMemory;
        return nullptr;
    }
    // The pin adds itself to the filter's pin list (index 0).
    filter->stream_ = new (std::nothrow) VCamStream(hr, filter);
    if (filter->stream_ == nullptr) {
        *hr = com::kOutOfMemory;
        filter->release();
        return nullptr;
    }
    return static_cast<dshow::IBaseFilter*>(filter);
}

com::HResult VCam::nonDelegatingQueryInterface(const com::Guid& iid, void** out) {
    if (out == nullptr) {
        return com::kPointer;
    }
    if ((iid == dshow::kIidAmStreamConfig || iid == dshow::kIidKsPropertySet) &&
        stream_ != nullptr) {
        return stream_->queryInterface(iid, out);
    }
    return SourceFilter::nonDelegatingQueryInterface(iid, out);
}

}  // namespace vcam
