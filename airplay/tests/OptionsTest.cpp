// The server object's option table and start rules, and the route table of
// the connection layer.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "airplay/server/Raop.h"
#include "airplay/server/RaopConnection.h"
#include "airplay/server/RaopInternal.h"

namespace airplay {
namespace {

// The create call refuses a callback table that lacks either media slot, so these empty stubs
// exist to give it two real function addresses.
void audioData(void*, decoded_audio_frame*) {
}
void videoData(void*, raop_ntp*, mirror_video_frame*) {
}

// Value initialisation sets the other slots to null, so servers built from this table also show
// that create, init and start work with the two media slots alone.
raop_host_callbacks minimalCallbacks() {
    raop_host_callbacks cb{};
    cb.audio_data = audioData;
    cb.video_data = videoData;
    return cb;
}

TEST(AirplayServer, CreateNeedsBothMediaSlots) {
    raop_host_callbacks cb{};
    EXPECT_EQ(raop_create(&cb), nullptr);
    cb.audio_data = audioData;
    EXPECT_EQ(raop_create(&cb), nullptr);
    // The reset clears the audio slot set above; without it this would be the complete table and
    // not the video-only case.
    cb = raop_host_callbacks{};
    cb.video_data = videoData;
    EXPECT_EQ(raop_create(&cb), nullptr);
    cb = minimalCallbacks();
    raop* s = raop_create(&cb);
    ASSERT_NE(s, nullptr);
    raop_destroy(s);
}

// A known name with an accepted value gives 0, a known name with a value out of range gives 1, and
// an unknown name gives -1. Names must match exactly in length and case. The rows share one
// server, so what they store is still there for the checks after the loop.
TEST(AirplayServer, OptionTable) {
    raop_host_callbacks cb = minimalCallbacks();
    raop* s = raop_create(&cb);
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* name;
        int32_t value;
        int result;
    } cases[] = {
        {"width", 70000, 1},
        {"width", 1280, 0},
        {"height", -1, 1},
        {"height", 720, 0},
        {"refreshRate", 256, 1},
        {"refreshRate", 60, 0},
        {"maxFPS", 60, 0},
        {"overscanned", 2, 1},
        {"overscanned", 1, 0},
        {"clientFPSdata", 1, 0},
        {"max_ntp_timeouts", -3, 1},
        {"audio_delay_micros", 10000001, 1},
        {"audio_delay_micros", -1, 1},
        {"audio_delay_micros", 0, 0},
        {"hls", 1, 0},
        {"widthx", 5, -1},
        {"Width", 5, -1},
        {"", 5, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(raop_set_option(s, c.name, c.value), c.result) << c.name << " " << c.value;
    }
    // A result of 1 does not mean the old value was kept: the width is cut to 16 bits, so 70000 is
    // stored as 70000 - 65536 = 4464.
    raop_set_option(s, "width", 70000);
    EXPECT_EQ(s->width, 4464);
    // A negative count is also reported with 1, but it is stored as zero.
    raop_set_option(s, "max_ntp_timeouts", -3);
    EXPECT_EQ(s->maxNtpTimeouts, 0);
    // The largest accepted delay is 10000000. One more is refused, and unlike the width it leaves
    // the stored value alone.
    raop_set_option(s, "audio_delay_micros", 10000000);
    raop_set_option(s, "audio_delay_micros", 10000001);
    EXPECT_EQ(s->audioDelayMicros, 10000000);
    EXPECT_FALSE(s->pinPairing);
    // Setting the PIN also switches PIN pairing on, and the number is kept whole, with its leading
    // 1.
    EXPECT_EQ(raop_set_option(s, "pin", 11234), 0);
    EXPECT_TRUE(s->pinPairing);
    EXPECT_EQ(s->pin, 11234);
    // Still set from the "hls" row of the table above.
    EXPECT_TRUE(s->hlsSupport);
    raop_destroy(s);
}

TEST(AirplayServer, StartOnPortZeroReportsThePort) {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/ozra-raop-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string key = std::string(dir) + "/key.pem";
    raop_host_callbacks cb = minimalCallbacks();
    raop* s = raop_create(&cb);
    raop_log_level(s, 0);
    ASSERT_EQ(raop_init_server(s, false, "02:11:22:7c:1e:07", key.c_str()), 0);
    EXPECT_EQ(strlen(raop_public_key_text(s)), 64u);
    uint16_t port = 0;
    // The log hook takes a plain function pointer, so the lambda below cannot capture anything; a
    // static can be used without capture. It outlives one run of the test, hence the clear.
    static std::vector<std::pair<int, std::string>> programLines;
    programLines.clear();
    // Installed after init, so the one line expected after the start is the start's own.
    raop_set_program_log(
        [](int level, const char* line) { programLines.emplace_back(level, line); });
    ASSERT_EQ(raop_start(s, &port), 0);
    EXPECT_NE(port, 0);
    EXPECT_EQ(raop_get_port(s), port);
    ASSERT_EQ(programLines.size(), 1u);
    EXPECT_EQ(programLines[0].first, 6);
    EXPECT_EQ(programLines[0].second,
              "[raop] httpd_start OK requested_port=0 actual_port=" + std::to_string(port));
    // A second start on a running server returns 0 as well, but it logs at level 4 with other
    // text, so the result alone does not tell the two apart.
    uint16_t again = 0;
    EXPECT_EQ(raop_start(s, &again), 0) << "the daemon's result when it already runs";
    ASSERT_EQ(programLines.size(), 2u);
    EXPECT_EQ(programLines[1].first, 4);
    // rfind with position 0 can match only at the front, which makes this a starts-with test; the
    // rest of the line is left open.
    EXPECT_EQ(programLines[1].second.rfind("[raop] httpd_start FAILED ret=0 requested_port=0 ", 0),
              0u);
    // The hook takes no server argument, so it would stay in place for later tests.
    raop_set_program_log(nullptr);
    EXPECT_TRUE(raop_is_running(s));
    // The same port on IPv6 where the system has it.
    int s6 = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 a6{};
    a6.sin6_family = AF_INET6;
    a6.sin6_port = htons(port);
    a6.sin6_addr = in6addr_loopback;
    if (s6 >= 0) {
        int result = connect(s6, reinterpret_cast<sockaddr*>(&a6), sizeof a6);
        // A host without an IPv6 loopback address or route is tolerated. Other errors, such as a
        // refused connection, count as a missing listener.
        if (result != 0 && errno != EADDRNOTAVAIL && errno != ENETUNREACH) {
            ADD_FAILURE() << "IPv6 listener missing: " << strerror(errno);
        }
        close(s6);
    }
    raop_stop(s);
    EXPECT_FALSE(raop_is_running(s));
    raop_destroy(s);
    // rmdir removes only an empty directory, so the key file goes first.
    remove(key.c_str());
    rmdir(dir);
}

// The lookup needs no server and answers an empty string for no route. The protocol is part of the
// match: "/info" has a route under RTSP/1.0 but not HTTP/1.1, and "/play" under HTTP/1.1 but not
// HTTP/1.0. The query counts too: "/info?txtAirPlay" has no route, while "/rate" has one only with
// its value.
TEST(AirplayServer, RouteTable) {
    struct Case {
        const char* protocol;
        const char* method;
        const char* url;
        bool hls;
        const char* route;
    } cases[] = {
        {"RTSP/1.0", "GET", "/info", false, "info"},
        {"RTSP/1.0", "GET", "/info?txtAirPlay", false, ""},
        {"HTTP/1.1", "GET", "/info", false, ""},
        {"RTSP/1.0", "POST", "/pair-setup", false, "pair-setup"},
        {"RTSP/1.0", "POST", "/pair-setup-pin", false, "pair-setup-pin"},
        {"RTSP/1.0", "POST", "/pair-pin-start", false, "pair-pin-start"},
        {"RTSP/1.0", "POST", "/pair-verify", false, "pair-verify"},
        {"RTSP/1.0", "POST", "/feedback", false, "feedback"},
        {"RTSP/1.0", "POST", "/getProperty", false, "getProperty"},
        {"RTSP/1.0", "OPTIONS", "*", false, "options"},
        {"RTSP/1.0", "SETUP", "rtsp://x/1", false, "setup"},
        {"RTSP/1.0", "GET_PARAMETER", "rtsp://x/1", false, "get_parameter"},
        {"RTSP/1.0", "SET_PARAMETER", "rtsp://x/1", false, "set_parameter"},
        {"RTSP/1.0", "RECORD", "rtsp://x/1", false, "record"},
        {"RTSP/1.0", "FLUSH", "rtsp://x/1", false, "flush"},
        {"RTSP/1.0", "TEARDOWN", "rtsp://x/1", false, "teardown"},
        {"HTTP/1.1", "POST", "/rate?value=1.0", false, "rate"},
        {"HTTP/1.1", "POST", "/rate", false, ""},
        {"HTTP/1.1", "POST", "/scrub?position=2", false, "scrub"},
        {"HTTP/1.1", "POST", "/reverse", false, "reverse"},
        {"HTTP/1.1", "POST", "/play", false, "play"},
        {"HTTP/1.1", "POST", "/stop", false, "stop"},
        {"HTTP/1.1", "POST", "/action", false, "action"},
        {"HTTP/1.1", "GET", "/server-info", false, "server-info"},
        {"HTTP/1.1", "GET", "/playback-info", false, "playback-info"},
        {"HTTP/1.1", "PUT", "/setProperty?forwardEndTime", false, "setProperty"},
        {"HTTP/1.1", "POST", "/getProperty?playbackAccessLog", false, "getProperty"},
        {"HTTP/1.0", "POST", "/play", false, ""},
        {"HTTP/1.1", "GET", "/master.m3u8", true, "playlist"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(raop_route_name(c.protocol, c.method, c.url, c.hls), c.route)
            << c.protocol << " " << c.method << " " << c.url;
    }
}

}  // namespace
}  // namespace airplay
