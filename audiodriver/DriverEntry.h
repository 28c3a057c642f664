#pragma once

#include "platform/portdriver/PortClass.h"

// morvaneaudiodriver: a WaveRT adapter driver with a virtual speaker
// ("TopologySpeaker" + "WaveSpeaker") and a virtual microphone array
// ("TopologyMicArray1" + "WaveMicArray1"), built for the port-driver
// framework (platform/portdriver), which a host process provides.
//
// Data path of the microphone: the microphone library's shared audio
// section --(SectionBridge: bridge thread every 5 ms, PASSIVE)--> staging
// ring --(EndpointWaveStream timer every 1 ms, DISPATCH: take, ramp,
// resample, encode)--> the capture stream's cyclic buffer, which the host
// reads packet by packet. The speaker's render stream only keeps time.
// Threads: the host's thread (entry, Plug and Play, properties, stream
// states), one timer thread per stream, the bridge thread.
//
// This file: the entry point and the device callbacks the Plug and Play
// manager and the port class call: add device, start device (adapter
// creation and installation of the speaker and microphone endpoints),
// Plug and Play dispatch and unload. All run at PASSIVE level, serialised
// by the host.
namespace audiodriver {

namespace pd = platform::portdriver;

pd::NtStatus addAdapterDevice(pd::DriverObject* driver, pd::DeviceObject* physicalDevice);
pd::NtStatus startAdapterDevice(pd::DeviceObject* device, pd::Irp* irp,
                                pd::ResourceList* resources);
pd::NtStatus dispatchPnp(pd::DeviceObject* device, pd::Irp* irp);
void unloadDriver(pd::DriverObject* driver);

// The device-extension slot holding the adapter's interface.
inline constexpr int kAdapterSlot = 0;

}  // namespace audiodriver

// The image's exported entry point (what the host resolves by name).
extern "C" platform::portdriver::NtStatus DriverEntry(platform::portdriver::DriverObject* driver,
                                                      const char* registryPath);
