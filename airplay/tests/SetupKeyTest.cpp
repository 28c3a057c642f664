// The audio key that SETUP takes from "ekey": bound to the pairing secret
// with SHA-512 unless the sender's "User-Agent" names the old unhashed
// protocol; an absent or empty agent is no match. And the PIN flow only
// accepts a PIN that "/pair-pin-start" drew (or the fixed one). Requests are
// driven through the connection layer directly (no sockets for requests).

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <plist/plist.h>

#include "airplay/crypto/AudioKeyDecoder.h"
#include "airplay/pairing/Pairing.h"
#include "airplay/server/DaemonRequest.h"
#include "airplay/server/DaemonResponse.h"
#include "airplay/server/Raop.h"
#include "airplay/server/RaopConnection.h"
#include "airplay/server/RaopInternal.h"
#include "airplay/tests/TestBytes.h"

namespace airplay {
namespace {

// Both tests put these empty callbacks into the host callback struct before raop_create. Their
// bodies can stay empty because the tests look only at responses and at the key stored on the
// connection.
void audioData(void*, decoded_audio_frame*) {
}
void videoData(void*, raop_ntp*, mirror_video_frame*) {
}

// This plain key is what setupBody wraps into "ekey". It is also the expected result for the
// unhashed cases, and the first 16 bytes of the hash input for the others.
const uint8_t kAudioKey[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                               0x98, 0xa9, 0xba, 0xcb, 0xdc, 0xed, 0xfe, 0x0f};

// Builds the SETUP body as a binary plist. The dictionary takes ownership of each item set into
// it, so the single plist_free at the end releases them all.
std::string setupBody() {
    uint8_t ekey[kEkeyLength];
    test_ekey_encode(kAudioKey, ekey);
    uint8_t eiv[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "eiv", plist_new_data(reinterpret_cast<const char*>(eiv), 16));
    plist_dict_set_item(dict, "ekey",
                        plist_new_data(reinterpret_cast<const char*>(ekey), kEkeyLength));
    plist_dict_set_item(dict, "timingProtocol", plist_new_string("NTP"));
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bin, &length);
    // The explicit length matters because a binary plist can contain zero bytes. The copy also has
    // to be made before the buffer is freed.
    std::string out(bin, length);
    free(bin);
    plist_free(dict);
    return out;
}

// Runs one request through conn_request; returns the response text.
std::string serve(raop_connection* c, const std::string& bytes) {
    daemon_request* request = daemon_request_create();
    daemon_request_feed(request, bytes.data(), bytes.size());
    // The request is fed in one piece, so this fails if a caller's Content-Length asks for more
    // body than it supplied.
    EXPECT_TRUE(daemon_request_complete(request));
    daemon_response* response = nullptr;
    conn_request(c, request, &response);
    daemon_request_destroy(request);
    // Stays empty when no response was produced. The callers' prefix checks then fail, because
    // rfind finds no status line in an empty string.
    std::string out;
    if (response != nullptr) {
        size_t length = 0;
        const uint8_t* data = daemon_response_bytes(response, &length);
        out.assign(reinterpret_cast<const char*>(data), length);
        daemon_response_destroy(response);
    }
    return out;
}

TEST(AirplaySetupKey, UserAgentDecidesWhetherTheKeyIsBoundToThePairing) {
    raop_host_callbacks cb{};
    cb.audio_data = audioData;
    cb.video_data = videoData;
    raop* server = raop_create(&cb);
    ASSERT_NE(server, nullptr);
    // Must be a writable array, because mkdtemp replaces the X characters in place with the name
    // it picked.
    char dir[] = "/tmp/ozra-setupkey-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string keyFile = std::string(dir) + "/identity.pem";
    ASSERT_EQ(raop_init_server(server, false, "02:11:22:33:44:55", keyFile.c_str()), 0);
    raop_assign_udp_ports(server, 0, 0, 0);
    raop_assign_tcp_ports(server, 0, 0);

    struct Case {
        const char* name;
        // The text carries its own line ending, so "" adds no line at all, while "User-Agent:
        // \r\n" sends the header with an empty value. An empty string is contained in every text,
        // so a plain substring test would wrongly take it for the old protocol.
        const char* agentHeader;  // whole header line, or "" for none
        bool paired;
        // The expected outcome: true when the stored key must be the SHA-512 form, false when it
        // must equal kAudioKey.
        bool hashed;
    } cases[] = {
        {"no agent after pair-setup", "", true, true},
        {"empty agent after pair-setup", "User-Agent: \r\n", true, true},
        {"ordinary agent after pair-setup", "User-Agent: AirPlay/550.10\r\n", true, true},
        {"old protocol agent", "User-Agent: AirMyPC/2.0;xxx\r\n", true, false},
        {"agent within the old protocol text", "User-Agent: AirMyPC\r\n", true, false},
        {"no pairing at all", "User-Agent: AirPlay/550.10\r\n", false, false},
    };
    const std::string body = setupBody();
    const uint8_t local[4] = {127, 0, 0, 1};
    // Each case opens its own connection, so a pairing made in one case cannot influence the next.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto* c =
            static_cast<raop_connection*>(raop_connection_open(server, local, 4, local, 4, 0));
        ASSERT_NE(c, nullptr);
        int cseq = 1;
        if (k.paired) {
            // The body is exactly 32 bytes of 'k', matching the Content-Length. A search with
            // rfind from position 0 gives 0 only if the answer starts with the status line.
            std::string answer =
                serve(c, "POST /pair-setup RTSP/1.0\r\nCSeq: " + std::to_string(cseq++) +
                             "\r\nContent-Length: 32\r\n\r\n" + std::string(32, 'k'));
            ASSERT_EQ(answer.rfind("RTSP/1.0 200 OK\r\n", 0), 0u) << answer;
        }
        std::string answer =
            serve(c, "SETUP rtsp://127.0.0.1/1 RTSP/1.0\r\nCSeq: " + std::to_string(cseq++) +
                         "\r\n" + k.agentHeader +
                         "Content-Type: application/x-apple-binary-plist\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body);
        ASSERT_EQ(answer.rfind("RTSP/1.0 200 OK\r\n", 0), 0u) << answer;
        ASSERT_TRUE(c->haveAudioKey);

        uint8_t expected[16];
        // Start from the plain key, which is the final expectation unless the case is hashed.
        memcpy(expected, kAudioKey, 16);
        if (k.hashed) {
            uint8_t secret[32];
            ASSERT_TRUE(pairing_session_get_ecdh_secret(c->session, secret));
            // The order is fixed: 16 key bytes, then the 32-byte pairing secret, 48 in total.
            // SHA-512 gives 64 bytes, of which only the first 16 become the key.
            uint8_t input[48];
            memcpy(input, kAudioKey, 16);
            memcpy(input + 16, secret, 32);
            uint8_t digest[SHA512_DIGEST_LENGTH];
            SHA512(input, sizeof input, digest);
            memcpy(expected, digest, 16);
        }
        EXPECT_EQ(test::hex(c->audioKey, 16), test::hex(expected, 16));
        raop_connection_close(c);
    }
    raop_destroy(server);
    // rmdir removes only an empty directory, so the key file has to go first.
    remove(keyFile.c_str());
    rmdir(dir);
}

// Builds the opening request of the PIN flow. It names a method and a user but carries no PIN, so
// the status of the answer shows whether the server has a PIN it is willing to use.
std::string pinStepOne(int cseq) {
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "method", plist_new_string("pin"));
    plist_dict_set_item(dict, "user", plist_new_string("AA:BB:CC:DD:EE:FF"));
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bin, &length);
    std::string body(bin, length);
    free(bin);
    plist_free(dict);
    return "POST /pair-setup-pin RTSP/1.0\r\nCSeq: " + std::to_string(cseq) +
           "\r\nContent-Type: application/x-apple-binary-plist\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string pinStart(int cseq) {
    return "POST /pair-pin-start RTSP/1.0\r\nCSeq: " + std::to_string(cseq) + "\r\n\r\n";
}

