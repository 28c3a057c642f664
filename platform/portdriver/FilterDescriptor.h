#pragma once

#include <cstdint>

#include "platform/portdriver/Guid.h"
#include "platform/portdriver/KsTypes.h"
#include "platform/portdriver/NtStatus.h"

// Static descriptions of a miniport's filter (pins, nodes, connections,
// property items), which the ports publish to the audio engine, and the
// property request that the ports hand to a property item's handler.
namespace platform::portdriver {

class IUnknownLike;

inline constexpr std::uint32_t kFilterNode = 0xFFFFFFFFu;  // KSFILTER_NODE

struct PropertyRequest {
    IUnknownLike* majorTarget = nullptr;  // the miniport
    IUnknownLike* minorTarget = nullptr;  // the stream, for pin properties
    std::uint32_t node = kFilterNode;
    Guid set;
    std::uint32_t id = 0;
    std::uint32_t verb = 0;  // kKsPropertyType* bits
    std::uint32_t instanceSize = 0;
    void* instance = nullptr;     // data after the property (and node) header
    std::uint32_t valueSize = 0;  // in: buffer bytes; out: bytes produced or needed
    void* value = nullptr;
};

using PropertyHandler = NtStatus (*)(PropertyRequest& request);

struct PropertyItem {
    Guid set;
    std::uint32_t id;
    std::uint32_t flags;  // kKsPropertyType* the item supports
    PropertyHandler handler;
};

struct AutomationTable {
    const PropertyItem* properties = nullptr;
    std::uint32_t propertyCount = 0;
};

enum class DataFlow : std::uint32_t { In = 1, Out = 2 };
enum class Communication : std::uint32_t { None = 0, Sink = 1 };

struct PinDescriptor {
    std::uint32_t maxGlobalInstances = 0;
    std::uint32_t maxFilterInstances = 0;
    std::uint32_t minFilterInstances = 0;
    const AutomationTable* automation = nullptr;
    // Data ranges, each optionally followed by its attribute list (a range
    // with kKsDataRangeAttributes in its flags owns the next entry of
    // `attributeLists`).
    const KsDataRange* const* dataRanges = nullptr;
    std::uint32_t dataRangeCount = 0;
    const void* const* attributeLists = nullptr;
    DataFlow dataFlow = DataFlow::In;
    Communication communication = Communication::None;
    Guid category;
    Guid name;
};

struct NodeDescriptor {
    const AutomationTable* automation = nullptr;
    Guid type;
    Guid name;
};

struct ConnectionDescriptor {
    std::uint32_t fromNode;
    std::uint32_t fromNodePin;
    std::uint32_t toNode;
    std::uint32_t toNodePin;
};

struct FilterDescriptor {
    const AutomationTable* automation = nullptr;
    const PinDescriptor* pins = nullptr;
    std::uint32_t pinCount = 0;
    const NodeDescriptor* nodes = nullptr;
    std::uint32_t nodeCount = 0;
    const ConnectionDescriptor* connections = nullptr;
    std::uint32_t connectionCount = 0;
    const Guid* categories = nullptr;
    std::uint32_t categoryCount = 0;
};

}  // namespace platform::portdriver
