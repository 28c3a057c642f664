// Feeds arbitrary bytes through the pipe's line assembly and command parser,
// and writes what a REGISTER would announce.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mdns/responder/DnsMessageWriter.h"
#include "mdns/responder/HostIdentity.h"
#include "mdns/responder/PipeCommand.h"
#include "mdns/responder/ResponderMessages.h"

// Cuts the input into chunks as a pipe reader would, assembles them into lines, parses each line
// and writes the announcement for those that register a service. Output is discarded, since
// crashes and sanitizer reports are what count. The identity is static and thus shared by all
// inputs, while the assembler is new for each one, so no partial line carries over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const mdns::HostIdentity identity = mdns::makeHostIdentity(std::nullopt, std::nullopt);
    mdns::PipeLineAssembler assembler;
    std::vector<std::string> lines;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (std::size_t pos = 0; pos < bytes.size(); pos += mdns::kPipeReadChunkBytes) {
        // An oversized line ends the feeding, but lines completed before it are still parsed
        // below.
        if (assembler.feed(bytes.substr(pos, mdns::kPipeReadChunkBytes), lines) ==
            mdns::PipeLineAssembler::Feed::TooLarge) {
            break;
        }
    }
    // The unterminated rest is parsed as a line too, so an input without a newline still reaches
    // the parser.
    lines.push_back(assembler.takePending());
    std::vector<uint8_t> out;
    for (const std::string& line : lines) {
        mdns::PipeCommand command = mdns::parsePipeCommand(line);
        if (command.kind != mdns::PipeCommandKind::Register) {
            continue;
        }
        mdns::ResponderService s;
        s.type = command.registration.type;
        s.instance = identity.name + "." + s.type;
        s.targetHost = identity.host;
        s.port = command.registration.port;
        s.txtItems = command.registration.txtItems;
        for (const auto& m :
             mdns::announcementMessages({s}, identity, "Morvane-fuzz", mdns::LocalAddress{})) {
            mdns::writeResponseMessage(m.answer, m.additional, mdns::kClassIn, m.defaultTtl, out);
        }
    }
    return 0;
}
