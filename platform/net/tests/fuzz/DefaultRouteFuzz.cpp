// Feeds arbitrary bytes to the routing-table parser: it may not crash, and
// every route it returns names an interface taken from the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/net/DefaultRoute.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const platform::DefaultRoute& route : platform::parseDefaultRoutes(text)) {
        if (route.interfaceName.empty() ||
            text.find(route.interfaceName) == std::string_view::npos) {
            __builtin_trap();
        }
    }
    return 0;
}
