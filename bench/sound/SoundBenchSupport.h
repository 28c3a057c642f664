#pragma once

#include <cstdint>
#include <map>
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
// bin/<folder>/libMorvaneMic.so beside the program: "bench-mic" (records
// and timestamps every push) or "bench-mic-sink" (only counts them).
std::string benchMicLibraryPath(const std::string& folder = "bench-mic");
// Process CPU seconds (user + system).
double processCpuSeconds();
// The calling thread's CPU seconds.
double threadCpuSeconds();
// CPU seconds of every live thread of this process, summed by thread name
// (the scheduler's run time, in nanoseconds' resolution).
std::map<std::string, double> threadCpuByName();
// Runs a command and returns its standard error text.
std::string runCapturingStderr(const std::string& command);

}  // namespace bench
