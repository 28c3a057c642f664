#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mdns/responder/DnsRecord.h"

namespace mdns {

// The command pipe's text protocol, without any I/O: assembling lines from
// received chunks and reading one line as a command. Pure; any input is safe.

constexpr std::size_t kMaxPendingLineBytes = 65536;
constexpr std::size_t kPipeReadChunkBytes = 512;

// Collects received bytes into lines (up to and including a line feed).
class PipeLineAssembler {
public:
    enum class Feed {
        Ok = 1,
        TooLarge,  // the unfinished line plus this chunk would exceed 65536 bytes
    };
    // Appends a chunk and moves every complete line into `lines`. On TooLarge
    // nothing is appended and the pending bytes are discarded.
    Feed feed(std::string_view chunk, std::vector<std::string>& lines);
    // The unfinished line (a final line without line feed), emptied.
    std::string takePending();

private:
    std::string pending_;
};

enum class PipeCommandKind {
    Empty = 1,
    Ping,
    Register,
    BadRegister,  // empty type, bad port, or a type that cannot be a DNS name
    UnregisterAll,
    Quit,
    Unknown,
};

struct RegisterRequest {
    std::string type;  // completed: always ends in "local."
    uint16_t port = 0;
    std::vector<TxtItem> txtItems;
    // TXT items whose string (key, "=", value) exceeds 255 bytes; they are
    // left out of txtItems.
    std::vector<std::string> refusedKeys;
};

struct PipeCommand {
    PipeCommandKind kind = PipeCommandKind::Empty;
    std::string line;  // without its line end
    RegisterRequest registration;
};

// Reads one line (line end included or not). The command word is compared
// in upper case.
PipeCommand parsePipeCommand(std::string_view line);

// Splits a TXT text into items: on '|' when the text holds one, else on ';';
// items trimmed of blanks, tabs, CR and LF, empty items skipped; key before
// the first '=', value after it (an item without '=' is a bare key).
std::vector<TxtItem> parseTxtItems(std::string_view text);

// "_airplay._tcp" -> "_airplay._tcp.local."; a type containing ".local."
// stays as it is.
std::string completeServiceType(std::string_view type);

}  // namespace mdns
