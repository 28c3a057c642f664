#pragma once

// Audio stream (type 96) of one AirPlay connection: a control and a data UDP
// socket and thread "ap-audio". RTP packets go into the packet buffer
// (RaopBuffer.h), which decrypts and decodes them; the blocks come out in
// sequence order and reach the host's audio_data slot. The thread keeps the
// RTP-to-sender clock from the sync packets, asks the sender for missing
// packets, and delivers the pending events (volume, flush, metadata, cover
// art, remote-control ids, progress) that the request handlers leave here.
//
// Only datagrams from the connection's own host are read; others are counted
// and dropped. Every datagram is read into one 32768-byte buffer.
//
// Threads: the request thread of the connection creates, starts, stops and
// destroys, and sets the pending events; the "ap-audio" thread owns the
// sockets, the buffer and the clock and calls the slots (never under a lock).

#include <cstdint>

#include "airplay/streams/AudioPayloadDecoder.h"

namespace airplay {

struct liblog;
struct raop_host_callbacks;
struct raop_ntp;
struct raop_rtp;

raop_rtp* raop_rtp_init(liblog* log, const raop_host_callbacks* callbacks, raop_ntp* ntp,
                        const char* remoteAddress, int remoteAddressLength,
                        const uint8_t aesKey[16], const uint8_t aesIv[16],
                        AudioDecoderKind decoder = AudioDecoderKind::AacEld);
void raop_rtp_start(raop_rtp* rtp, uint16_t controlRemotePort, uint16_t* controlLocalPort,
                    uint16_t* dataLocalPort, uint8_t compressionType, int sampleRate);
void raop_rtp_stop(raop_rtp* rtp);
void raop_rtp_destroy(raop_rtp* rtp);
bool raop_rtp_is_running(raop_rtp* rtp);

// Diagnostics (any thread): datagrams taken from the connection's host,
// datagrams from other hosts that were dropped, blocks given to audio_data.
uint64_t raop_rtp_packets_received(raop_rtp* rtp);
uint64_t raop_rtp_foreign_datagrams(raop_rtp* rtp);
uint64_t raop_rtp_blocks_delivered(raop_rtp* rtp);

void raop_rtp_set_volume(raop_rtp* rtp, float volumeDb);
void raop_rtp_flush(raop_rtp* rtp, int nextSequence);
void raop_rtp_set_metadata(raop_rtp* rtp, const uint8_t* data, int length);
void raop_rtp_set_coverart(raop_rtp* rtp, const uint8_t* data, int length);
void raop_rtp_set_dacp_ids(raop_rtp* rtp, const char* dacpId, const char* activeRemote);
void raop_rtp_set_progress(raop_rtp* rtp, uint32_t start, uint32_t current, uint32_t end);

}  // namespace airplay
