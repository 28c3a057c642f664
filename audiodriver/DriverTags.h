#pragma once

#include <cstdint>

#include "platform/portdriver/PoolAllocator.h"

// Pool tags of the driver's blocks. Every block is freed with the tag it was
// allocated with.
namespace audiodriver {

using platform::portdriver::poolTag;

// Framework driver object, adapter object, subdevice cache entries.
inline constexpr std::uint32_t kTagAdapter = poolTag("SyAu");
// Mixer control state.
inline constexpr std::uint32_t kTagMixer = poolTag("MSAS");
// Speaker topology miniport, WaveRT miniports, streams, render-stream slots,
// temporary DRM id arrays.
inline constexpr std::uint32_t kTagWave = poolTag("MNWR");
// Microphone topology miniport.
inline constexpr std::uint32_t kTagMicTopology = poolTag("MNTR");
// Staging ring, stream format copies, notification event list nodes.
inline constexpr std::uint32_t kTagStream = poolTag("MWRS");

// Pool flags the creation paths pass (non-paged, no-execute).
inline constexpr std::uint32_t kPoolFlagsNonPagedNx = 0x40;

}  // namespace audiodriver
