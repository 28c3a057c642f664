// The video-URL (HLS) handlers with the option "hls" on: the session from
// "/server-info", the reversed channel, "/play" and the FCUP requests it
// causes, the playlists coming back through "/action", the local playlist
// server, playback info, scrub, rate, stop and the property requests; a
// media playlist before its master and an over-long session id.

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include "airplay/server/HlsHandlers.h"
#include "airplay/server/Raop.h"
#include "airplay/tests/support/RawClient.h"
#include "media/audio/tests/ToneAnalysis.h"

namespace airplay {
namespace {

using testing::RawClient;

struct Player {
    std::mutex mutex;
    std::vector<std::pair<std::string, float>> plays;
    std::vector<float> rates;
    std::vector<float> scrubs;
    int stops = 0;
    double duration = 60;
    double position = 10;
};

Player* player(void* context) {
    return static_cast<Player*>(context);
}
void audioData(void*, decoded_audio_frame*) {
}
void videoData(void*, raop_ntp*, mirror_video_frame*) {
}
void play(void* c, const char* location, float start) {
    std::lock_guard lock(player(c)->mutex);
    player(c)->plays.emplace_back(location, start);
}
void rate(void* c, float value) {
    std::lock_guard lock(player(c)->mutex);
    player(c)->rates.push_back(value);
}
void scrub(void* c, float value) {
    std::lock_guard lock(player(c)->mutex);
    player(c)->scrubs.push_back(value);
}
void stop(void* c) {
    std::lock_guard lock(player(c)->mutex);
    player(c)->stops++;
}
void playbackInfo(void* c, playback_info* info) {
    std::lock_guard lock(player(c)->mutex);
    info->duration = player(c)->duration;
    info->position = player(c)->position;
    info->rate = 1;
}

std::string binaryPlist(plist_t node) {
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bin, &length);
    std::string out(bin, length);
    free(bin);
    plist_free(node);
    return out;
}

// The body of an answer, or "" without one.
std::string bodyOf(const std::string& answer) {
    const size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? "" : answer.substr(end + 4);
}

class HlsHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = media::test::makeTempDir();
        raop_host_callbacks cb{};
        cb.context = &player_;
        cb.audio_data = audioData;
        cb.video_data = videoData;
        cb.video_play = play;
        cb.video_rate = rate;
        cb.video_scrub = scrub;
        cb.video_stop = stop;
        cb.video_playback_info = playbackInfo;
        server_ = raop_create(&cb);
        ASSERT_NE(server_, nullptr);
        ASSERT_EQ(
            raop_init_server(server_, false, "02:11:22:7c:1e:07", (dir_ + "/identity.pem").c_str()),
            0);
        raop_set_option(server_, "hls", 1);
        raop_assign_udp_ports(server_, 0, 0, 0);
        raop_assign_tcp_ports(server_, 0, 0);
        ASSERT_EQ(raop_start(server_, &port_), 0);
    }
    void TearDown() override {
        raop_destroy(server_);
        media::test::runCommand("rm -rf '" + dir_ + "'");
    }

    std::string request(RawClient& client, const std::string& line, const std::string& headers = "",
                        const std::string& body = "", const std::string& type = "") {
        std::string text = line + " HTTP/1.1\r\n" + headers;
        if (!type.empty()) {
            text += "Content-Type: " + type + "\r\n";
        }
        if (!body.empty()) {
            text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        }
        text += "\r\n" + body;
        EXPECT_TRUE(client.send(text));
        return client.response();
    }

    std::string session(const std::string& id = kSession) {
        return "X-Apple-Session-ID: " + id + "\r\n";
    }

    std::string action(const std::string& url, const std::string& data) {
        plist_t params = plist_new_dict();
        plist_dict_set_item(params, "FCUP_Response_URL", plist_new_string(url.c_str()));
        plist_dict_set_item(params, "FCUP_Response_Data", plist_new_data(data.data(), data.size()));
        plist_dict_set_item(params, "FCUP_Response_StatusCode", plist_new_uint(200));
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "type", plist_new_string("unhandledURLResponse"));
        plist_dict_set_item(dict, "params", params);
        return binaryPlist(dict);
    }

    static inline const std::string kSession = "2F1E6C5A-1111-4222-8333-944455556666";
    static inline const std::string kLocation = "http://sender.example/v/master.m3u8";
    std::string dir_;
    Player player_;
    raop* server_ = nullptr;
    uint16_t port_ = 0;
};

