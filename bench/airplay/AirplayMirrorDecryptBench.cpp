// Mirroring receive work per byte: the running AES-CTR decryption of each
// access unit followed by the NAL length rewrite, over a 1080p-like stream
// of units (sizes 4 KiB to 160 KiB, each split into slice NAL units), against
// OpenSSL's own AES-128-CTR speed ("openssl speed -evp aes-128-ctr", 16 KiB
// blocks) measured in the same run. Rounds alternate; the medians and their
// ratio are printed.
//
// Usage: AirplayMirrorDecryptBench [rounds]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "airplay/streams/MirrorCipher.h"
#include "airplay/streams/MirrorPacket.h"

namespace {

using Clock = std::chrono::steady_clock;

// Length-prefixed access units of slice NAL units, the way a sender's
// encoder lays them out.
std::vector<std::vector<uint8_t>> makeUnits() {
    std::mt19937 random(42);
    std::vector<std::vector<uint8_t>> units;
    for (int i = 0; i < 600; i++) {
        const size_t size = i % 60 == 0 ? 160 * 1024 : 4096 + random() % (40 * 1024);
        std::vector<uint8_t> unit;
        size_t left = size;
        while (left > 8) {
            const size_t nal = std::min<size_t>(left - 4, 2000 + random() % 30000);
            const uint32_t n = static_cast<uint32_t>(nal);
            const uint8_t length[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                       static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
            unit.insert(unit.end(), length, length + 4);
            unit.push_back(0x41);
            for (size_t k = 1; k < nal; k++) {
                unit.push_back(static_cast<uint8_t>(random()));
            }
            left -= nal + 4;
        }
        units.push_back(std::move(unit));
    }
    return units;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One pass over the stream: encrypted as a sender does, then decrypted and
// rewritten as the receiver does. MB/s of the receiver's part.
double receiverRound(const std::vector<std::vector<uint8_t>>& plain) {
    const uint8_t key[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    airplay::mirror_cipher* sender = airplay::mirror_cipher_init(key);
    airplay::mirror_cipher* receiver = airplay::mirror_cipher_init(key);
    airplay::mirror_cipher_init_aes(sender, 12345);
    airplay::mirror_cipher_init_aes(receiver, 12345);
    std::vector<std::vector<uint8_t>> wire;
    for (const auto& unit : plain) {
        std::vector<uint8_t> sealed(unit.size());
        airplay::mirror_cipher_decrypt(sender, unit.data(), sealed.data(), unit.size());
        wire.push_back(std::move(sealed));
    }
    size_t bytes = 0;
    int valid = 0;
    std::vector<uint8_t> out;
    const auto start = Clock::now();
    for (const auto& unit : wire) {
        out.resize(unit.size());
        airplay::mirror_cipher_decrypt(receiver, unit.data(), out.data(), unit.size());
        valid += airplay::mirror_rewrite_nal_units(out.data(), out.size()).valid ? 1 : 0;
        bytes += unit.size();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    airplay::mirror_cipher_destroy(sender);
    airplay::mirror_cipher_destroy(receiver);
    if (valid != static_cast<int>(wire.size())) {
        std::fprintf(stderr, "a unit did not decrypt to its NAL units\n");
        std::exit(1);
    }
    return static_cast<double>(bytes) / seconds / 1e6;
}

// OpenSSL's figure for 16 KiB blocks, in MB/s; 0 when it cannot be had.
double opensslRound() {
    FILE* pipe = popen("openssl speed -evp aes-128-ctr -seconds 1 -bytes 16384 2>/dev/null", "r");
    if (pipe == nullptr) {
        return 0;
    }
    char line[512];
    double kilobytes = 0;
    while (fgets(line, sizeof line, pipe) != nullptr) {
        if (strncmp(line, "AES-128-CTR", 11) == 0 || strncmp(line, "aes-128-ctr", 11) == 0) {
            kilobytes = strtod(line + 11, nullptr);
        }
    }
    pclose(pipe);
    return kilobytes * 1000.0 / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto units = makeUnits();
    std::vector<double> ours;
    std::vector<double> peer;
    for (int r = 0; r < rounds; r++) {
        ours.push_back(receiverRound(units));
        peer.push_back(opensslRound());
    }
    const double a = median(ours);
    const double b = median(peer);
    std::printf("mirror decrypt + NAL rewrite: %.0f MB/s (median of %d)\n", a, rounds);
    std::printf("openssl speed -evp aes-128-ctr (16 KiB): %.0f MB/s (median of %d)\n", b, rounds);
    std::printf("ratio ours/openssl: %.2f\n", b > 0 ? a / b : 0.0);
    return b > 0 ? 0 : 1;
}
