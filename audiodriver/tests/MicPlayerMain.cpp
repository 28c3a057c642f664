// audiodriver_mic_player: plays a raw s16le stereo 48 kHz file into the
// virtual microphone through the real microphone library (libMorvaneMic.so
// beside this program), 10 ms per call in real time, the way the desktop
// program's bridge pushes PCM. At the end it prints what the library reports
// of the driver's statistics:
//   "driver stats: fresh=<0|1> captureStarts=<n> underrunFrames=<n>"
//
//   audiodriver_mic_player FILE.raw SECONDS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include "vmic/MorvaneMicApi.h"

// Reads the whole input into memory, locates the library through the path of its own executable,
// and resolves three entry points by name. startPcm(1) has to succeed before the first block is
// played, and startPcm(0) comes before dlclose. Exit code 1 means bad arguments or no usable
// input, 2 a library that did not load or start.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: audiodriver_mic_player FILE.raw SECONDS\n");
        return 1;
    }
    std::vector<char> pcm;
    if (std::FILE* f = std::fopen(argv[1], "rb")) {
        char chunk[65536];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
            pcm.insert(pcm.end(), chunk, chunk + n);
        }
        std::fclose(f);
    }
    const double seconds = std::atof(argv[2]);
    // 1920 bytes are one 10 ms block: 480 frames of 4 bytes. A file that could not be opened
    // leaves pcm empty and ends here too, and the negated comparison also refuses NaN.
    if (pcm.size() < 1920 || !(seconds > 0)) {
        std::fprintf(stderr, "player: nothing to play\n");
        return 1;
    }
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink does not terminate the string, so its length bounds the copy. If it fails, "./x" is
    // cut to "./".
    std::string dir = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : "./x";
    dir = dir.substr(0, dir.rfind('/') + 1);
    void* lib = dlopen((dir + kMorvaneMicLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        std::fprintf(stderr, "player: %s\n", dlerror());
        return 2;
    }
    auto startPcm = reinterpret_cast<MorvaneMicStartPcmPlayingFn>(dlsym(lib, "startPcmPlaying"));
    auto play = reinterpret_cast<MorvaneMicPlayPcmFn>(dlsym(lib, "playPcmToMorvaneMic"));
    auto queueState =
        reinterpret_cast<MorvaneMicGetPcmQueueStateFn>(dlsym(lib, "morvaneMicGetPcmQueueState"));
    if (startPcm == nullptr || play == nullptr || queueState == nullptr || startPcm(1) != 0) {
        std::fprintf(stderr, "player: the library did not start\n");
        return 2;
    }
    const auto blocks = static_cast<long>(seconds * 100);
    const std::size_t blockBytes = 1920;
    std::size_t at = 0;
    auto next = std::chrono::steady_clock::now();
    MicPcmQueueState state{};
    bool fresh = false;
    for (long b = 0; b < blocks; ++b) {
        // Only full blocks are played: a 5000-byte file gives bytes 0 to 3839, then starts again.
        if (at + blockBytes > pcm.size()) {
            at = 0;
        }
        play(pcm.data() + at, static_cast<int>(blockBytes));
        at += blockBytes;
        // Asks after blocks 49, 99 and so on, so a run under half a second reports fresh=0.
        if (b % 50 == 49 && queueState(&state, sizeof state) == 0 &&
            (state.flags & MicPcmQueueFlagDriverStatsFresh) != 0) {
            fresh = true;
            std::printf("driver stats: fresh=1 captureStarts=%u underrunFrames=%u\n",
                        state.driverCaptureStarts, state.driverUnderrunFrames);
            std::fflush(stdout);
        }
        // Adding to the previous deadline keeps the time spent in each call from building up.
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
    if (!fresh) {
        std::printf("driver stats: fresh=0\n");
    }
    startPcm(0);
    dlclose(lib);
    return 0;
}
