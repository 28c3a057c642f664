/*
 * Receives one sender's screen-mirroring stream over TCP and hands decrypted video frames to the
 * host. The request side creates a raop_rtp_mirror, derives a keystream for a stream and starts a
 * thread, which runs one MirrorSession. That session polls the listener or the accepted socket,
 * collects a fixed-size header and then its payload, and dispatches by packet type. Codec packets
 * leave parameter sets behind, which are put in front of the video packet with the same timestamp.
 * The two sides meet under runMutex, where the running and listening flags and the next cipher are
 * exchanged. Stop and start join the thread without holding that mutex, because the thread needs
 * it to finish.
 */
#include "airplay/streams/RaopRtpMirror.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <plist/plist.h>

#include "airplay/log/LibLog.h"
#include "airplay/log/TextUtils.h"
#include "airplay/net/SockUtils.h"
#include "airplay/ntp/RaopNtp.h"
#include "airplay/server/Raop.h"
#include "airplay/streams/MirrorCipher.h"
#include "airplay/streams/MirrorPacket.h"
#include "receivers/castsource/CastSession.h"

namespace airplay {

namespace {

using Clock = std::chrono::steady_clock;

// Upper bound of one poll, and so roughly how long an idle thread takes to notice that running was
// cleared.
constexpr int kPollMs = 5;
// Pause after a failed accept. The pending connection keeps the listener readable, so without a
// pause the loop would spin on the same error.
constexpr auto kAcceptBackoff = std::chrono::milliseconds(100);
// Size of the tail that onReport cuts off a larger report before the rest is parsed as a property
// list.
constexpr size_t kReportTrailerBytes = 25000;

// Logs the first of a kind and then every power of two.
bool worthLogging(uint64_t count) {
    // A power of two has a single bit set, so clearing the lowest bit leaves zero: 8 & 7 is 0 and
    // is logged, 6 & 5 is 4 and is not. Callers pass the count after incrementing it, so the first
    // event is logged.
    return (count & (count - 1)) == 0;
}

}  // namespace

// State that outlives single runs of the thread: a stream can end and be started again on the same
// object, and the counters go on from where they were.
struct raop_rtp_mirror {
    liblog* log = nullptr;
    // A copy of the caller's table, so the table itself may go away after init; what its context
    // points to must stay valid while the thread runs.
    raop_host_callbacks callbacks{};
    // Borrowed like log: destroy does not free either, so both must outlive this object.
    raop_ntp* ntp = nullptr;
    // The one host whose connections are accepted; its address family also decides whether the
    // listener is IPv4 or IPv6.
    sockaddr_storage remote{};
    // Kept after init because each new stream id needs a fresh cipher built from it.
    uint8_t connectionKey[16]{};
    // The thread's cipher; only the thread touches it while one runs.
    mirror_cipher* cipher = nullptr;
    // The keystream of the stream set up last, taken by the thread for the
    // next connection it accepts (guarded by runMutex).
    mirror_cipher* nextCipher = nullptr;
    // Key and IV that mirror_cipher_init_aes reported for the latest stream, kept so that
    // raop_rtp_mirror_stream_key can hand out copies.
    uint8_t streamKey[16]{};
    uint8_t streamIv[16]{};
    bool haveStreamKey = false;
    // Opened by start; owned by the thread while one runs, which closes it
    // when it ends; closed by stop and start after the join otherwise.
    int listener = -1;
    // The port actually bound, given back by a repeated start while the thread is still listening.
    uint16_t localPort = 0;
    // Written only when start launches a thread; a repeated start on a listening thread leaves the
    // earlier choice in force.
    bool reportPerformance = false;
    std::mutex runMutex;
    bool running = false;  // guarded by runMutex
    // The thread's listener is open (guarded by runMutex): false from the
    // moment the thread decides to end, before it clears running.
    bool listening = false;
    // Starts true so that stop or destroy before the first start has nothing to join. It stays
    // false after a thread ends by itself, which tells the next start or stop that a join is still
    // owed.
    bool joined = true;  // guarded by runMutex
    std::thread thread;

