// android_usb_sim: a simulated Android phone on a simulated USB bus, casting
// a clip over the accessory protocol to a program that uses the bus
// (OZRA_USB_SIMULATED_BUS=<socket>). See README.md.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/usb/SimulatedUsbBus.h"
#include "tools/android_usb_sim/SimulatedAndroidPhone.h"

namespace {

// Set by the signal handler and polled by the main loop, so Ctrl-C still leads through the orderly
// shutdown and the summary.
std::atomic<bool> interrupted{false};

void onSignal(int) {
    interrupted.store(true);
}

// Returns the exit status for a bad command line, 2, so that main() can return it directly;
// failures after parsing give 1.
int usage() {
    std::cerr << "usage: android_usb_sim --bus SOCKET --clip FILE.h264 --width W --height H\n"
                 "                       [--aac FILE.aac] [--fps N] [--loops N] [--fast]\n"
                 "                       [--ids VVVV:PPPP] [--debugging] [--no-access]\n"
                 "                       [--ending silence|unplug] [--geometry-json TEXT]\n";
    return 2;
}

// A file that cannot be opened yields no bytes rather than an error, so callers must check what
// they make of the result.
tools::android::Bytes readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return tools::android::Bytes((std::istreambuf_iterator<char>(file)),
                                 std::istreambuf_iterator<char>());
}

// The frames of an ADTS stream, each with its header.
std::vector<tools::android::Bytes> adtsFrames(const tools::android::Bytes& bytes) {
    // Walks from header to header and stops at the first place without a valid one, keeping the
    // frames found so far. Data before the first sync word therefore gives no frames at all. The
    // sample rate in the header is not read; the stream times every frame as 1024 samples at 44.1
    // kHz.
    std::vector<tools::android::Bytes> frames;
    std::size_t at = 0;
    // A header takes at least 7 bytes and starts with 12 set bits, hence the mask on the second
    // byte.
    while (at + 7 <= bytes.size() && bytes[at] == 0xFF && (bytes[at + 1] & 0xF0) == 0xF0) {
        // The length is 13 bits spread over three bytes and includes the header. Bytes 80 2E 60 at
        // offsets 3 to 5 give 0 + 46 * 8 + 3 = 371.
        const std::size_t length = (static_cast<std::size_t>(bytes[at + 3] & 0x03) << 11) |
                                   (static_cast<std::size_t>(bytes[at + 4]) << 3) |
                                   (static_cast<std::size_t>(bytes[at + 5]) >> 5);
        // A length below 7 could not cover its own header, and 0 would keep the loop in place
        // forever. A last frame cut off by the end of the file is dropped.
        if (length < 7 || at + length > bytes.size()) {
            break;
        }
        frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    std::string busPath;
    std::string clipPath;
    std::string aacPath;
    int width = 0;
    int height = 0;
    tools::android::Script script;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that lacks its value matches no branch below and ends in usage().
        const bool hasValue = i + 1 < argc;
        if (arg == "--bus" && hasValue) {
            busPath = argv[++i];
        } else if (arg == "--clip" && hasValue) {
            clipPath = argv[++i];
        } else if (arg == "--aac" && hasValue) {
            aacPath = argv[++i];
        } else if (arg == "--width" && hasValue) {
            width = std::atoi(argv[++i]);
        } else if (arg == "--height" && hasValue) {
            height = std::atoi(argv[++i]);
        } else if (arg == "--fps" && hasValue) {
            script.fps = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--loops" && hasValue) {
            // 0 repeats the clip until the stream is stopped; negative numbers and text that is no
            // number also end up as 0.
            script.loops = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--fast") {
            script.paced = false;
        } else if (arg == "--ids" && hasValue) {
            const std::string ids = argv[++i];
            const std::size_t colon = ids.find(':');
            if (colon == std::string::npos) {
                return usage();
            }
            // Both halves are read as hexadecimal, with or without a 0x prefix.
            script.vendorId =
                static_cast<std::uint16_t>(std::strtoul(ids.substr(0, colon).c_str(), nullptr, 16));
            script.productId = static_cast<std::uint16_t>(
                std::strtoul(ids.substr(colon + 1).c_str(), nullptr, 16));
        } else if (arg == "--debugging") {
            script.debugging = true;
        } else if (arg == "--no-access") {
            // Refuses opening only in accessory mode, so the host can still make the switch.
            // Nothing here calls grantAccess(), so the refusal lasts for the whole run.
            script.accessoryAccessDenied = true;
        } else if (arg == "--ending" && hasValue) {
            const std::string ending = argv[++i];
            script.ending = ending == "unplug" ? tools::android::Script::Ending::Unplug
                                               : tools::android::Script::Ending::Silence;
        } else if (arg == "--geometry-json" && hasValue) {
            script.geometryJson = argv[++i];
        } else {
            return usage();
        }
    }
    if (busPath.empty() || clipPath.empty() || width < 1 || height < 1) {
        return usage();
    }
    script.clip = tools::clip::clipFromAnnexB(readFile(clipPath), width, height);
    // SPS and PPS are required because the handshake sends each as a record of its own before any
    // picture.
    if (script.clip.empty() || script.clip.sps.empty() || script.clip.pps.empty()) {
        std::cerr << "android_usb_sim: " << clipPath
                  << " holds no H.264 pictures with SPS and PPS\n";
        return 1;
    }
    if (!aacPath.empty()) {
        script.audio = adtsFrames(readFile(aacPath));
        if (script.audio.empty()) {
            std::cerr << "android_usb_sim: " << aacPath << " holds no ADTS frames\n";
            return 1;
        }
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    auto bus = std::make_shared<platform::usb::SimulatedUsbBus>(busPath);
    std::string error;
    if (!bus->start(&error)) {
        std::cerr << "android_usb_sim: cannot serve " << busPath << ": " << error << "\n";
        return 1;
    }
    auto phone = std::make_shared<tools::android::SimulatedAndroidPhone>(bus, script);
    bus->attach(phone);
    std::cerr << "android_usb_sim: plugged in on " << busPath << "\n";
    // Until the stream is over and the host has let the phone go (or the
    // phone was unplugged), or a signal.
    while (!interrupted.load()) {
        // Requiring a claim keeps the program waiting for a host that has not come yet. With the
        // silent ending, a finished stream is not enough: the host must also close its handles.
        const bool streamed = phone->claims() > 0 && phone->streamDone();
        if (streamed && (!phone->attached() || phone->openHandles() == 0)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The stream is told to stop before the phone leaves the bus, and the bus stops last, once the
    // phone is detached.
    phone->stopStream();
    bus->detach(*phone);
    bus->stop();
    // The summary is the only output on stdout, messages going to stderr, so a caller can parse it
    // as one JSON line. The product is 0000 when the phone never became an accessory.
    std::printf(
        "{\"frames_sent\": %d, \"audio_frames_sent\": %d, \"control_requests\": %zu, "
        "\"accessory_product\": \"%04X\", \"interface_releases\": %d, \"refused_opens\": %d}\n",
        phone->framesSent(), phone->audioFramesSent(), phone->controlRequests().size(),
        phone->accessoryMode() ? phone->accessoryProductId() : 0, phone->interfaceReleases(),
        phone->refusedOpens());
    // Success means that the host claimed the accessory interface at least once, not that the
    // whole clip was sent; frames_sent tells that.
    return phone->claims() > 0 ? 0 : 1;
}
