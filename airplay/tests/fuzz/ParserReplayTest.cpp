// Feeds each fuzz target's seed corpus and a bounded, seeded set of
// mutations of it through its parsers (the libFuzzer targets themselves need
// Clang): the request parser, the mirroring stream and the audio stream.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <vector>

#include <gtest/gtest.h>

extern "C" int ozraAirplayParseOne(const uint8_t* data, size_t size);
extern "C" int ozraAirplayMirrorOne(const uint8_t* data, size_t size);
extern "C" int ozraAirplayAudioOne(const uint8_t* data, size_t size);

namespace {

std::vector<std::vector<uint8_t>> loadCorpus(const char* folder) {
    std::vector<std::vector<uint8_t>> corpus;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return corpus;
}

struct Target {
    const char* name;
    int (*parse)(const uint8_t*, size_t);
    const char* corpus;
    int rounds;
};

void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}

class AirplayParserReplay : public ::testing::TestWithParam<Target> {};

TEST_P(AirplayParserReplay, CorpusAndMutationsParseWithoutFault) {
    const Target& target = GetParam();
    auto corpus = loadCorpus(target.corpus);
    ASSERT_FALSE(corpus.empty());
    for (const auto& input : corpus) {
        target.parse(input.data(), input.size());
    }
    std::mt19937 random(20261217);
    for (int round = 0; round < target.rounds; round++) {
        std::vector<uint8_t> input = corpus[random() % corpus.size()];
        int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; e++) {
            size_t at = input.empty() ? 0 : random() % input.size();
            switch (random() % 5) {
                case 0:
                    if (!input.empty()) {
                        input[at] = static_cast<uint8_t>(random());
                    }
                    break;
                case 1:
                    input.insert(input.begin() + static_cast<long>(at),
                                 static_cast<uint8_t>(random()));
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
        target.parse(input.data(), input.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Parsers, AirplayParserReplay,
    ::testing::Values(Target{"request", ozraAirplayParseOne, OZRA_AIRPLAY_CORPUS, 200000},
                      Target{"mirror", ozraAirplayMirrorOne, OZRA_AIRPLAY_MIRROR_CORPUS, 50000},
                      Target{"audio", ozraAirplayAudioOne, OZRA_AIRPLAY_AUDIO_CORPUS, 20000}),
    [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