// The URL an FCUP request on the reversed channel asks for.
std::string fcupUrl(const std::string& request) {
    const std::string key = "<key>FCUP_Response_URL</key>";
    const size_t at = request.find(key);
    if (at == std::string::npos) {
        return "";
    }
    const size_t open = request.find("<string>", at);
    const size_t close = request.find("</string>", open);
    return request.substr(open + 8, close - open - 8);
}

TEST_F(HlsHandlers, PlaylistsAreFetchedThroughTheSenderAndServedLocally) {
    RawClient control(port_);
    RawClient reversed(port_);
    std::string answer = request(control, "GET /server-info", session());
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
    EXPECT_NE(answer.find("<key>features</key>\n\t<integer>639</integer>"), std::string::npos)
        << answer;
    answer = request(reversed, "POST /reverse",
                     session() +
                         "Upgrade: PTTH/1.0\r\nConnection: Upgrade\r\n"
                         "X-Apple-Purpose: event\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 101 Switching Protocols", 0), 0u) << answer;

    plist_t body = plist_new_dict();
    plist_dict_set_item(body, "uuid", plist_new_string("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));
    plist_dict_set_item(body, "Content-Location", plist_new_string(kLocation.c_str()));
    plist_dict_set_item(body, "Start-Position-Seconds", plist_new_real(12.5));
    answer = request(control, "POST /play", session(), binaryPlist(body),
                     "application/x-apple-binary-plist");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
    std::string event = reversed.response();
    EXPECT_EQ(event.rfind("POST /event HTTP/1.1", 0), 0u) << event;
    EXPECT_EQ(fcupUrl(event), kLocation);

    const std::string media1 = "http://sender.example/v/low/prog.m3u8";
    const std::string media2 = "http://sender.example/v/high/prog.m3u8";
    const std::string master = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n" + media1 +
                               "\n#EXT-X-STREAM-INF:BANDWIDTH=2\n" + media2 + "\n";
    const std::string playlist =
        "#EXTM3U\n#EXTINF:4.0,\na.ts\n#EXTINF:2.5,\nb.ts\n#EXT-X-ENDLIST\n";
    const std::string plistType = "application/x-apple-binary-plist";
    answer = request(control, "POST /action", session(), action(kLocation, master), plistType);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
    EXPECT_EQ(fcupUrl(reversed.response()), media1);
    request(control, "POST /action", session(), action(media1, playlist), plistType);
    EXPECT_EQ(fcupUrl(reversed.response()), media2);
    {
        std::lock_guard lock(player_.mutex);
        EXPECT_TRUE(player_.plays.empty()) << "one request per answer";
    }
    request(control, "POST /action", session(), action(media2, playlist), plistType);
    const std::string local = "http://localhost:" + std::to_string(port_);
    {
        std::lock_guard lock(player_.mutex);
        ASSERT_EQ(player_.plays.size(), 1u);
        EXPECT_EQ(player_.plays[0].first, local + "/master.m3u8");
        EXPECT_EQ(player_.plays[0].second, 12.5f);
    }

    // The local player reads the rewritten master and, for a URL both rows
    // contain, the two media playlists in turn.
    RawClient localPlayer(port_);
    answer = request(localPlayer, "GET /master.m3u8", "Host: localhost\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
    EXPECT_NE(answer.find("Content-Type: application/x-mpegURL; charset=utf-8"), std::string::npos);
    EXPECT_NE(answer.find("Access-Control-Allow-Origin: *"), std::string::npos);
    EXPECT_EQ(bodyOf(answer), "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n" + local +
                                  "/low/prog.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=2\n" + local +
                                  "/high/prog.m3u8\n");
    for (int i = 0; i < 2; i++) {
        answer = request(localPlayer, "GET /prog.m3u8", "Host: localhost\r\n");
        EXPECT_EQ(bodyOf(answer), playlist) << i;
    }
    answer = request(localPlayer, "GET /missing.m3u8", "Host: localhost\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 404 Not Found", 0), 0u) << answer;
    EXPECT_EQ(answer.find("Access-Control"), std::string::npos);

    // Playback state, scrub, rate, stop, properties.
    answer = request(control, "GET /playback-info", session());
    EXPECT_NE(answer.find("<key>duration</key>\n\t<real>60"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<key>loadedTimeRanges</key>"), std::string::npos);
    request(control, "POST /scrub?position=31.5", session());
    request(control, "POST /rate?value=0", session());
    request(control, "POST /stop", session());
    answer = request(control, "PUT /setProperty?forwardEndTime", session());
    EXPECT_NE(answer.find("<key>errorCode</key>"), std::string::npos) << answer;
    answer = request(control, "PUT /setProperty?somethingElse", session());
    EXPECT_NE(answer.find("Content-Length: 0\r\n"), std::string::npos) << answer;
    {
        std::lock_guard lock(player_.mutex);
        EXPECT_EQ(player_.scrubs, std::vector<float>{31.5f});
        EXPECT_EQ(player_.rates, std::vector<float>{0.0f});
        EXPECT_EQ(player_.stops, 1);
        player_.position = -1;
    }
    answer = request(control, "GET /playback-info", session());
    EXPECT_EQ(bodyOf(answer), "") << "no information, no body";
    {
        std::lock_guard lock(player_.mutex);
        player_.duration = -1;
    }
    request(control, "GET /playback-info", session());
    EXPECT_TRUE(control.closedByPeer()) << "finishing playback closes the channel";
}

TEST_F(HlsHandlers, RefusalsAndAMediaPlaylistBeforeItsMaster) {
    RawClient control(port_);
    std::string answer = request(control, "GET /server-info", session(std::string(37, 'x')));
    EXPECT_EQ(answer.rfind("HTTP/1.1 400 Bad Request", 0), 0u) << "session ids are bounded";
    answer = request(control, "GET /server-info", session());
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
    const std::string plistType = "application/x-apple-binary-plist";
    answer = request(control, "POST /action", session("other"),
                     action("http://x/low.m3u8", "#EXTM3U\n"), plistType);
    EXPECT_EQ(answer.rfind("HTTP/1.1 400 Bad Request", 0), 0u) << "another session";
    // A media playlist with no master before it: ignored, the server goes on.
    answer = request(control, "POST /action", session(),
                     action("http://x/low.m3u8", "#EXTM3U\n#EXTINF:1,\na.ts\n"), plistType);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
    answer = request(control, "POST /play", session(), "uuid=1", "text/parameters");
    EXPECT_EQ(answer.rfind("HTTP/1.1 400 Bad Request", 0), 0u) << answer;
    answer = request(control, "GET /server-info", session());
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << "still serving";
}

TEST(HlsPlaylist, CondensedMediaPlaylistsAreWrittenOutInFull) {
    const std::string condensed =
        "#EXTM3U\n#YT-EXT-CONDENSED-URL:BASE-URI=\"http://cdn/v\",PARAMS=\"itag,sq\","
        "PREFIX=\"seg/\"\n#EXT-X-TARGETDURATION:5\n#EXTINF:5.0,\nseg/22/1\n#EXTINF:4.5,\n"
        "seg/22/2\n#EXT-X-ENDLIST\n";
    EXPECT_EQ(hls_expand_media_playlist(condensed),
              "#EXTM3U\n#YT-EXT-CONDENSED-URL:BASE-URI=\"http://cdn/v\",PARAMS=\"itag,sq\","
              "PREFIX=\"seg/\"\n#EXT-X-TARGETDURATION:5\n#EXTINF:5.0,\nhttp://cdn/v/itag/22/sq/1\n"
              "#EXTINF:4.5,\nhttp://cdn/v/itag/22/sq/2\n#EXT-X-ENDLIST\n");
    const std::string plain = "#EXTM3U\n#EXTINF:1,\na.ts\n";
    EXPECT_EQ(hls_expand_media_playlist(plain), plain);
    double total = 0;
    EXPECT_EQ(hls_count_chunks(condensed, &total), 2);
    EXPECT_DOUBLE_EQ(total, 9.5);
}

}  // namespace
}  // namespace airplay
