// Plays the desktop program for the kill-on-close test: starts the responder
// host through ResponderHostControl, writes the host's process id to a file
// and waits to be killed.
//   responder_control_probe <application folder> <pipe name> <pid file>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "shell/responder/ResponderHostControl.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        return 2;
    }
    shell::ResponderHostControl control(argv[1]);
    if (!control.StartResponderHost(argv[2])) {
        return 1;
    }
    std::string tmp = std::string(argv[3]) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    std::fprintf(f, "%u\n", control.trackedResponderHostPid());
    std::fclose(f);
    std::rename(tmp.c_str(), argv[3]);
    for (int i = 0; i < 120; ++i) {
        sleep(1);
    }
    return 0;
}
