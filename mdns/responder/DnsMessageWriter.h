#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mdns/responder/DnsRecord.h"

namespace mdns {

// Writes one multicast-DNS response message: header (ID 0, flags 0x8400),
// exactly one answer resource record and the additional records, names
// compressed against names already in the message. Pure: no sockets.
//
// - `answer`: one record, or several TXT records of one instance (combined).
// - `additional`: the non-TXT records in order, then all TXT records combined
//   into one resource record under the first TXT record's name.
// - Class on the wire: the record's class or `defaultClass`, masked to IN and
//   the cache-flush bit; PTR never carries the cache-flush bit.
// - TTL on the wire: the record's TTL, or `defaultTtl` when either is 0.
//
// Returns false, writing nothing usable, when the message would exceed 2048
// bytes, a label exceeds 63 bytes or is empty inside a name, or a TXT string
// exceeds 255 bytes.
bool writeResponseMessage(std::span<const DnsRecord> answer, std::span<const DnsRecord> additional,
                          uint16_t defaultClass, uint32_t defaultTtl, std::vector<uint8_t>& out);

// Splits a dotted name into labels. False when a label is empty (other than
// the final root) or longer than 63 bytes, or the whole name exceeds 255
// bytes on the wire.
bool splitDnsName(std::string_view name, std::vector<std::string_view>& labels);

}  // namespace mdns