    // Atomic because the receive thread increments these while another thread may read them
    // through raop_rtp_mirror_counts.
    std::atomic<uint64_t> framesDelivered{0};
    std::atomic<uint64_t> packetsReceived{0};
    std::atomic<uint64_t> invalidPackets{0};
    std::atomic<uint64_t> refusedPeers{0};
    std::atomic<uint64_t> oversizedPayloads{0};
    std::atomic<uint64_t> silentConnections{0};
    std::atomic<uint64_t> acceptFailures{0};
};

// Returns null for an address length other than 4 or 16 bytes, an address that does not parse, or
// lack of memory. No socket is opened and no thread started here; the cipher gets its stream key
// later, in raop_rtp_mirror_init_aes.
raop_rtp_mirror* raop_rtp_mirror_init(liblog* log, const raop_host_callbacks* callbacks,
                                      raop_ntp* ntp, const char* remoteAddress,
                                      int remoteAddressLength, const uint8_t key[16]) {
    int family = remoteAddressLength == 4 ? AF_INET : remoteAddressLength == 16 ? AF_INET6 : -1;
    if (family < 0) {
        return nullptr;
    }
    auto* m = new (std::nothrow) raop_rtp_mirror();
    if (m == nullptr) {
        return nullptr;
    }
    // Copied before the checks that can fail, so the failure path below wipes the copy before
    // freeing the object.
    memcpy(m->connectionKey, key, sizeof m->connectionKey);
    m->cipher = mirror_cipher_init(key);
    if (m->cipher == nullptr ||
        sock_parse_numeric(family, remoteAddress, &m->remote, sizeof m->remote) < 0) {
        mirror_cipher_destroy(m->cipher);
        OPENSSL_cleanse(m->connectionKey, sizeof m->connectionKey);
        delete m;
        return nullptr;
    }
    liblog_write(log, kLogDebug, "raop_rtp_mirror parse remote ip = %s", remoteAddress);
    m->log = log;
    m->callbacks = *callbacks;
    m->ntp = ntp;
    return m;
}

void raop_rtp_mirror_init_aes(raop_rtp_mirror* m, uint64_t streamConnectionId) {
    // A running thread may be decrypting with its cipher right now: the new
    // keystream is handed over, and the thread starts it with the next
    // connection it accepts (the one the new stream id belongs to).
    mirror_cipher* next = mirror_cipher_init(m->connectionKey);
    // On failure the earlier keystream and stream key stay as they were.
    if (next == nullptr) {
        liblog_write(m->log, kLogError, "raop_rtp_mirror out of memory for the stream key");
        return;
    }
    mirror_cipher_init_aes(next, streamConnectionId, m->streamKey, m->streamIv);
    m->haveStreamKey = true;
    std::lock_guard lock(m->runMutex);
    // A keystream that no connection has picked up yet is replaced, so if two streams are set up
    // in a row, the next connection gets the second.
    mirror_cipher_destroy(m->nextCipher);
    m->nextCipher = next;
}

// Returns false and leaves the outputs untouched until a stream has been set up; otherwise copies
// 16 bytes into each.
bool raop_rtp_mirror_stream_key(raop_rtp_mirror* m, uint8_t key[16], uint8_t iv[16]) {
    if (!m->haveStreamKey) {
        return false;
    }
    memcpy(key, m->streamKey, 16);
    memcpy(iv, m->streamIv, 16);
    return true;
}

namespace {

// One run of the receive thread.
class MirrorSession {
public:
    explicit MirrorSession(raop_rtp_mirror* m) : m_(m), debug_(liblog_level(m->log) >= kLogDebug) {}

    void run();

private:
    // CloseConnection drops the sender but goes on listening. EndThread leaves the loop for
    // finish, and whoever returns it has already stopped listening.
    enum class Step { Continue, CloseConnection, EndThread };

    bool stillRunning() {
        std::lock_guard lock(m_->runMutex);
        return m_->running;
    }
    void acceptSender();
    void closeSender();
    void stopListening();
    bool stopListeningUnlessSetUpAgain();
    void takeNextCipher();
    Step readHeader();
    Step readPayload();
    void dispatch();
    void onCodec();
    void onReport();
    void onVideo();
    void finish();
    const char* errorText(int code) { return socket_error_text(code); }

    raop_rtp_mirror* m_;
    // Sampled once per run, so a log level changed later affects these checks only from the next
    // start.
    const bool debug_;
    // The accepted sender, or -1 while the loop waits on the listener; there is one sender at a
    // time.
    int stream_ = -1;
    Clock::time_point acceptedAt_;
    bool proven_ = false;  // a valid header came on this connection
    // The default value is the clock's epoch, so a new session accepts without waiting.
    Clock::time_point acceptPausedUntil_;

    uint8_t header_[kMirrorHeaderBytes]{};
    size_t headerCount_ = 0;
    mirror_packet_header parsed_;
    std::vector<uint8_t> payload_;
    size_t payloadCount_ = 0;
    // Tells run which half of a packet comes next. It is needed besides the counts because a
    // payload of zero bytes is also a payload to dispatch.
    bool payloadInProgress_ = false;

