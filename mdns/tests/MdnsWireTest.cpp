// The responder's pure components: message writer, query parser, pipe
// command parser, command line, identity and the choice of answers.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestDnsDecoder.h"
#include "mdns/responder/CommandLine.h"
#include "mdns/responder/DnsMessageWriter.h"
#include "mdns/responder/DnsQueryParser.h"
#include "mdns/responder/HostIdentity.h"
#include "mdns/responder/PipeCommand.h"
#include "mdns/responder/ResponderMessages.h"

namespace {

using namespace mdns;
using mdnstest::buildQuery;
using mdnstest::decodeResponse;

// Types are kept in lower case and with the final dot, the form the command parser produces. The
// choice of answers compares them exactly, so a different spelling would match nothing.
constexpr char kAirplay[] = "_airplay._tcp.local.";
constexpr char kRaop[] = "_raop._tcp.local.";

// The adapter is up and has an ordinary name, so its MAC is used instead of the fallback. That
// gives the mac 001A2B3C4D5E and names ending in 3C4D5E.
HostIdentity desktopIdentity() {
    NetworkAdapter eth;
    eth.name = eth.friendlyName = "eth0";
    eth.up = true;
    eth.physicalAddress = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    return makeHostIdentity(std::string("DESKTOP-AB12CD"), std::vector<NetworkAdapter>{eth});
}

// The instance is built from the identity's name, as the responder stores it:
// "desktop-ab12cd-3C4D5E._airplay._tcp.local.". The name on the wire is built from the instance
// label instead, and a question for the stored name gets no answer.
ResponderService service(const char* type, uint16_t port, std::vector<TxtItem> txt) {
    HostIdentity id = desktopIdentity();
    ResponderService s;
    s.type = type;
    s.instance = id.name + "." + type;
    s.targetHost = id.host;
    s.port = port;
    s.txtItems = std::move(txt);
    return s;
}

// Only the first bytes matter here. isIpv6 keeps its default, and the answers for such an address
// carry A records.
LocalAddress ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    LocalAddress l;
    l.bytes = {a, b, c, d};
    return l;
}

// Sends each message through the real writer and back through the test decoder, so the tests see
// what would be on the wire. The message's own default TTL is used, which is how goodbyes arrive
// with TTL 0. A message that fails is reported and left out, and the result then has fewer entries
// than the input.
std::vector<mdnstest::DecodedMessage> written(const std::vector<OutgoingMessage>& messages) {
    std::vector<mdnstest::DecodedMessage> out;
    for (const OutgoingMessage& m : messages) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(writeResponseMessage(m.answer, m.additional, kClassIn, m.defaultTtl, bytes));
        auto decoded = decodeResponse(bytes);
        EXPECT_TRUE(decoded.has_value());
        if (decoded) {
            out.push_back(*decoded);
        }
    }
    return out;
}