TEST(AirplaySetupKey, PinSetupNeedsAPinDrawnByPinStartOrAFixedPin) {
    raop_host_callbacks cb{};
    cb.audio_data = audioData;
    cb.video_data = videoData;
    raop* server = raop_create(&cb);
    ASSERT_NE(server, nullptr);
    char dir[] = "/tmp/ozra-pinrule-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string keyFile = std::string(dir) + "/identity.pem";
    ASSERT_EQ(raop_init_server(server, false, "02:11:22:33:44:55", keyFile.c_str()), 0);
    const uint8_t local[4] = {127, 0, 0, 1};
    // All the steps below share this connection and server, and each depends on the state left by
    // the one before, so their order matters.
    auto* c = static_cast<raop_connection*>(raop_connection_open(server, local, 4, local, 4, 0));
    ASSERT_NE(c, nullptr);
    const char* kRefused = "RTSP/1.0 470 Client Authentication Failure\r\n";
    const char* kServed = "RTSP/1.0 200 OK\r\n";

    // With the option at 0 there is no fixed PIN. The first attempt is refused, a start request
    // draws a PIN, the next attempt uses it up, and the one after that is refused again.
    raop_set_option(server, "pin", 0);
    EXPECT_EQ(serve(c, pinStepOne(1)).rfind(kRefused, 0), 0u) << "no PIN was drawn: not 0000";
    EXPECT_EQ(serve(c, pinStart(2)).rfind(kServed, 0), 0u);
    EXPECT_EQ(serve(c, pinStepOne(3)).rfind(kServed, 0), 0u) << "the drawn PIN";
    EXPECT_EQ(serve(c, pinStepOne(4)).rfind(kRefused, 0), 0u) << "a drawn PIN is used once";

    // 1234 is under the 10000 threshold, so it does not count as a fixed PIN, and the earlier
    // drawn one is already spent.
    raop_set_option(server, "pin", 1234);
    EXPECT_EQ(serve(c, pinStepOne(5)).rfind(kRefused, 0), 0u) << "below 10000 only drawn PINs";

    // 11234 is above the threshold and acts as a fixed PIN. Two attempts in a row succeed without
    // a start request, showing that it is not used up.
    raop_set_option(server, "pin", 11234);
    EXPECT_EQ(serve(c, pinStepOne(6)).rfind(kServed, 0), 0u) << "a fixed PIN needs no start";
    EXPECT_EQ(serve(c, pinStepOne(7)).rfind(kServed, 0), 0u) << "and stays";

    raop_connection_close(c);
    raop_destroy(server);
    remove(keyFile.c_str());
    rmdir(dir);
}

}  // namespace
}  // namespace airplay
