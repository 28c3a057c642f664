#pragma once

// Per-connection clock of an AirPlay session: every 3 s a 32-byte timing
// request goes to the sender's timing port; replies (only from that address
// and port, at least 32 bytes, echoing our last transmit time) become
// samples, and the offset of the sample with the smallest round trip of the
// last 8 is the sender-minus-local offset. Thread "ap-ntp" owns the socket;
// the offset is read by the stream threads under the time mutex.

#include <cstdint>

namespace airplay {

struct liblog;
struct raop_host_callbacks;
struct raop_ntp;

enum NtpTimingMode : int {
    kNtpModeNtp = 0,
    kNtpModeNone = 1,
    kNtpModeOther = 2,
    kNtpModeAbsent = 3,
};

raop_ntp* raop_ntp_init(liblog* log, const raop_host_callbacks* callbacks,
                        const char* remoteAddress, int remoteAddressLength, uint16_t remotePort,
                        int timingMode);
void raop_ntp_start(raop_ntp* ntp, uint16_t* localPort, int timeoutLimit);
void raop_ntp_stop(raop_ntp* ntp);
void raop_ntp_destroy(raop_ntp* ntp);
bool raop_ntp_is_running(raop_ntp* ntp);

uint64_t raop_ntp_now();
int64_t raop_ntp_wire_to_ns(uint64_t wire, uint64_t epochSeconds);
int64_t raop_ntp_wire_ns(const raop_ntp* ntp, uint64_t wire);
uint64_t raop_ntp_remote_to_local(raop_ntp* ntp, uint64_t remoteNs);
int64_t raop_ntp_offset(raop_ntp* ntp);
int raop_ntp_sample_count(raop_ntp* ntp);

// Pure sample arithmetic (testable without sockets). Times in ns.
struct raop_ntp_sample {
    int64_t time;
    int64_t delay;
    int64_t offset;
};
// Stores one sample into the ring (index advanced first) and returns the
// offset of the entry with the smallest delay.
int64_t raop_ntp_add_sample(raop_ntp_sample ring[8], int* index, int64_t t0, int64_t t1, int64_t t2,
                            int64_t t3);

}  // namespace airplay
