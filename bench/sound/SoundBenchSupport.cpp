/*
 * Supplies the sound benchmarks with input and measurements: a generated AAC tone cut into its
 * ADTS frames, a scratch folder, and CPU time read per thread, per process or per thread name. The
 * functions share no state. The tone's path goes from makeAacTone to readAdtsFrames, and the CPU
 * readings are running totals, so a cost is the difference of two.
 */
#include "bench/sound/SoundBenchSupport.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include "platform/dl/ModulePath.h"

namespace bench {

std::string makeAacTone(const std::string& dir, int seconds) {
    const std::string path = dir + "/tone.aac";
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=" +
        std::to_string(seconds) + " -ac 2 -c:a aac -b:a 128k -f adts " + path;
    // An empty path tells the caller that ffmpeg failed or could not be run.
    return std::system(command.c_str()) == 0 ? path : "";
}

std::vector<std::vector<std::uint8_t>> readAdtsFrames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    std::vector<std::vector<std::uint8_t>> frames;
    std::size_t pos = 0;
    // Seven bytes is the shortest ADTS header, so the length fields below are always inside the
    // buffer.
    while (pos + 7 <= bytes.size() && bytes[pos] == 0xFF) {
        // The 13-bit length counts the header too: bytes 0x80, 0x2E, 0x7F give 0 + 368 + 3 = 371.
        const std::size_t length =
            ((bytes[pos + 3] & 0x03u) << 11) | (bytes[pos + 4] << 3) | (bytes[pos + 5] >> 5);
        // A length under 7 could stall the loop at zero; a frame cut off by the end of the file is
        // dropped.
        if (length < 7 || pos + length > bytes.size()) {
            break;
        }
        frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                            bytes.begin() + static_cast<std::ptrdiff_t>(pos + length));
        pos += length;
    }
    return frames;
}

std::string makeTempDir() {
    // mkdtemp writes the chosen name into this array, so it must be writable.
    char pattern[] = "/tmp/ozra-soundbench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir != nullptr ? dir : "";
}

std::string benchMicLibraryPath(const std::string& folder) {
    return platform::executableFolder() + "/" + folder + "/libMorvaneMic.so";
}

double threadCpuSeconds() {
    // Covers the calling thread alone, and time spent asleep does not count.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::map<std::string, double> threadCpuByName() {
    std::map<std::string, double> byName;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream commFile(task.path() / "comm");
        std::ifstream schedFile(task.path() / "schedstat");
        std::string name;
        std::uint64_t runNs = 0;
        // A thread that ends during the walk fails these reads and is skipped; threads sharing a
        // name are added together.
        if (std::getline(commFile, name) && (schedFile >> runNs)) {
            byName[name] += static_cast<double>(runNs) / 1e9;
        }
    }
    return byName;
}

std::string runCapturingStderr(const std::string& command) {
    std::string output;
    // Standard output is captured along with standard error, and the exit status is not reported.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
        output += buffer.data();
    }
    pclose(pipe);
    return output;
}

}  // namespace bench
