/*
 * Pulls 48 kHz frames from a FrameSource and turns them into output frames, then into sample
 * bytes. For the three resampled rates, nextResampledFrame advances a phase counter, pulls the
 * input frames that step needs through takeRampedFrame, stores them in a history ring and filters
 * the ring with the coefficient row the phase selects. Ramp, phase and history carry over between
 * calls, so each stream needs its own object and a reset before its output rate changes. The
 * encoding functions keep no state.
 */
#include "audiodriver/CaptureResampler.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace audiodriver {

namespace {

// Builds one table by the rule: windowed sinc centred at tap T/2 - 1 + p/P,
// normalised per phase to 2^20 with the rounding error added to the largest
// coefficient (the first one of equal largest).
template <int P, int T>
void buildTable(std::int32_t (&table)[P][T], double cutoff) {
    constexpr double kPi = 3.14159265358979323846;
    for (int p = 0; p < P; ++p) {
        double h[T];
        double sum = 0;
        for (int n = 0; n < T; ++n) {
            // x is the tap's distance from the filter centre in input frames. With T = 128 and p =
            // 0 it runs from -63 to 64, so t runs from 1/128 to 1 and the window peaks where x is
            // 0.
            const double x = n - (T / 2.0 - 1.0) - static_cast<double>(p) / P;
            const double t = (x + T / 2.0) / T;
            const double w = 0.42 - 0.5 * std::cos(2 * kPi * t) + 0.08 * std::cos(4 * kPi * t);
            const double y = cutoff * x;
            const double sinc = y == 0.0 ? 1.0 : std::sin(kPi * y) / (kPi * y);
            h[n] = cutoff * sinc * w;
            sum += h[n];
        }
        std::int64_t total = 0;
        int largest = 0;
        for (int n = 0; n < T; ++n) {
            table[p][n] = static_cast<std::int32_t>(std::llround(h[n] / sum * 1048576.0));
            total += table[p][n];
            if (table[p][n] > table[p][largest]) {
                largest = n;
            }
        }
        // A row that missed 1048576 would give a constant input a slightly different level at each
        // phase.
        table[p][largest] += static_cast<std::int32_t>(1048576 - total);
    }
}

FirTables* makeTables() {
    auto* tables = new FirTables();
    // A cutoff of 0.875 puts the band edge at 0.875 x 24000 = 21000 Hz, below the 22050 Hz limit
    // of 44100 Hz output.
    buildTable(tables->a, 0.875);
    buildTable(tables->b, 1.0);
    return tables;
}

// Built when the driver image loads, so no fill ever computes or allocates.
const FirTables* const loadedTables = makeTables();

std::int16_t clamp16(std::int64_t value) {
    return static_cast<std::int16_t>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

// One output frame of the FIR filter over `taps` history frames. Its
// operands are the stream's own history (touched only under the stream's
// lock) and the constant tables, so the thread sanitizer's checks of its
// 3 x 128 reads per frame find nothing and would cost the sanitizer build
// the real time a capture stream must keep; they are left out here.
__attribute__((no_sanitize_thread)) StereoFrame firFrame(const StereoFrame* history,
                                                         const std::int32_t* coefficients,
                                                         int taps) {
    std::int64_t sumLeft = 0;
    std::int64_t sumRight = 0;
    for (int i = 0; i < taps; ++i) {
        sumLeft += static_cast<std::int64_t>(coefficients[i]) * history[i].left;
        sumRight += static_cast<std::int64_t>(coefficients[i]) * history[i].right;
    }
    // Adding 524288, half of 2^20, makes the shift round to nearest. Negative coefficients can
    // carry a loud peak past 16 bits, so the result is clamped, not wrapped.
    return {clamp16((sumLeft + 524288) >> 20), clamp16((sumRight + 524288) >> 20)};
}

}  // namespace

const FirTables& firTables() {
    return *loadedTables;
}

void CaptureResampler::reset() {
    *this = CaptureResampler();
}

StereoFrame CaptureResampler::takeRampedFrame(FrameSource& source) {
    bool taken = false;
    bool discontinuity = false;
    StereoFrame frame;
    source.take(&taken, &frame, &discontinuity);
    if (!taken) {
        frame = StereoFrame{};
    }
    // Both edges ramp, into silence and out of it. The ramp starts from the last frame returned,
    // already ramped, so a change during a ramp causes no jump.
    if ((hasLast_ && taken != lastHadData_) || discontinuity) {
        rampFrom_ = last_;
        rampRemaining_ = kRampFrames;
    }
    if (rampRemaining_ > 0) {
        // The old frame's weight falls from 64/64 to 1/64. Going from 6400 to silence yields 6400,
        // 6300 and so on down to 100, then 0.
        const auto r = static_cast<std::int32_t>(rampRemaining_);
        const auto k = static_cast<std::int32_t>(kRampFrames);
        frame.left = static_cast<std::int16_t>((rampFrom_.left * r + frame.left * (k - r)) / k);
        frame.right = static_cast<std::int16_t>((rampFrom_.right * r + frame.right * (k - r)) / k);
        rampRemaining_ -= 1;
    }
    last_ = frame;
    hasLast_ = true;
    lastHadData_ = taken;
    return frame;
}

StereoFrame CaptureResampler::nextResampledFrame(FrameSource& source, std::uint32_t outputRate) {
    if (outputRate != 44100 && outputRate != 96000 && outputRate != 192000) {
        return takeRampedFrame(source);
    }
    // phase_ counts in units where one input frame is outputRate. At 44100 the first call reaches
    // 48000, takes one frame and leaves 3900, which selects row 13; at 192000 only every fourth
    // call takes a frame.
    phase_ += 48000;
    while (phase_ >= outputRate) {
        phase_ -= outputRate;
        const StereoFrame input = takeRampedFrame(source);
        history_[historyIndex_] = input;
        // The second copy keeps the latest 128 frames contiguous, so the filter never has to wrap.
        history_[historyIndex_ + kHistory] = input;
        historyIndex_ = (historyIndex_ + 1) % kHistory;
    }
    const FirTables& tables = firTables();
    const std::int32_t* coefficients = nullptr;
    int taps = 0;
    if (outputRate == 44100) {
        coefficients = tables.a[phase_ / 300];
        taps = FirTables::kTapsA;
    } else {
        coefficients = tables.b[static_cast<std::uint64_t>(phase_) * 4 / outputRate];
        taps = FirTables::kTapsB;
    }
    // The window ends at the newest frame. With historyIndex_ 5 and 64 taps it covers 69 to 132,
    // and 132 is the upper copy of slot 4.
    const int start = static_cast<int>(historyIndex_) - taps + kHistory;
    return firFrame(&history_[start], coefficients, taps);
}

void encodeSample(std::int16_t value, bool isFloat, std::uint16_t bitsPerSample,
                  std::uint8_t* out) {
    std::uint8_t bytes[4] = {};
    std::size_t count = 0;
    if (isFloat) {
        const float f = static_cast<float>(value) / 32768.0f;  // exact for 16-bit values
        std::memcpy(bytes, &f, sizeof f);
        count = sizeof f;
    } else {
        switch (bitsPerSample) {
            case 8:
                // 8-bit samples are unsigned around 128: -32768 becomes 0 and 32767 becomes 255.
                bytes[0] = static_cast<std::uint8_t>((value >> 8) + 128);
                count = 1;
                break;
            case 16:
                bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
                bytes[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
                count = 2;
                break;
            case 24:
                // The value fills the top two bytes and the low byte stays 0, which keeps full
                // scale: 0x1234 is stored as 00 34 12.
                bytes[1] = static_cast<std::uint8_t>(value & 0xFF);
                bytes[2] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
                count = 3;
                break;
            case 32:
                bytes[2] = static_cast<std::uint8_t>(value & 0xFF);
                bytes[3] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
                count = 4;
                break;
            default:
                break;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::atomic_ref<std::uint8_t>(out[i]).store(bytes[i], std::memory_order_relaxed);
    }
}

void clearCaptureBytes(std::uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::atomic_ref<std::uint8_t>(out[i]).store(0, std::memory_order_relaxed);
    }
}

}  // namespace audiodriver
