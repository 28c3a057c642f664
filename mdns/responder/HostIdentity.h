#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mdns/responder/NetworkAdapter.h"

namespace mdns {

// The names under which this computer is known on the network.
struct HostIdentity {
    std::string name;  // sanitised computer name + "-" + last six MAC digits
    std::string host;  // name + ".local."
    std::string mac;   // twelve upper-case hexadecimal digits
};

// Letters and digits kept (lower-cased), everything else '-', runs of '-'
// collapsed, '-' trimmed at both ends; "ozrava" when nothing is left.
std::string sanitizeDnsLabel(std::string_view text);

// The longest prefix of at most `maxBytes` that does not end inside a UTF-8
// character.
std::string cutUtf8(std::string_view text, std::size_t maxBytes);

// The identity from the computer name (nothing: unreadable) and the adapter
// list (nothing: enumeration failed). The MAC comes from the first adapter
// that is up, not loopback, has a physical address of at least 6 bytes and
// whose name holds none of "virtual", "vpn", "tunnel"; else "001122334455".
// The label part is cut so that the name stays within one 63-byte DNS label.
HostIdentity makeHostIdentity(const std::optional<std::string>& computerName,
                              const std::optional<std::vector<NetworkAdapter>>& adapters);

// "Morvane-" + the computer name (kept as it is, except that '.' becomes '-'
// so that it stays one DNS label), cut to 63 bytes at a character boundary;
// "Morvane" when the name is missing or empty.
std::string makeInstanceLabel(const std::optional<std::string>& computerName);

}  // namespace mdns
