/*
 * Turns the bytes of the command pipe into commands in two steps: PipeLineAssembler cuts received
 * chunks into lines, and parsePipeCommand() reads one line into a PipeCommand. For REGISTER it
 * completes and checks the service type, then splits the rest of the line into TXT items. Bad
 * input is reported through the result kind, not by an exception of its own.
 */
#include "mdns/responder/PipeCommand.h"

#include <cctype>

#include "mdns/responder/DnsMessageWriter.h"

namespace mdns {
namespace {

bool isSpace(char c) {
    // The cast matters: std::isspace() is undefined for negative values, which bytes above 127 can
    // be where char is signed.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads the next white-space separated word starting at `pos`; `pos` ends
// right after the word.
std::string_view nextWord(std::string_view s, std::size_t& pos) {
    while (pos < s.size() && isSpace(s[pos])) {
        ++pos;
    }
    std::size_t start = pos;
    while (pos < s.size() && !isSpace(s[pos])) {
        ++pos;
    }
    return s.substr(start, pos - start);
}

// Leaves `port` untouched on failure. The limit of five characters keeps the sum at 99999 or less,
// so it cannot overflow; "00080" gives 80, while "0", "65536" and "000080" are refused.
bool parsePort(std::string_view word, uint16_t& port) {
    if (word.empty() || word.size() > 5) {
        return false;
    }
    unsigned value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535) {
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

std::string_view trimItem(std::string_view s) {
    auto strip = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && strip(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && strip(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace

PipeLineAssembler::Feed PipeLineAssembler::feed(std::string_view chunk,
                                                std::vector<std::string>& lines) {
    // Checked before appending, and against the whole chunk: 65100 pending bytes plus a chunk of
    // 512 make 65612 and are refused, even if the chunk holds a line feed.
    if (pending_.size() + chunk.size() > kMaxPendingLineBytes) {
        pending_.clear();
        return Feed::TooLarge;
    }
    pending_.append(chunk);
    std::size_t start = 0;
    for (;;) {
        std::size_t lf = pending_.find('\n', start);
        if (lf == std::string::npos) {
            break;
        }
        // Lines are added behind whatever `lines` already holds, so the caller clears it. With
        // "AB\nCD" pending, "AB\n" is handed out and "CD" stays.
        lines.emplace_back(pending_, start, lf + 1 - start);
        start = lf + 1;
    }
    pending_.erase(0, start);
    return Feed::Ok;
}

std::string PipeLineAssembler::takePending() {
    std::string rest;
    // Swapping with an empty string guarantees that pending_ is empty afterwards.
    rest.swap(pending_);
    return rest;
}

std::vector<TxtItem> parseTxtItems(std::string_view text) {
    std::vector<TxtItem> items;
    // One separator serves the whole text: "a=1;b|c=2" splits on '|' into a with value "1;b" and c
    // with value "2".
    const char separator = text.find('|') != std::string_view::npos ? '|' : ';';
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find(separator, pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view itemText = trimItem(text.substr(pos, end - pos));
        if (!itemText.empty()) {
            // Later '=' signs belong to the value: "a=b=c" gives key "a" and value "b=c".
            std::size_t eq = itemText.find('=');
            if (eq == std::string_view::npos) {
                items.push_back({std::string(itemText), {}});
            } else {
                items.push_back(
                    {std::string(itemText.substr(0, eq)), std::string(itemText.substr(eq + 1))});
            }
        }
        // After the last item this is size + 1, which ends the loop; stopping at size would repeat
        // forever.
        pos = end + 1;
    }
    return items;
}

std::string completeServiceType(std::string_view type) {
    std::string completed(type);
    if (completed.find(".local.") != std::string::npos) {
        return completed;
    }
    // A final dot is not doubled: "_http._tcp." and "_http._tcp" both become "_http._tcp.local.".
    if (completed.empty() || completed.back() != '.') {
        completed.push_back('.');
    }
    completed += "local.";
    return completed;
}

// Example: "register _http._tcp 8080 path=/;v=1\r\n" loses its line end, matches REGISTER, and
// yields type "_http._tcp.local.", port 8080 and the items path and v. Further words after PING,
// QUIT or UNREGISTER_ALL are ignored.
PipeCommand parsePipeCommand(std::string_view raw) {
    PipeCommand command;
    while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) {
        raw.remove_suffix(1);
    }
    command.line = std::string(raw);
    if (raw.empty()) {
        command.kind = PipeCommandKind::Empty;
        return command;
    }
    std::size_t pos = 0;
    std::string word(nextWord(raw, pos));
    for (char& c : word) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // A line of blanks only ends up here as Unknown; Empty is kept for lines with nothing before
    // their line end.
    if (word.empty()) {
        command.kind = PipeCommandKind::Unknown;
    } else if (word == "PING") {
        command.kind = PipeCommandKind::Ping;
    } else if (word == "UNREGISTER_ALL") {
        command.kind = PipeCommandKind::UnregisterAll;
    } else if (word == "QUIT") {
        command.kind = PipeCommandKind::Quit;
    } else if (word == "REGISTER") {
        // Set in advance, so that each early return below reports a bad line with the registration
        // still at its defaults.
        command.kind = PipeCommandKind::BadRegister;
        std::string_view type = nextWord(raw, pos);
        std::string_view portWord = nextWord(raw, pos);
        uint16_t port = 0;
        if (type.empty() || !parsePort(portWord, port)) {
            return command;
        }
        std::string completed = completeServiceType(type);
        std::vector<std::string_view> labels;
        // Called for its verdict alone; the labels are not used.
        if (!splitDnsName(completed, labels)) {
            return command;
        }
        std::string_view txt = raw.substr(pos);
        if (!txt.empty() && txt.front() == ' ') {
            txt.remove_prefix(1);
        }
        RegisterRequest& r = command.registration;
        r.type = std::move(completed);
        r.port = port;
        for (TxtItem& item : parseTxtItems(txt)) {
            // The 1 stands for '=' and is counted for a bare key too. An oversized item does not
            // fail the command; the first 32 bytes of its key are kept for the caller.
            if (item.key.size() + 1 + item.value.size() > kMaxTxtStringBytes) {
                r.refusedKeys.push_back(item.key.substr(0, 32));
            } else {
                r.txtItems.push_back(std::move(item));
            }
        }
        command.kind = PipeCommandKind::Register;
    } else {
        command.kind = PipeCommandKind::Unknown;
    }
    return command;
}

}  // namespace mdns
