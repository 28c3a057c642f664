#pragma once

// Audio stream (type 96) of one AirPlay connection: a control and a data UDP
// socket and thread "ap-audio". This build binds the sockets, receives and
// counts the datagrams and delivers the pending events (volume, flush,
// metadata, cover art, remote-control ids, progress) through the callback
// table; decryption and AAC-ELD decoding of the packets plug in here.

#include <cstdint>

namespace airplay {

struct liblog;
struct raop_host_callbacks;
struct raop_ntp;
struct raop_rtp;

raop_rtp* raop_rtp_init(liblog* log, const raop_host_callbacks* callbacks, raop_ntp* ntp,
                        const char* remoteAddress, int remoteAddressLength,
                        const uint8_t aesKey[16], const uint8_t aesIv[16]);
void raop_rtp_start(raop_rtp* rtp, uint16_t controlRemotePort, uint16_t* controlLocalPort,
                    uint16_t* dataLocalPort, uint8_t compressionType, int sampleRate);
void raop_rtp_stop(raop_rtp* rtp);
void raop_rtp_destroy(raop_rtp* rtp);
bool raop_rtp_is_running(raop_rtp* rtp);
uint64_t raop_rtp_packets_received(raop_rtp* rtp);

void raop_rtp_set_volume(raop_rtp* rtp, float volumeDb);
void raop_rtp_flush(raop_rtp* rtp, int nextSequence);
void raop_rtp_set_metadata(raop_rtp* rtp, const uint8_t* data, int length);
void raop_rtp_set_coverart(raop_rtp* rtp, const uint8_t* data, int length);
void raop_rtp_set_dacp_ids(raop_rtp* rtp, const char* dacpId, const char* activeRemote);
void raop_rtp_set_progress(raop_rtp* rtp, uint32_t start, uint32_t current, uint32_t end);

}  // namespace airplay
