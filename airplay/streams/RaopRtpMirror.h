#pragma once

// Mirroring stream (type 110) of one AirPlay connection: a TCP listener on
// the mirror data port and thread "ap-mirror". This build derives the stream
// key and IV from the "streamConnectionID", accepts the sender and reads the
// 128-byte-header packets off the wire; payload decryption and the hand-off
// of access units plug in here.

#include <cstdint>

namespace airplay {

struct liblog;
struct raop_host_callbacks;
struct raop_ntp;
struct raop_rtp_mirror;

raop_rtp_mirror* raop_rtp_mirror_init(liblog* log, const raop_host_callbacks* callbacks,
                                      raop_ntp* ntp, const char* remoteAddress,
                                      int remoteAddressLength, const uint8_t key[16]);
void raop_rtp_mirror_init_aes(raop_rtp_mirror* mirror, uint64_t streamConnectionId);
void raop_rtp_mirror_start(raop_rtp_mirror* mirror, uint16_t* port, bool reportPerformance);
void raop_rtp_mirror_stop(raop_rtp_mirror* mirror);
void raop_rtp_mirror_destroy(raop_rtp_mirror* mirror);
bool raop_rtp_mirror_is_running(raop_rtp_mirror* mirror);
// The stream key and IV derived by raop_rtp_mirror_init_aes (for checks).
bool raop_rtp_mirror_stream_key(raop_rtp_mirror* mirror, uint8_t key[16], uint8_t iv[16]);

}  // namespace airplay