    // Parameter sets from the last codec packet; they count only while pendingSets_ is true and
    // for the timestamp in pendingTimestamp_.
    mirror_codec_config pending_;
    bool pendingSets_ = false;
    uint64_t pendingTimestamp_ = 0;
    bool isH265_ = false;
    bool paused_ = false;
    // Set by a codec packet without payload; ends the thread and makes finish call video_restart.
    bool endMark_ = false;
    bool connectionReset_ = false;
    bool closedInPayload_ = false;
    // Holds parameter sets plus decrypted payload. Being a member, it lets later frames reuse its
    // capacity, and the frame given to the host points into it.
    std::vector<uint8_t> output_;
};

// Also discards a half-read header or payload, since the bytes of the next connection must start
// at a header boundary.
void MirrorSession::closeSender() {
    if (stream_ >= 0) {
        close(stream_);
        stream_ = -1;
    }
    headerCount_ = 0;
    payloadInProgress_ = false;
    payload_.clear();
    payloadCount_ = 0;
}

// A sender that connects after this is refused by the system at once. Done
// first whenever the thread is to end, before anything that may wait (logs,
// callbacks): until then the system completes new connections into the
// backlog, where nobody would serve them.
void MirrorSession::stopListening() {
    std::lock_guard lock(m_->runMutex);
    m_->listening = false;
    sock_close(m_->listener);
    m_->listener = -1;
}

// For a connection that ended inside a payload: the thread ends (and stops
// listening at once), unless the stream has been set up again meanwhile,
// whose connection it then waits for. One step under the run mutex, so a
// SETUP either finds the thread listening for its connection or ending.
bool MirrorSession::stopListeningUnlessSetUpAgain() {
    std::lock_guard lock(m_->runMutex);
    if (m_->nextCipher != nullptr) {
        return false;
    }
    m_->listening = false;
    sock_close(m_->listener);
    m_->listener = -1;
    return true;
}

// Called when the thread starts and for each sender that is let in. The old cipher can be
// destroyed here because this thread is its only user; with nothing handed over, the current
// keystream goes on.
void MirrorSession::takeNextCipher() {
    std::lock_guard lock(m_->runMutex);
    if (m_->nextCipher != nullptr) {
        mirror_cipher_destroy(m_->cipher);
        m_->cipher = m_->nextCipher;
        m_->nextCipher = nullptr;
    }
}

// Takes one connection from the backlog. On every early return stream_ stays -1, so the loop goes
// back to the listener.
void MirrorSession::acceptSender() {
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    liblog_write(m_->log, kLogDebug, "raop_rtp_mirror accepting client");
    const int fd =
        accept4(m_->listener, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Passing conditions, such as a peer that gave up before it was accepted; they are neither
        // counted nor answered with a pause.
        if (error == EAGAIN || error == EINTR || error == ECONNABORTED) {
            return;
        }
        // Out of descriptors or memory: the connection waits in the backlog
        // while the listener rests.
        const uint64_t failures = ++m_->acceptFailures;
        if (worthLogging(failures)) {
            liblog_write(m_->log, kLogError, "raop_rtp_mirror error in accept %d %s", error,
                         errorText(error));
        }
        acceptPausedUntil_ = Clock::now() + kAcceptBackoff;
        return;
    }
    // Checked before the cipher is taken, so a foreign connection cannot use up the keystream
    // meant for the real sender.
    if (!sock_same_host(reinterpret_cast<const sockaddr*>(&peer),
                        reinterpret_cast<const sockaddr*>(&m_->remote))) {
        close(fd);
        const uint64_t refused = ++m_->refusedPeers;
        if (worthLogging(refused)) {
            liblog_write(m_->log, kLogWarning,
                         "raop_rtp_mirror refused a connection from a host other than the "
                         "client (%llu so far)",
                         static_cast<unsigned long long>(refused));
        }
        return;
    }
    timeval timeout{0, kPollMs * 1000};
    if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) < 0) {
        const int error = errno;
        liblog_write(m_->log, kLogError,
                     "raop_rtp_mirror could not set stream socket timeout %d %s", error,
                     errorText(error));
        close(fd);
        return;
    }
    // Keepalive finds a peer that vanished without closing: after 60 idle seconds, 6 probes 10
    // seconds apart go unanswered, so the connection fails after about 120 seconds. The next recv
    // then reports an error, which ends the thread. A failure to set one of these is only logged.
    struct Option {
        int level;
        int name;
        int value;
        const char* text;
    } const options[] = {
        {SOL_SOCKET, SO_KEEPALIVE, 1,
         "raop_rtp_mirror could not set stream socket keepalive %d %s"},
        {IPPROTO_TCP, TCP_KEEPIDLE, 60,
         "raop_rtp_mirror could not set stream socket keepalive time %d %s"},
        {IPPROTO_TCP, TCP_KEEPINTVL, 10,
         "raop_rtp_mirror could not set stream socket keepalive interval %d %s"},
        {IPPROTO_TCP, TCP_KEEPCNT, 6,
         "raop_rtp_mirror could not set stream socket keepalive probes %d %s"},
    };
    for (const Option& o : options) {
        if (setsockopt(fd, o.level, o.name, &o.value, sizeof o.value) < 0) {
            const int error = errno;
            liblog_write(m_->log, kLogWarning, o.text, error, errorText(error));
        }
    }
    // Done once nothing can reject the connection any more, so each handed-over keystream goes to
    // a connection that is really served.
    takeNextCipher();
    stream_ = fd;
    acceptedAt_ = Clock::now();
    proven_ = false;
    headerCount_ = 0;
}

