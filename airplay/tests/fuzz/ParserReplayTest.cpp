// Replays the fuzz targets' inputs (their seed corpora and a bounded, seeded
// set of mutations of them) where the libFuzzer targets themselves cannot run
// (they need Clang and a sanitizer build). The request parser is fed as the
// daemon feeds it, in chunks, and checked for what it must guarantee whatever
// the bytes: no request holds more than it was fed, the URL, header block
// and body stay within their caps, a complete request's body has the length
// its Content-Length names, and a request cut before its end is never
// complete. The mirroring and audio stream parsers run under the same
// mutations through their fuzz entry points.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "airplay/server/DaemonRequest.h"

extern "C" int ozraAirplayMirrorOne(const uint8_t* data, size_t size);
extern "C" int ozraAirplayAudioOne(const uint8_t* data, size_t size);

namespace {

using namespace airplay;

std::vector<std::vector<uint8_t>> loadCorpus(const char* folder) {
    std::vector<std::vector<uint8_t>> corpus;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return corpus;
}

bool allDigits(const char* text) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
    }
    return std::strlen(text) <= 9;
}

// The bounds of one request that was fed `fedBytes` bytes.
void checkRequest(daemon_request* request, size_t fedBytes) {
    size_t bodyLength = SIZE_MAX;
    const uint8_t* body = daemon_request_body(request, &bodyLength);
    ASSERT_LE(bodyLength, fedBytes);
    ASSERT_LE(bodyLength, kMaxRequestBody);
    if (bodyLength > 0) {
        ASSERT_NE(body, nullptr);
    }
    if (const char* url = daemon_request_url(request); url != nullptr) {
        ASSERT_LE(std::strlen(url), kMaxRequestUrl);
        ASSERT_LE(std::strlen(url), fedBytes);
    }
    size_t headerLength = SIZE_MAX;
    const char* headers = daemon_request_header_text(request, &headerLength);
    if (headers == nullptr) {
        headerLength = 0;
    }
    ASSERT_LE(headerLength, fedBytes);
    ASSERT_LE(headerLength, kMaxRequestHeaderBytes);
    size_t lines = 0;
    for (size_t i = 0; i < headerLength; ++i) {
        lines += headers[i] == '\n' ? 1 : 0;
    }
    ASSERT_LE(lines, kMaxRequestHeaders);
    if (daemon_request_complete(request) && !daemon_request_failed(request)) {
        const char* contentLength = daemon_request_header(request, "Content-Length");
        if (allDigits(contentLength) &&
            daemon_request_header(request, "Transfer-Encoding") == nullptr) {
            ASSERT_EQ(bodyLength, std::strtoul(contentLength, nullptr, 10));
        }
    }
}

// Feeds an input the way the fuzz target does: the first byte gives the
// chunk size, the rest arrives in chunks; a complete request's leftover
// starts the next one.
void parseChecked(const std::vector<uint8_t>& input) {
    if (input.empty()) {
        return;
    }
    const size_t chunk = 1 + input[0] % 64;
    const uint8_t* data = input.data() + 1;
    const size_t size = input.size() - 1;
    daemon_request* request = daemon_request_create();
    size_t fed = 0;
    size_t at = 0;
    while (at < size) {
        const size_t n = size - at < chunk ? size - at : chunk;
        daemon_request_feed(request, reinterpret_cast<const char*>(data + at), n);
        fed += n;
        if (daemon_request_failed(request)) {
            break;
        }
        if (daemon_request_complete(request)) {
            const size_t used = daemon_request_consumed(request);
            ASSERT_LE(used, n);
            checkRequest(request, fed - n + used);
            daemon_request_destroy(request);
            request = daemon_request_create();
            fed = 0;
            at += used > 0 ? used : n;
            continue;
        }
        at += n;
    }
    checkRequest(request, fed);
    daemon_request_destroy(request);
}

