#pragma once

// The AirPlay video hand-off: Annex-B access units from the mirroring thread
// become decoded pictures of the media pipeline.
//
// One process-wide decoder slot. The first access unit of a session claims
// the pipeline for AirPlay (current source 2), creates an OzraVideoDecoder
// whose render loop runs on a thread of its own, and tells the program that a
// cast started; later units of the same session are decoded on the mirroring
// thread itself, in a codec context the slot owns, and each decoded picture
// replaces the one the render loop has not taken yet (handOverFrame). When
// another source owns the pipeline the sender's first connection is closed
// and the hub hears alreadyHasCastSig(1).
//
// Threads: airplay_video_decode on the mirroring thread (any connection's);
// airplay_video_decoder_rearm on the GUI thread or the front end's worker.
// Lock order: the slot mutex before a decoder's frame lock (taken inside
// handOverFrame); hub signals are emitted without the frame lock.

#include <cstddef>
#include <cstdint>

namespace airplay {

// `sessionKey` identifies the connection (its timing object).
void airplay_video_decode(const uint8_t* data, int length, bool isH265, uint64_t sessionKey);
// A new decoder may be created by the next access unit; the running one is
// forgotten (it ends with its render loop).
void airplay_video_decoder_rearm();
// True when FFmpeg has an HEVC decoder that opens.
bool airplay_hevc_decoder_available();

// Diagnostics for tests and the log: access units decoded, refused because
// another source owned the pipeline, and frames handed to the render loop.
struct airplay_video_counters {
    uint64_t unitsDecoded = 0;
    uint64_t unitsRefused = 0;
    uint64_t framesHandedOver = 0;
    uint64_t decodersCreated = 0;
};
airplay_video_counters airplay_video_counts();

}  // namespace airplay