// Reads as much of the header as has arrived and keeps the position in headerCount_. If 50 bytes
// came, it returns Continue, and the next call writes at offset 50 and asks for the remainder.
MirrorSession::Step MirrorSession::readHeader() {
    while (headerCount_ < kMirrorHeaderBytes) {
        const ssize_t n =
            recv(stream_, header_ + headerCount_, kMirrorHeaderBytes - headerCount_, MSG_DONTWAIT);
        if (n > 0) {
            headerCount_ += static_cast<size_t>(n);
            continue;
        }
        // An orderly close between packets, or inside a header, costs only the connection; the
        // same close inside a payload may end the thread (readPayload).
        if (n == 0) {
            liblog_write(m_->log, kLogDebug,
                         "raop_rtp_mirror tcp socket was closed by client (recv returned 0); got "
                         "%d bytes of 128 byte header",
                         static_cast<int>(headerCount_));
            return Step::CloseConnection;
        }
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) {
            return Step::Continue;
        }
        // Done before logging, so that no new connection is queued while the log call runs.
        stopListening();
        liblog_write(m_->log, kLogError, "raop_rtp_mirror error  in header recv: %d %s", error,
                     errorText(error));
        connectionReset_ = connectionReset_ || error == ECONNRESET;
        return Step::EndThread;
    }
    parsed_ = mirror_parse_header(header_);
    // The size comes from the sender, so it is checked before the allocation below. After a
    // refused size the position of the next header is unknown, hence the connection is closed.
    if (!mirror_payload_size_ok(parsed_.payloadSize)) {
        const uint64_t oversized = ++m_->oversizedPayloads;
        if (worthLogging(oversized)) {
            liblog_write(m_->log, kLogError,
                         "raop_rtp_mirror payload size %u is above the %u byte limit: protocol "
                         "error, connection closed",
                         parsed_.payloadSize, kMirrorMaxPayloadBytes);
        }
        return Step::CloseConnection;
    }
    const uint8_t type = parsed_.type;
    // Only a known packet type lifts the first-header timeout in run. An unknown one is still read
    // and logged, but the timer goes on.
    if (type == kMirrorVideo || type == kMirrorCodec || type == kMirrorHeartbeat ||
        type == kMirrorReport) {
        proven_ = true;
    }
    try {
        payload_.assign(parsed_.payloadSize, 0);
    } catch (const std::bad_alloc&) {
        stopListening();
        liblog_write(m_->log, kLogError, "raop_rtp_mirror error in recv: %d %s", ENOMEM,
                     errorText(ENOMEM));
        return Step::EndThread;
    }
    payloadCount_ = 0;
    payloadInProgress_ = true;
    return Step::Continue;
}

// Fills payload_ across as many calls as needed, then dispatches the packet and resets the
// counters for the next header. With a payload size of zero the loop is skipped and the packet is
// dispatched at once.
MirrorSession::Step MirrorSession::readPayload() {
    while (payloadCount_ < payload_.size()) {
        const ssize_t n = recv(stream_, payload_.data() + payloadCount_,
                               payload_.size() - payloadCount_, MSG_DONTWAIT);
        if (n > 0) {
            payloadCount_ += static_cast<size_t>(n);
            continue;
        }
        // A close in mid-payload normally ends the thread. If a new keystream is already waiting,
        // the sender is about to reconnect, so only this connection is dropped.
        if (n == 0) {
            if (!stopListeningUnlessSetUpAgain()) {
                liblog_write(m_->log, kLogDebug,
                             "raop_rtp_mirror tcp socket was closed by client inside a payload; "
                             "waiting for the connection of the stream set up again");
                return Step::CloseConnection;
            }
            // Logged once the thread has stopped listening (finish).
            closedInPayload_ = true;
            return Step::EndThread;
        }
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) {
            return Step::Continue;
        }
        stopListening();
        liblog_write(m_->log, kLogError, "raop_rtp_mirror error in recv: %d %s", error,
                     errorText(error));
        connectionReset_ = connectionReset_ || error == ECONNRESET;
        return Step::EndThread;
    }
    m_->packetsReceived++;
    dispatch();
    payload_.clear();
    payloadCount_ = 0;
    payloadInProgress_ = false;
    headerCount_ = 0;
    memset(header_, 0, sizeof header_);
    // Tested after the reset above; onCodec cannot end the loop itself and leaves the mark for
    // this point.
    if (endMark_) {
        stopListening();
        return Step::EndThread;
    }
    return Step::Continue;
}

void MirrorSession::dispatch() {
    switch (parsed_.type) {
        case kMirrorCodec:
            onCodec();
            break;
        case kMirrorVideo:
            onVideo();
            break;
        case kMirrorHeartbeat:
            liblog_write(m_->log, kLogDebug,
                         "\nReceived old-protocol once-per-second packet from client: "
                         "payload_size %d header %s ts_raw = %llu",
                         static_cast<int>(parsed_.payloadSize), parsed_.dump,
                         static_cast<unsigned long long>(parsed_.timestampRaw));
            // A heartbeat may carry the same kind of payload as a report, so it takes the same
            // path; an empty one returns early there.
            onReport();
            break;
        case kMirrorReport:
            onReport();
            break;
        default:
            liblog_write(m_->log, kLogWarning,
                         "\nReceived unexpected TCP packet from client, size %d, %s ts_raw = %llu",
                         static_cast<int>(parsed_.payloadSize), parsed_.dump,
                         static_cast<unsigned long long>(parsed_.timestampRaw));
            break;
    }
}

// Rejects NaN and infinity as well as zero and negative sizes, since the floats come straight from
// the header.
bool validPair(float w, float h) {
    return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
}

