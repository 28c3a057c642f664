#pragma once

// Who the AirPlay receiver is on the network: the LAN IPv4 address used for
// outbound traffic, the adapter holding it and its MAC, the device id derived
// from that MAC (never equal to it), and the server name. Computed once in
// the front end's constructor, before any server thread exists.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace airplay {

// The local IPv4 address the system would use to reach the internet, or "".
// Connecting a UDP socket sends nothing; it only makes the system pick a
// route and a source address.
std::string lan_ipv4_address();

// The MAC text ("aa:bb:cc:dd:ee:ff") of the suitable adapter holding this
// IPv4 address, and its name; "" when none. Suitable: up and running, a
// 6-byte physical address, Ethernet or wireless (ARPHRD_ETHER on Linux).
std::string lan_adapter_for_ipv4(const std::string& address, std::string& adapterName);

// The MAC text of the first suitable adapter (interface-index order), or "".
std::string first_adapter_mac();

// The MAC choice of the front end: the adapter of a "192.168." LAN address,
// else the first suitable adapter.
std::string choose_receiver_mac(const std::string& lanAddress, std::string& adapterName);

// The device id: the MAC made locally administered and unicast, the last
// three bytes XORed with "OZR"; for an unreadable MAC a hash form
// 02:4f:5a:xx:xx:xx (FNV-1a of the text).
std::string derive_device_id(const std::string& macText);

// Appends the bytes of "aa:bb:..." text.
void parse_hw_addr(const std::string& text, std::vector<char>& bytes);

// Replaces `name` with "Morvane-" + the computer name (cut to 63 bytes at a
// UTF-8 character boundary) when the computer name can be read.
void airplay_server_name(std::string& name);
// The same with a given computer name (nothing: unreadable).
void airplay_server_name_from(const std::optional<std::string>& computerName, std::string& name);

// The computer name: the host name up to its first dot, or nothing.
std::optional<std::string> airplay_computer_name();

}  // namespace airplay
