/*
 * Derives the responder's network names from the computer name and the adapter list, either of
 * which may be absent. makeHostIdentity reduces the computer name to a plain lower-case label and
 * appends the end of a MAC address, while makeInstanceLabel keeps the name's spelling and changes
 * only its dots and length. Fixed defaults stand in for absent input.
 */
#include "mdns/responder/HostIdentity.h"

#include <cstdio>

#include "mdns/responder/DnsRecord.h"

namespace mdns {
namespace {

constexpr char kDefaultLabel[] = "ozrava";
constexpr char kDefaultMac[] = "001122334455";
constexpr char kInstancePrefix[] = "Morvane-";
constexpr char kDefaultInstanceLabel[] = "Morvane";
// name = label + "-" + 6 digits must fit one DNS label.
constexpr std::size_t kMaxIdentityLabelBytes = kMaxLabelBytes - 7;

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string lowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

// Takes the first suitable adapter, so the list's order decides the address and with it the host
// name.
std::string macOf(const std::optional<std::vector<NetworkAdapter>>& adapters) {
    if (!adapters) {
        return kDefaultMac;
    }
    for (const NetworkAdapter& a : *adapters) {
        if (!a.up || a.loopback || a.physicalAddress.size() < 6) {
            continue;
        }
        std::string lowered = lowerAscii(a.friendlyName);
        if (lowered.find("virtual") != std::string::npos ||
            lowered.find("vpn") != std::string::npos ||
            lowered.find("tunnel") != std::string::npos) {
            continue;
        }
        // Twelve hex digits and the terminating null.
        char text[13];
        std::snprintf(text, sizeof(text), "%02X%02X%02X%02X%02X%02X", a.physicalAddress[0],
                      a.physicalAddress[1], a.physicalAddress[2], a.physicalAddress[3],
                      a.physicalAddress[4], a.physicalAddress[5]);
        return text;
    }
    return kDefaultMac;
}

}  // namespace

// Other characters become "-", runs of "-" shrink to one and those at the ends go: "My PC_01!"
// gives "my-pc-01".
std::string sanitizeDnsLabel(std::string_view text) {
    std::string out;
    for (char c : text) {
        char mapped = isAsciiAlnum(c) ? c : '-';
        if (mapped >= 'A' && mapped <= 'Z') {
            mapped = static_cast<char>(mapped - 'A' + 'a');
        }
        if (mapped == '-' && (out.empty() || out.back() == '-')) {
            continue;
        }
        out.push_back(mapped);
    }
    while (!out.empty() && out.back() == '-') {
        out.pop_back();
    }
    return out.empty() ? std::string(kDefaultLabel) : out;
}

std::string cutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return std::string(text);
    }
    // The text is longer than maxBytes here, so text[cut] is a valid index. For "aé" (61 C3 A9)
    // and a limit of 2, the cut moves from A9 back to C3 and leaves "a".
    std::size_t cut = maxBytes;
    // Move back over continuation bytes to the lead byte of the character
    // that the cut would split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(text.substr(0, cut));
}

HostIdentity makeHostIdentity(const std::optional<std::string>& computerName,
                              const std::optional<std::vector<NetworkAdapter>>& adapters) {
    std::string label = sanitizeDnsLabel(computerName.value_or(kDefaultLabel));
    if (label.size() > kMaxIdentityLabelBytes) {
        // The label is pure ASCII by now, so a byte cut splits no character. It may expose a "-",
        // which is removed because another one follows.
        label.resize(kMaxIdentityLabelBytes);
        while (!label.empty() && label.back() == '-') {
            label.pop_back();
        }
    }
    HostIdentity identity;
    identity.mac = macOf(adapters);
    // The label "my-pc" with MAC "AABBCC112233" gives "my-pc-112233".
    identity.name = label + "-" + identity.mac.substr(identity.mac.size() - 6);
    identity.host = identity.name + ".local.";
    return identity;
}

std::string makeInstanceLabel(const std::optional<std::string>& computerName) {
    if (!computerName || computerName->empty()) {
        return kDefaultInstanceLabel;
    }
    std::string label = kInstancePrefix + *computerName;
    // A dot would split the instance name into two DNS labels. This runs before the cut and keeps
    // the length unchanged.
    for (char& c : label) {
        if (c == '.') {
            c = '-';
        }
    }
    label = cutUtf8(label, kMaxLabelBytes);
    return label.empty() ? std::string(kDefaultInstanceLabel) : label;
}

}  // namespace mdns
