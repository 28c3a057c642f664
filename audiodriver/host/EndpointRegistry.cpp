/*
 * Finds or creates the driver's device node in the machine hive of the registry store and ties two
 * fixed endpoints to it. A node is recognised by its hardware ids, not by its key name, and the
 * instance id derived from its path is the link stored in each endpoint key. Writing and reading
 * both start from that search and share the same endpoint table, so they agree on keys and order.
 * Nothing is cached between calls; each one reads the store afresh.
 */
#include "audiodriver/host/EndpointRegistry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "vmic/DeviceDatabase.h"

namespace audiodriver::host {

namespace {

using platform::RegistryHive;
using platform::RegistryValue;
using platform::RegistryView;
namespace db = vmic::devicedb;

constexpr std::string_view kDeviceClass = "MEDIA";
constexpr std::string_view kDeviceDescription = "Teskar Audio Driver";

// One row per endpoint. The subdevice text must equal the wave subdevice's name, and the id
// becomes the last part of the registry key, so changing it abandons the entries already recorded.
struct EndpointEntry {
    const char* subdevice;
    bool capture;
    const char* id;           // endpoint key below the capture or render key
    const char* defaultName;  // friendly name given at registration
};

// The order here is the order in which endpointNames reports, speaker first.
constexpr EndpointEntry kEndpoints[] = {
    {"WaveSpeaker", false, "{0.0.0.00000000}.{WaveSpeaker}", "Speakers"},
    {"WaveMicArray1", true, "{0.0.1.00000000}.{WaveMicArray1}", "Microphone Array"},
};

// The length test comes first because std::equal is given no end for the second range. The casts
// are needed because tolower is undefined for negative char values.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Takes a list with one id per line and compares whole entries, so an id that merely contains the
// driver's is no match. Spaces at both ends and a trailing carriage return are dropped: "A\r\n B"
// is compared as "A" and then "B". An empty list gives false.
bool listNamesDriver(std::string_view list) {
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        std::string_view id = list.substr(0, end);
        while (!id.empty() && (id.back() == '\r' || id.back() == ' ')) {
            id.remove_suffix(1);
        }
        while (!id.empty() && id.front() == ' ') {
            id.remove_prefix(1);
        }
        if (equalsNoCase(id, db::kHardwareId)) {
            return true;
        }
        // The last entry has no newline after it; without this exit, end + 1 would wrap to 0 and
        // the loop would never advance.
        if (end == std::string_view::npos) {
            break;
        }
        list.remove_prefix(end + 1);
    }
    return false;
}

std::string endpointKey(const EndpointEntry& e) {
    return std::string(e.capture ? db::kCaptureEndpointsKey : db::kRenderEndpointsKey) + "\\" +
           e.id;
}

}  // namespace

EndpointRegistry::EndpointRegistry(platform::RegistryStore store) : store_(std::move(store)) {
}

// Walks the two levels below the root, class and then instance, and stops at the first match in
// the order the store lists them. The outputs are written only when a node is found.
bool EndpointRegistry::findNode(std::string* keyPath, std::string* instanceId) const {
    const std::string root(db::kEnumRootKey);
    for (const auto& deviceClass :
         store_.subKeys(RegistryHive::LocalMachine, RegistryView::Default, root)) {
        const std::string classPath = root + "\\" + deviceClass;
        for (const auto& instance :
             store_.subKeys(RegistryHive::LocalMachine, RegistryView::Default, classPath)) {
            const std::string nodePath = classPath + "\\" + instance;
            const auto ids = store_.getValue(RegistryHive::LocalMachine, RegistryView::Default,
                                             nodePath, db::kHardwareIdValue);
            // A node whose ids cannot be read is passed over and the search goes on.
            if (ids.error == 0 && listNamesDriver(ids.value.text)) {
                *keyPath = nodePath;
                *instanceId = nodePath.substr(db::kEnumKeyPrefix.size());
                return true;
            }
        }
    }
    return false;
}

