/*
 * Reads and writes the camera's settings and registered name through a store opened anew from the
 * environment on each call, so nothing is cached between calls. The library's own values are
 * written to every view and read from the first view with a usable one. The filter's registration
 * is only updated where its keys already exist.
 */
#include "vcam/CameraRegistry.h"

#include "platform/base/Win32Error.h"
#include "platform/registry/RegistryStore.h"

namespace vcam {

namespace {

using platform::RegistryHive;
using platform::RegistryStore;
using platform::RegistryValue;
using platform::RegistryValueType;
using platform::RegistryView;

// Reading follows this order, so the 64-bit view wins when the views disagree.
constexpr RegistryView kViews[] = {RegistryView::View64, RegistryView::View32,
                                   RegistryView::Default};

}  // namespace

std::string filterClassKey() {
    return "CLSID\\" + kFilterClsid.toString();
}

std::string filterInstanceKey() {
    return "CLSID\\" + kVideoInputCategory.toString() + "\\Instance\\" + kFilterClsid.toString();
}

std::uint32_t storeSdkString(const char* valueName, const std::string& text) {
    const RegistryStore store = RegistryStore::fromEnvironment();
    bool stored = false;
    std::uint32_t lastError = 0;
    // Goes on after a success as well as after a failure, so that the views stay alike where
    // possible.
    for (RegistryView view : kViews) {
        const std::uint32_t error = store.setValue(RegistryHive::CurrentUser, view, kSdkKey,
                                                   valueName, RegistryValue::string(text));
        if (error == 0) {
            stored = true;
        } else {
            lastError = error;
        }
    }
    if (stored) {
        return 0;
    }
    return lastError != 0 ? lastError : platform::win32::kAccessDenied;
}

std::optional<std::string> readSdkString(const char* valueName) {
    const RegistryStore store = RegistryStore::fromEnvironment();
    for (RegistryView view : kViews) {
        const auto read = store.getValue(RegistryHive::CurrentUser, view, kSdkKey, valueName);
        // An empty string or another type counts as absent, and the next view is tried.
        if (read.error == 0 && read.value.type == RegistryValueType::String &&
            !read.value.text.empty()) {
            return read.value.text;
        }
    }
    return std::nullopt;
}

std::uint32_t sharedObjectMode() {
    const RegistryStore store = RegistryStore::fromEnvironment();
    for (RegistryView view : kViews) {
        const auto read =
            store.getValue(RegistryHive::CurrentUser, view, kSdkKey, kSharedObjectModeValue);
        if (read.error == 0 && read.value.type == RegistryValueType::Dword) {
            // Drops execute and special bits and adds the owner's: 0777 gives 0666, and 0040 gives
            // 0640.
            return (read.value.number & 0666u) | 0600u;
        }
    }
    return 0600;
}

bool updateRegisteredName(const std::string& name) {
    const RegistryStore store = RegistryStore::fromEnvironment();
    struct Target {
        std::string key;
        const char* value;
    };
    const Target targets[] = {{filterClassKey(), ""},
                              {filterInstanceKey(), ""},
                              {filterInstanceKey(), kFriendlyNameValue}};
    bool ok = true;
    // The default view is left out here, unlike for the library's own key.
    for (RegistryView view : {RegistryView::View64, RegistryView::View32}) {
        for (const Target& target : targets) {
            const std::uint32_t error =
                store.setExistingKeyValue(RegistryHive::ClassesRoot, view, target.key, target.value,
                                          RegistryValue::string(name));
            // These codes count as nothing to update in that view; any other one makes the result
            // false, but the remaining targets are still written.
            if (error != 0 && error != platform::win32::kFileNotFound &&
                error != platform::win32::kPathNotFound &&
                error != platform::win32::kInvalidParameter) {
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace vcam