TEST(MdnsWire, PtrAnswerCarriesSrvAddressAndOneTxtRecordCompressed) {
    HostIdentity id = desktopIdentity();
    EXPECT_EQ(id.mac, "001A2B3C4D5E");
    EXPECT_EQ(id.name, "desktop-ab12cd-3C4D5E");
    EXPECT_EQ(id.host, "desktop-ab12cd-3C4D5E.local.");
    // The label keeps the case of the computer name and gets a fixed prefix, while id.name above
    // is lower-cased and ends in MAC digits.
    const std::string label = makeInstanceLabel(std::string("DESKTOP-AB12CD"));
    EXPECT_EQ(label, "Morvane-DESKTOP-AB12CD");

    // The item "da" with an empty value checks that the '=' is still written: the record holds
    // "da=" and not "da".
    std::vector<ResponderService> services{service(kAirplay, 35101, {{"a", "1"}, {"da", ""}})};
    auto messages = answerQuestion(kAirplay, 12, services, id, label, ipv4(10, 231, 0, 1));
    ASSERT_EQ(messages.size(), 1u);
    std::vector<uint8_t> bytes;
    // The default TTL of 60 must not show in the result. The answer brings its own 120, and a
    // record's own TTL wins unless it is 0 or the default is 0.
    ASSERT_TRUE(
        writeResponseMessage(messages[0].answer, messages[0].additional, kClassIn, 60, bytes));
    auto d = decodeResponse(bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->id, 0);
    EXPECT_EQ(d->flags, 0x8400);
    EXPECT_EQ(d->counts[0], 0);
    EXPECT_EQ(d->counts[1], 1);
    EXPECT_EQ(d->counts[2], 0);
    EXPECT_EQ(d->counts[3], 3);
    const std::string inst = "Morvane-DESKTOP-AB12CD._airplay._tcp.local.";
    EXPECT_EQ(d->answers[0].name, kAirplay);
    EXPECT_EQ(d->answers[0].target, inst);
    EXPECT_EQ(d->answers[0].ttl, 120u);
    EXPECT_EQ(d->answers[0].recordClass, 1);
    // The additional records have a fixed order: SRV, address, TXT.
    EXPECT_EQ(d->additional[0].type, 33);
    EXPECT_EQ(d->additional[0].port, 35101);
    EXPECT_EQ(d->additional[0].priority, 0);
    EXPECT_EQ(d->additional[0].target, id.host);
    EXPECT_EQ(d->additional[1].type, 1);
    EXPECT_EQ(d->additional[1].address, "10.231.0.1");
    EXPECT_EQ(d->additional[2].type, 16);
    EXPECT_EQ(d->additional[2].name, inst);
    EXPECT_EQ(d->additional[2].txt, (std::vector<std::string>{"a=1", "da="}));
    // Compression: the service type is spelled out once.
    const std::string needle = "_airplay";
    // The search stops needle.size() bytes before the end, so memcmp does not read past the
    // buffer. The SRV and TXT records are named after the same type; finding its text once means
    // that their names point back to the first spelling.
    auto count = std::count_if(bytes.begin(), bytes.end() - needle.size(), [&](const uint8_t& b) {
        return std::memcmp(&b, needle.data(), needle.size()) == 0;
    });
    EXPECT_EQ(count, 1);
}

TEST(MdnsWire, WriterClassTtlAndLimits) {
    DnsRecord ptr;
    ptr.name = kAirplay;
    ptr.type = RecordType::PTR;
    // 0x8001 is class IN with the top bit set, which mDNS uses as the cache-flush bit. PTR records
    // are shared between hosts, so a flush would drop the entries of others; the writer clears the
    // bit for PTR and keeps it for the address record.
    ptr.recordClass = 0x8001;
    ptr.ttl = 120;
    ptr.target = "x._airplay._tcp.local.";
    DnsRecord a;
    a.name = "h.local.";
    a.type = RecordType::A;
    a.recordClass = 0x8001;
    a.ttl = 0;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writeResponseMessage({&ptr, 1}, {&a, 1}, kClassIn, 60, bytes));
    auto d = decodeResponse(bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->answers[0].recordClass, 1) << "PTR never carries the cache-flush bit";
    EXPECT_EQ(d->additional[0].recordClass, 0x8001);
    EXPECT_EQ(d->additional[0].ttl, 60u) << "TTL 0 takes the default";
    // A default of 0 overrides even the 120 set in the PTR record. The same records can so be sent
    // as an announcement or as a goodbye, depending on this one argument.
    ASSERT_TRUE(writeResponseMessage({&ptr, 1}, {&a, 1}, kClassIn, 0, bytes));
    d = decodeResponse(bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->answers[0].ttl, 0u) << "default TTL 0 forces 0";

    // Both sides of each limit are tried. A DNS label holds at most 63 bytes. A TXT string holds
    // at most 255, and "k=" takes two of them: 253 + 2 = 255 fits, 254 + 2 = 256 does not.
    struct Case {
        const char* what;
        std::string name;
        std::string txtValue;
        bool ok;
    } cases[] = {
        {"63-byte label", std::string(63, 'l') + ".local.", "v", true},
        {"64-byte label", std::string(64, 'l') + ".local.", "v", false},
        {"empty label", "a..local.", "v", false},
        {"255-byte TXT string", "i.local.", std::string(253, 'v'), true},
        {"256-byte TXT string", "i.local.", std::string(254, 'v'), false},
    };
    // The buffer is reused from case to case, so it still holds the previous message when a
    // refusal comes. It has to be empty afterwards, so that a caller cannot send old or
    // half-written bytes.
    for (const Case& c : cases) {
        DnsRecord txt;
        txt.name = c.name;
        txt.type = RecordType::TXT;
        txt.txt = {"k", c.txtValue};
        EXPECT_EQ(writeResponseMessage({&txt, 1}, {}, kClassIn, 60, bytes), c.ok) << c.what;
        if (c.ok) {
            EXPECT_TRUE(decodeResponse(bytes)) << c.what;
        } else {
            EXPECT_TRUE(bytes.empty()) << c.what;
        }
    }
    // Too large for 2048 bytes: nothing.
    std::vector<DnsRecord> many(12);
    // Each record has a string of 202 bytes and its length byte, so the twelve strings alone take
    // 12 * 203 = 2436 bytes, more than the limit even with all names compressed.
    for (DnsRecord& r : many) {
        r.name = "i.local.";
        r.type = RecordType::TXT;
        r.txt = {"k", std::string(200, 'v')};
    }
    EXPECT_FALSE(writeResponseMessage(many, {}, kClassIn, 60, bytes));
}

