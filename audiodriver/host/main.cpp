// morvane_audio_host: loads the virtual audio driver library and plays the
// system's audio stack for it.
//
//   morvane_audio_host [--driver PATH] list
//   morvane_audio_host [--driver PATH] record --format F --seconds S --out FILE.wav
//   morvane_audio_host [--driver PATH] render --format F --seconds S [--frequency HZ]
//
// Formats: 48k16, 44k16, 96k24, 48kf (48 kHz float), 48k32, 192k24.
// Exit codes: 0 success, 1 bad usage, 2 the driver failed, 3 the driver left
// pool blocks allocated after unload.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "audiodriver/host/AudioHost.h"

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
        } else if (command.empty() && (arg == "list" || arg == "record" || arg == "render")) {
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

    audiodriver::host::AudioHost host;
    std::string error;
    if (!host.start(driver, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    bool ok = true;
    if (command == "list") {
        host.list(stdout);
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