std::vector<uint8_t> mutate(const std::vector<std::vector<uint8_t>>& corpus, std::mt19937& random) {
    std::vector<uint8_t> input = corpus[random() % corpus.size()];
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; e++) {
        const size_t at = input.empty() ? 0 : random() % input.size();
        switch (random() % 5) {
            case 0:
                if (!input.empty()) {
                    input[at] = static_cast<uint8_t>(random());
                }
                break;
            case 1:
                input.insert(input.begin() + static_cast<long>(at), static_cast<uint8_t>(random()));
                break;
            case 2:
                if (!input.empty()) {
                    input.erase(input.begin() + static_cast<long>(at));
                }
                break;
            case 3:
                input.resize(at);
                break;
            default: {
                const auto& other = corpus[random() % corpus.size()];
                input.insert(input.begin() + static_cast<long>(at), other.begin(), other.end());
                break;
            }
        }
    }
    return input;
}

TEST(AirplayParserReplay, CorpusAndMutationsStayWithinBounds) {
    const auto corpus = loadCorpus(OZRA_AIRPLAY_CORPUS);
    ASSERT_FALSE(corpus.empty());
    for (const auto& input : corpus) {
        parseChecked(input);
        ASSERT_FALSE(HasFatalFailure());
    }
    std::mt19937 random(20261217);
    for (int round = 0; round < 200000; round++) {
        const std::vector<uint8_t> input = mutate(corpus, random);
        parseChecked(input);
        ASSERT_FALSE(HasFatalFailure()) << "mutation " << round;
    }
}

TEST(AirplayParserReplay, RequestCutBeforeItsEndIsNeverComplete) {
    bool anyRequest = false;
    for (const auto& seed : loadCorpus(OZRA_AIRPLAY_CORPUS)) {
        if (seed.size() < 2) {
            continue;
        }
        const char* bytes = reinterpret_cast<const char*>(seed.data() + 1);
        daemon_request* whole = daemon_request_create();
        daemon_request_feed(whole, bytes, seed.size() - 1);
        const bool complete = daemon_request_complete(whole) && !daemon_request_failed(whole);
        const size_t length = daemon_request_consumed(whole);
        daemon_request_destroy(whole);
        if (!complete) {
            continue;  // not a request (the corpus holds a response too)
        }
        anyRequest = true;
        for (size_t cut = 0; cut < length; ++cut) {
            daemon_request* request = daemon_request_create();
            daemon_request_feed(request, bytes, cut);
            EXPECT_FALSE(daemon_request_complete(request)) << "cut at " << cut << " of " << length;
            daemon_request_destroy(request);
        }
    }
    EXPECT_TRUE(anyRequest);
}

struct StreamTarget {
    const char* name;
    int (*parse)(const uint8_t*, size_t);
    const char* corpus;
    int rounds;
};

void PrintTo(const StreamTarget& target, std::ostream* out) {
    *out << target.name;
}

class AirplayStreamReplay : public ::testing::TestWithParam<StreamTarget> {};

TEST_P(AirplayStreamReplay, CorpusAndMutationsParseWithoutFault) {
    const StreamTarget& target = GetParam();
    const auto corpus = loadCorpus(target.corpus);
    ASSERT_FALSE(corpus.empty());
    for (const auto& input : corpus) {
        target.parse(input.data(), input.size());
    }
    std::mt19937 random(20261217);
    for (int round = 0; round < target.rounds; round++) {
        const std::vector<uint8_t> input = mutate(corpus, random);
        target.parse(input.data(), input.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, AirplayStreamReplay,
                         ::testing::Values(StreamTarget{"mirror", ozraAirplayMirrorOne,
                                                        OZRA_AIRPLAY_MIRROR_CORPUS, 50000},
                                           StreamTarget{"audio", ozraAirplayAudioOne,
                                                        OZRA_AIRPLAY_AUDIO_CORPUS, 20000}),
                         [](const ::testing::TestParamInfo<StreamTarget>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