TEST(MdnsWire, QueryParserHandsOnTheRightQuestions) {
    // A question ends with two bytes of type and two of class. Dropping three leaves a name with
    // half a type, which must not be handed on as a question.
    auto truncated = [](std::vector<uint8_t> m, std::size_t drop) {
        m.resize(m.size() - drop);
        return m;
    };
    // A question for the list of service types is matched without regard to case, and whether it
    // is handed on depends on the header flags: with flags 0 it is, with 0x0100 it is not. The
    // unicast bit in class 0x8001 does not get in the way, and 255 is class ANY.
    struct Case {
        const char* what;
        std::vector<uint8_t> message;
        std::size_t handedOn;
    } cases[] = {
        {"PTR question", buildQuery(kAirplay, 12), 1},
        {"unicast-response bit", buildQuery(kAirplay, 12, 0x8001), 1},
        {"class ANY", buildQuery(kAirplay, 255, 255), 1},
        {"class CH stops", buildQuery(kAirplay, 12, 3), 0},
        {"enumeration, flags 0", buildQuery("_services._dns-sd._udp.local.", 12), 1},
        {"enumeration, flags set", buildQuery("_Services._DNS-SD._udp.local.", 12, 1, 0x0100), 0},
        {"truncated", truncated(buildQuery(kAirplay, 12), 3), 0},
    };
    for (const Case& c : cases) {
        auto q = parseQueryMessage(c.message);
        // A message whose question is dropped is still a parsed message with an empty list. The
        // parser returns nothing only for the case after the loop, where even the header is
        // incomplete.
        ASSERT_TRUE(q) << c.what;
        EXPECT_EQ(q->questions.size(), c.handedOn) << c.what;
    }
    // A DNS header has 12 bytes, so 11 is the longest input that must fail for its length alone.
    EXPECT_FALSE(parseQueryMessage(std::vector<uint8_t>(11, 0)));
}

TEST(MdnsWire, NameDecodingLimits) {
    // Twelve zero bytes take the place of the header, so the name starts at offset 12 as it would
    // in a real message. Pointers count from the start of the message, which makes this offset
    // matter below.
    auto withName = [](std::vector<uint8_t> name) {
        name.insert(name.begin(), 12, 0);
        return name;
    };
    EXPECT_EQ(decodeDnsName(withName({1, 'a', 5, 'l', 'o', 'c', 'a', 'l', 0}), 12), "a.local.");
    EXPECT_FALSE(decodeDnsName(withName({0}), 12)) << "root";
    EXPECT_FALSE(decodeDnsName(withName({5, 'a'}), 12)) << "label past the end";
    // The two high bits mark a pointer and the rest is its target. Offset 12 is the pointer
    // itself, so following it without a limit would never end.
    EXPECT_FALSE(decodeDnsName(withName({0xC0, 12}), 12)) << "pointer loop";
    // The message has only 14 bytes, so offset 200 lies outside it.
    EXPECT_FALSE(decodeDnsName(withName({0xC0, 200}), 12)) << "pointer outside";
    // The high bits 01 are neither a plain label nor a pointer, so the length of what follows is
    // unknown.
    EXPECT_FALSE(decodeDnsName(withName({0x40, 'a', 0}), 12)) << "reserved label type";
    std::vector<uint8_t> labels;
    // 65 labels of one letter take only 131 bytes with the final zero. The name is therefore
    // refused for the number of labels and not for its length.
    for (int i = 0; i < 65; ++i) {
        labels.insert(labels.end(), {1, 'x'});
    }
    labels.push_back(0);
    EXPECT_FALSE(decodeDnsName(withName(labels), 12)) << "65 labels";
    std::vector<uint8_t> longName;
    // Five labels of 60 letters, each with its dot, make 305 characters. Such a name is not
    // refused but cut to 256, so a decoded name can be incomplete and a caller cannot take success
    // to mean that the whole name was kept.
    for (int i = 0; i < 5; ++i) {
        longName.push_back(60);
        longName.insert(longName.end(), 60, 'n');
    }
    longName.push_back(0);
    auto cut = decodeDnsName(withName(longName), 12);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), 256u);
}

