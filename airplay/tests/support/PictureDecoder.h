#pragma once

// FFmpeg's decode of Annex-B access units, for comparing what a receiver
// delivered or showed with what the clip holds.

#include <cstdint>
#include <functional>
#include <vector>

#include "media/tests/support/TestStreamMaker.h"

struct AVFrame;

namespace airplay::testing {

// Decodes `units` (in order) with FFmpeg's decoder for `codecId` and calls
// `picture` for every decoded frame, the delayed ones at the end included.
void decodeAnnexB(int codecId, const std::vector<const std::vector<uint8_t>*>& units,
                  const std::function<void(const AVFrame*)>& picture);
void decodeAnnexB(const media::testing::EncodedStream& stream,
                  const std::function<void(const AVFrame*)>& picture);

}  // namespace airplay::testing
