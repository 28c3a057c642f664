/*
 * Finds one value in a flat command line by plain substring search.
 */
#include "mdns/responder/CommandLine.h"

namespace mdns {

std::string parseCommandLineValue(std::string_view commandLine, std::string_view key,
                                  std::string_view defaultValue) {
    if (key.empty() || commandLine.size() < key.size()) {
        return std::string(defaultValue);
    }
    std::size_t at = commandLine.find(key);
    if (at == std::string_view::npos) {
        return std::string(defaultValue);
    }
    // With "/pipe=abc /log=info" and key "/pipe=", start is 6 and end is 9, which gives "abc".
    std::size_t start = at + key.size();
    std::size_t end = commandLine.find(' ', start);
    if (end == std::string_view::npos) {
        end = commandLine.size();
    }
    return std::string(commandLine.substr(start, end - start));
}

}  // namespace mdns