TEST(MdnsWire, PipeCommandLines) {
    // Command words are matched in any case, and text behind QUIT or UNREGISTER_ALL is ignored. A
    // type gets ".local." added unless it already ends so with the final dot, which is why
    // "_airplay._tcp.local" becomes "_airplay._tcp.local.local.". Ports run from 1 to 65535.
    struct Case {
        const char* line;
        PipeCommandKind kind;
        std::string type;
        uint16_t port;
        std::vector<TxtItem> txt;
    } cases[] = {
        {"PING\n", PipeCommandKind::Ping, "", 0, {}},
        {"ping\r\n", PipeCommandKind::Ping, "", 0, {}},
        {"Quit now\n", PipeCommandKind::Quit, "", 0, {}},
        {"UNREGISTER_ALL x\n", PipeCommandKind::UnregisterAll, "", 0, {}},
        {"\r\n", PipeCommandKind::Empty, "", 0, {}},
        {"HELLO\n", PipeCommandKind::Unknown, "", 0, {}},
        {"REGISTER _airplay._tcp 35101 a=1;b=2\n",
         PipeCommandKind::Register,
         kAirplay,
         35101,
         {{"a", "1"}, {"b", "2"}}},
        {"REGISTER _airplay._tcp. 35102\n", PipeCommandKind::Register, kAirplay, 35102, {}},
        {"REGISTER _airplay._tcp.local 1 x=1|y=a;b",
         PipeCommandKind::Register,
         "_airplay._tcp.local.local.",
         1,
         {{"x", "1"}, {"y", "a;b"}}},
        {"REGISTER _raop._tcp.local. 65535  ; ;\t;", PipeCommandKind::Register, kRaop, 65535, {}},
        {"REGISTER _x._tcp 5 da;k==v;=e",
         PipeCommandKind::Register,
         "_x._tcp.local.",
         5,
         {{"da", ""}, {"k", "=v"}, {"", "e"}}},
        {"REGISTER _x._tcp 0\n", PipeCommandKind::BadRegister, "", 0, {}},
        {"REGISTER _x._tcp 65536\n", PipeCommandKind::BadRegister, "", 0, {}},
        {"REGISTER _x._tcp abc\n", PipeCommandKind::BadRegister, "", 0, {}},
        {"REGISTER _x._tcp -5\n", PipeCommandKind::BadRegister, "", 0, {}},
        {"REGISTER\n", PipeCommandKind::BadRegister, "", 0, {}},
        {"REGISTER a..b 5\n", PipeCommandKind::BadRegister, "", 0, {}},
    };
    // TXT items are split at '|' when one is present, and a ';' then belongs to the value:
    // "x=1|y=a;b" gives x=1 and y=a;b. Otherwise ';' separates them. Within an item the first '='
    // divides key and value, so "k==v" has the value "=v" and "da" has an empty one. Blank items
    // are dropped.
    for (const Case& c : cases) {
        PipeCommand cmd = parsePipeCommand(c.line);
        EXPECT_EQ(cmd.kind, c.kind) << c.line;
        // For other kinds the type, port and items in the table are fillers and are not compared.
        if (c.kind == PipeCommandKind::Register) {
            EXPECT_EQ(cmd.registration.type, c.type) << c.line;
            EXPECT_EQ(cmd.registration.port, c.port) << c.line;
            EXPECT_EQ(cmd.registration.txtItems, c.txt) << c.line;
        }
    }
    // An item whose string exceeds 255 bytes is refused; the others stay.
    PipeCommand big =
        parsePipeCommand("REGISTER _x._tcp 5 a=1;k=" + std::string(254, 'v') + ";b=2");
    // The key, the '=' and the 254 letters make 256 bytes, one too many. The command still counts
    // as a valid REGISTER, and the key is listed in refusedKeys so that the loss can be reported.
    ASSERT_EQ(big.kind, PipeCommandKind::Register);
    EXPECT_EQ(big.registration.txtItems, (std::vector<TxtItem>{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(big.registration.refusedKeys, std::vector<std::string>{"k"});
    // 253 letters and "k=" make exactly 255 bytes, the longest string that is kept.
    PipeCommand fits = parsePipeCommand("REGISTER _x._tcp 5 k=" + std::string(253, 'v'));
    EXPECT_TRUE(fits.registration.refusedKeys.empty());
}

TEST(MdnsWire, LineAssemblerLimit) {
    std::vector<std::string> lines;
    PipeLineAssembler a;
    // Complete lines are added to the list with their line end, and the rest, "QU", waits inside
    // the assembler. The next call joins it to "IT\n"; the list is appended to and not cleared, so
    // the new line is at its back.
    EXPECT_EQ(a.feed("PING\nQU", lines), PipeLineAssembler::Feed::Ok);
    EXPECT_EQ(lines, std::vector<std::string>{"PING\n"});
    EXPECT_EQ(a.feed("IT\n", lines), PipeLineAssembler::Feed::Ok);
    EXPECT_EQ(lines.back(), "QUIT\n");

    PipeLineAssembler full;
    lines.clear();
    // Full chunks of 512 bytes reach the limit exactly only because the limit is a multiple of
    // 512. The last check of this test fails if that changes.
    std::string chunk(512, 'x');
    for (std::size_t i = 0; i < kMaxPendingLineBytes / 512; ++i) {
        ASSERT_EQ(full.feed(chunk, lines), PipeLineAssembler::Feed::Ok);
    }
    EXPECT_TRUE(lines.empty());
    // The limit counts the line end too: with the buffer exactly full, even the byte that would
    // finish the line is refused. Nothing is handed out as a line, and the pending text is
    // dropped.
    EXPECT_EQ(full.feed("\n", lines), PipeLineAssembler::Feed::TooLarge);
    EXPECT_TRUE(full.takePending().empty());
    PipeLineAssembler exact;
    for (std::size_t i = 0; i < kMaxPendingLineBytes / 512; ++i) {
        exact.feed(chunk, lines);
    }
    // A line without an end that has exactly the limit's length is kept and can still be taken out
    // whole.
    EXPECT_EQ(exact.takePending().size(), kMaxPendingLineBytes);
}

TEST(MdnsWire, CommandLineValues) {
    // The key is searched for as plain text anywhere in the line, so "x/pipe=inside" matches
    // although the key is not at the start of a word. The value ends at the next blank. A key that
    // is present with no value gives an empty string; the default is used only when the key is
    // absent.
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"/pipe=morvanednsresponder /log=info", "/pipe=", "morvanednsresponder"},
        {"/pipe=morvanednsresponder /log=info", "/log=", "info"},
        {"/pipe=two words /log=info", "/pipe=", "two"},
        {"/pipe= /log=info", "/pipe=", ""},
        {"/log=info /pipe=", "/pipe=", ""},
        {"", "/pipe=", "default"},
        {"/log=debug", "/pipe=", "default"},
        {"x/pipe=inside", "/pipe=", "inside"},
        {"/pip", "/pipe=", "default"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseCommandLineValue(c.line, c.key, "default"), c.value) << c.line;
    }
}

TEST(MdnsWire, IdentityAndLabels) {
    // Letters go to lower case, a run of other characters becomes one '-', and dashes at either
    // end are removed: "--a.b--" gives "a-b". If nothing is left, as with a name wholly outside
    // ASCII, or if there is no name, a fixed word takes its place.
    struct Case {
        std::optional<std::string> computer;
        const char* sanitized;
    } names[] = {
        {std::string("DESKTOP-AB12CD"), "desktop-ab12cd"},
        {std::string("my__pc"), "my-pc"},
        {std::string("--a.b--"), "a-b"},
        {std::string("\xE6\x97\xA5\xE6\x9C\xAC"), "ozrava"},
        {std::nullopt, "ozrava"},
    };
    for (const Case& c : names) {
        // No adapter list at all is treated like a list without a usable adapter: the name ends in
        // the last six digits of the fallback MAC.
        EXPECT_EQ(makeHostIdentity(c.computer, std::nullopt).name,
                  std::string(c.sanitized) + "-334455");
    }
    // Only filtered, down or loopback adapters: the fallback MAC.
    std::vector<NetworkAdapter> adapters(5);
    const char* filtered[] = {"My VPN", "Virtual Switch", "TUNNEL0", "eth-down", "lo"};
    // The first three are refused for their names, the fourth for being down and the fifth for
    // being the loopback adapter. The last byte of each MAC is the index, so a wrong choice would
    // show which adapter was taken.
    for (int i = 0; i < 5; ++i) {
        adapters[i].friendlyName = filtered[i];
        adapters[i].up = i != 3;
        adapters[i].loopback = i == 4;
        adapters[i].physicalAddress = {1, 2, 3, 4, 5, static_cast<uint8_t>(i)};
    }
    EXPECT_EQ(makeHostIdentity(std::string("pc"), adapters).mac, "001122334455");
    // A copy of the adapter that was down, now up, is accepted. So its state alone had kept it
    // out, not its name, and the 03 at the end of the MAC identifies it.
    adapters.push_back(adapters[3]);
    adapters.back().up = true;
    EXPECT_EQ(makeHostIdentity(std::string("pc"), adapters).mac, "010203040503");
    // A long computer name still gives a name within one DNS label.
    EXPECT_LE(makeHostIdentity(std::string(80, 'a'), std::nullopt).name.size(), 63u);

    // Instance label: kept as it is, cut at a character boundary.
    std::string ascii55(55, 'n');
    // "Morvane-" has 8 bytes, and 8 + 55 = 63 just fills a DNS label, so nothing is cut.
    EXPECT_EQ(makeInstanceLabel(ascii55).size(), 63u);
    // Here 8 + 54 + 2 = 64 bytes, one too many. Cutting at 63 would leave half of the last
    // character, so the whole character goes and 62 remain.
    std::string split = std::string(54, 'n') + "\xC3\xA4";  // bytes 63-64 form one character
    EXPECT_EQ(makeInstanceLabel(split).size(), 62u);
    // Characters outside ASCII stay in the instance label, although the host identity drops them.
    EXPECT_EQ(makeInstanceLabel(std::string("\xE6\x97\xA5")), "Morvane-\xE6\x97\xA5");
    // A dot would begin a new label in the DNS name, so it is replaced.
    EXPECT_EQ(makeInstanceLabel(std::string("a.b")), "Morvane-a-b");
    // A missing and an empty computer name are treated alike, and the prefix then loses its dash.
    EXPECT_EQ(makeInstanceLabel(std::nullopt), "Morvane");
    EXPECT_EQ(makeInstanceLabel(std::string()), "Morvane");
}

TEST(MdnsWire, AnswersFollowTheQuestion) {
    HostIdentity id = desktopIdentity();
    const std::string label = "Morvane-DESKTOP-AB12CD";
    // These are the names under which the services are answered, built from the label and not from
    // the instance stored in the service. For _raop the MAC and an '@' come before the label.
    const std::string airInst = label + "." + kAirplay;
    const std::string raopInst = "001A2B3C4D5E@" + label + "." + kRaop;
    std::vector<ResponderService> two{service(kRaop, 35101, {}),
                                      service(kAirplay, 35101, {{"x", "1"}})};
    // Each inner list describes one message: the type of its answer first, then those of its
    // additional records. An empty outer list means that the question gets no reply.
    struct Case {
        const char* what;
        std::string name;
        uint16_t type;
        std::vector<ResponderService> services;
        std::vector<std::vector<uint16_t>> answerAndAdditionalTypes;  // per message
    } cases[] = {
        {"PTR raop", kRaop, 12, two, {{12, 33, 1, 16}}},
        {"upper case", "_AIRPLAY._tcp.local.", 12, two, {}},
        {"enumeration", "_services._dns-sd._udp.local.", 12, two, {}},
        {"A host, two services", id.host, 1, two, {{1}, {1}}},
        {"A host, no service", id.host, 1, {}, {}},
        {"AAAA host on IPv4", id.host, 28, two, {}},
        {"TXT instance", airInst, 16, two, {{16}}},
        {"ANY instance", airInst, 255, two, {{33, 1}}},
        {"SRV raop instance", raopInst, 33, two, {{33, 1}}},
        {"stored instance name", id.name + "." + kAirplay, 33, two, {}},
    };
    // A question for the host name is answered once for each service and not at all without one,
    // and an IPv4 address gives no AAAA answer. ANY for an instance gives SRV with the address but
    // leaves the TXT record out, so a client has to ask for that by its own type.
    for (const Case& c : cases) {
        auto messages =
            written(answerQuestion(c.name, c.type, c.services, id, label, ipv4(10, 231, 0, 1)));
        ASSERT_EQ(messages.size(), c.answerAndAdditionalTypes.size()) << c.what;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            std::vector<uint16_t> types{messages[i].answers[0].type};
            for (const auto& r : messages[i].additional) {
                types.push_back(r.type);
            }
            EXPECT_EQ(types, c.answerAndAdditionalTypes[i]) << c.what;
        }
    }
    // A service without TXT text goes out with txtvers=1.
    auto txt = written(answerQuestion(raopInst, 16, two, id, label, ipv4(1, 2, 3, 4)));
    // The raop service was made without items. Its TXT record still needs a string, and this one
    // is supplied when the answer is built; the stored service stays empty.
    ASSERT_EQ(txt.size(), 1u);
    EXPECT_EQ(txt[0].answers[0].txt, std::vector<std::string>{"txtvers=1"});
    // An IPv6 socket answers with its own AAAA address.
    LocalAddress v6;
    // The flag decides that all 16 bytes are used and that the record type is AAAA. ANY for the
    // host name then gives type 28 where an IPv4 address would give 1.
    v6.isIpv6 = true;
    v6.bytes = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    auto aaaa = written(answerQuestion(id.host, 255, two, id, label, v6));
    ASSERT_EQ(aaaa.size(), 2u);
    EXPECT_EQ(aaaa[0].answers[0].type, 28);
    EXPECT_EQ(aaaa[0].answers[0].address, "fe80::1");
    EXPECT_EQ(aaaa[0].answers[0].ttl, 120u);
}

