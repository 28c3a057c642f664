// Feeds arbitrary bytes to the /proc status and maps parsers: neither may
// crash, read out of bounds or return a path outside the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/process/FileUse.h"
#include "platform/process/ProcessSnapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto entry = platform::parseProcessStatus(text)) {
        if (entry->parentPid < 0) {
            __builtin_trap();
        }
    }
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        if (auto mapped = platform::parseMapsLine(line)) {
            if (mapped->path.data() < line.data() ||
                mapped->path.data() + mapped->path.size() > line.data() + line.size()) {
                __builtin_trap();
            }
        }
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return 0;
}
