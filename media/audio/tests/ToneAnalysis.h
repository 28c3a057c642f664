#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Small helpers for checking a played or delivered tone in the sound tests.
namespace media::test {

// Interleaved 16-bit samples of a raw little-endian file.
std::vector<std::int16_t> readS16File(const std::string& path);
// One channel out of interleaved samples, from frame `begin` to `end`.
std::vector<double> channel(const std::vector<std::int16_t>& interleaved, int channels, int which,
                            std::size_t begin, std::size_t end);
// Frequency in Hz from rising zero crossings (interpolated), 0 when fewer
// than two crossings.
double zeroCrossingFrequency(const std::vector<double>& samples, int sampleRate);
double rms(const std::vector<double>& samples);
// Frequency of the left channel of interleaved stereo from frame `skipFrames`
// on; 0 when it has fewer than two crossings.
double leftChannelFrequency(const std::vector<std::int16_t>& stereo, std::size_t skipFrames,
                            int sampleRate);
// Median pitch of the left channel of interleaved stereo over its 50 ms
// windows whose level (RMS) is at least `minRms`: a tone that a loaded
// machine played with dropouts still reads at its pitch. 0 when no window
// qualifies.
double loudWindowsFrequency(const std::vector<std::int16_t>& stereo, int sampleRate, double minRms);
// Index of the first frame whose sample on any channel exceeds |threshold|;
// `frames` when none does.
std::size_t firstLoudFrame(const std::vector<std::int16_t>& interleaved, int channels,
                           int threshold);
// Runs a shell command; true when it exits 0.
bool runCommand(const std::string& command);
// A fresh private temporary folder.
std::string makeTempDir();

// ADTS frames of an AAC file, each with its header.
std::vector<std::vector<std::uint8_t>> readAdtsFrames(const std::string& path);

}  // namespace media::test
