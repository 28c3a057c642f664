/*
 * Declares the contracts through which ports, miniports, streams and the adapter call each other,
 * all reference-counted through IUnknownLike. A driver gets an IPort from pcNewPort and passes its
 * miniport to init; the miniport has an init of its own that receives the typed port. A WaveRT
 * miniport then creates streams, which get their buffer pages from the port's stream interface.
 * Optional abilities are separate interfaces with their own identifiers, so an object can offer
 * them without changing the basic ones.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/portdriver/FilterDescriptor.h"
#include "platform/portdriver/KsTypes.h"
#include "platform/portdriver/UnknownObject.h"

// The interfaces between the ports of this framework and a driver's
// miniports and streams (the roles of the port-class interfaces of the same
// names). Each interface carries its identifier as kIid.
namespace platform::portdriver {

// Declared only, as the signatures below use nothing but pointers to them. PortClass.h includes
// this header, so including it here would make a cycle.
struct DeviceObject;
struct Irp;
struct ResourceList;
class KernelEvent;
struct Mdl;

// Lets a miniport report an event through its port; PortBase implements it. The two flags say
// whether pinId and nodeId narrow the event to a pin or a node.
class IPortEvents : public IUnknownLike {
public:
    static constexpr Guid kIid = guid("A80F29C4-5498-11D2-95D9-00C04FB925D3");
    virtual void generateEventList(const Guid* set, std::uint32_t eventId, bool pinEvent,
                                   std::uint32_t pinId, bool nodeEvent, std::uint32_t nodeId) = 0;
};

class IDrmPort2 : public IUnknownLike {
public:
    static constexpr Guid kIid = guid("1ACCE59C-7311-4B6B-9FBA-CC3BA59ACDCE");
    // `count` is the number of entries at `ids`. The new id comes back in `mixedId` and is ended
    // with destroyContent.
    virtual NtStatus createContentMixed(const std::uint32_t* ids, std::uint32_t count,
                                        std::uint32_t* mixedId) = 0;
    virtual NtStatus destroyContent(std::uint32_t id) = 0;
    virtual NtStatus getContentRights(std::uint32_t id, DrmRights* rights) = 0;
};

class IPortClsEtwHelper : public IUnknownLike {
public:
    static constexpr Guid kIid = guid("22A2A2E1-8CF3-4F4F-8B2D-E7C7C2C2C1A1");
    // The four data values are plain 64-bit numbers whose meaning depends on eventType.
    virtual NtStatus miniportWriteEtwEvent(std::uint32_t eventType, std::uint64_t data1,
                                           std::uint64_t data2, std::uint64_t data3,
                                           std::uint64_t data4) = 0;
};

// The type pcNewPort hands out for both port classes, so a driver can initialise a port without
// knowing which one it is.
class IPort : public IUnknownLike {
public:
    static constexpr Guid kIid = guid("B4C90A25-5791-11D0-86F9-00A0C911B544");
    // The miniport arrives as a bare IUnknownLike, so a port has to query it for the miniport
    // interface of its own class.
    virtual NtStatus init(DeviceObject* device, Irp* irp, IUnknownLike* miniport,
                          IUnknownLike* adapter, ResourceList* resources) = 0;
};

// Adds no methods, but needs its own kIid: without one, IPortTopology::kIid would silently name
// the identifier of IPort. The same holds for IPortWaveRT.
class IPortTopology : public IPort {
public:
    static constexpr Guid kIid = guid("B4C90A30-5791-11D0-86F9-00A0C911B544");
};

class IPortWaveRT : public IPort {
public:
    static constexpr Guid kIid = guid("339FF909-68A9-4310-B09B-274E96EE4CBD");
};

// No subdevice name is needed, because PortClassDevice finds the entry by its port pointer.
class IUnregisterSubdevice : public IUnknownLike {
public:
    static constexpr Guid kIid = guid("16738177-E199-41F9-9A87-ABB2A5432F21");
    virtual NtStatus unregisterSubdevice(DeviceObject* device, IUnknownLike* port) = 0;
};

// A connection has no handle. It is identified by the same two ports and two pins it was
// registered with, and all four must match.
class IUnregisterPhysicalConnection : public IUnknownLike {
public:
    static constexpr Guid kIid = guid("6C38E231-2A0D-428D-81F8-07CC428BB164");
    virtual NtStatus unregisterPhysicalConnection(DeviceObject* device, IUnknownLike* fromPort,
                                                  std::uint32_t fromPin, IUnknownLike* toPort,
                                                  std::uint32_t toPin) = 0;
};

// Pages a WaveRT port allocates for a stream's cyclic buffer.
class IPortWaveRTStream : public IUnknownLike {
public:
    static constexpr Guid kIid = guid("1809CE5A-64BC-4E62-BD7D-95BCE43DE393");
    // The calls pair up: pages are allocated, mapped, unmapped and then freed. The Mdl returned
    // here is the key for the other three.
    virtual Mdl* allocatePagesForMdl(std::uint64_t highestAddress, std::size_t size) = 0;
    virtual void* mapAllocatedPages(Mdl* mdl) = 0;
    virtual void unmapAllocatedPages(void* address, Mdl* mdl) = 0;
    virtual void freePagesFromMdl(Mdl* mdl) = 0;
};

// The part a port needs from a miniport of either class. It has no init, because the type of the
// port argument differs between topology and WaveRT.
class IMiniport : public IUnknownLike {
public:
    static constexpr Guid kIid = guid("B4C90A24-5791-11D0-86F9-00A0C911B544");
    // Gives out a pointer that PortBase stores as such, so the descriptor must stay valid for as
    // long as the port publishes it.
    virtual NtStatus getDescription(const FilterDescriptor** description) = 0;
    // `outputSize` is the room at `result` in bytes, and the size of the answer comes back in
    // `resultSize`.
    virtual NtStatus dataRangeIntersection(std::uint32_t pinId, const KsDataRange* clientRange,
                                           const KsDataRange* ownRange, std::uint32_t outputSize,
                                           void* result, std::uint32_t* resultSize) = 0;
};

class IMiniportTopology : public IMiniport {
public:
    static constexpr Guid kIid = guid("B4C90A31-5791-11D0-86F9-00A0C911B544");
    // A miniport that keeps `port` with a reference forms a cycle with the port holding it, which
    // PortBase::releaseMiniport breaks.
    virtual NtStatus init(IUnknownLike* adapter, ResourceList* resources, IPortTopology* port) = 0;
};

class IMiniportWaveRTStream : public IUnknownLike {
public:
    static constexpr Guid kIid = guid("000AC9AB-FAAB-4F3D-9455-6FF8306A74A0");
    virtual NtStatus setFormat(const KsDataFormat* format) = 0;
    virtual NtStatus setState(KsState state) = 0;
    virtual NtStatus getPosition(KsAudioPosition* position) = 0;
    // The size granted comes back separately from the size requested, so callers must work with
    // the returned one and pass it to freeAudioBuffer.
    virtual NtStatus allocateAudioBuffer(std::uint32_t requestedSize, Mdl** mdl,
                                         std::uint32_t* size, std::uint32_t* offsetFromFirstPage,
                                         std::uint32_t* cacheType) = 0;
    virtual void freeAudioBuffer(Mdl* mdl, std::uint32_t size) = 0;
    virtual void getHWLatency(KsRtAudioHwLatency* latency) = 0;
    virtual NtStatus getPositionRegister(void* registerInfo) = 0;
    virtual NtStatus getClockRegister(void* registerInfo) = 0;
};

// Extends the plain stream with a buffer that signals events as it is played or filled. A buffer
// allocated through this interface is freed with freeBufferWithNotification, not with
// freeAudioBuffer.
class IMiniportWaveRTStreamNotification : public IMiniportWaveRTStream {
public:
    static constexpr Guid kIid = guid("23759128-96F1-423B-AB4D-81635BCF8CA1");
    virtual NtStatus allocateBufferWithNotification(std::uint32_t notificationCount,
                                                    std::uint32_t requestedSize, Mdl** mdl,
                                                    std::uint32_t* size,
                                                    std::uint32_t* offsetFromFirstPage,
                                                    std::uint32_t* cacheType) = 0;
    virtual void freeBufferWithNotification(Mdl* mdl, std::uint32_t size) = 0;
    // Events are identified by pointer, so unregistering takes the same object, which must stay
    // alive until then.
    virtual NtStatus registerNotificationEvent(KernelEvent* event) = 0;
    virtual NtStatus unregisterNotificationEvent(KernelEvent* event) = 0;
};

// Packet access for capture. It does not derive from IMiniportWaveRTStream, so it has to be
// queried for by kIid rather than reached by a cast to a base.
class IMiniportWaveRTInputStream : public IUnknownLike {
public:
    static constexpr Guid kIid = guid("CD8E756A-5FC7-4624-984B-2AF02925B91F");
    virtual NtStatus getReadPacket(std::uint32_t* packetNumber, std::uint32_t* flags,
                                   std::uint64_t* performanceCounterValue, bool* moreData) = 0;
};

// The render counterpart, likewise a separate interface. `eosPacketLength` matters only for the
// packet whose flags mark the end of the stream.
class IMiniportWaveRTOutputStream : public IUnknownLike {
public:
    static constexpr Guid kIid = guid("831FC7BC-6347-44BC-B47B-C0C657B5BF73");
    virtual NtStatus setWritePacket(std::uint32_t packetNumber, std::uint32_t flags,
                                    std::uint32_t eosPacketLength) = 0;
    virtual NtStatus getOutputStreamPresentationPosition(KsAudioPresentationPosition* position) = 0;
    virtual NtStatus getPacketCount(std::uint32_t* count) = 0;
};

// Offered by streams that accept protected content; the rights arrive together with the content id
// they apply to.
class IDrmAudioStream : public IUnknownLike {
public:
    static constexpr Guid kIid = guid("1915C967-3299-48CB-A3E4-69FD1D1B306E");
    virtual NtStatus setContentId(std::uint32_t contentId, const DrmRights* rights) = 0;
};

class IMiniportWaveRT : public IMiniport {
public:
    static constexpr Guid kIid = guid("0F9FC4D6-6061-4F3C-B1FC-075E35F7960A");
    // Same pattern as the topology init, but with the WaveRT port type, through which the miniport
    // can query the port's other interfaces.
    virtual NtStatus init(IUnknownLike* adapter, ResourceList* resources, IPortWaveRT* port) = 0;
    // `dataFormatBytes` is the real length of the buffer holding the format
    // and its attribute list, as the port received it.
    virtual NtStatus newStream(IMiniportWaveRTStream** stream, IPortWaveRTStream* portStream,
                               std::uint32_t pin, bool capture, const KsDataFormat* dataFormat,
                               std::size_t dataFormatBytes) = 0;
    virtual NtStatus getDeviceDescription(DeviceDescription* description) = 0;
};

class IMiniportAudioSignalProcessing : public IUnknownLike {
public:
    static constexpr Guid kIid = guid("B532678C-BE50-472D-9973-8A6F16595989");
    // `count` carries the room in `modes` on the way in and the number of modes on the way out.
    virtual NtStatus getModes(std::uint32_t pin, Guid* modes, std::uint32_t* count) = 0;
};

// Implemented by the adapter object and handed over with pcRegisterAdapterPowerManagement, after
// which the PortClassDevice holds a reference until teardown or replacement.
class IAdapterPowerManagement : public IUnknownLike {
public:
    static constexpr Guid kIid = guid("793417D0-35FE-11D1-AD08-00A0C90AB1B0");
    // Returns nothing, so a change cannot be refused here; an objection has to be raised in
    // queryPowerChangeState.
    virtual void powerChangeState(std::uint32_t newState) = 0;
    virtual NtStatus queryPowerChangeState(std::uint32_t newState) = 0;
    virtual NtStatus queryDeviceCapabilities(void* capabilities) = 0;
};

}  // namespace platform::portdriver
