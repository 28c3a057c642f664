#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/dshow/MediaType.h"
#include "platform/registry/RegistryStore.h"

// Registration of filters in a device category and the enumeration of a
// category's devices, through the registry store's classes root:
// "CLSID\{category}\Instance\{filter}" holds "FriendlyName" (the name
// clients list), "CLSID" (the filter's class id) and "Merit".
//
// Threads: any thread.
namespace platform::dshow {

inline constexpr com::Guid kCategoryVideoInputDevice =
    makeGuid(0x860BB310, 0x5D01, 0x11D0, 0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86);

struct RegisteredPin {
    std::string name;
    bool output = true;
    std::vector<std::pair<Guid, Guid>> mediaTypes;  // (major type, subtype)
};

struct FilterRegistration {
    std::uint32_t merit = 0;
    std::vector<RegisteredPin> pins;
};

struct DeviceInfo {
    std::string friendlyName;
    com::Guid clsid;
};

class FilterMapper {
public:
    explicit FilterMapper(RegistryView view = RegistryView::Default) : view_(view) {}

    com::HResult registerFilter(const com::Guid& clsid, const std::string& name,
                                const com::Guid& category,
                                const FilterRegistration& registration) const;
    // A missing entry counts as removed.
    com::HResult unregisterFilter(const com::Guid& category, const com::Guid& clsid) const;
    // Devices of the category with a readable class id, in key order.
    std::vector<DeviceInfo> devices(const com::Guid& category) const;

private:
    RegistryView view_;
};

}  // namespace platform::dshow
