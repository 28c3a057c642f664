// daemon_request (llhttp) and daemon_response: how requests are collected,
// what the accessors answer, the size limits, and the response bytes.

#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "airplay/server/DaemonRequest.h"
#include "airplay/server/DaemonResponse.h"

namespace airplay {
namespace {

// Lets the tests leave early through a failed ASSERT and still destroy the request.
struct RequestDeleter {
    void operator()(daemon_request* r) const { daemon_request_destroy(r); }
};
using RequestPtr = std::unique_ptr<daemon_request, RequestDeleter>;

// A piece size of 0 feeds all bytes in one call. Otherwise the bytes go in slices, the last one
// shorter: 10 bytes in pieces of 4 are fed as 4, 4 and 2. Feeding stops as soon as the request has
// failed.
RequestPtr feedAll(const std::string& bytes, size_t piece = 0) {
    RequestPtr r(daemon_request_create());
    if (piece == 0) {
        daemon_request_feed(r.get(), bytes.data(), bytes.size());
    } else {
        for (size_t i = 0; i < bytes.size() && !daemon_request_failed(r.get()); i += piece) {
            daemon_request_feed(r.get(), bytes.data() + i, std::min(piece, bytes.size() - i));
        }
    }
    return r;
}

// Copies by length, so a body may hold zero bytes and the string stays valid after the response is
// destroyed or reused.
std::string responseText(daemon_response* r) {
    size_t length = 0;
    const uint8_t* bytes = daemon_response_bytes(r, &length);
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// llhttp reports a token in fragments when a buffer ends inside it, so the request has to join
// them. Each piece size cuts the same text at other places, and a size of 1 splits every token;
// the answers must not change.
TEST(AirplayRequest, FieldsAcrossPiecesOfEverySize) {
    const std::string text =
        "SET_PARAMETER rtsp://10.0.0.1/123 RTSP/1.0\r\nCSeq: 7\r\nContent-Type: text/parameters\r\n"
        "X-Long-Header-Name: a value that spans\r\nCSeq: 8\r\nContent-Length: 14\r\n\r\n"
        "volume: -20.0\n";
    for (size_t piece : {0, 1, 2, 3, 7, 64}) {
        RequestPtr r = feedAll(text, piece);
        ASSERT_TRUE(daemon_request_complete(r.get())) << piece;
        EXPECT_FALSE(daemon_request_failed(r.get()));
        EXPECT_STREQ(daemon_request_method(r.get()), "SET_PARAMETER");
        EXPECT_STREQ(daemon_request_url(r.get()), "rtsp://10.0.0.1/123");
        EXPECT_STREQ(daemon_request_protocol(r.get()), "RTSP/1.0");
        EXPECT_STREQ(daemon_request_header(r.get(), "X-Long-Header-Name"), "a value that spans");
        EXPECT_STREQ(daemon_request_header(r.get(), "CSeq"), "7") << "the first of two";
        EXPECT_EQ(daemon_request_header(r.get(), "cseq"), nullptr) << "names are case-sensitive";
        size_t length = 0;
        // The body is found by its announced length: "volume: -20.0" and the newline make the 14
        // bytes of Content-Length.
        const uint8_t* body = daemon_request_body(r.get(), &length);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(body), length), "volume: -20.0\n");
        // The header dump keeps arrival order and both CSeq lines, with a bare newline after each,
        // whereas the lookup above answers only the first of the two.
        EXPECT_STREQ(daemon_request_header_text(r.get(), &length),
                     "CSeq: 7\nContent-Type: text/parameters\nX-Long-Header-Name: a value that "
                     "spans\nCSeq: 8\nContent-Length: 14\n");
    }
}

// The Upgrade value "PTTH/1.0" looks like a protocol but must not be taken for one. A truncated
// request is neither complete nor failed, and its protocol is an empty string and not null.
TEST(AirplayRequest, ProtocolComesFromTheRequestLineOnly) {
    struct Case {
        std::string text;
        const char* protocol;
        bool complete;
    } cases[] = {
        {"GET /info RTSP/1.0\r\nCSeq: 1\r\n\r\n", "RTSP/1.0", true},
        {"POST /reverse HTTP/1.1\r\nUpgrade: PTTH/1.0\r\nConnection: Upgrade\r\n\r\n", "HTTP/1.1",
         true},
        {"OPTIONS * RTSP/1.0\r\n\r\n", "RTSP/1.0", true},
        {"GET /x HTTP/1.0\r\n\r\n", "HTTP/1.0", true},
        // Truncated: nothing is read beyond what arrived.
        {"GET /info RTS", "", false},
        {"GET /info", "", false},
    };
    for (const Case& c : cases) {
        // Fed byte by byte, so the protocol is put together over several calls.
        RequestPtr r = feedAll(c.text, 1);
        EXPECT_EQ(daemon_request_complete(r.get()), c.complete) << c.text;
        EXPECT_FALSE(daemon_request_failed(r.get())) << c.text;
        EXPECT_STREQ(daemon_request_protocol(r.get()), c.protocol) << c.text;
    }
}

// The first three texts are well formed apart from the one limit they exceed. The header value
// alone is as long as the header limit, so its name tips it over, and the body both announces and
// carries one byte too many.
TEST(AirplayRequest, LimitsAndMalformedInputFail) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"url", "GET /" + std::string(kMaxRequestUrl + 10, 'a') + " RTSP/1.0\r\n\r\n"},
        {"header bytes",
         "GET / RTSP/1.0\r\nX: " + std::string(kMaxRequestHeaderBytes, 'b') + "\r\n\r\n"},
        {"body", "POST / RTSP/1.0\r\nContent-Length: " + std::to_string(kMaxRequestBody + 1) +
                     "\r\n\r\n" + std::string(kMaxRequestBody + 1, 'c')},
        {"garbage", std::string("\x01\x02\x03\x04 junk\r\n\r\n")},
        {"bad method", "BREW /pot HTTP/1.1\r\n\r\n"},
    };
    std::string many = "GET / RTSP/1.0\r\n";
    // The loop includes its upper bound, which gives one header more than the limit.
    for (size_t i = 0; i <= kMaxRequestHeaders; i++) {
        many += "H" + std::to_string(i) + ": v\r\n";
    }
    many += "\r\n";
    for (const Case& c : cases) {
        // feedAll ends at the piece that causes the failure, so the error name is read from a
        // request that got nothing more after it.
        RequestPtr r = feedAll(c.text, 4096);
        EXPECT_TRUE(daemon_request_failed(r.get())) << c.name;
        EXPECT_NE(daemon_request_error_name(r.get()), nullptr) << c.name;
    }
    RequestPtr r = feedAll(many);
    EXPECT_TRUE(daemon_request_failed(r.get())) << "header count";
}

