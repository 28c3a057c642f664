// Sender-to-picture latency of the AirPlay mirroring road at 1080p60 against
// the Android Wi-Fi road's, measured in the same run on loopback, rounds
// alternating. AirPlay: a sender thread writes each access unit of a
// 1080x1920 H.264 clip (frame index painted in) as an encrypted mirroring
// packet to a mirroring receiver; the unit is decrypted, rewritten, handed to
// the front end's video hand-off, decoded, converted and published in the
// frame exchange. Android Wi-Fi: the in-process phone sends the same clip to
// the video server. The time from each unit's send to the publication of its
// picture is recorded per frame; p50 and p99 of each road (median over the
// rounds) and their difference are printed.
//
// Usage: AirplayLatencyBench [frames] [rounds]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QNetworkProxy>

#include "airplay/frontend/AirplayFrontEnd.h"
#include "airplay/log/LibLog.h"
#include "airplay/ntp/RaopNtp.h"
#include "airplay/server/Raop.h"
#include "airplay/streams/MirrorCipher.h"
#include "airplay/streams/MirrorPacket.h"
#include "airplay/streams/RaopRtpMirror.h"
#include "bench/androidwifi/LatencyRoad.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/MediaNotifier.h"
#include "media/tests/support/FrameCollector.h"
#include "receivers/androidwifi/OzraVideoTcpServer.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/castsource/CastViewInstance.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

// Keeps this thread's Qt events running until the picture with this index is published or the time
// is up. A time-out is not reported; the missing picture shows up as a lower count in the results.
// The lock is held just for the lookup, not while events run.
void waitForPicture(bench::PublishTimes& collector, int index, int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::lock_guard<std::mutex> lock(collector.mutex);
        if (collector.published.count(index) > 0) {
            return;
        }
    }
}

void endCast() {
    // The flag stays up for 400 ms, four times the render loop's wait, before the shared state is
    // reset. It is lowered last, so that the next round does not begin with a stop request
    // pending.
    receivers::castStopRequested.store(true);
    // The render loop notices the flag within its 100 ms wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(400);
    while (Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    receivers::resetCastSource();
    airplay::airplay_reset_cast_state();
    receivers::castStopRequested.store(false);
}

// Big-endian bytes, as the length prefix before each NAL unit needs: 258 becomes 0, 0, 1, 2.
std::vector<uint8_t> u32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// The avcC record of the clip's parameter sets.
std::vector<uint8_t> avcc(const media::testing::EncodedStream& stream) {
    // Both parameter sets arrive with a four-byte start code, which the record must not contain.
    // After the cut, sps[0] is the NAL header and sps[1] to sps[3] are profile, compatibility and
    // level.
    const std::vector<uint8_t> sps(stream.sps.begin() + 4, stream.sps.end());
    const std::vector<uint8_t> pps(stream.pps.begin() + 4, stream.pps.end());
    // The low two bits of 0xFF mean four-byte NAL lengths, matching what u32() writes, and the low
    // five bits of 0xE1 announce one SPS. The set lengths that follow are 16-bit big-endian.
    std::vector<uint8_t> r = {1, sps[1], sps[2], sps[3], 0xFF, 0xE1};
    r.push_back(static_cast<uint8_t>(sps.size() >> 8));
    r.push_back(static_cast<uint8_t>(sps.size()));
    r.insert(r.end(), sps.begin(), sps.end());
    r.push_back(1);
    r.push_back(static_cast<uint8_t>(pps.size() >> 8));
    r.push_back(static_cast<uint8_t>(pps.size()));
    r.insert(r.end(), pps.begin(), pps.end());
    return r;
}

// Builds a packet header with the payload size at offset 0, the type at 4 and the timestamp at 8,
// copied in the machine's own byte order. Bytes not set stay zero.
std::vector<uint8_t> header(uint32_t size, uint8_t type, uint64_t ts) {
    std::vector<uint8_t> h(airplay::kMirrorHeaderBytes, 0);
    memcpy(h.data(), &size, 4);
    h[4] = type;
    memcpy(h.data() + 8, &ts, 8);
    // Codec packets also carry the picture size, as a float pair of width and height in three
    // places.
    if (type == airplay::kMirrorCodec) {
        const float sizes[2] = {kWidth, kHeight};
        memcpy(h.data() + 16, sizes, 8);
        memcpy(h.data() + 40, sizes, 8);
        memcpy(h.data() + 56, sizes, 8);
    }
    return h;
}

bool sendAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        // send() may accept part of the buffer, so the loop continues from where it stopped.
        // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that
        // would end the benchmark.
        const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        at += static_cast<size_t>(n);
    }
    return true;
}