// Handles, in this order, pause or resume, the picture size and the parameter sets. The size is
// reported even if the payload then turns out to be empty or incomplete.
void MirrorSession::onCodec() {
    liblog_write(m_->log, kLogDebug,
                 "\nReceived unencrypted codec packet from client: payload_size %d header %s "
                 "ts_client = %8.6f",
                 static_cast<int>(parsed_.payloadSize), parsed_.dump,
                 static_cast<double>(parsed_.timestampNs) / 1e9);
    const raop_host_callbacks& cb = m_->callbacks;
    // paused_ makes the slots fire on changes only: a second pausing mark in a row calls nothing,
    // nor does a resuming mark without a pause before it.
    if (!paused_ && mirror_mark_pauses(parsed_.mark)) {
        paused_ = true;
        if (cb.mirror_pause != nullptr) {
            cb.mirror_pause(cb.context);
        }
    } else if (paused_ && mirror_mark_resumes(parsed_.mark)) {
        if (cb.mirror_resume != nullptr) {
            cb.mirror_resume(cb.context);
        }
        paused_ = false;
    }
    float sourceWidth = parsed_.sourceWidth;
    float sourceHeight = parsed_.sourceHeight;
    float width = parsed_.width;
    float height = parsed_.height;
    const bool displayValid = validPair(width, height);
    const bool sourceValid = validPair(sourceWidth, sourceHeight);
    // One usable pair stands in for the other: a display size of 1920x1080 with a source of 0x0
    // gives 1920x1080 for both. If neither is usable, both go on unchanged, so the video_size slot
    // must cope with such values.
    if (displayValid && !sourceValid) {
        sourceWidth = width;
        sourceHeight = height;
    } else if (sourceValid && !displayValid) {
        width = sourceWidth;
        height = sourceHeight;
    }
    if (width != parsed_.widthCheck || height != parsed_.heightCheck) {
        liblog_write(m_->log, kLogDebug,
                     "raop_rtp_mirror: Unexpected : data  %f, %f != width_source = %f, "
                     "height_source = %f",
                     parsed_.widthCheck, parsed_.heightCheck, width, height);
    }
    liblog_write(m_->log, kLogDebug, "raop_rtp_mirror: unidentified extra header data  %f, %f",
                 parsed_.extra1, parsed_.extra2);
    if (cb.video_size != nullptr) {
        // Passed by pointer, so the host may change them; here the result is only logged.
        cb.video_size(cb.context, &sourceWidth, &sourceHeight, &width, &height);
    }
    liblog_write(m_->log, kLogDebug,
                 "raop_rtp_mirror width_source = %f height_source = %f width = %f height = %f",
                 sourceWidth, sourceHeight, width, height);
    if (parsed_.payloadSize == 0) {
        liblog_write(m_->log, kLogError,
                     "raop_rtp_mirror: received type 0x01 packet with no payload:\nthis "
                     "indicates non-h264 video but Airplay features bit 42 "
                     "(SupportsScreenMultiCodec) is not set\nset this bit in the receiver "
                     "options to support h265 (4K) video");
        endMark_ = true;
        return;
    }
    // The old sets are dropped before parsing, so a configuration that fails to parse does not
    // leave outdated ones to be sent with the next frame. isH265_ keeps its former value in that
    // case.
    pendingSets_ = false;
    pending_ = mirror_codec_config{};
    mirror_codec_config config;
    if (!mirror_parse_codec_config(payload_.data(), payload_.size(), &config)) {
        liblog_write(m_->log, kLogWarning, "Ignoring incomplete mirror codec configuration");
        return;
    }
    isH265_ = config.isH265;
    pending_ = std::move(config);
    pendingSets_ = true;
    // The raw value is kept because onVideo tests for exact equality, which a converted time could
    // blur.
    pendingTimestamp_ = parsed_.timestampRaw;
    if (cb.video_codec != nullptr) {
        cb.video_codec(cb.context, isH265_ ? 2 : 1);
    }
}

// Logs each report, but decodes the payload only if start was asked to report performance.
void MirrorSession::onReport() {
    liblog_write(m_->log, kLogDebug,
                 "\nReceived video streaming performance info packet from client: "
                 "payload_size %d header %s ts_raw = %llu",
                 static_cast<int>(parsed_.payloadSize), parsed_.dump,
                 static_cast<unsigned long long>(parsed_.timestampRaw));
    if (payload_.empty() || !m_->reportPerformance) {
        return;
    }
    size_t size = payload_.size();
    // For a payload of 25600 bytes the dump starts at offset 600 and the first 600 bytes are
    // parsed. A payload of exactly 25000 bytes is not cut.
    if (size > kReportTrailerBytes) {
        if (debug_) {
            char* dump = hex_dump_text(payload_.data() + size - kReportTrailerBytes, 16, 16);
            liblog_write(m_->log, kLogDebug,
                         "video_info packet had 25kB trailer; first 16 bytes are:\n%s",
                         dump != nullptr ? dump : "");
            free(dump);
        }
        size -= kReportTrailerBytes;
    }
    plist_t list = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(payload_.data()), static_cast<uint32_t>(size),
                   &list);
    // Stays null if the bytes are not a readable binary property list; such a report is skipped.
    if (list == nullptr) {
        return;
    }
    char* xml = nullptr;
    uint32_t xmlLength = 0;
    plist_to_xml(list, &xml, &xmlLength);
    if (xml != nullptr) {
        liblog_write(m_->log, kLogInfo, "%s", xml);
        free(xml);
    }
    plist_free(list);
}

