// Feeds arbitrary bytes to the launcher's command-line parser (the input
// split at NUL bytes into arguments, as the kernel hands them over) and to
// the signing-key parser. Neither may crash; an accepted command line has
// seven arguments, the protocol first and a program id that is not 0.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/UpdateLauncherArguments.h"
#include "platform/signature/SigningKey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '\0') {
            arguments.emplace_back(input.substr(start, i - start));
            start = i + 1;
        }
    }
    const launcher::ParsedArguments parsed = launcher::parseUpdateLauncherArguments(arguments);
    if (parsed.arguments &&
        (arguments.size() != launcher::kArgumentCount ||
         arguments[0] != launcher::kProtocolArgument || parsed.arguments->mainPid == 0)) {
        __builtin_trap();
    }
    (void)platform::parseSigningPublicKey(input);
    return 0;
}
