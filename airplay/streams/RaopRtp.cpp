/*
 * Runs one thread per audio receiver that reads control and data datagrams, feeds them to the
 * reorder buffer and passes decoded blocks and pending events to the host's callbacks. Setters
 * called from other threads leave their values under `runMutex`, and the thread collects them once
 * per loop turn. Time syncs on the control socket tie RTP timestamps to the sender's clock, and
 * the resulting offset stamps the packets that follow. The order is init, start, stop, destroy; a
 * stop must complete before another start takes effect.
 */
#include "airplay/streams/RaopRtp.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>

#include <openssl/crypto.h>

#include "airplay/log/LibLog.h"
#include "airplay/log/TextUtils.h"
#include "airplay/net/SockUtils.h"
#include "airplay/ntp/RaopNtp.h"
#include "airplay/server/Raop.h"
#include "airplay/streams/RaopBuffer.h"
#include "airplay/streams/RtpPacket.h"

namespace airplay {

namespace {
constexpr int kNoFlush = -42;
// Longest wait for a datagram, and so about the longest an idle thread takes to notice a pending
// event or a stop.
constexpr int kPollMs = 5;
}  // namespace

// Fields fall into three groups: settings written before the thread starts, stream state that
// belongs to the thread, and values shared under `runMutex`. The counters are atomic because their
// getters read them without the lock.
struct raop_rtp {
    liblog* log = nullptr;
    raop_host_callbacks callbacks{};
    raop_ntp* ntp = nullptr;
    raop_buffer* buffer = nullptr;
    sockaddr_storage remote{};
    uint8_t compressionType = 0;
    double nsPerUnit = 0;
    // Zero means no resends are asked for, so gaps become silence at once. Requests themselves go
    // to the learned `controlAddress`.
    uint16_t controlRemotePort = 0;
    int controlSocket = -1;
    int dataSocket = -1;
    std::atomic<uint64_t> packets{0};
    std::atomic<uint64_t> foreign{0};
    std::atomic<uint64_t> delivered{0};

    // Audio thread only (one run):
    rtp_clock clock;
    rtp_sync_state sync;
    bool syncSeen = false;
    uint64_t startNs = 0;
    sockaddr_storage controlAddress{};
    socklen_t controlAddressLength = 0;
    uint16_t resendCounter = 0;

