// Audio packets per second through the AirPlay audio receiver with 5% loss
// and 5% reordering: a sender thread sends encrypted RTP packets (480 stereo
// frames of 16-bit PCM each, for the "pcm16" payload decoder) on loopback,
// keeping at most 16 packets unanswered, and sends the lost ones again when
// the receiver asks; the receiver decrypts, reorders, asks for resends and
// delivers every block in sequence order. The peer, measured in the same run
// with the same sender, is a plain UDP socket that only receives and counts:
// the loopback's own ceiling. Rounds alternate; medians and ratio printed.
//
// Usage: AirplayRtpThroughputBench [packets] [rounds]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>

#include "airplay/log/LibLog.h"
#include "airplay/ntp/RaopNtp.h"
#include "airplay/server/Raop.h"
#include "airplay/streams/RaopRtp.h"

namespace {

using Clock = std::chrono::steady_clock;

const uint8_t kKey[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
const uint8_t kIv[16] = {1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 121, 98, 219};
// Well inside the receiver's 32-packet reorder window (a real sender is never
// more than a few packets ahead) and the socket buffers.
constexpr int kWindow = 16;

std::atomic<uint64_t> blocksDelivered{0};

void onAudio(void*, airplay::decoded_audio_frame*) {
    blocksDelivered++;
}
void onVideo(void*, airplay::raop_ntp*, airplay::mirror_video_frame*) {
}

std::vector<uint8_t> packet(uint16_t sequence, uint32_t timestamp) {
    std::vector<uint8_t> p(12 + 1920);
    p[0] = 0x80;
    p[1] = 0x60;
    p[2] = static_cast<uint8_t>(sequence >> 8);
    p[3] = static_cast<uint8_t>(sequence);
    const uint32_t ts = htonl(timestamp);
    memcpy(p.data() + 4, &ts, 4);
    std::vector<uint8_t> plain(1920);
    for (size_t i = 0; i < plain.size(); i++) {
        plain[i] = static_cast<uint8_t>(i * 31 + sequence);
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kKey, kIv);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0;
    EVP_EncryptUpdate(ctx, p.data() + 12, &n, plain.data(), static_cast<int>(plain.size()));
    EVP_CIPHER_CTX_free(ctx);
    return p;
}

int udpSocket(uint16_t* port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    *port = ntohs(a.sin_port);
    return fd;
}

sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Sends `count` packets with loss and pairwise reordering, at most kWindow
// ahead of `done()`; answers resend requests on `control` when it is open.
// Returns when done() reaches count (or after 60 s).
template <typename Done>
double runSender(const std::vector<std::vector<uint8_t>>& packets, int data, uint16_t dataPort,
                 int control, uint16_t controlPort, Done done) {
    std::mt19937 random(7);
    const sockaddr_in dataAddress = loopback(dataPort);
    const sockaddr_in controlAddress = loopback(controlPort);
    const uint64_t count = packets.size();
    uint64_t next = 0;
    uint64_t lost = 0;
    const int held = -1;
    int holding = held;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(20);
    if (control >= 0) {
        // The receiver learns where to send its requests from this.
        const uint8_t hello[20] = {0x80, 0xD4};
        sendto(control, hello, sizeof hello, 0, reinterpret_cast<const sockaddr*>(&controlAddress),
               sizeof controlAddress);
    }
    while (done(lost) < count && Clock::now() < deadline) {
        if (control >= 0) {
            uint8_t request[64];
            while (recv(control, request, sizeof request, MSG_DONTWAIT) >= 8) {
                const uint16_t first = static_cast<uint16_t>(request[4] << 8 | request[5]);
                const uint16_t n = static_cast<uint16_t>(request[6] << 8 | request[7]);
                for (uint16_t k = 0; k < n; k++) {
                    const uint16_t sequence = static_cast<uint16_t>(first + k);
                    const size_t index = sequence;  // sequences start at 0
                    if (index < packets.size()) {
                        std::vector<uint8_t> resent = {0x80, 0xD6, 0, 1};
                        resent.insert(resent.end(), packets[index].begin(), packets[index].end());
                        sendto(control, resent.data(), resent.size(), 0,
                               reinterpret_cast<const sockaddr*>(&controlAddress),
                               sizeof controlAddress);
                    }
                }
            }
        }
        if (next < count && next < done(lost) + kWindow) {
            const auto& p = packets[next];
            const uint32_t roll = random() % 100;
            if (roll < 5 && next > 0 && next + 1 < count) {
                lost++;  // dropped on the way
            } else if (roll < 10 && holding == held && next > 0 && next + 1 < count) {
                holding = static_cast<int>(next);  // sent after its successor
            } else {
                sendto(data, p.data(), p.size(), 0, reinterpret_cast<const sockaddr*>(&dataAddress),
                       sizeof dataAddress);
                if (holding != held) {
                    const auto& late = packets[static_cast<size_t>(holding)];
                    sendto(data, late.data(), late.size(), 0,
                           reinterpret_cast<const sockaddr*>(&dataAddress), sizeof dataAddress);
                    holding = held;
                }
            }
            next++;
            if (next == count && holding != held) {
                const auto& late = packets[static_cast<size_t>(holding)];
                sendto(data, late.data(), late.size(), 0,
                       reinterpret_cast<const sockaddr*>(&dataAddress), sizeof dataAddress);
                holding = held;
            }
        } else {
            pollfd p{control >= 0 ? control : data, POLLIN, 0};
            if (poll(&p, 1, 1) == 0 && control >= 0 && next > 0) {
                // The receiver hands out blocks when data packets arrive; a
                // sender in real time would send its next packet about now.
                // The newest one again (a duplicate, dropped) does the same.
                const auto& newest = packets[next - 1];
                sendto(data, newest.data(), newest.size(), 0,
                       reinterpret_cast<const sockaddr*>(&dataAddress), sizeof dataAddress);
            }
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (done(lost) < count) {
        std::fprintf(stderr, "only %llu of %llu packets came through\n",
                     static_cast<unsigned long long>(done(lost)),
                     static_cast<unsigned long long>(count));
    }
    return static_cast<double>(done(lost)) / seconds;
}

double receiverRound(const std::vector<std::vector<uint8_t>>& packets) {
    airplay::liblog* log = airplay::liblog_create();
    airplay::liblog_set_level(log, 0);
    airplay::raop_host_callbacks callbacks{};
    callbacks.audio_data = onAudio;
    callbacks.video_data = onVideo;
    airplay::raop_ntp* ntp =
        airplay::raop_ntp_init(log, &callbacks, "127.0.0.1", 4, 9, airplay::kNtpModeNtp);
    airplay::raop_rtp* rtp = airplay::raop_rtp_init(log, &callbacks, ntp, "127.0.0.1", 4, kKey, kIv,
                                                    airplay::AudioDecoderKind::Pcm16);
    uint16_t senderData = 0;
    uint16_t senderControl = 0;
    const int data = udpSocket(&senderData);
    const int control = udpSocket(&senderControl);
    uint16_t controlPort = 0;
    uint16_t dataPort = 0;
    airplay::raop_rtp_start(rtp, senderControl, &controlPort, &dataPort, 8, 44100);
    blocksDelivered = 0;
    const double rate = runSender(packets, data, dataPort, control, controlPort,
                                  [](uint64_t) { return blocksDelivered.load(); });
    airplay::raop_rtp_destroy(rtp);
    airplay::raop_ntp_destroy(ntp);
    airplay::liblog_destroy(log);
    close(data);
    close(control);
    return rate;
}

double peerRound(const std::vector<std::vector<uint8_t>>& packets) {
    uint16_t port = 0;
    const int receiver = udpSocket(&port);
    uint16_t senderPort = 0;
    const int data = udpSocket(&senderPort);
    std::atomic<uint64_t> received{0};
    std::atomic<bool> stop{false};
    std::thread thread([&] {
        std::vector<uint8_t> buffer(32768);
        while (!stop) {
            pollfd p{receiver, POLLIN, 0};
            if (poll(&p, 1, 5) > 0 && recv(receiver, buffer.data(), buffer.size(), 0) >= 12) {
                received++;
            }
        }
    });
    const double rate = runSender(packets, data, port, -1, 0,
                                  [&](uint64_t lost) { return received.load() + lost; });
    stop = true;
    thread.join();
    close(receiver);
    close(data);
    return rate;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<std::vector<uint8_t>> packets;
    for (int i = 0; i < count; i++) {
        packets.push_back(packet(static_cast<uint16_t>(i), static_cast<uint32_t>(i) * 480));
    }
    std::vector<double> ours;
    std::vector<double> peer;
    for (int r = 0; r < rounds; r++) {
        ours.push_back(receiverRound(packets));
        peer.push_back(peerRound(packets));
    }
    std::printf("audio receiver, 5%% loss and 5%% reordering: %.0f packets/s (median of %d)\n",
                median(ours), rounds);
    std::printf("plain UDP receive loop, same sender:      %.0f packets/s (median of %d)\n",
                median(peer), rounds);
    std::printf("ratio receiver/plain: %.2f (real time needs 92 packets/s)\n",
                median(ours) / median(peer));
    return 0;
}