// One AirPlay round: a mirroring receiver of its own (with the front end's
// video handler) and a sender thread that streams the clip in real time.
void airplayRound(const media::testing::EncodedStream& stream,
                  std::map<int, Clock::time_point>& sent, std::mutex& sentMutex,
                  bench::PublishTimes& collector) {
    // The receiver and the sender's cipher must be set up with the same key and the same number,
    // 777, or the units do not decrypt to H.264.
    const uint8_t key[16] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
    airplay::liblog* log = airplay::liblog_create();
    airplay::liblog_set_level(log, 0);
    airplay::raop_host_callbacks callbacks{};
    callbacks.audio_data = airplay::on_audio_data;
    callbacks.video_data = airplay::on_mirror_video_data;
    airplay::raop_ntp* ntp =
        airplay::raop_ntp_init(log, &callbacks, "127.0.0.1", 4, 9, airplay::kNtpModeNtp);
    airplay::raop_rtp_mirror* mirror =
        airplay::raop_rtp_mirror_init(log, &callbacks, ntp, "127.0.0.1", 4, key);
    airplay::raop_rtp_mirror_init_aes(mirror, 777);
    uint16_t port = 0;
    // Fills in the port the sender connects to, so it has to run before the thread starts.
    airplay::raop_rtp_mirror_start(mirror, &port, false);

    // Sending has its own thread because the calling one must keep processing Qt events in
    // waitForPicture(). If the connection fails, the thread ends and the round runs into its
    // time-out.
    std::thread sender([&] {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            return;
        }
        const int on = 1;
        // Without this, small writes could be held back to be merged, and that delay would count
        // as latency.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        airplay::mirror_cipher* cipher = airplay::mirror_cipher_init(key);
        airplay::mirror_cipher_init_aes(cipher, 777);
        const std::vector<uint8_t> config = avcc(stream);
        // The parameter sets go out before the first unit, since decoding depends on them, and
        // they do not pass through the cipher.
        std::vector<uint8_t> packet = header(static_cast<uint32_t>(config.size()), 1, 1);
        packet.insert(packet.end(), config.begin(), config.end());
        sendAll(fd, packet);
        const auto start = Clock::now();
        for (size_t i = 0; i < stream.units.size(); i++) {
            const auto& unit = stream.units[i];
            // Deadlines are counted from one common start, so a late frame does not push back
            // those after it. At 60 fps, the unit with a timestamp of 1000000 µs is due one second
            // after the start.
            std::this_thread::sleep_until(start + std::chrono::microseconds(unit.ptsUs));
            std::vector<uint8_t> prefixed;
            for (const auto& nal : media::testing::splitNalUnits(unit.bytes)) {
                // The third byte tells the start codes apart: 00 00 01 has a 1 there and takes
                // three bytes, 00 00 00 01 has a 0 and takes four.
                const size_t skip = nal[2] == 1 ? 3 : 4;
                const auto length = u32(static_cast<uint32_t>(nal.size() - skip));
                prefixed.insert(prefixed.end(), length.begin(), length.end());
                prefixed.insert(prefixed.end(), nal.begin() + static_cast<long>(skip), nal.end());
            }
            // The decrypt call does the encrypting: the receiver applies the same operation again
            // and gets the plain bytes back, as with a keystream that is XORed in. Units pass
            // through this one cipher object in sending order.
            airplay::mirror_cipher_decrypt(cipher, prefixed.data(), prefixed.data(),
                                           prefixed.size());
            // The first unit repeats the timestamp 1 of the codec packet; later ones continue with
            // 3, 4, 5 and so on.
            packet = header(static_cast<uint32_t>(prefixed.size()), 0, i == 0 ? 1 : i + 2);
            packet.insert(packet.end(), prefixed.begin(), prefixed.end());
            {
                std::lock_guard<std::mutex> lock(sentMutex);
                // Taken after encryption, so the sender's own preparation is not measured, and
                // before the send, so the entry exists by the time the picture can appear.
                sent[unit.index] = Clock::now();
            }
            if (!sendAll(fd, packet)) {
                break;
            }
        }
        airplay::mirror_cipher_destroy(cipher);
        close(fd);
    });
    // Allows the clip's playing time plus 20 s: 300 units give 300 / 60 + 20 = 25 s.
    waitForPicture(collector, stream.units.back().index,
                   static_cast<int>(stream.units.size()) / 60 + 20);
    // The thread uses this function's locals by reference, so it must end before they go. The
    // mirror is then destroyed ahead of the clock and the log it was given.
    sender.join();
    airplay::raop_rtp_mirror_destroy(mirror);
    airplay::raop_ntp_destroy(ntp);
    airplay::liblog_destroy(log);
}

