// iphone_sim: a simulated iPhone on a simulated USB bus, casting a clip to a
// program that uses the bus (OZRA_USB_SIMULATED_BUS=<socket>). See README.md.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/usb/SimulatedUsbBus.h"
#include "tools/iphone_sim/SimulatedIphone.h"

namespace {

// Carries the request to quit from the signal handler to the loop in main, which polls it; the
// handler does nothing else, since very little is allowed inside one.
std::atomic<bool> interrupted{false};

void onSignal(int) {
    interrupted.store(true);
}

// The result 2 becomes the exit code, so a caller can tell bad arguments from a run that failed,
// which ends with 1.
int usage() {
    std::cerr << "usage: iphone_sim --bus SOCKET --clip FILE.h264 --width W --height H\n"
                 "                  [--fps N] [--tone HZ] [--loops N] [--fast]\n"
                 "                  [--ending silence|unplug|keepalive] [--held-by-daemon]\n"
                 "                  [--access-denied]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string busPath;
    std::string clipPath;
    int width = 0;
    int height = 0;
    double toneHz = 0;
    tools::iphone::Script script;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last, such as a closing "--fps", matches no
        // branch below and ends in usage().
        const bool hasValue = i + 1 < argc;
        if (arg == "--bus" && hasValue) {
            busPath = argv[++i];
        } else if (arg == "--clip" && hasValue) {
            clipPath = argv[++i];
        } else if (arg == "--width" && hasValue) {
            // atoi gives 0 for text that is no number, and the check after the loop then rejects
            // the size.
            width = std::atoi(argv[++i]);
        } else if (arg == "--height" && hasValue) {
            height = std::atoi(argv[++i]);
        } else if (arg == "--fps" && hasValue) {
            // At least 1, because the tone's length is divided by it further down.
            script.fps = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--tone" && hasValue) {
            toneHz = std::atof(argv[++i]);
        } else if (arg == "--loops" && hasValue) {
            script.loops = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--fast") {
            script.paced = false;
        } else if (arg == "--held-by-daemon") {
            script.heldByDaemon = true;
        } else if (arg == "--access-denied") {
            script.accessDenied = true;
        } else if (arg == "--ending" && hasValue) {
            const std::string ending = argv[++i];
            // Only "unplug" and "keepalive" are compared; every other word, "silence" included,
            // selects Silence.
            script.ending = ending == "unplug"      ? tools::iphone::Script::Ending::Unplug
                            : ending == "keepalive" ? tools::iphone::Script::Ending::KeepAlive
                                                    : tools::iphone::Script::Ending::Silence;
        } else {
            return usage();
        }
    }
    if (busPath.empty() || clipPath.empty() || width < 1 || height < 1) {
        return usage();
    }
    // A file that cannot be opened reads as an empty stream, so it ends in the same message as a
    // file without pictures.
    std::ifstream file(clipPath, std::ios::binary);
    const tools::iphone::Bytes stream((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
    script.clip = tools::iphone::clipFromAnnexB(stream, width, height);
    if (script.clip.empty() || script.clip.sps.empty() || script.clip.pps.empty()) {
        std::cerr << "iphone_sim: " << clipPath << " holds no H.264 pictures with SPS and PPS\n";
        return 1;
    }
    if (toneHz > 0) {
        // The tone lasts as long as the picture: 90 frames with --loops 2 and --fps 30 give 90 * 2
        // / 30 = 6 seconds. The cast keeps the division from dropping fractions, and a loop count
        // of 0 is counted as one pass here.
        script.pcm = tools::iphone::pcmTone(toneHz, static_cast<double>(script.clip.frames.size()) *
                                                        std::max(1, script.loops) / script.fps);
    }

    // Installed before the bus starts, so an early signal only sets the flag; the loop then ends
    // at its first test and the teardown still runs.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    auto bus = std::make_shared<platform::usb::SimulatedUsbBus>(busPath);
    std::string error;
    if (!bus->start(&error)) {
        std::cerr << "iphone_sim: cannot serve " << busPath << ": " << error << "\n";
        return 1;
    }
    auto phone = std::make_shared<tools::iphone::SimulatedIphone>(bus, script);
    bus->attach(phone);
    std::cerr << "iphone_sim: plugged in on " << busPath << "\n";
    // Until the conversation is over and the host has let the phone go (or
    // the phone was unplugged), or a signal.
    while (!interrupted.load()) {
        // No open handles is also how things stand before a host has come, so at least one packet
        // must have been sent before the run can count as over.
        const bool over =
            phone->conversationDone() && phone->openHandles() == 0 && phone->packetsSent() > 0;
        if (over || !phone->failure().empty()) {
            break;
        }
        // Sets how late a signal or the end of the conversation is noticed, about 50 ms at most.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The conversation ends first, then the phone leaves the bus, then the bus stops. The shared
    // pointer held here keeps the phone alive for the report that follows.
    phone->stopConversation();
    bus->detach(*phone);
    bus->stop();
    // The summary is the only thing main writes to standard output; its messages go to standard
    // error, so a script can read the JSON alone.
    std::printf(
        "{\"frames_sent\": %d, \"audio_buffers_sent\": %d, \"host_packets\": %zu, "
        "\"interface_releases\": %d, \"failure\": \"%s\"}\n",
        phone->framesSent(), phone->audioBuffersSent(), phone->hostPackets().size(),
        phone->interfaceReleases(), phone->failure().c_str());
    // A run ended by a signal still returns 0 as long as the phone recorded no failure.
    return phone->failure().empty() ? 0 : 1;
}
