// Throughput of the drift interpolator (one 481 -> 480 frame compress, the
// operation a ring runs when its producer is fast) against libswresample
// converting the same block from 48100 Hz to 48000 Hz, from the same run.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "vmic/mix/DriftInterpolator.h"

namespace {

// Both loops run this many blocks and divide their elapsed time by it, so the two figures are
// averages over equal counts.
constexpr int kBlocks = 20000;

// Interleaved stereo with the same 997 Hz sine in both channels; the vector holds two samples per
// frame, and the peak of 10000 stays within 16 bits.
std::vector<std::int16_t> tone(int frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(2 * frames));
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>(10000 * std::sin(2 * M_PI * 997.0 * i / 48000.0));
        out[static_cast<std::size_t>(2 * i)] = out[static_cast<std::size_t>(2 * i + 1)] = v;
    }
    return out;
}

}  // namespace

int main() {
    // Called before the clock starts, so that whatever the first call sets up is not charged to
    // the timed loop.
    vmic::SincTable::instance();
    // 529 frames are 24 before the block, its 480, the one surplus frame and 24 after it: frames
    // 0-23, 24-503, 504 and 505-528. The pointers passed to compress() below follow this split, at
    // two samples per frame.
    const auto input = tone(529);
    std::vector<std::int16_t> block(960);
    std::int64_t checksum = 0;

    auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < kBlocks; ++b) {
        // Refilled on each pass so that compress() starts from the same frames and not from its
        // own last result; the copy is part of the measured time.
        std::copy(input.begin() + 48, input.begin() + 48 + 960, block.begin());
        vmic::DriftInterpolator::compress(block.data(), input.data(), input.data() + 2 * 504,
                                          input.data() + 2 * 505);
        // The sum is printed at the end, which keeps the compiler from dropping the work as
        // unused.
        checksum += block[static_cast<std::size_t>(2 * (b % 480))];
    }
    const double ours =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        kBlocks;

    SwrContext* swr = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // The output layout, format and rate come before the input's, so this converts 48100 Hz to
    // 48000 Hz: 481 * 48000 / 48100 = 480 frames.
    if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, 48000, &stereo, AV_SAMPLE_FMT_S16,
                            48100, 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
        std::fprintf(stderr, "swresample unavailable\n");
        return 1;
    }
    std::vector<std::int16_t> out(2 * 1024);
    start = std::chrono::steady_clock::now();
    for (int b = 0; b < kBlocks; ++b) {
        const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(input.data())};
        std::uint8_t* o[1] = {reinterpret_cast<std::uint8_t*>(out.data())};
        const int produced = swr_convert(swr, o, 1024, in, 481);
        // A negative count is an error and zero means no output yet; both add nothing.
        checksum += produced > 0 ? out[0] : 0;
    }
    const double reference =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        kBlocks;
    swr_free(&swr);

    std::printf("drift interpolator, 481 -> 480 stereo frames per block (%d blocks)\n", kBlocks);
    std::printf("  ours (windowed sinc, 48 taps)   %9.0f ns/block\n", ours);
    std::printf("  swresample 48100 -> 48000 Hz    %9.0f ns/block\n", reference);
    std::printf("  ratio ours / reference          %9.2f   (checksum %lld)\n", ours / reference,
                static_cast<long long>(checksum));
    return 0;
}
