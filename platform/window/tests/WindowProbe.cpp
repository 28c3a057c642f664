// A program that shows one window on the X server named by DISPLAY and then
// waits to be ended (at most ten minutes):
//   window_probe <title> [unmapped]
// Exit code 2 when no window could be shown.
#include <string>

#include <unistd.h>

#include "platform/window/tests/TestWindow.h"

int main(int argc, char** argv) {
    const std::string title = argc > 1 ? argv[1] : "probe window";
    const bool mapped = !(argc > 2 && std::string(argv[2]) == "unmapped");
    if (!platform::testing::showTestWindow(title, mapped)) {
        return 2;
    }
    for (int i = 0; i < 600; ++i) {
        sleep(1);
    }
    return 0;
}
