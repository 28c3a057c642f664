// The writer side for the cross-process camera tests: loads libMorvane.so
// as the desktop program does and drives its exports.
//
//   vcam_test_writer publish W H FRAMES FPS [--vacant BMP] [--yuy2] [--hold]
//   vcam_test_writer vacant BMP
//   vcam_test_writer rename NAME
//   vcam_test_writer image PATH [--hold]
//   vcam_test_writer media PATH [--hold]
//
// Prints "ready" before publishing and "result <code> <elapsed ms>" at the
// end; with --hold it then stays alive until its standard input closes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <libyuv/convert.h>
#include <libyuv/convert_from.h>

#include "platform/dl/DynamicLibrary.h"
#include "vcam/tests/TestSupport.h"

namespace {

using platform::DynamicLibrary;

// Each byte becomes one UTF-16 unit without decoding, so names and paths given to this program
// must be plain ASCII.
std::u16string widen(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

void holdUntilStdinCloses() {
    char byte = 0;
    // Input bytes are ignored; the loop ends when the parent closes its end of the pipe or exits,
    // or on a read error.
    while (read(0, &byte, 1) > 0) {
    }
}

}  // namespace

// The exit code tells only whether the command could run: 2 for bad arguments, 3 when the library
// does not load. A failing export still exits with 0, and its code is in the "result" line.
int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    auto loaded = DynamicLibrary::load(vcamtest::binFolder() + "/libMorvane.so");
    if (!loaded.library) {
        std::printf("load failed %s\n", DynamicLibrary::lastLoaderMessage().c_str());
        return 3;
    }
    DynamicLibrary& lib = *loaded.library;
    using Frame = std::uint32_t (*)(const std::uint8_t*, int, int, int);
    using Text = std::uint32_t (*)(const char16_t*);
    auto setOutputFormat = lib.function<std::uint32_t (*)(int, int, int)>("SetOutputFormat");
    auto sendNv12 = lib.function<Frame>("SendFrameNV12");
    auto sendYuy2 = lib.function<Frame>("SendFrameYUY2");
    auto setVacant = lib.function<Text>("SetVacantImg");
    auto rename = lib.function<Text>("SetFriendlyName");
    auto image = lib.function<Text>("getImageToCamera");
    auto media = lib.function<Text>("getMultiMediaToCamera");
    auto init = lib.function<std::uint32_t (*)()>("InitVcam");

    const std::string command = argv[1];
    bool hold = false;
    for (int i = 2; i < argc; ++i) {
        hold = hold || std::string(argv[i]) == "--hold";
    }
    // Taken before the command runs, so the reported time includes setup. It is also the zero
    // point of the frame schedule below.
    const auto start = std::chrono::steady_clock::now();
    std::uint32_t result = 0;
    if (command == "publish" && argc >= 6) {
        const int width = std::atoi(argv[2]);
        const int height = std::atoi(argv[3]);
        const int frames = std::atoi(argv[4]);
        const int fps = std::atoi(argv[5]);
        bool yuy2 = false;
        for (int i = 6; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--vacant" && i + 1 < argc) {
                // Advancing i consumes the path, so it is not examined as an option itself.
                result = setVacant(widen(argv[++i]).c_str());
            } else if (arg == "--yuy2") {
                yuy2 = true;
            }
        }
        // Each setup step runs only if the one before returned 0, so result keeps the first
        // failure.
        if (result == 0) {
            result = init();
        }
        if (result == 0) {
            result = setOutputFormat(width, height, 1);
        }
        // Printed after a failed setup too, with its code, so a waiting test learns of the failure
        // instead of running into its timeout.
        std::printf("ready %u\n", result);
        // Standard output is a pipe here and therefore fully buffered; without the flush the line
        // would stay in this process.
        std::fflush(stdout);
        std::vector<std::uint8_t> packed(static_cast<std::size_t>(width) * height * 2);
        // A frame count of 0 or less publishes until a send fails or the process is killed.
        for (int i = 0; result == 0 && (frames <= 0 || i < frames); ++i) {
            // Due times are counted from the start and not from the previous frame, so delays
            // don't add up: at 30 fps frame 3 is due at 100000 microseconds. Frames already
            // overdue go out back to back. The long long constant keeps the product from
            // overflowing int.
            const auto due = start + std::chrono::microseconds(1000000LL * i / fps);
            std::this_thread::sleep_until(due);
            const std::vector<std::uint8_t> frame = vcamtest::paintIndexFrame(width, height, i);
            if (yuy2) {
                const std::size_t ySize = static_cast<std::size_t>(width) * height;
                std::vector<std::uint8_t> i420(ySize * 3 / 2);
                // Goes from NV12 to YUY2 by way of I420, whose U plane starts at ySize and V plane
                // a quarter of ySize later. For 64 x 32 these are bytes 2048 and 2560.
                libyuv::NV12ToI420(frame.data(), width, frame.data() + ySize, width, i420.data(),
                                   width, i420.data() + ySize, width / 2,
                                   i420.data() + ySize * 5 / 4, width / 2, width, height);
                libyuv::I420ToYUY2(i420.data(), width, i420.data() + ySize, width / 2,
                                   i420.data() + ySize * 5 / 4, width / 2, packed.data(), width * 2,
                                   width, height);
                // The last argument is the row length in bytes: two per pixel for YUY2, one for
                // the luma rows of NV12.
                result = sendYuy2(packed.data(), width, height, width * 2);
            } else {
                result = sendNv12(frame.data(), width, height, width);
            }
            // Reports the first send at once, so a test can wait until a frame has been handed
            // over.
            if (i == 0) {
                std::printf("first %u\n", result);
                std::fflush(stdout);
            }
        }
    } else if (command == "vacant" && argc >= 3) {
        result = setVacant(widen(argv[2]).c_str());
    } else if (command == "rename" && argc >= 3) {
        result = rename(widen(argv[2]).c_str());
    } else if (command == "image" && argc >= 3) {
        result = image(widen(argv[2]).c_str());
    } else if (command == "media" && argc >= 3) {
        result = media(widen(argv[2]).c_str());
    } else {
        return 2;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    // Comes before the hold, so the parent can read the result while this process and its loaded
    // library are still alive.
    std::printf("result %u %lld\n", result, static_cast<long long>(elapsed.count()));
    std::fflush(stdout);
    if (hold) {
        holdUntilStdinCloses();
    }
    lib.release();
    return 0;
}
