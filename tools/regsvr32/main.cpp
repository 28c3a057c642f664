// regsvr32 [/u] [/s] [/n] [/i[:text]] <library>
//
// Loads the library and calls its registration exports:
//   (no option)   DllRegisterServer
//   /u            DllUnregisterServer
//   /i[:text]     DllRegisterServer, then DllInstall(1, text)
//   /n /i[:text]  DllInstall(1, text) only
//   /u /i[:text]  DllInstall(0, text), then DllUnregisterServer
//   /u /n /i      DllInstall(0, text) only
// Options may also start with '-' and are not case sensitive. /s only
// silences the messages (they go to standard error; there is no window).
//
// Exit codes: 0 done, 1 bad arguments, 3 the library could not be loaded,
// 4 an export is missing, 5 an export reported failure.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/base/TextCodec.h"
#include "platform/com/ClassActivation.h"
#include "platform/dl/DynamicLibrary.h"

namespace {

using platform::DynamicLibrary;
using namespace platform::com;

constexpr int kExitArgs = 1;
constexpr int kExitLoad = 3;
constexpr int kExitEntry = 4;
constexpr int kExitCall = 5;

bool optionIs(std::string_view arg, char letter) {
    return arg.size() >= 2 && (arg[0] == '/' || arg[0] == '-') &&
           (arg[1] == letter || arg[1] == letter - 'a' + 'A');
}

struct Options {
    bool unregister = false;
    bool silent = false;
    bool noRegisterCall = false;
    bool install = false;
    std::string installText;
    std::string library;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Library paths start with '/' here too: only two-letter forms and
        // "/i:text" are options.
        const bool shortOption = arg.size() == 2 && (arg[0] == '/' || arg[0] == '-');
        if (shortOption && optionIs(arg, 'u')) {
            options.unregister = true;
        } else if (shortOption && optionIs(arg, 's')) {
            options.silent = true;
        } else if (shortOption && optionIs(arg, 'n')) {
            options.noRegisterCall = true;
        } else if (optionIs(arg, 'i') && (arg.size() == 2 || arg[2] == ':')) {
            options.install = true;
            if (arg.size() > 2) {
                options.installText = std::string(arg.substr(3));
            }
        } else if (!shortOption && !arg.empty() && options.library.empty()) {
            options.library = std::string(arg);
        } else {
            return false;
        }
    }
    // /n alone would call nothing.
    return !options.library.empty() && (!options.noRegisterCall || options.install);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: regsvr32 [/u] [/s] [/n] [/i[:text]] <library>\n");
        return kExitArgs;
    }
    auto say = [&](const std::string& text) {
        if (!options.silent) {
            std::fprintf(stderr, "%s\n", text.c_str());
        }
    };
    auto loaded = DynamicLibrary::load(options.library);
    if (!loaded.library) {
        say("regsvr32: cannot load " + options.library + ": " +
            DynamicLibrary::lastLoaderMessage());
        return kExitLoad;
    }
    DynamicLibrary& library = *loaded.library;
    const std::u16string installText = platform::utf16FromUtf8(options.installText);

    auto callServerEntry = [&](const char* name) -> int {
        const auto entry = library.function<DllRegisterServerFn>(name);
        if (entry == nullptr) {
            say(std::string("regsvr32: ") + name + " not found in " + options.library);
            return kExitEntry;
        }
        const HResult hr = entry();
        if (failed(hr)) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
            say(std::string("regsvr32: ") + name + " failed: " + code);
            return kExitCall;
        }
        return 0;
    };
    auto callInstall = [&](bool install) -> int {
        const auto entry = library.function<DllInstallFn>("DllInstall");
        if (entry == nullptr) {
            say("regsvr32: DllInstall not found in " + options.library);
            return kExitEntry;
        }
        const HResult hr = entry(install ? 1 : 0, installText.c_str());
        if (failed(hr)) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
            say(std::string("regsvr32: DllInstall failed: ") + code);
            return kExitCall;
        }
        return 0;
    };

    int rc = 0;
    initializeThread();
    if (!options.unregister) {
        if (!options.noRegisterCall) {
            rc = callServerEntry("DllRegisterServer");
        }
        if (rc == 0 && options.install) {
            rc = callInstall(true);
        }
    } else {
        if (options.install) {
            rc = callInstall(false);
        }
        if (rc == 0 && !options.noRegisterCall) {
            rc = callServerEntry("DllUnregisterServer");
        }
    }
    uninitializeThread();
    if (rc == 0) {
        say("regsvr32: " + options.library +
            (options.unregister ? " unregistered" : " registered"));
    }
    // The library stays loaded until exit: objects it handed out may still
    // run destructors registered with the runtime.
    library.release();
    return rc;
}
