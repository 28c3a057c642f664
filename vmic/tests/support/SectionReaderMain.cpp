// A separate reader process for the cross-process tests: maps the microphone
// section (OZRA_IPC_NAMESPACE comes from the environment), follows the
// driver's header protocol, collects <bytes> bytes of audio into <output>,
// and keeps publishing driver statistics until <stop-file> appears.
// Exit codes: 0 done, 1 bad arguments, 2 timed out.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "vmic/tests/support/SectionReader.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <bytes> <output> <stop-file>\n", argv[0]);
        return 1;
    }
    const auto wanted = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
    const std::string output = argv[2];
    const std::string stopFile = argv[3];
    vmic::test::SectionReader reader;
    std::vector<std::uint8_t> audio;
    bool written = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!reader.isOpen()) {
            reader.open();
        }
        if (reader.isOpen()) {
            if (!written) {
                reader.take(audio);
            }
            const std::uint64_t now = vmic::sectionPerformanceCounter();
            reader.publishStatistics(1, true, 0, 0, now);
        }
        if (!written && audio.size() >= wanted) {
            const std::string temp = output + ".part";
            std::ofstream file(temp, std::ios::binary);
            file.write(reinterpret_cast<const char*>(audio.data()),
                       static_cast<std::streamsize>(audio.size()));
            file.close();
            std::rename(temp.c_str(), output.c_str());
            written = true;
        }
        if (written && access(stopFile.c_str(), F_OK) == 0) {
            std::printf("generations %u\n", reader.generationsSeen());
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 2;
}
