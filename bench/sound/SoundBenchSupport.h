#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Shared pieces of the sound benchmarks: the test stream, the bench copy of
// the microphone library, and small measurements.
namespace bench {

// Makes `seconds` of a 1 kHz stereo AAC tone at 44.1 kHz with ffmpeg into
// `dir`; returns the ADTS file path ("" on failure).
std::string makeAacTone(const std::string& dir, int seconds);
std::vector<std::vector<std::uint8_t>> readAdtsFrames(const std::string& path);
std::string makeTempDir();
// bin/bench-mic/libMorvaneMic.so beside the program.
std::string benchMicLibraryPath();
// Process CPU seconds (user + system).
double processCpuSeconds();
// Runs a command and returns its standard error text.
std::string runCapturingStderr(const std::string& command);

}  // namespace bench