// The peer's round, with the same clip, send-time map and waiting rule as airplayRound(), so that
// the two differ in the road alone. The server is created with port 0 and the phone asks it for
// the actual one.
void androidRound(const media::testing::EncodedStream& stream,
                  std::map<int, Clock::time_point>& sent, std::mutex& sentMutex,
                  bench::PublishTimes& collector) {
    receivers::OzraVideoTcpServer server(nullptr, 0);
    std::thread phone([&] {
        bench::sendAndroidWifiClip(server.serverPort(), stream, kWidth, kHeight, sent, sentMutex);
    });
    waitForPicture(collector, stream.units.back().index,
                   static_cast<int>(stream.units.size()) / 60 + 20);
    phone.join();
    server.closeServer();
}

// Sorts its own copy, so the caller's order is kept. For an even count it takes the upper middle
// value, the third of four; an empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    // At least one round is run, even when the argument is zero, negative or not a number.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    media::testing::StreamRecipe recipe;
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.frames = frames;
    recipe.fps = 60;
    recipe.gop = 60;
    recipe.bitrateKbps = 12000;
    const auto stream = media::testing::makeStream(recipe);
    if (!stream.ok()) {
        std::fprintf(stderr, "libx264 is not available\n");
        return 1;
    }
    media::resolutionTier.store(media::kTierSource);
    media::MediaNotifier notifier;
    media::MediaNotifier::install(&notifier);
    bench::PublishTimes collector;
    QObject::connect(
        &notifier, &media::MediaNotifier::renderAppleVideoSig, &collector,
        [&](int w, int h) {
            collector.onAppleFrame(w, h);
            collector.note();
        },
        Qt::DirectConnection);
    receivers::setCastViewInstance(&collector, &collector);

    std::vector<double> ours50, ours99, peer50, peer99;
    size_t oursCount = 0;
    size_t peerCount = 0;
    for (int r = 0; r < rounds; r++) {
        for (int road = 0; road < 2; road++) {
            std::map<int, Clock::time_point> sent;
            std::mutex sentMutex;
            // Frame indexes repeat in each round. Without the reset, waitForPicture() would find
            // the last index of the round before and return at once.
            collector.reset();
            if (road == 0) {
                airplayRound(stream, sent, sentMutex, collector);
            } else {
                androidRound(stream, sent, sentMutex, collector);
            }
            // The sending thread has been joined by now, so the send times are complete.
            const bench::LatencyPercentiles p =
                bench::latencyPercentiles(collector, sent, sentMutex);
            (road == 0 ? ours50 : peer50).push_back(p.p50);
            (road == 0 ? ours99 : peer99).push_back(p.p99);
            (road == 0 ? oursCount : peerCount) += p.count;
            // Run after either road, so that the next one starts from a cleared cast state.
            endCast();
        }
    }
    // The notifier and the collector are locals, so the global pointers to them are cleared before
    // they are destroyed.
    media::MediaNotifier::install(nullptr);
    receivers::setCastViewInstance(nullptr, nullptr);
    std::printf("1080p60, %d frames x %d rounds; pictures published: AirPlay %zu, Android %zu\n",
                frames, rounds, oursCount, peerCount);
    std::printf("AirPlay mirroring send -> picture: p50 %.2f ms, p99 %.2f ms\n", median(ours50),
                median(ours99));
    std::printf("Android Wi-Fi send -> picture:    p50 %.2f ms, p99 %.2f ms\n", median(peer50),
                median(peer99));
    std::printf("p50 difference AirPlay - Android: %+.2f ms (goal: within 2 ms); ratio %.2f\n",
                median(ours50) - median(peer50),
                median(peer50) > 0 ? median(ours50) / median(peer50) : 0.0);
    // Success needs at least one measured picture on both roads; the 2 ms goal is printed but does
    // not affect the exit code.
    return oursCount > 0 && peerCount > 0 ? 0 : 1;
}