    std::mutex runMutex;
    bool running = false;  // guarded by runMutex
    // Separate from `running`: a thread that ended by itself clears `running` but still has to be
    // joined.
    bool joined = true;    // guarded by runMutex
    std::thread thread;
    // Pending events, guarded by runMutex.
    float volume = 0.0f;
    bool volumeChanged = false;
    int flush = kNoFlush;
    // Empty means nothing is pending; a newer value replaces one not yet delivered.
    std::vector<uint8_t> metadata;
    std::vector<uint8_t> coverart;
    std::string dacpId;
    std::string activeRemote;
    bool dacpChanged = false;
    uint32_t progress[3] = {};
    bool progressChanged = false;
};

raop_rtp* raop_rtp_init(liblog* log, const raop_host_callbacks* callbacks, raop_ntp* ntp,
                        const char* remoteAddress, int remoteAddressLength,
                        const uint8_t aesKey[16], const uint8_t aesIv[16],
                        AudioDecoderKind decoder) {
    int family = remoteAddressLength == 4 ? AF_INET : remoteAddressLength == 16 ? AF_INET6 : -1;
    if (family < 0) {
        return nullptr;
    }
    auto* rtp = new (std::nothrow) raop_rtp();
    if (rtp == nullptr) {
        return nullptr;
    }
    rtp->buffer = raop_buffer_init(log, aesKey, aesIv, decoder);
    if (rtp->buffer == nullptr ||
        sock_parse_numeric(family, remoteAddress, &rtp->remote, sizeof rtp->remote) < 0) {
        raop_buffer_destroy(rtp->buffer);
        delete rtp;
        return nullptr;
    }
    liblog_write(log, kLogDebug, "raop_rtp parse remote ip = %s", remoteAddress);
    rtp->log = log;
    // The callback table is copied, but `log` and `ntp` are kept as pointers and must outlive the
    // receiver.
    rtp->callbacks = *callbacks;
    rtp->ntp = ntp;
    return rtp;
}

// Hands the pending events to the host; false when the receiver stops.
static bool deliverPending(raop_rtp* rtp) {
    float volume = 0;
    bool volumeChanged = false;
    bool flushed = false;
    std::vector<uint8_t> metadata;
    std::vector<uint8_t> coverart;
    std::string dacp;
    std::string remote;
    bool dacpChanged = false;
    uint32_t progress[3] = {};
    bool progressChanged = false;
    bool running = false;
    {
        // Everything is taken in one short lock and the callbacks run after it, so a callback may
        // call the setters without deadlock and a slow host does not block them.
        std::lock_guard lock(rtp->runMutex);
        volume = rtp->volume;
        volumeChanged = std::exchange(rtp->volumeChanged, false);
        flushed = std::exchange(rtp->flush, kNoFlush) != kNoFlush;
        metadata.swap(rtp->metadata);
        coverart.swap(rtp->coverart);
        dacpChanged = std::exchange(rtp->dacpChanged, false);
        if (dacpChanged) {
            dacp = rtp->dacpId;
            remote = rtp->activeRemote;
        }
        progressChanged = std::exchange(rtp->progressChanged, false);
        std::copy(rtp->progress, rtp->progress + 3, progress);
        // Read in the same lock but returned only after the callbacks, so events pending when a
        // stop is noticed still reach the host.
        running = rtp->running;
    }
    const raop_host_callbacks& cb = rtp->callbacks;
    if (volumeChanged && cb.volume != nullptr) {
        cb.volume(cb.context, volume);
    }
    if (flushed && cb.audio_flushed != nullptr) {
        cb.audio_flushed(cb.context);
    }
    if (!metadata.empty() && cb.metadata != nullptr) {
        cb.metadata(cb.context, metadata.data(), static_cast<int>(metadata.size()));
    }
    if (!coverart.empty() && cb.coverart != nullptr) {
        cb.coverart(cb.context, coverart.data(), static_cast<int>(coverart.size()));
    }
    if (dacpChanged && cb.dacp_ids != nullptr) {
        cb.dacp_ids(cb.context, dacp.c_str(), remote.c_str());
    }
    if (progressChanged && cb.progress != nullptr) {
        cb.progress(cb.context, progress[0], progress[1], progress[2]);
    }
    return running;
}

static uint64_t senderTime(const raop_rtp* rtp, uint64_t rtpTime) {
    if (!rtp->syncSeen) {
        return 0;
    }
    // At 44100 Hz a unit counts 22675 ns, so an RTP time of 1000 gives 22675000 ns plus the
    // offset. The zero returned above stands for an unknown time.
    return static_cast<uint64_t>(static_cast<double>(rtpTime) * rtp->nsPerUnit +
                                 static_cast<double>(rtp->sync.offsetNs));
}

static void askResend(void* context, uint16_t first, uint16_t count) {
    auto* rtp = static_cast<raop_rtp*>(context);
    liblog_write(rtp->log, kLogDebug, "raop_rtp got resend request %d %d", first, count);
    uint8_t request[8];
    rtp_build_resend_request(request, rtp->resendCounter, first, count);
    rtp->resendCounter++;
    ssize_t sent = -1;
    // The sender's control address is known only after its first control datagram. Until then
    // errno is set by hand so that the warning below has a reason to print.
    if (rtp->controlAddressLength > 0) {
        sent = sendto(rtp->controlSocket, request, sizeof request, MSG_NOSIGNAL,
                      reinterpret_cast<const sockaddr*>(&rtp->controlAddress),
                      rtp->controlAddressLength);
    } else {
        errno = EDESTADDRREQ;
    }
    if (sent != static_cast<ssize_t>(sizeof request)) {
        liblog_write(rtp->log, kLogWarning, "raop_rtp resend failed: %d", errno);
    }
}

// Receives one datagram from `socket`; -1 when nothing was read or it came
// from another host (counted, and logged now and then).
static ssize_t receiveFromRemote(raop_rtp* rtp, int socket, uint8_t* datagram,
                                 sockaddr_storage* from, socklen_t* fromLength) {
    *fromLength = sizeof *from;
    // MSG_DONTWAIT keeps the loop from hanging when poll reported data that is gone by the time of
    // the read.
    const ssize_t n = recvfrom(socket, datagram, kRtpMaxDatagramBytes, MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(from), fromLength);
    if (n < 0) {
        return -1;
    }
    if (!sock_same_host(reinterpret_cast<const sockaddr*>(from),
                        reinterpret_cast<const sockaddr*>(&rtp->remote))) {
        const uint64_t dropped = ++rtp->foreign;
        // True for powers of two only, so drops 1, 2, 4, 8 and so on are logged and a flood cannot
        // fill the log.
        if ((dropped & (dropped - 1)) == 0) {
            liblog_write(rtp->log, kLogWarning,
                         "raop_rtp dropped a datagram from a host other than the client (%llu "
                         "so far)",
                         static_cast<unsigned long long>(dropped));
        }
        return -1;
    }
    rtp->packets++;
    return n;
}

static void onControl(raop_rtp* rtp, const uint8_t* datagram, size_t length, bool debug) {
    if (debug) {
        liblog_write(rtp->log, kLogDebug, "\nraop_rtp type_c 0x%02x, packetlen = %d",
                     length > 1 ? datagram[1] & 0x7F : 0, static_cast<int>(length));
    }
    const rtp_control_packet p = rtp_parse_control(datagram, length);
    if (p.valid && p.type == kRtpResentAudio) {
        // 16 bytes are a 4-byte control header plus a full 12-byte RTP header, which puts the
        // inner packet's timestamp at offset 8.
        if (length >= 16) {
            const uint64_t rtpTime = rtp_unwrap(&rtp->clock, read_u32_be(datagram, 8));
            liblog_write(rtp->log, kLogDebug, "raop_rtp resent audio packet: seqnum=%u",
                         p.resentSequence);
            // Only stored here; the deliverBlocks call of a later data packet hands it out once
            // its turn comes.
            raop_buffer_enqueue(rtp->buffer, p.inner, p.innerLength, senderTime(rtp, rtpTime),
                                rtpTime, true);
        } else if (debug) {
            char* dump = hex_dump_text(datagram, length, 16);
            liblog_write(rtp->log, kLogDebug,
                         "Received empty resent audio packet length %d, seqnum=%u:\n%s",
                         static_cast<int>(length), p.resentSequence, dump != nullptr ? dump : "");
            free(dump);
        }
    } else if (p.valid && p.type == kRtpTimeSync) {
        // Sync, data and resent packets share one clock, so their 32-bit timestamps unwrap onto
        // one timeline and stay comparable across a wrap.
        const uint64_t rtpTime = rtp_unwrap(&rtp->clock, p.syncTimestamp);
        if (!rtp->syncSeen) {
            liblog_write(rtp->log, kLogDebug, "first audio rtp sync");
            rtp->syncSeen = true;
        }
        const int64_t senderNs = raop_ntp_wire_ns(rtp->ntp, p.syncNtpWire);
        if (debug) {
            const uint64_t now = raop_ntp_now();
            liblog_write(rtp->log, kLogDebug,
                         "raop_rtp sync: client ntp=%8.6f, ntp = %8.6f, ntp_start_time "
                         "%8.6f\nts_client = %8.6f sync_rtp=%u\n%s",
                         static_cast<double>(senderNs) / 1e9, static_cast<double>(now) / 1e9,
                         static_cast<double>(rtp->startNs) / 1e9,
                         static_cast<double>(senderNs) / 1e9, p.syncTimestamp, "");
        }
        const int64_t before = rtp->sync.offsetNs;
        const int count = rtp_apply_sync(&rtp->sync, senderNs, rtpTime, rtp->nsPerUnit);
        liblog_write(rtp->log, kLogDebug,
                     "dataset %d raop_rtp sync correction=%lld, rtp_sync_offset = %lld ", count,
                     static_cast<long long>(rtp->sync.offsetNs - before),
                     static_cast<long long>(rtp->sync.offsetNs));
    } else if (debug) {
        char* dump = hex_dump_text(datagram, length, 16);
        liblog_write(rtp->log, kLogDebug, "raop_rtp unknown udp control packet\n%s",
                     dump != nullptr ? dump : "");
        free(dump);
    }
}

static void deliverBlocks(raop_rtp* rtp) {
    // When no resend will be asked for, waiting for a missing packet would only add delay.
    const bool noWait = rtp->controlRemotePort == 0;
    raop_buffer_block block;
    while (raop_buffer_dequeue(rtp->buffer, noWait, &block)) {
        // The frame points into the buffer's slice, which a later packet will overwrite, so the
        // host must copy what it wants to keep past the call.
        decoded_audio_frame frame{const_cast<uint8_t*>(block.data), block.length, block.sampleRate,
                                  block.channels, block.bitsPerSample};
        rtp->delivered++;
        rtp->callbacks.audio_data(rtp->callbacks.context, &frame);
    }
    // Done only after the drain, when `first` stands at the gap that stopped it.
    if (!noWait) {
        raop_buffer_handle_resends(rtp->buffer, askResend, rtp);
    }
}

static void onData(raop_rtp* rtp, const uint8_t* datagram, size_t length, bool debug) {
    rtp_audio_packet packet;
    if (!rtp_parse_audio(datagram, length, &packet)) {
        if (debug) {
            char* dump = hex_dump_text(datagram, length, 16);
            liblog_write(rtp->log, kLogDebug,
                         "Received short type_d = 0x%2x  packet with length %d:\n%s",
                         length > 1 ? datagram[1] & 0x7F : 0, static_cast<int>(length),
                         dump != nullptr ? dump : "");
            free(dump);
        }
        return;
    }
    // Unwrapped before the packet can be dropped below, so the shared clock follows skipped
    // packets too.
    const uint64_t rtpTime = rtp_unwrap(&rtp->clock, packet.timestamp);
    if (rtp->compressionType == 2 && length == 44) {
        return;
    }
    // Before the first sync, packets are stored with sender time 0 and keep it even if they are
    // handed out after the sync arrives.
    if (!rtp->syncSeen) {
        if (!rtp_is_silence_marker(datagram, length)) {
            raop_buffer_enqueue(rtp->buffer, datagram, length, 0, rtpTime, true);
        }
    } else {
        raop_buffer_enqueue(rtp->buffer, datagram, length, senderTime(rtp, rtpTime), rtpTime, true);
    }
    // Type 2 holds its audio back until a sync is known. If the window overflows meanwhile,
    // enqueue restarts it at the packet that did not fit.
    if (rtp->compressionType == 2 && !rtp->syncSeen) {
        return;
    }
    deliverBlocks(rtp);
}

static void rtpThread(raop_rtp* rtp) {
    pthread_setname_np(pthread_self(), "ap-audio");
    const bool debug = liblog_level(rtp->log) >= kLogDebug;
    rtp->startNs = raop_ntp_now();
    // A new run has its own timeline, so clock, offset and learned address start over. The resend
    // counter runs on.
    rtp->clock = rtp_clock{};
    rtp->sync = rtp_sync_state{};
    rtp->syncSeen = false;
    rtp->controlAddressLength = 0;
    liblog_write(rtp->log, kLogDebug, "raop_rtp start_time = %8.6f (raop_rtp audio)",
                 static_cast<double>(rtp->startNs) / 1e9);
    std::vector<uint8_t> datagram(kRtpMaxDatagramBytes);
    while (deliverPending(rtp)) {
        pollfd fds[2] = {{rtp->controlSocket, POLLIN, 0}, {rtp->dataSocket, POLLIN, 0}};
        const int ready = poll(fds, 2, kPollMs);
        if (ready < 0 && errno != EINTR) {
            liblog_write(rtp->log, kLogError, "raop_rtp error in select");
            break;
        }
        sockaddr_storage from{};
        socklen_t fromLength = 0;
        // Control goes first, so a sync or resent packet waiting beside a data packet has taken
        // effect before that data packet delivers blocks.
        if ((fds[0].revents & POLLIN) != 0) {
            const ssize_t n =
                receiveFromRemote(rtp, rtp->controlSocket, datagram.data(), &from, &fromLength);
            if (n >= 0) {
                // The first accepted control datagram fixes where resend requests go for this run.
                if (rtp->controlAddressLength == 0) {
                    rtp->controlAddress = from;
                    rtp->controlAddressLength = fromLength;
                }
                onControl(rtp, datagram.data(), static_cast<size_t>(n), debug);
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            const ssize_t n =
                receiveFromRemote(rtp, rtp->dataSocket, datagram.data(), &from, &fromLength);
            if (n >= 0) {
                onData(rtp, datagram.data(), static_cast<size_t>(n), debug);
            }
        }
    }
    OPENSSL_cleanse(datagram.data(), datagram.size());
    {
        // Matters after a poll error, where no stop was asked for. `joined` stays false, so
        // raop_rtp_stop still joins the thread and closes the sockets.
        std::lock_guard lock(rtp->runMutex);
        rtp->running = false;
    }
    liblog_write(rtp->log, kLogDebug, "raop_rtp exiting thread");
}

void raop_rtp_start(raop_rtp* rtp, uint16_t controlRemotePort, uint16_t* controlLocalPort,
                    uint16_t* dataLocalPort, uint8_t compressionType, int sampleRate) {
    liblog_write(rtp->log, kLogInfo, "raop_rtp starting audio");
    std::lock_guard lock(rtp->runMutex);
    // A thread that ended by itself still blocks a restart until raop_rtp_stop has joined it. The
    // caller's ports are left untouched in that case.
    if (rtp->running || !rtp->joined) {
        return;
    }
    rtp->compressionType = compressionType;
    // Whole nanoseconds per unit. rtp_apply_sync gets the same factor as senderTime, so both sides
    // of the conversion agree.
    rtp->nsPerUnit = sampleRate > 0 ? static_cast<double>(1000000000 / sampleRate) : 0;
    rtp->controlRemotePort = controlRemotePort;
    const bool ipv6 = rtp->remote.ss_family == AF_INET6;
    uint16_t controlPort = *controlLocalPort;
    uint16_t dataPort = *dataLocalPort;
    const int control = sock_open_bound(&controlPort, ipv6, true);
    const int data = control >= 0 ? sock_open_bound(&dataPort, ipv6, true) : -1;
    if (control < 0 || data < 0) {
        sock_close(control);
        liblog_write(rtp->log, kLogError, "raop_rtp initializing sockets failed");
        return;
    }
    rtp->controlSocket = control;
    rtp->dataSocket = data;
    liblog_write(rtp->log, kLogDebug, "raop_rtp local control port socket %d port UDP %d", control,
                 controlPort);
    liblog_write(rtp->log, kLogDebug, "raop_rtp local data port    socket %d port UDP %d", data,
                 dataPort);
    *controlLocalPort = controlPort;
    *dataLocalPort = dataPort;
    // Set before the thread exists, since its loop ends when `running` is false. Its first read of
    // the flag waits for this lock, so start has finished by then.
    rtp->running = true;
    rtp->joined = false;
    rtp->thread = std::thread(rtpThread, rtp);
}

void raop_rtp_stop(raop_rtp* rtp) {
    {
        std::lock_guard lock(rtp->runMutex);
        // There is no thread to wait for, so a second stop, or one before any start, does nothing.
        if (rtp->joined) {
            return;
        }
        rtp->running = false;
    }
    // Joined without the lock: the thread takes `runMutex` every turn and on exit, so holding it
    // here would deadlock.
    rtp->thread.join();
    // From here on the thread no longer polls the sockets or uses the buffer, so both can be
    // reset.
    sock_close(rtp->controlSocket);
    sock_close(rtp->dataSocket);
    rtp->controlSocket = -1;
    rtp->dataSocket = -1;
    raop_buffer_flush(rtp->buffer);
    std::lock_guard lock(rtp->runMutex);
    // Set last, so a start from another thread is refused until the sockets and buffer are reset.
    rtp->joined = true;
}

void raop_rtp_destroy(raop_rtp* rtp) {
    if (rtp == nullptr) {
        return;
    }
    // The thread uses the buffer and this object, so it must be gone before either is freed.
    raop_rtp_stop(rtp);
    raop_buffer_destroy(rtp->buffer);
    delete rtp;
}

bool raop_rtp_is_running(raop_rtp* rtp) {
    std::lock_guard lock(rtp->runMutex);
    return rtp->running;
}

uint64_t raop_rtp_packets_received(raop_rtp* rtp) {
    return rtp->packets;
}

uint64_t raop_rtp_foreign_datagrams(raop_rtp* rtp) {
    return rtp->foreign;
}

// Includes the silent blocks put in for missing packets, and adds up over all runs.
uint64_t raop_rtp_blocks_delivered(raop_rtp* rtp) {
    return rtp->delivered;
}

// The volume is kept within -144 to 0: 6 becomes 0 and -200 becomes -144. Only the latest value is
// delivered.
void raop_rtp_set_volume(raop_rtp* rtp, float volumeDb) {
    std::lock_guard lock(rtp->runMutex);
    rtp->volume = std::clamp(volumeDb, -144.0f, 0.0f);
    rtp->volumeChanged = true;
}

// Calls made within one loop turn collapse into a single audio_flushed call.
void raop_rtp_flush(raop_rtp* rtp, int nextSequence) {
    std::lock_guard lock(rtp->runMutex);
    rtp->flush = nextSequence;
}

// An empty value is ignored, because an empty vector means nothing is pending. The bytes are
// copied, so the caller may free its own.
void raop_rtp_set_metadata(raop_rtp* rtp, const uint8_t* data, int length) {
    if (length <= 0) {
        return;
    }
    std::lock_guard lock(rtp->runMutex);
    rtp->metadata.assign(data, data + length);
}

void raop_rtp_set_coverart(raop_rtp* rtp, const uint8_t* data, int length) {
    if (length <= 0) {
        return;
    }
    std::lock_guard lock(rtp->runMutex);
    rtp->coverart.assign(data, data + length);
}

void raop_rtp_set_dacp_ids(raop_rtp* rtp, const char* dacpId, const char* activeRemote) {
    if (dacpId == nullptr || activeRemote == nullptr) {
        return;
    }
    std::lock_guard lock(rtp->runMutex);
    rtp->dacpId = dacpId;
    rtp->activeRemote = activeRemote;
    rtp->dacpChanged = true;
}

// The three values are written under one lock, so the host never gets a mix of two updates.
void raop_rtp_set_progress(raop_rtp* rtp, uint32_t start, uint32_t current, uint32_t end) {
    std::lock_guard lock(rtp->runMutex);
    rtp->progress[0] = start;
    rtp->progress[1] = current;
    rtp->progress[2] = end;
    rtp->progressChanged = true;
}

}  // namespace airplay
