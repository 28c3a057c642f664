#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "receivers/qtcapture/QtMessages.h"

// The phone's side of the QuickTime screen-capture messages, for the
// simulated iPhone and the tests: requests ("sync"), one-way packets
// ("asyn") and the sample buffers and format descriptors they carry, laid out
// the way the receiver reads them. Not part of the program.
namespace receivers::qtcapture::device {

using Bytes = std::vector<std::uint8_t>;

// A tagged record: u32 length (header included), FourCC tag, payload.
Bytes record(std::uint32_t tag, std::span<const std::uint8_t> payload);
Bytes concat(std::initializer_list<std::span<const std::uint8_t>> parts);

// "sync" with subtype, clock reference, correlation id and payload.
Bytes syncPacket(std::uint32_t subtype, std::uint64_t clockReference, std::uint64_t correlation,
                 std::span<const std::uint8_t> payload = {});
// "sync" whose payload is one u64 (cwpa, cvrp).
Bytes syncPacketWith(std::uint32_t subtype, std::uint64_t clockReference, std::uint64_t correlation,
                     std::uint64_t value);
// "asyn" with clock reference, subtype and payload.
Bytes asynPacket(std::uint64_t clockReference, std::uint32_t subtype,
                 std::span<const std::uint8_t> payload);

// The avcC record of one SPS and one PPS (without start codes).
Bytes avcC(std::span<const std::uint8_t> sps, std::span<const std::uint8_t> pps);
// "fdsc" of an H.264 picture of width x height whose extensions carry avcC.
Bytes videoFormatDescriptor(std::uint32_t width, std::uint32_t height,
                            std::span<const std::uint8_t> avcC);
// "fdsc" of 48 kHz 16-bit stereo PCM.
Bytes audioFormatDescriptor();

Bytes optsRecord(const MediaTime& presentation);
Bytes sampleCountRecord(std::uint32_t count);
// "sdat" of NAL units, each written with its u32 big-endian length.
Bytes videoSampleData(std::initializer_list<std::span<const std::uint8_t>> units);
Bytes videoSampleData(const std::vector<std::vector<std::uint8_t>>& units);
Bytes audioSampleData(std::span<const std::uint8_t> pcm);
// A sample buffer ("sbuf") made of the given subrecords.
Bytes sampleBuffer(std::initializer_list<std::span<const std::uint8_t>> records);

}  // namespace receivers::qtcapture::device