TEST(AirplayRequest, PipelinedRequestsAreTakenOneAtATime) {
    std::string two = "OPTIONS * RTSP/1.0\r\nCSeq: 1\r\n\r\nOPTIONS * RTSP/1.0\r\nCSeq: 2\r\n\r\n";
    RequestPtr first(daemon_request_create());
    daemon_request_feed(first.get(), two.data(), two.size());
    ASSERT_TRUE(daemon_request_complete(first.get()));
    // Both requests are 31 bytes long, so the first must report 31 of the 62 bytes as consumed.
    // The remainder is not kept for later: the caller feeds it to a new request object.
    size_t used = daemon_request_consumed(first.get());
    EXPECT_EQ(used, two.size() / 2);
    RequestPtr second = feedAll(two.substr(used));
    EXPECT_STREQ(daemon_request_header(second.get(), "CSeq"), "2");
}

// On a reversed connection the peer sends responses, so the input is a status line. Once marked,
// the request accessors answer null even though bytes were fed before the mark, and the input does
// not count as a failure.
TEST(AirplayRequest, ReversedRequestAnswersNone) {
    RequestPtr r = feedAll("HTTP/1.1 101 Switching Protocols\r\n\r\n");
    daemon_request_mark_reversed(r.get(), true);
    EXPECT_EQ(daemon_request_method(r.get()), nullptr);
    EXPECT_EQ(daemon_request_url(r.get()), nullptr);
    EXPECT_EQ(daemon_request_protocol(r.get()), nullptr);
    EXPECT_EQ(daemon_request_header(r.get(), "CSeq"), nullptr);
    EXPECT_EQ(daemon_request_header_text(r.get(), nullptr), nullptr);
    EXPECT_FALSE(daemon_request_failed(r.get()));
}

