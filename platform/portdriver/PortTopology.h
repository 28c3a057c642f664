#pragma once

#include "platform/portdriver/PortBase.h"

// The topology port (PcNewPort with the topology class).
namespace platform::portdriver {

class PortTopology final : public PortBase, public IPortTopology {
public:
    PORTDRIVER_FORWARD_UNKNOWN
    NtStatus nonDelegatingQueryInterface(const Guid& iid, void** out) override;
    NtStatus init(DeviceObject* device, Irp* irp, IUnknownLike* miniport, IUnknownLike* adapter,
                  ResourceList* resources) override;
};

}  // namespace platform::portdriver
