// morvane_mdns: the responder host. Loads the responder library from its own
// folder and stays inside StartResponderW until the responder stops.
//   morvane_mdns [pipe name]
// Exit code 0 after the responder has run (also when another responder held
// the pipe name), -1 when the library cannot be found or loaded.
#include <cstdio>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

#include "mdns/ResponderApi.h"
#include "mdns/responder/CommandLine.h"
#include "platform/base/TextCodec.h"

int main(int argc, char** argv) {
    const std::string pipeName = argc > 1 ? argv[1] : mdns::kDefaultPipeName;

    char self[4096] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string path = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    std::size_t slash = path.find_last_of('/');
    if (path.empty() || slash == std::string::npos) {
        std::fprintf(stderr, "Path parse failed\n");
        return -1;
    }
    const std::string library = path.substr(0, slash + 1) + mdns::kResponderLibraryFile;
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "LoadLibrary failed\n");
        return -1;
    }
    auto start = reinterpret_cast<ResponderEntryFn>(dlsym(handle, "StartResponderW"));
    if (start == nullptr) {
        std::fprintf(stderr, "GetProcAddress failed\n");
        dlclose(handle);
        return -1;
    }
    const std::string commandLine = "/pipe=" + pipeName + " /log=info";
    std::printf("StartResponder: %s\n", commandLine.c_str());
    std::fflush(stdout);
    const std::wstring wide = platform::wideFromUtf8(commandLine);
    start(nullptr, nullptr, wide.c_str(), 0);
    std::printf("Responder exited\n");
    std::fflush(stdout);
    dlclose(handle);
    return 0;
}
