/*
 * Locates the audio device by its hardware id in the registry and reads or changes its display
 * name. Both public methods go through findNode, which yields the node's key path for the name
 * values and the instance id that ties endpoints to the device. writeName updates the node first
 * and then the matching capture and render endpoints. Nothing is cached, so each call searches
 * again.
 */
#include "vmic/naming/DeviceNaming.h"

#include <algorithm>
#include <cctype>
#include <cwchar>
#include <string_view>

#include "platform/base/TextCodec.h"
#include "platform/base/Win32Error.h"
#include "vmic/DeviceDatabase.h"

namespace vmic {

namespace {

using platform::RegistryHive;
using platform::RegistryView;

// The size check must come first, because std::equal reads b without knowing its end. The casts
// matter too: std::tolower is undefined for negative char values.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return std::string(text);
}

// Passes the access-denied code on as the project's own constant and converts the rest. Only
// writeName uses it; read errors go straight to fromWin32.
HResult storeError(std::uint32_t code) {
    if (code == platform::win32::kAccessDenied) {
        return kAccessDenied;
    }
    return fromWin32(code);
}

// Needs a capacity of at least 1, which readName checks beforehand. With capacity 4, "Micro"
// becomes "Mic" plus the terminator.
void copyTruncated(const std::string& utf8, wchar_t* buffer, int capacity) {
    const std::wstring wide = platform::wideFromUtf8(utf8);
    const std::size_t count = std::min(wide.size(), static_cast<std::size_t>(capacity - 1));
    std::wmemcpy(buffer, wide.data(), count);
    buffer[count] = L'\0';
}

}  // namespace

// Walks classes and their instances and stops at the first node that lists the hardware id. Both
// outputs are set only on success.
HResult DeviceNaming::findNode(std::string& keyPath, std::string& instanceId) const {
    const std::string root(devicedb::kEnumRootKey);
    for (const auto& deviceClass :
         store_.subKeys(RegistryHive::LocalMachine, RegistryView::Default, root)) {
        const std::string classPath = root + "\\" + deviceClass;
        for (const auto& instance :
             store_.subKeys(RegistryHive::LocalMachine, RegistryView::Default, classPath)) {
            const std::string nodePath = classPath + "\\" + instance;
            const auto ids = store_.getValue(RegistryHive::LocalMachine, RegistryView::Default,
                                             nodePath, devicedb::kHardwareIdValue);
            // A node without a readable id value is passed over, so it does not end the search.
            if (ids.error != 0) {
                continue;
            }
            std::string_view list = ids.value.text;
            // The ids form one text separated by newlines. The last entry may lack one: substr
            // then takes the rest and the loop ends after comparing it.
            while (!list.empty()) {
                const std::size_t end = list.find('\n');
                const std::string id = trimmed(list.substr(0, end));
                if (equalsNoCase(id, devicedb::kHardwareId)) {
                    keyPath = nodePath;
                    // Without the prefix, the path has the form in which endpoints record their
                    // owner, which writeName relies on.
                    instanceId = nodePath.substr(devicedb::kEnumKeyPrefix.size());
                    return kOk;
                }
                if (end == std::string_view::npos) {
                    break;
                }
                list.remove_prefix(end + 1);
            }
        }
    }
    return kNotFound;
}

HResult DeviceNaming::readName(wchar_t* buffer, int capacity) const {
    if (buffer == nullptr || capacity <= 0) {
        return kInvalidArg;
    }
    // Cleared before the lookup, so a caller that ignores the error still finds an empty string.
    buffer[0] = L'\0';
    std::string node;
    std::string instanceId;
    if (const HResult found = findNode(node, instanceId); found != kOk) {
        return found;
    }
    const auto friendly = store_.getValue(RegistryHive::LocalMachine, RegistryView::Default, node,
                                          devicedb::kFriendlyNameValue);
    // A missing friendly name, or one that is not a string, falls through to the device
    // description.
    if (friendly.error == 0 && friendly.value.type == platform::RegistryValueType::String) {
        copyTruncated(friendly.value.text, buffer, capacity);
        return kOk;
    }
    const auto desc = store_.getValue(RegistryHive::LocalMachine, RegistryView::Default, node,
                                      devicedb::kDeviceDescValue);
    if (desc.error != 0) {
        return fromWin32(desc.error);
    }
    copyTruncated(desc.value.text, buffer, capacity);
    return kOk;
}

HResult DeviceNaming::writeName(const wchar_t* name) const {
    if (name == nullptr || name[0] == L'\0') {
        return kInvalidArg;
    }
    std::string node;
    std::string instanceId;
    if (const HResult found = findNode(node, instanceId); found != kOk) {
        return found;
    }
    const std::string utf8 = platform::utf8FromWide(name);
    const std::uint32_t written = store_.setExistingKeyValue(
        RegistryHive::LocalMachine, RegistryView::Default, node, devicedb::kFriendlyNameValue,
        platform::RegistryValue::string(utf8));
    // If the node cannot be renamed, the call ends before any endpoint is touched.
    if (written != 0) {
        return storeError(written);
    }
    // The endpoints follow; a failure there still leaves the rename done.
    for (const std::string_view flowKey :
         {devicedb::kCaptureEndpointsKey, devicedb::kRenderEndpointsKey}) {
        const std::string flowPath(flowKey);
        for (const auto& endpoint :
             store_.subKeys(RegistryHive::LocalMachine, RegistryView::Default, flowPath)) {
            const std::string endpointPath = flowPath + "\\" + endpoint;
            const auto owner = store_.getValue(RegistryHive::LocalMachine, RegistryView::Default,
                                               endpointPath, devicedb::kDeviceInstanceIdValue);
            // Endpoints of other devices share these keys, so only those whose recorded instance
            // id matches, ignoring case, get the new name.
            if (owner.error == 0 && owner.value.type == platform::RegistryValueType::String &&
                equalsNoCase(owner.value.text, instanceId)) {
                store_.setExistingKeyValue(RegistryHive::LocalMachine, RegistryView::Default,
                                           endpointPath, devicedb::kFriendlyNameValue,
                                           platform::RegistryValue::string(utf8));
            }
        }
    }
    return kOk;
}

}  // namespace vmic