// Carried through the void pointer of the NAL walk. count numbers the units within one packet, and
// data is the start of the decrypted payload, without the parameter sets in front.
struct NalLogContext {
    raop_rtp_mirror* mirror;
    bool debug;
    uint32_t payloadSize;
    int count;
    const uint8_t* data;
};

// Called for each unit of an H.264 payload, for logging only. Slice types 1 and 5 and type 14 pass
// silently, since they would flood the log.
void logNalUnit(void* context, uint8_t header, uint32_t size, uint32_t processed) {
    auto* c = static_cast<NalLogContext*>(context);
    c->count++;
    // Splits the one-byte H.264 unit header: 0x65 gives type 5 and ref_idc 3. H.265 headers are
    // laid out differently, which is why onVideo passes no logger for them.
    const int type = header & 0x1F;
    const int refIdc = (header >> 5) & 0x03;
    liblog* log = c->mirror->log;
    switch (type) {
        case 1:
        case 5:
        case 14:
            break;
        case 2:
        case 3:
        case 4:
            liblog_write(log, kLogInfo,
                         "unexpected partitioned VCL NAL unit: nalu_type = %d, ref_idc = %d, "
                         "nalu_size = %d,processed bytes %d, payloadsize = %d nalus_count = %d",
                         type, refIdc, static_cast<int>(size), static_cast<int>(processed),
                         static_cast<int>(c->payloadSize), c->count);
            break;
        case 6:
        case 7:
        case 8: {
            if (!c->debug) {
                break;
            }
            static const char* const kNames[][2] = {
                {"raop_rtp_mirror SEI NAL size = %d",
                 "raop_rtp_mirror h264 Supplemental Enhancement Information:\n%s"},
                {"raop_rtp_mirror SPS NAL size = %d",
                 "raop_rtp_mirror h264 Sequence Parameter Set:\n%s"},
                {"raop_rtp_mirror PPS NAL size = %d",
                 "raop_rtp_mirror h264 Picture Parameter Set :\n%s"},
            };
            liblog_write(log, kLogDebug, kNames[type - 6][0], static_cast<int>(size));
            // processed is the offset of the unit's four-byte prefix, so the unit itself begins 4
            // bytes further on.
            char* dump = hex_dump_text(c->data + processed + 4, size, 16);
            liblog_write(log, kLogDebug, kNames[type - 6][1], dump != nullptr ? dump : "");
            free(dump);
            break;
        }
        default:
            liblog_write(log, kLogInfo,
                         "unexpected non-VCL NAL unit: nalu_type = %d, ref_idc = %d, nalu_size = "
                         "%d,processed bytes %d, payloadsize = %d nalus_count = %d",
                         type, refIdc, static_cast<int>(size), static_cast<int>(processed),
                         static_cast<int>(c->payloadSize), c->count);
            break;
    }
}