// Content-Length depends on the type as well as the body: an empty body without a type gets no
// length line, while an empty body with a type gets a length of 0. The third body is 13 bytes, its
// line end included.
TEST(AirplayResponse, FinishCases) {
    struct Case {
        const char* name;
        const char* contentType;
        std::string body;
        std::string expected;
    } cases[] = {
        {"no body, no type", nullptr, "", "RTSP/1.0 200 OK\r\nCSeq: 3\r\n\r\n"},
        {"no body, typed", "application/octet-stream", "",
         "RTSP/1.0 200 OK\r\nCSeq: 3\r\nContent-Type: application/octet-stream\r\n"
         "Content-Length: 0\r\n\r\n"},
        {"body", "text/parameters", "volume: 0.0\r\n",
         "RTSP/1.0 200 OK\r\nCSeq: 3\r\nContent-Type: text/parameters\r\nContent-Length: 13\r\n"
         "\r\nvolume: 0.0\r\n"},
    };
    for (const Case& c : cases) {
        daemon_response* r = daemon_response_create();
        daemon_response_status_line(r, "RTSP/1.0", 200, "OK");
        daemon_response_header(r, "CSeq", "3");
        // The type has to be set before the finish call, which chooses the length line and closes
        // the header block.
        if (c.contentType != nullptr) {
            daemon_response_header(r, "Content-Type", c.contentType);
        }
        daemon_response_finish(r, reinterpret_cast<const uint8_t*>(c.body.data()), c.body.size());
        EXPECT_EQ(responseText(r), c.expected) << c.name;
        daemon_response_destroy(r);
    }
}

TEST(AirplayResponse, LargeResponsesStayWholeAndLinesRestart) {
    daemon_response* r = daemon_response_create();
    daemon_response_status_line(r, "RTSP/1.0", 470, "Client Authentication Failure");
    // A second status line starts the response over, so nothing of the 470 line may remain in the
    // bytes.
    daemon_response_status_line(r, "RTSP/1.0", 200, "OK");
    std::string big(5000, 'z');
    daemon_response_header(r, "X-Big", big.c_str());
    std::string body(3000, 'b');
    daemon_response_finish(r, reinterpret_cast<const uint8_t*>(body.data()), body.size());
    std::string text = responseText(r);
    EXPECT_EQ(text.rfind("RTSP/1.0 200 OK\r\nX-Big: ", 0), 0u);
    // The terms are the status line with its line end (17), "X-Big: " (7), the value (5000), its
    // line end (2), "Content-Length: 3000" with its line end (22), the blank line (2) and the body
    // (3000), 8050 in all.
    EXPECT_EQ(text.size(), 17 + 7 + 5000 + 2 + 22 + 2 + 3000);
    EXPECT_TRUE(daemon_response_is_complete(r));
    // A request line on a finished response also starts over and drops the 8050 bytes, so one
    // object can serve for an answer and then for a request to the peer.
    daemon_response_request_line(r, "POST", "/event", "HTTP/1.1");
    EXPECT_EQ(responseText(r), "POST /event HTTP/1.1\r\n");
    EXPECT_FALSE(daemon_response_closes(r));
    // Closing is a separate flag that starts out false and is read back independently of the
    // bytes.
    daemon_response_mark_close(r, true);
    EXPECT_TRUE(daemon_response_closes(r));
    daemon_response_destroy(r);
}

}  // namespace
}  // namespace airplay
