/*
 * Keeps the list of a category's devices in the registry store, one key per filter under the
 * category's Instance folder. registerFilter() writes the values that devices() later reads back,
 * and unregisterFilter() removes the whole key. The object holds nothing but the registry view,
 * and each call obtains its own store, so the methods share data only through the registry.
 */
#include "platform/dshow/FilterMapper.h"

#include "platform/base/Win32Error.h"

namespace platform::dshow {

namespace {

std::string instanceFolder(const com::Guid& category) {
    return "CLSID\\" + category.toString() + "\\Instance";
}

}  // namespace

// Each write runs only if the one before it succeeded, and the first error code is what the caller
// gets back. Values written before that point stay in place.
com::HResult FilterMapper::registerFilter(const com::Guid& clsid, const std::string& name,
                                          const com::Guid& category,
                                          const FilterRegistration& registration) const {
    const RegistryStore store = RegistryStore::fromEnvironment();
    const std::string key = instanceFolder(category) + "\\" + clsid.toString();
    std::uint32_t error = store.setValue(RegistryHive::ClassesRoot, view_, key, "FriendlyName",
                                         RegistryValue::string(name));
    if (error == 0) {
        error = store.setValue(RegistryHive::ClassesRoot, view_, key, "CLSID",
                               RegistryValue::string(clsid.toString()));
    }
    if (error == 0) {
        error = store.setValue(RegistryHive::ClassesRoot, view_, key, "Merit",
                               RegistryValue::dword(registration.merit));
    }
    // The pins' media types, as "major/sub" pairs, for clients that filter
    // devices by type.
    for (std::size_t p = 0; error == 0 && p < registration.pins.size(); ++p) {
        const RegisteredPin& pin = registration.pins[p];
        std::string types;
        // Two types give "major/sub;major/sub"; a pin without types gets an empty string.
        for (const auto& [major, sub] : pin.mediaTypes) {
            types += (types.empty() ? "" : ";") + major.toString() + "/" + sub.toString();
        }
        // Pins are keyed by their position in the registration, so the first is stored under
        // Pins\0 and the second under Pins\1.
        const std::string pinKey = key + "\\Pins\\" + std::to_string(p);
        error = store.setValue(RegistryHive::ClassesRoot, view_, pinKey, "Name",
                               RegistryValue::string(pin.name));
        if (error == 0) {
            error = store.setValue(RegistryHive::ClassesRoot, view_, pinKey, "MediaTypes",
                                   RegistryValue::string(types));
        }
        if (error == 0) {
            error = store.setValue(RegistryHive::ClassesRoot, view_, pinKey, "Output",
                                   RegistryValue::dword(pin.output ? 1 : 0));
        }
    }
    return com::hresultFromWin32(error);
}

// The category comes first here but third in registerFilter(). Both ids are Guids, so the compiler
// does not notice a swap.
com::HResult FilterMapper::unregisterFilter(const com::Guid& category,
                                            const com::Guid& clsid) const {
    const RegistryStore store = RegistryStore::fromEnvironment();
    // The tree is deleted as a whole because the Pins keys lie below the filter's key.
    const std::uint32_t error = store.deleteTree(
        RegistryHive::ClassesRoot, view_, instanceFolder(category) + "\\" + clsid.toString());
    return error == win32::kFileNotFound ? com::kOk : com::hresultFromWin32(error);
}

std::vector<DeviceInfo> FilterMapper::devices(const com::Guid& category) const {
    const RegistryStore store = RegistryStore::fromEnvironment();
    const std::string folder = instanceFolder(category);
    std::vector<DeviceInfo> out;
    // The child's key name only builds the path; the class id returned to the caller comes from
    // the CLSID value.
    for (const std::string& child : store.subKeys(RegistryHive::ClassesRoot, view_, folder)) {
        const std::string key = folder + "\\" + child;
        const RegistryRead name =
            store.getValue(RegistryHive::ClassesRoot, view_, key, "FriendlyName");
        const RegistryRead clsidText =
            store.getValue(RegistryHive::ClassesRoot, view_, key, "CLSID");
        // An entry without a readable, well-formed class id is passed over, and the rest are still
        // listed.
        if (clsidText.error != 0) {
            continue;
        }
        const auto clsid = com::Guid::parse(clsidText.value.text);
        if (!clsid) {
            continue;
        }
        // A missing name does not hide the device; it is listed with an empty one.
        out.push_back({name.error == 0 ? name.value.text : std::string(), *clsid});
    }
    return out;
}

}  // namespace platform::dshow