// Builds one frame as parameter sets followed by decrypted payload, checks and rewrites its NAL
// units in place, and gives it to the host. Packets that are empty, too large or invalid are
// dropped without ending the connection.
void MirrorSession::onVideo() {
    const uint64_t localNs = raop_ntp_remote_to_local(m_->ntp, parsed_.timestampNs);
    if (debug_) {
        const uint64_t now = raop_ntp_now();
        liblog_write(m_->log, kLogDebug,
                     "raop_rtp video: now = %8.6f, ntp = %8.6f, latency = %8.6f, ts = %8.6f, %s %s",
                     static_cast<double>(now) / 1e9, static_cast<double>(localNs) / 1e9,
                     (static_cast<double>(localNs) - static_cast<double>(now)) / 1e9,
                     static_cast<double>(parsed_.timestampNs) / 1e9, parsed_.dump,
                     isH265_ ? "h265" : "h264");
    }
    // Parameter sets belong to the video packet with the same raw timestamp. Sets stamped 1000 are
    // discarded when a packet stamped 2000 arrives, and that packet goes out without them.
    if (pendingSets_ && parsed_.timestampRaw != pendingTimestamp_) {
        liblog_write(m_->log, kLogDebug,
                     "raop_rtp_mirror: prepended sps_pps timestamp does not match timestamp of "
                     "video payload\n%llu\n%llu , discarding",
                     static_cast<unsigned long long>(parsed_.timestampRaw),
                     static_cast<unsigned long long>(pendingTimestamp_));
        pendingSets_ = false;
        pending_ = mirror_codec_config{};
    }
    const size_t prefix = pendingSets_ ? pending_.parameterSets.size() : 0;
    const size_t size = payload_.size();
    // The frame length is an int32_t, so the sum has to fit before it is narrowed below.
    if (size == 0 || size + prefix > static_cast<size_t>(INT32_MAX)) {
        return;
    }
    try {
        output_.resize(prefix + size);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (prefix > 0) {
        memcpy(output_.data(), pending_.parameterSets.data(), prefix);
    }
    // Only the part behind the parameter sets is decrypted and walked; the sets arrived
    // unencrypted and are already in their final form.
    uint8_t* unit = output_.data() + prefix;
    mirror_cipher_decrypt(m_->cipher, payload_.data(), unit, size);
    NalLogContext context{m_, debug_, static_cast<uint32_t>(size), 0, unit};
    const mirror_nal_walk walk =
        mirror_rewrite_nal_units(unit, size, isH265_ ? nullptr : logNalUnit, &context);
    if (!walk.valid) {
        m_->invalidPackets++;
        liblog_write(m_->log, kLogDebug, "Discarding invalid mirror video packet");
        return;
    }
    mirror_video_frame frame{};
    frame.isH265 = isH265_;
    // Counts the units of the whole buffer: 2 parameter sets and 1 slice give 3.
    frame.unitCount = walk.unitCount + (prefix > 0 ? pending_.unitCount : 0);
    frame.data = output_.data();
    frame.length = static_cast<int32_t>(prefix + size);
    frame.localTimeNs = localNs;
    frame.remoteTimeNs = parsed_.timestampNs;
    // Cleared only once a frame goes out, so the same sets are not put in front of a second packet
    // with this timestamp.
    pendingSets_ = false;
    m_->framesDelivered++;
    // Unlike the other slots this one is called without a null test, so the host must provide it.
    // The data pointer leads into output_, which the next video packet overwrites.
    m_->callbacks.video_data(m_->callbacks.context, m_->ntp, &frame);
}

void MirrorSession::finish() {
    // No sender is served any more: one that connects again is refused at
    // once instead of streaming into nothing (a new SETUP listens anew).
    stopListening();
    closeSender();
    {
        std::lock_guard lock(m_->runMutex);
        // Cleared before the callbacks below, so raop_rtp_mirror_is_running already returns false
        // while they run. The thread still has to be joined.
        m_->running = false;
    }
    if (closedInPayload_) {
        raop_program_log(kLogInfo,
                         "raop_rtp_mirror tcp socket was closed by client (recv returned 0)");
    }
    // Requests the stop only if the current cast source is this kind or none, so that the end of
    // mirroring does not stop a cast from another source.
    const auto source = receivers::currentCastSource.load();
    if (source == receivers::CastSourceKind::AppleWifi ||
        source == receivers::CastSourceKind::None) {
        receivers::castStopRequested.exchange(true);
    }
    liblog_write(m_->log, kLogDebug, "raop_rtp_mirror exiting TCP thread");
    const raop_host_callbacks& cb = m_->callbacks;
    // This slot and video_restart run on the receive thread. They must not call stop, start or
    // destroy for this object directly, because those would join the thread from within itself.
    if (connectionReset_ && cb.connection_lost != nullptr) {
        cb.connection_lost(cb.context, 0, false);
    }
    if (endMark_ && cb.video_restart != nullptr) {
        cb.video_restart(cb.context);
    }
    // Wipes the decrypted bytes still in the buffer before the vector frees it; unlike a plain
    // memset, this call is not optimised away.
    OPENSSL_cleanse(output_.data(), output_.size());
}

// The thread's main loop. Each pass polls one descriptor, makes at most one accept or reads at
// most one packet, and then checks the silence timeout and the running flag.
void MirrorSession::run() {
    pthread_setname_np(pthread_self(), "ap-mirror");
    takeNextCipher();
    for (;;) {
        const bool connected = stream_ >= 0;
        const bool resting = !connected && Clock::now() < acceptPausedUntil_;
        // While accepting rests, the descriptor is -1, which poll ignores, so the call becomes a
        // plain wait of kPollMs and the running flag is still checked.
        pollfd p{connected ? stream_ : (resting ? -1 : m_->listener), POLLIN, 0};
        const int ready = poll(&p, 1, kPollMs);
        // An interrupted poll is no failure: ready is negative, so the reads are skipped and the
        // checks below still run.
        if (ready < 0 && errno != EINTR) {
            stopListening();
            liblog_write(m_->log, kLogError, "raop_rtp_mirror error in select");
            break;
        }
        Step step = Step::Continue;
        if (!connected) {
            if (ready > 0 && (p.revents & POLLIN) != 0) {
                acceptSender();
            }
        } else if (ready > 0) {
            // Entered for errors and hang-ups too, not just for data; recv then reports which it
            // was.
            if (!payloadInProgress_) {
                step = readHeader();
            }
            // Not an else branch: a header completed just now may have its payload waiting
            // already, or have none, in which case no further data would wake the poll for it.
            if (step == Step::Continue && payloadInProgress_) {
                step = readPayload();
            }
        }
        // Frees the single sender slot from a connection that never identifies itself. Without
        // this limit a silent peer would keep the real sender waiting in the backlog.
        if (step == Step::Continue && stream_ >= 0 && !proven_ &&
            Clock::now() - acceptedAt_ > std::chrono::milliseconds(kMirrorFirstHeaderTimeoutMs)) {
            const uint64_t silent = ++m_->silentConnections;
            if (worthLogging(silent)) {
                liblog_write(m_->log, kLogWarning,
                             "raop_rtp_mirror closed a connection that sent no valid header "
                             "(%llu so far)",
                             static_cast<unsigned long long>(silent));
            }
            step = Step::CloseConnection;
        }
        if (step == Step::CloseConnection) {
            closeSender();
        } else if (step == Step::EndThread) {
            break;
        }
        // Checked on every pass, with data or without, so a steady stream cannot hold off a stop.
        if (!stillRunning()) {
            stopListening();
            liblog_write(m_->log, kLogInfo, "raop_rtp_mirror->running is no longer true");
            break;
        }
    }
    finish();
}

void mirrorThread(raop_rtp_mirror* m) {
    MirrorSession session(m);
    session.run();
}

}  // namespace

