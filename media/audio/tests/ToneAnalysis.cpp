/*
 * Turns recorded audio into numbers a test can compare. Files are read whole into memory, one
 * channel is pulled out of the interleaved samples as doubles, and its pitch is measured from
 * rising zero crossings. Both stereo pitch functions share channel() and zeroCrossingFrequency():
 * one measures a single long stretch, the other many short windows gated by rms(). No state is
 * kept between calls, and a file that cannot be opened reads as empty.
 */
#include "media/audio/tests/ToneAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <stdlib.h>

namespace media::test {

std::vector<std::int16_t> readS16File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Integer division drops an odd trailing byte: 5 bytes give 2 samples.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Going through uint8_t stops a negative char from sign-extending over the other byte;
        // 0x00 0x80 becomes 0x8000, or -32768.
        const auto lo = static_cast<std::uint8_t>(bytes[2 * i]);
        const auto hi = static_cast<std::uint8_t>(bytes[2 * i + 1]);
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    return samples;
}

std::vector<double> channel(const std::vector<std::int16_t>& interleaved, int channels, int which,
                            std::size_t begin, std::size_t end) {
    std::vector<double> out;
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    // Clamping lets callers pass an end past the data; a begin at or beyond it gives an empty
    // result.
    end = std::min(end, frames);
    for (std::size_t i = begin; i < end; ++i) {
        out.push_back(
            interleaved[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(which)]);
    }
    return out;
}

double leftChannelFrequency(const std::vector<std::int16_t>& stereo, std::size_t skipFrames,
                            int sampleRate) {
    return zeroCrossingFrequency(channel(stereo, 2, 0, skipFrames, stereo.size() / 2), sampleRate);
}

double loudWindowsFrequency(const std::vector<std::int16_t>& stereo, int sampleRate,
                            double minRms) {
    const std::size_t window = static_cast<std::size_t>(sampleRate) / 20;
    std::vector<double> pitches;
    // Steps over whole windows only, 2400 frames each at 48000 Hz; a shorter remainder is ignored.
    for (std::size_t begin = 0; begin + window <= stereo.size() / 2; begin += window) {
        const std::vector<double> left = channel(stereo, 2, 0, begin, begin + window);
        if (rms(left) >= minRms) {
            pitches.push_back(zeroCrossingFrequency(left, sampleRate));
        }
    }
    if (pitches.empty()) {
        return 0;
    }
    std::sort(pitches.begin(), pitches.end());
    // With an even count this is the upper middle value: 4 pitches pick index 2.
    return pitches[pitches.size() / 2];
}

double zeroCrossingFrequency(const std::vector<double>& samples, int sampleRate) {
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            // Places the crossing between two samples by linear interpolation: -1 at index 10 and
            // 3 at index 11 give 10.25. The divisor is positive because the signs differ.
            const double at =
                static_cast<double>(i - 1) + (-samples[i - 1]) / (samples[i] - samples[i - 1]);
            if (first < 0) {
                first = at;
            }
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) {
        return 0;
    }
    // N crossings enclose N - 1 periods: 11 crossings over 1000 samples at 48000 Hz give 480 Hz.
    return (crossings - 1) * static_cast<double>(sampleRate) / (last - first);
}

double rms(const std::vector<double>& samples) {
    if (samples.empty()) {
        return 0;
    }
    double sum = 0;
    for (double s : samples) {
        sum += s * s;
    }
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

std::size_t firstLoudFrame(const std::vector<std::int16_t>& interleaved, int channels,
                           int threshold) {
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // The sample is promoted to int first, so -32768 has a valid absolute value.
            if (std::abs(interleaved[i * static_cast<std::size_t>(channels) +
                                     static_cast<std::size_t>(c)]) > threshold) {
                return i;
            }
        }
    }
    return frames;
}

bool runCommand(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

std::string makeTempDir() {
    // Must be a writable array, since mkdtemp fills in the X characters in place; the return
    // copies it into a string, empty on failure.
    char pattern[] = "/tmp/ozra-sound-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir != nullptr ? dir : "";
}

std::vector<std::vector<std::uint8_t>> readAdtsFrames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    std::vector<std::vector<std::uint8_t>> frames;
    std::size_t pos = 0;
    while (pos + 7 <= bytes.size()) {
        if (bytes[pos] != 0xFF || (bytes[pos + 1] & 0xF0) != 0xF0) {
            break;
        }
        // The 13-bit frame length spans three bytes and includes the header: low bits 0, then 0x2E
        // and 0x60, give 368 + 3 = 371.
        const std::size_t length =
            ((bytes[pos + 3] & 0x03u) << 11) | (bytes[pos + 4] << 3) | (bytes[pos + 5] >> 5);
        // A length below 7 could not cover the header, and 0 would never advance pos. A truncated
        // last frame is dropped, while earlier ones are kept.
        if (length < 7 || pos + length > bytes.size()) {
            break;
        }
        frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                            bytes.begin() + static_cast<std::ptrdiff_t>(pos + length));
        pos += length;
    }
    return frames;
}

}  // namespace media::test
