// Stands in for the cable session's companion program in the tests: writes
// its process id to the file named by OZRA_COMPANION_PID_FILE, raises the
// "ios_screencast_" flag and waits to be ended.

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "receivers/applecable/NamedSharedFlag.h"

int main() {
    if (const char* path = std::getenv("OZRA_COMPANION_PID_FILE")) {
        if (FILE* file = std::fopen(path, "w")) {
            std::fprintf(file, "%d\n", static_cast<int>(::getpid()));
            std::fclose(file);
        }
    }
    receivers::NamedSharedFlag ready("ios_screencast_");
    ready.write(1);
    for (;;) {
        ::pause();
    }
}
