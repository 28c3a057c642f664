#pragma once

#include <string>
#include <string_view>

namespace mdns {

// The value of one key of the library command line ("/pipe=name /log=info"):
// the text after the first occurrence of `key` (exact, anywhere) up to the
// next blank or the end. The default when the key does not occur; an empty
// value (key followed by a blank or the end) stays empty.
std::string parseCommandLineValue(std::string_view commandLine, std::string_view key,
                                  std::string_view defaultValue);

}  // namespace mdns
