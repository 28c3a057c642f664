// morvane_audio_host: loads the virtual audio driver library and plays the
// system's audio stack for it.
//
//   morvane_audio_host [--driver PATH] list
//   morvane_audio_host [--driver PATH] record --format F --seconds S --out FILE.wav
//   morvane_audio_host [--driver PATH] render --format F --seconds S [--frequency HZ]
//   morvane_audio_host [--driver PATH] publish
//
// publish: the microphone and the speaker in the system's sound device list
// (PipeWire nodes) until a signal ends it; one per user session (a second
// one ends with 4).
//
// Formats: 48k16, 44k16, 96k24, 48kf (48 kHz float), 48k32, 192k24.
// Exit codes: 0 success, 1 bad usage, 2 the driver failed, 3 the driver left
// pool blocks allocated after unload, 4 another process already publishes
// the sound nodes.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "audiodriver/host/AudioHost.h"
#include "audiodriver/host/NodePublisher.h"
#include "platform/pipewire/PipeWireConnection.h"

namespace {

std::string besideThisProgram(const std::string& file) {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return file;
    }
    path[n] = '\0';
    std::string dir(path);
    const auto slash = dir.rfind('/');
    return slash == std::string::npos ? file : dir.substr(0, slash + 1) + file;
}

int usage() {
    std::fprintf(stderr,
                 "usage: morvane_audio_host [--driver PATH] list\n"
                 "       morvane_audio_host [--driver PATH] record --format F --seconds S "
                 "--out FILE.wav\n"
                 "       morvane_audio_host [--driver PATH] render --format F --seconds S "
                 "[--frequency HZ]\n"
                 "       morvane_audio_host [--driver PATH] publish\n"
                 "formats: 48k16 44k16 96k24 48kf 48k32 192k24\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string driver = besideThisProgram("libmorvaneaudiodriver.so");
    std::string command;
    std::string formatName = "48k16";
    std::string out;
    double seconds = 1.0;
    double frequency = 440.0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string* into) {
            if (i + 1 >= argc) {
                return false;
            }
            *into = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--driver") {
            if (!value(&driver)) {
                return usage();
            }
        } else if (arg == "--format") {
            if (!value(&formatName)) {
                return usage();
            }
        } else if (arg == "--out") {
            if (!value(&out)) {
                return usage();
            }
        } else if (arg == "--seconds" || arg == "--frequency") {
            if (!value(&text)) {
                return usage();
            }
            char* end = nullptr;
            const double parsed = std::strtod(text.c_str(), &end);
            if (end == text.c_str() || *end != '\0' || !(parsed > 0) || parsed > 3600) {
                return usage();
            }
            (arg == "--seconds" ? seconds : frequency) = parsed;
        } else if (command.empty() &&
                   (arg == "list" || arg == "record" || arg == "render" || arg == "publish")) {
            command = arg;
        } else {
            return usage();
        }
    }
    audiodriver::host::StreamFormat format;
    if (command.empty() || !audiodriver::host::parseFormat(formatName, &format) ||
        (command == "record" && out.empty())) {
        return usage();
    }

    int sessionLock = -1;
    sigset_t signals;
    sigemptyset(&signals);
    if (command == "publish") {
        bool held = false;
        sessionLock = platform::pipewire::claimSessionNode("sound", &held);
        if (sessionLock < 0) {
            std::fprintf(stderr, "morvane_audio_host: %s\n",
                         held ? "another process publishes the sound nodes"
                              : "cannot make the session lock");
            return held ? 4 : 2;
        }
        // Signals are taken by one thread; the others never see them.
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    }

    audiodriver::host::AudioHost host;
    std::string error;
    if (!host.start(driver, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    bool ok = true;
    if (command == "list") {
        host.list(stdout);
    } else if (command == "publish") {
        audiodriver::host::NodePublisher publisher(host);
        std::thread signalThread([&] {
            int received = 0;
            sigwait(&signals, &received);
            publisher.requestStop();
        });
        ok = publisher.run() == 0;
        if (!ok) {
            // Capture failed: the signal thread still waits for its signal.
            error = "the sound nodes ended: the capture stream failed";
            ::kill(::getpid(), SIGTERM);
        }
        signalThread.join();
        ::close(sessionLock);
    } else if (command == "record") {
        ok = host.record(format, seconds, out, &error);
    } else {
        ok = host.render(format, seconds, frequency, &error);
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    const std::size_t leaked = host.stop();
    if (leaked != 0) {
        std::fprintf(stderr, "pool blocks left after unload: %zu\n", leaked);
        return 3;
    }
    std::printf("pool blocks left after unload: 0\n");
    return ok ? 0 : 2;
}
