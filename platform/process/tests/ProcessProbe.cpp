// A small program the process tests start: it sleeps, exits with a code, or
// spawns a kill-on-close child of its own and records the child's id.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/process/Process.h"

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "sleep";
    if (mode == "exit" && argc > 2) {
        return std::atoi(argv[2]);
    }
    if (mode == "spawn-child" && argc > 3) {
        platform::SpawnOptions options;
        options.program = argv[2];
        options.arguments = {"sleep"};
        options.dieWithParent = true;
        platform::Process child = platform::Process::spawn(options);
        if (!child.valid()) {
            return 2;
        }
        std::string tmp = std::string(argv[3]) + ".tmp";
        FILE* f = std::fopen(tmp.c_str(), "w");
        std::fprintf(f, "%d\n", child.pid());
        std::fclose(f);
        std::rename(tmp.c_str(), argv[3]);
    }
    for (int i = 0; i < 600; ++i) {
        sleep(1);
    }
    return 0;
}
