// The publisher's pure rules (publish address, connect texts, scheme
// handling, log masking) and its start refusals on the real encoders.

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "livestream/publisher/SecretWipe.h"
#include "livestream/publisher/rtmp/FfmpegLogForwarding.h"
#include "livestream/publisher/rtmp/LocalMediaRtmpPublisher.h"
#include "livestream/publisher/rtmp/RtmpFlvSession.h"
#include "livestream/publisher/tests/support/PublishTestSupport.h"

extern "C" {
#include <libavutil/error.h>
}

namespace livestream {
namespace {

using Publisher = LocalMediaRtmpPublisher;

TEST(PublishAddressTest, JoinsWithExactlyOneSlash) {
    struct Case {
        const char* url;
        const char* key;
        const char* joined;
    };
    const Case cases[] = {
        {"rtmp://h/app", "key", "rtmp://h/app/key"},
        {"rtmp://h/app/", "key", "rtmp://h/app/key"},
        {"rtmp://h/app", "/key", "rtmp://h/app/key"},
        {"rtmp://h/app/", "/key", "rtmp://h/app/key"},
        {"rtmp://h/app", "", "rtmp://h/app"},
        {"rtmp://h/app/", "", "rtmp://h/app/"},
        {"", "key", "key"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Publisher::joinPublishUrl(c.url, c.key), c.joined) << c.url << " + " << c.key;
    }
}

TEST(PublishAddressTest, SchemeIsNormalisedAndRtmpsKnownInAnyCase) {
    struct Case {
        const char* url;
        const char* normalised;
        bool rtmps;
    };
    const Case cases[] = {
        {"rtmps://h:443/app/k", "rtmps://h:443/app/k", true},
        {"RTMPS://h/App/Key", "rtmps://h/App/Key", true},
        {"RtMpS://h/a", "rtmps://h/a", true},
        {"rtmp://h/a", "rtmp://h/a", false},
        {"RTMP://h/a", "rtmp://h/a", false},
        {"rtmpsx", "rtmpsx", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalizeUrlScheme(c.url), c.normalised) << c.url;
        EXPECT_EQ(isRtmpsUrl(c.url), c.rtmps) << c.url;
    }
}

// The codes are built from errno names because the numbers differ between platforms. A time-out
// has one text for each value of `rtmps`, while the two unreachable codes share a single text.
TEST(PublishAddressTest, ConnectTextsFollowFfmpegErrorSymbols) {
    struct Case {
        int code;
        bool rtmps;
        const char* text;
    };
    const Case cases[] = {
        {AVERROR(ETIMEDOUT), true,
         "connection timed out before the TLS handshake; verify that this computer can reach the "
         "streaming server on TCP port 443"},
        {AVERROR(ETIMEDOUT), false,
         "connection timed out; verify the server address, port and outbound network access"},
        {AVERROR(ECONNREFUSED), false, "the streaming server refused the TCP connection"},
        {AVERROR(EHOSTUNREACH), true, "the streaming server network is unreachable"},
        {AVERROR(ENETUNREACH), false, "the streaming server network is unreachable"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(connectErrorText(c.code, c.rtmps), c.text) << c.code;
    }
    // A code without a text of its own falls back to FFmpeg's description. It is fetched at run
    // time because the wording can differ between systems.
    char description[64] = {};
    av_strerror(AVERROR(EIO), description, sizeof description);
    EXPECT_EQ(connectErrorText(AVERROR(EIO), false), description);
}

// Overlapping secrets are the delicate case: replacing "abc" before "abcdef" would leave "****def"
// and show the tail of the longer one. Address queries are masked even with no secrets given, from
// the question mark up to the next space, so "?token=s3cr3t&x=1 failed" becomes "?**** failed".
TEST(FfmpegLogMaskTest, KeysAndAddressQueriesNeverLeave) {
    struct Case {
        const char* line;
        std::vector<std::string> secrets;
        const char* masked;
    };
    const Case cases[] = {
        {"Server error: stream live/abc123 is busy",
         {"abc123"},
         "Server error: stream live/**** is busy"},
        {"Opening 'rtmp://h/live/abc123' for writing",
         {"abc123"},
         "Opening 'rtmp://h/live/****' for writing"},
        {"tcp://h:1935?token=s3cr3t&x=1 failed", {}, "tcp://h:1935?**** failed"},
        {"key abc and abcdef", {"abc", "abcdef"}, "key **** and ****"},
        {"nothing to hide", {"zzz"}, "nothing to hide"},
        {"ends with a query rtmp://h/a?k=v", {}, "ends with a query rtmp://h/a?****"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maskLogLine(c.line, c.secrets), c.masked) << c.line;
    }
}

TEST(PublisherStartTest, RefusalsLeaveTheTextAndCallNothing) {
    // The publisher is one object for the whole process, so the cases share its state: each
    // refusal replaces the text of the one before, and the last text is still there for the stop
    // at the end.
    Publisher& publisher = Publisher::instance();
    struct Case {
        const char* name;
        std::function<bool(Publisher::StateCallback)> start;
        const char* text;
    };
    const Case cases[] = {
        {"local media without address",
         [&](Publisher::StateCallback cb) { return publisher.startLocalMedia("", "k", cb); },
         "RTMP server URL must not be empty"},
        {"local media, encoder stopped",
         [&](Publisher::StateCallback cb) {
             return publisher.startLocalMedia("rtmp://h/a", "k", cb);
         },
         "H.264 encoder stopped while publishing"},
        {"Android cable without request id",
         [&](Publisher::StateCallback cb) {
             return publisher.startAndroidCable("rtmp://h/a", "k", 0, cb);
         },
         "RTMP endpoint and Android-cable request ID are required"},
        {"Apple Wi-Fi without address",
         [&](Publisher::StateCallback cb) { return publisher.startAppleWifi("", "k", 7, cb); },
         "RTMP endpoint and Apple-WiFi request ID are required"},
        {"Android Wi-Fi, encoder stopped",
         [&](Publisher::StateCallback cb) {
             return publisher.startAndroidWifi("rtmp://h/a", "k", 7, cb);
         },
         "Android-WiFi H.264 encoder stopped while publishing"},
        {"Apple cable, encoder stopped",
         [&](Publisher::StateCallback cb) {
             return publisher.startAppleCable("rtmp://h/a", "k", 7, cb);
         },
         "Apple-cable H.264 encoder stopped while publishing"},
    };
    for (const Case& c : cases) {
        testing::StateLog log;
        EXPECT_FALSE(c.start(log.callback())) << c.name;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test: a refusal may add details after the fixed text.
        EXPECT_EQ(publisher.lastError().rfind(c.text, 0), 0u)
            << c.name << ": " << publisher.lastError();
        EXPECT_EQ(publisher.state(), Publisher::Failed) << c.name;
        // A refused start is reported through the return value, the state and lastError(), never
        // through the callback, so a caller that waits only for a callback would wait forever.
        EXPECT_TRUE(log.entries().empty()) << c.name << '\n' << log.dump();
    }
    // A stop with nothing running reports nothing and keeps the text.
    testing::StateLog quiet;
    publisher.stop();
    // The last refusal left the state at Failed; a stop resets it to Idle even when there is no
    // run to end.
    EXPECT_EQ(publisher.state(), Publisher::Idle);
    EXPECT_FALSE(publisher.lastError().empty());
}

TEST(SecretWipeTest, OwnedBuffersAreZeroedAndSharedOnesLeftToTheirHolders) {
    std::string key = "a stream key long enough to live on the heap";
    key.resize(10);  // earlier, longer text stays in the capacity
    // Address and capacity are noted before the wipe, because the emptied string no longer tells
    // how many bytes it once used.
    const char* bytes = key.data();
    const std::size_t capacity = key.capacity();
    wipeString(key);
    EXPECT_TRUE(key.empty());
    EXPECT_EQ(key.data(), bytes);  // the buffer is still the string's own
    // The check covers the capacity, not the 10 characters left: resize put a terminator at index
    // 10, but the old text from index 11 to 43 is still in the buffer and has to go as well.
    for (std::size_t i = 0; i < capacity; ++i) {
        EXPECT_EQ(bytes[i], '\0') << i;
    }
    std::vector<std::uint8_t> blob(64, 0xAB);
    const std::uint8_t* data = blob.data();
    wipeBytes(blob);
    EXPECT_TRUE(blob.empty());
    // Reading through the old pointer relies on wipeBytes keeping the allocation, as clear() does;
    // a version that released the memory would break this loop.
    for (std::size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(data[i], 0) << i;
    }
    // Both strings share one buffer through Qt's implicit sharing. Zeroing it in place would
    // destroy `held` too, so wiping `copy` may only let go of its reference, and the text lives on
    // until its last holder is gone.
    QString held = QStringLiteral("shared key");
    QString copy = held;
    wipeString(copy);
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(held, QStringLiteral("shared key"));
}

TEST(PublisherStartTest, StateNames) {
    EXPECT_STREQ(Publisher::stateName(Publisher::Idle), "Idle");
    EXPECT_STREQ(Publisher::stateName(Publisher::Reconnecting), "Reconnecting");
    // A number outside the enumeration must still give a printable name, since the result goes
    // straight into text.
    EXPECT_STREQ(Publisher::stateName(static_cast<Publisher::State>(9)), "Unknown");
}

}  // namespace
}  // namespace livestream
