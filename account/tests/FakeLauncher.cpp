// A stand-in for the update launcher in the hand-over tests. It writes its
// arguments, one a line, to FAKE_LAUNCHER_RECORD, then behaves as
// FAKE_LAUNCHER_MODE says:
//   ready  open the event named by its 4th argument, set it, exit 0
//   exit   exit with -1 at once (as after rejecting its arguments)
//   hang   never set anything; wait to be ended
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/sync/NamedEvent.h"

int main(int argc, char** argv) {
    const char* mode = std::getenv("FAKE_LAUNCHER_MODE");
    const char* record = std::getenv("FAKE_LAUNCHER_RECORD");
    if (record != nullptr) {
        const std::string temporary = std::string(record) + ".tmp";
        {
            std::ofstream out(temporary);
            for (int i = 1; i < argc; ++i) {
                out << argv[i] << "\n";
            }
        }
        std::rename(temporary.c_str(), record);
    }
    const std::string how = mode != nullptr ? mode : "ready";
    if (how == "exit") {
        return -1;
    }
    if (how == "hang") {
        for (int i = 0; i < 600; ++i) {
            sleep(1);
        }
        return 0;
    }
    if (argc != 8) {
        return -1;
    }
    auto opened = platform::NamedEvent::openExisting(argv[4]);
    return opened.event && opened.event->set() ? 0 : -7;
}
