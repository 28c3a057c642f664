// Mirroring receive work per byte: the running AES-CTR decryption of each
// access unit followed by the NAL length rewrite, over a 1080p-like stream
// of units (sizes 4 KiB to 160 KiB, each split into slice NAL units), against
// a peer doing the same work on the same units: OpenSSL's EVP AES-128-CTR
// (one running stream across the units, as the mirror's) into the same
// output buffer, then a plain walk replacing each 4-byte length with a start
// code. Interleaved rounds; the medians (MB/s) and their ratio are printed.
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

#include <openssl/evp.h>

#include "airplay/streams/MirrorCipher.h"
#include "airplay/streams/MirrorPacket.h"
#include "bench/support/Interleaved.h"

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

const uint8_t kKey[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};

// The stream as it arrives: encrypted as a sender does.
std::vector<std::vector<uint8_t>> sealUnits(const std::vector<std::vector<uint8_t>>& plain) {
    airplay::mirror_cipher* sender = airplay::mirror_cipher_init(kKey);
    airplay::mirror_cipher_init_aes(sender, 12345);
    std::vector<std::vector<uint8_t>> wire;
    for (const auto& unit : plain) {
        std::vector<uint8_t> sealed(unit.size());
        airplay::mirror_cipher_decrypt(sender, unit.data(), sealed.data(), unit.size());
        wire.push_back(std::move(sealed));
    }
    airplay::mirror_cipher_destroy(sender);
    return wire;
}

// One pass over the stream, decrypted and rewritten as the receiver does.
// MB/s.
double receiverRound(const std::vector<std::vector<uint8_t>>& wire) {
    airplay::mirror_cipher* receiver = airplay::mirror_cipher_init(kKey);
    airplay::mirror_cipher_init_aes(receiver, 12345);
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
    airplay::mirror_cipher_destroy(receiver);
    if (valid != static_cast<int>(wire.size())) {
        std::fprintf(stderr, "a unit did not decrypt to its NAL units\n");
        std::exit(1);
    }
    return static_cast<double>(bytes) / seconds / 1e6;
}

// Where each unit's NAL lengths are (the peer's key stream is not the
// mirror's, so it cannot find them in what it decrypts).
std::vector<std::vector<size_t>> lengthOffsets(const std::vector<std::vector<uint8_t>>& plain) {
    std::vector<std::vector<size_t>> offsets;
    for (const auto& unit : plain) {
        std::vector<size_t> at;
        for (size_t i = 0; i + 4 <= unit.size();) {
            at.push_back(i);
            i += 4 + ((size_t{unit[i]} << 24) | (size_t{unit[i + 1]} << 16) |
                      (size_t{unit[i + 2]} << 8) | unit[i + 3]);
        }
        offsets.push_back(std::move(at));
    }
    return offsets;
}

// The peer: the same units through OpenSSL's EVP AES-128-CTR, one running
// stream, then each length read and replaced by a start code. MB/s.
double opensslRound(const std::vector<std::vector<uint8_t>>& wire,
                    const std::vector<std::vector<size_t>>& offsets) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    const uint8_t iv[16] = {};
    if (context == nullptr ||
        EVP_DecryptInit_ex(context, EVP_aes_128_ctr(), nullptr, kKey, iv) != 1) {
        EVP_CIPHER_CTX_free(context);
        return 0;
    }
    size_t bytes = 0;
    size_t lengths = 0;
    std::vector<uint8_t> out;
    const auto start = Clock::now();
    for (size_t u = 0; u < wire.size(); ++u) {
        const auto& unit = wire[u];
        out.resize(unit.size());
        int written = 0;
        EVP_DecryptUpdate(context, out.data(), &written, unit.data(),
                          static_cast<int>(unit.size()));
        for (const size_t at : offsets[u]) {
            lengths += (size_t{out[at]} << 24) | (size_t{out[at + 1]} << 16) |
                       (size_t{out[at + 2]} << 8) | out[at + 3];
            out[at] = 0;
            out[at + 1] = 0;
            out[at + 2] = 0;
            out[at + 3] = 1;
        }
        bytes += unit.size();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EVP_CIPHER_CTX_free(context);
    // The lengths' sum keeps their reads from being optimised away.
    return lengths != 1 ? static_cast<double>(bytes) / seconds / 1e6 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto plain = makeUnits();
    const auto wire = sealUnits(plain);
    const auto offsets = lengthOffsets(plain);
    bench::Contender ours{"mirror decrypt + NAL rewrite", [&] { return receiverRound(wire); }, {}};
    bench::Contender peer{"OpenSSL EVP aes-128-ctr + start-code walk",
                          [&] { return opensslRound(wire, offsets); },
                          {}};
    bench::runInterleaved({&ours, &peer}, rounds);
    std::printf("same units, median of %d interleaved rounds (throughput: higher is better)\n",
                rounds);
    bench::printRatio("decrypt + NAL rewrite", ours.median(), peer.name, peer.median(), "MB/s");
    return peer.median() > 0 ? 0 : 1;
}
