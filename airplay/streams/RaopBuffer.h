#pragma once

// The reorder buffer of the AirPlay audio stream. It keeps up to 32 packets
// by RTP sequence number, decrypts each payload with AES-128-CBC (restarted
// for every packet; a tail shorter than a block stays as sent) when it
// arrives, and hands the blocks out in sequence order, each decoded into its
// entry's 1920-byte PCM slice as it goes out (the decoder's state runs from
// frame to frame, so it sees the frames in order however they arrived), with
// silence for a packet that did not come in time. It also finds the first
// gap so the receiver can ask for the missing packets.
//
// No allocation per packet: slices, payload areas and entries are made once.
// Threads: the audio receiver thread of its connection only (and its stop,
// after that thread ended).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "airplay/streams/AudioPayloadDecoder.h"

namespace airplay {

struct liblog;
struct raop_buffer;

constexpr int kRaopBufferEntries = 32;
constexpr uint32_t kRaopBufferSliceBytes = 1920;

// None when the decoder or memory cannot be had.
raop_buffer* raop_buffer_init(liblog* log, const uint8_t key[16], const uint8_t iv[16],
                              AudioDecoderKind decoder = AudioDecoderKind::AacEld);
// The same with a decoder the caller made (none: no buffer).
raop_buffer* raop_buffer_init_with(liblog* log, const uint8_t key[16], const uint8_t iv[16],
                                   std::unique_ptr<AudioPayloadDecoder> decoder);
// 1 stored, 0 ignored (marker packet, older than the window, duplicate), -1
// for a length outside 12..32768.
int raop_buffer_enqueue(raop_buffer* buffer, const uint8_t* packet, size_t length,
                        uint64_t senderTimeNs, uint64_t rtpTime, bool usePacketSequence);

struct raop_buffer_block {
    const uint8_t* data = nullptr;  // valid until its entry is filled again
    uint32_t length = 0;
    uint64_t senderTimeNs = 0;
    uint64_t rtpTime = 0;
    uint16_t sequence = 0;
    int32_t sampleRate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    bool silence = false;  // the packet did not come
};
// The next block in sequence order, or false. With `noWait` a missing packet
// becomes silence at once; otherwise only when 32 numbers are outstanding.
bool raop_buffer_dequeue(raop_buffer* buffer, bool noWait, raop_buffer_block* out);

using raop_resend_fn = void (*)(void* context, uint16_t first, uint16_t count);
// Calls `resend` with the first missing sequence number and at most 8.
void raop_buffer_handle_resends(raop_buffer* buffer, raop_resend_fn resend, void* context);
void raop_buffer_flush(raop_buffer* buffer);
void raop_buffer_destroy(raop_buffer* buffer);

// Diagnostics: payloads whose decode failed (their slices are silent).
uint64_t raop_buffer_decode_failures(const raop_buffer* buffer);

}  // namespace airplay