// Can be repeated: an existing node is reused, and only endpoint values that are absent or point
// to another node are written. The first store error ends the work, leaving earlier writes in
// place for a later call to build on.
std::uint32_t EndpointRegistry::registerDevice() const {
    std::string node;
    std::string instanceId;
    if (!findNode(&node, &instanceId)) {
        // The first free instance number of the class.
        const std::string classPath =
            std::string(db::kEnumRootKey) + "\\" + std::string(kDeviceClass);
        const auto taken =
            store_.subKeys(RegistryHive::LocalMachine, RegistryView::Default, classPath);
        // Takes the lowest unused four-digit number: with 0000 and 0001 present the new node is
        // 0002. Gaps left by removed nodes are filled again.
        for (int n = 0; n < 10000; ++n) {
            char number[8];
            std::snprintf(number, sizeof number, "%04d", n);
            if (std::none_of(taken.begin(), taken.end(),
                             [&](const std::string& t) { return equalsNoCase(t, number); })) {
                node = classPath + "\\" + number;
                break;
            }
        }
        if (node.empty()) {
            return 0;
        }
        // Cut in the same way as in findNode, so the id written to the endpoints now equals the
        // one that later searches compute.
        instanceId = node.substr(db::kEnumKeyPrefix.size());
        if (const std::uint32_t error =
                store_.setValue(RegistryHive::LocalMachine, RegistryView::Default, node,
                                db::kDeviceDescValue, RegistryValue::string(kDeviceDescription));
            error != 0) {
            return error;
        }
        // Written after the description because findNode goes by this value: the node is
        // recognised only once both are there.
        if (const std::uint32_t error =
                store_.setValue(RegistryHive::LocalMachine, RegistryView::Default, node,
                                db::kHardwareIdValue, RegistryValue::string(db::kHardwareId));
            error != 0) {
            return error;
        }
    }
    for (const EndpointEntry& e : kEndpoints) {
        const std::string key = endpointKey(e);
        const auto owner = store_.getValue(RegistryHive::LocalMachine, RegistryView::Default, key,
                                           db::kDeviceInstanceIdValue);
        // An endpoint left over from another instance is taken over by this node. When the link is
        // already right nothing is written, so a user without write access gets no error from this
        // step.
        if (owner.error != 0 || !equalsNoCase(owner.value.text, instanceId)) {
            if (const std::uint32_t error =
                    store_.setValue(RegistryHive::LocalMachine, RegistryView::Default, key,
                                    db::kDeviceInstanceIdValue, RegistryValue::string(instanceId));
                error != 0) {
                return error;
            }
        }
        const auto name = store_.getValue(RegistryHive::LocalMachine, RegistryView::Default, key,
                                          db::kFriendlyNameValue);
        // Tests only whether the value can be read, so a name given by the user survives, even an
        // empty one.
        if (name.error != 0) {
            if (const std::uint32_t error =
                    store_.setValue(RegistryHive::LocalMachine, RegistryView::Default, key,
                                    db::kFriendlyNameValue, RegistryValue::string(e.defaultName));
                error != 0) {
                return error;
            }
        }
    }
    return 0;
}

// Tries the friendly name first and then the description. An empty friendly name counts as none
// and falls through to the description.
std::string EndpointRegistry::deviceName() const {
    std::string node;
    std::string instanceId;
    if (!findNode(&node, &instanceId)) {
        return {};
    }
    for (std::string_view value : {db::kFriendlyNameValue, db::kDeviceDescValue}) {
        const auto read =
            store_.getValue(RegistryHive::LocalMachine, RegistryView::Default, node, value);
        if (read.error == 0 && !read.value.text.empty()) {
            return read.value.text;
        }
    }
    return {};
}

// Returns one entry for each row of the table even when no device node exists; what could not be
// read shows as an empty friendly name.
std::vector<EndpointName> EndpointRegistry::endpointNames() const {
    std::vector<EndpointName> names;
    std::string node;
    std::string instanceId;
    const bool found = findNode(&node, &instanceId);
    for (const EndpointEntry& e : kEndpoints) {
        EndpointName name{e.subdevice, e.capture, {}};
        if (found) {
            const std::string key = endpointKey(e);
            const auto owner = store_.getValue(RegistryHive::LocalMachine, RegistryView::Default,
                                               key, db::kDeviceInstanceIdValue);
            const auto friendly = store_.getValue(RegistryHive::LocalMachine, RegistryView::Default,
                                                  key, db::kFriendlyNameValue);
            // The name counts only if the endpoint belongs to the node found above; one linked to
            // another instance is reported without a name.
            if (owner.error == 0 && equalsNoCase(owner.value.text, instanceId) &&
                friendly.error == 0) {
                name.friendlyName = friendly.value.text;
            }
        }
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace audiodriver::host