// port carries the wanted port in and the bound one out. On failure it keeps its value and no
// thread runs, which callers can tell from raop_rtp_mirror_is_running.
void raop_rtp_mirror_start(raop_rtp_mirror* m, uint16_t* port, bool reportPerformance) {
    liblog_write(m->log, kLogInfo, "raop_rtp_mirror starting mirroring");
    std::unique_lock lock(m->runMutex);
    // Both flags are needed: a thread that has stopped listening may still count as running until
    // finish clears that, and it will take no further connection.
    if (m->running && m->listening) {
        // The thread goes on listening where it listens.
        *port = m->localPort;
        return;
    }
    if (!m->joined) {
        // The thread ended by itself, or is ending (the sender went, or a
        // read failed): the stream set up again starts a new one.
        lock.unlock();
        // Joined without the mutex, because the ending thread locks it in finish; holding it here
        // would block both for good.
        m->thread.join();
        lock.lock();
        m->joined = true;
        sock_close(m->listener);
        m->listener = -1;
    }
    // Copied so that *port changes only on success.
    uint16_t bound = *port;
    int s = sock_open_bound(&bound, m->remote.ss_family == AF_INET6, false);
    if (s < 0 || listen(s, 1) < 0) {
        sock_close(s);
        liblog_write(m->log, kLogError, "raop_rtp_mirror initializing socket failed");
        return;
    }
    m->listener = s;
    m->listening = true;
    m->localPort = bound;
    m->reportPerformance = reportPerformance;
    liblog_write(m->log, kLogDebug, "raop_rtp_mirror local data port socket %d port TCP %d", s,
                 bound);
    *port = bound;
    m->running = true;
    m->joined = false;
    // Started with the mutex held: the new thread's first step, takeNextCipher, waits for it, so
    // the thread sees the state set above complete.
    m->thread = std::thread(mirrorThread, m);
}

// Returns once the thread has ended, including the callbacks it makes on its way out. Does nothing
// if no join is owed, so it may be called repeatedly.
void raop_rtp_mirror_stop(raop_rtp_mirror* m) {
    {
        std::lock_guard lock(m->runMutex);
        if (m->joined) {
            return;
        }
        m->running = false;
    }
    // Outside the locked block, since the thread takes runMutex in stillRunning and in finish. The
    // wait is normally about one poll, longer if a callback is at work.
    m->thread.join();
    sock_close(m->listener);
    m->listener = -1;
    std::lock_guard lock(m->runMutex);
    m->joined = true;
}

// Accepts null. The thread must be gone before the ciphers are destroyed, as it may still be
// decrypting; the keys are wiped before the memory is freed.
void raop_rtp_mirror_destroy(raop_rtp_mirror* m) {
    if (m == nullptr) {
        return;
    }
    raop_rtp_mirror_stop(m);
    mirror_cipher_destroy(m->cipher);
    mirror_cipher_destroy(m->nextCipher);
    OPENSSL_cleanse(m->connectionKey, sizeof m->connectionKey);
    OPENSSL_cleanse(m->streamKey, sizeof m->streamKey);
    OPENSSL_cleanse(m->streamIv, sizeof m->streamIv);
    delete m;
}

// Stays true for a moment after the thread has stopped listening, until finish clears the flag, so
// true does not promise that a sender can still connect.
bool raop_rtp_mirror_is_running(raop_rtp_mirror* m) {
    std::lock_guard lock(m->runMutex);
    return m->running;
}

// Each counter is read on its own, so while the thread runs the values may come from slightly
// different moments.
raop_rtp_mirror_counters raop_rtp_mirror_counts(raop_rtp_mirror* m) {
    raop_rtp_mirror_counters c;
    c.framesDelivered = m->framesDelivered;
    c.packetsReceived = m->packetsReceived;
    c.invalidPackets = m->invalidPackets;
    c.refusedPeers = m->refusedPeers;
    c.oversizedPayloads = m->oversizedPayloads;
    c.silentConnections = m->silentConnections;
    c.acceptFailures = m->acceptFailures;
    return c;
}

}  // namespace airplay
