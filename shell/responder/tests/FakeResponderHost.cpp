// A stand-in for the responder host in the host control tests. Its mode comes
// from FAKE_RESPONDER_MODE:
//   serve        listen on the pipe; "QUIT" ends it with 0 (default)
//   ignore-quit  listen on the pipe and ignore "QUIT"
//   exit-now     exit at once with 3, before any pipe exists
//   no-pipe      never open the pipe
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/pipe/PipeServer.h"

int main(int argc, char** argv) {
    const char* modeText = std::getenv("FAKE_RESPONDER_MODE");
    const std::string mode = modeText != nullptr ? modeText : "serve";
    const std::string pipe = argc > 1 ? argv[1] : "morvanednsresponder";
    if (mode == "exit-now") {
        return 3;
    }
    if (mode == "no-pipe") {
        for (int i = 0; i < 120; ++i) {
            sleep(1);
        }
        return 0;
    }
    platform::PipeServer server;
    if (server.listen(pipe) != platform::PipeServerError::None) {
        return 4;
    }
    for (int served = 0; served < 10000; ++served) {
        platform::PipeConnection c = server.accept();
        std::string bytes;
        char buf[256];
        long n;
        while ((n = c.readSome(buf, sizeof(buf))) > 0) {
            bytes.append(buf, static_cast<std::size_t>(n));
        }
        if (bytes.find("QUIT") != std::string::npos && mode == "serve") {
            return 0;
        }
    }
    return 0;
}
