#pragma once

// Mirroring stream (type 110) of one AirPlay connection: a TCP listener on
// the mirror data port and thread "ap-mirror". The sender connects, sends a
// codec configuration and then encrypted H.264 or H.265 access units, each
// behind a 128-byte header (MirrorPacket.h). The thread decrypts each unit
// with the stream's running AES-CTR keystream (MirrorCipher.h), turns its
// NAL lengths into start codes, puts the parameter sets of the last codec
// packet in front of the first unit after it, and calls the host's
// video_data slot. It also reports sizes, codec, pause and resume, and raises
// the process-wide cast-stop flag when it ends.
//
// Listener rules: one sender at a time (backlog 1; the thread serves only the
// connected one); a connection from any host other than the SETUP peer is
// closed at once; a connection that delivers no valid header within
// kMirrorFirstHeaderTimeoutMs is closed; a payload size above
// kMirrorMaxPayloadBytes closes the connection as a protocol error; failed
// accepts (descriptor limits and the like) are logged now and then and the
// listener waits briefly before accepting again. In each of these cases the
// receiver goes on listening. When the thread ends (the sender closed the
// connection inside a payload, a read failed, the end mark, or a stop) the
// listener closes with it, before anything else the thread does on its way
// out, so a sender that connects again is refused at once (one that got in
// just before is reset); setting the stream up again (SETUP) starts a new
// listener and thread. A SETUP while the thread runs leaves it listening on
// its port; the new stream key applies from the next connection it accepts,
// and a connection that ends inside a payload after such a SETUP leaves the
// thread waiting for that next connection.
//
// Threads: the request thread creates, starts, stops and destroys and hands
// over new stream keys; the "ap-mirror" thread owns the sockets, the cipher
// and the parameter sets and calls the slots.

#include <cstdint>

namespace airplay {

struct liblog;
struct raop_host_callbacks;
struct raop_ntp;
struct raop_rtp_mirror;

constexpr int kMirrorFirstHeaderTimeoutMs = 5000;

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

// Diagnostics (any thread).
struct raop_rtp_mirror_counters {
    uint64_t framesDelivered = 0;
    uint64_t packetsReceived = 0;  // whole packets of any type
    uint64_t invalidPackets = 0;
    uint64_t refusedPeers = 0;       // connections from another host
    uint64_t oversizedPayloads = 0;  // protocol errors
    uint64_t silentConnections = 0;  // no valid header in time
    uint64_t acceptFailures = 0;
};
raop_rtp_mirror_counters raop_rtp_mirror_counts(raop_rtp_mirror* mirror);

}  // namespace airplay