TEST(MdnsWire, AnnouncementsAndGoodbyes) {
    HostIdentity id = desktopIdentity();
    std::vector<ResponderService> one{service(kAirplay, 35101, {{"x", "1"}})};
    auto announce = written(announcementMessages(one, id, "L", ipv4(10, 0, 0, 1)));
    ASSERT_EQ(announce.size(), 3u);
    // PTR, SRV and TXT go out in this order as three separate messages, each with the address
    // record beside it.
    const uint16_t expected[] = {12, 33, 16};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(announce[i].answers[0].type, expected[i]);
        EXPECT_EQ(announce[i].answers[0].ttl, 120u);
        ASSERT_EQ(announce[i].additional.size(), 1u);
        EXPECT_EQ(announce[i].additional[0].type, 1);
    }
    // The goodbye has only PTR and SRV. The address record goes with TTL 0 as well, although the
    // service handed in carries nothing that says it is being withdrawn.
    auto bye = written(goodbyeMessages(one, id, "L", ipv4(10, 0, 0, 1)));
    ASSERT_EQ(bye.size(), 2u);
    for (const auto& m : bye) {
        EXPECT_EQ(m.answers[0].ttl, 0u);
        EXPECT_EQ(m.additional[0].ttl, 0u);
    }
    // Without services there is nothing to withdraw, not even the host's address.
    EXPECT_TRUE(goodbyeMessages({}, id, "L", ipv4(10, 0, 0, 1)).empty());

    // The raop label stays within one DNS label for a long non-ASCII name.
    std::string longName;
    // Twenty characters of three bytes make 60, and with the prefix 68. The label is cut to 62
    // bytes, the prefix and 18 whole characters. The MAC and '@' add 13 more, 75 in all, so the
    // name has to be cut a second time for _raop.
    for (int i = 0; i < 20; ++i) {
        longName += "\xE6\x97\xA5";
    }
    const std::string label = makeInstanceLabel(longName);
    ResponderService raop = service(kRaop, 1, {});
    std::string inst = wireInstanceName(raop, id, label);
    // The label itself holds no dot, so all text before "._raop" is the first DNS label of the
    // name.
    std::string first = inst.substr(0, inst.find("._raop"));
    EXPECT_LE(first.size(), 63u);
    // The cut takes characters from the end: the MAC and the start of the label have to survive,
    // or the name would no longer identify the host.
    EXPECT_EQ(first.rfind("001A2B3C4D5E@Morvane-", 0), 0u);
    // written() also reports a failure if the writer refuses a message, which it would do for a
    // label longer than 63 bytes.
    EXPECT_FALSE(written(announcementMessages({raop}, id, label, ipv4(1, 1, 1, 1))).empty());
}

}  // namespace
