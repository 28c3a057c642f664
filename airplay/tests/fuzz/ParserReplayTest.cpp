// Feeds the fuzz seed corpus and a bounded, seeded set of mutations of it
// through the request parser (the libFuzzer target itself needs Clang).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include <gtest/gtest.h>

extern "C" int ozraAirplayParseOne(const uint8_t* data, size_t size);

namespace {

std::vector<std::vector<uint8_t>> loadCorpus() {
    std::vector<std::vector<uint8_t>> corpus;
    for (const auto& entry : std::filesystem::directory_iterator(OZRA_AIRPLAY_CORPUS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return corpus;
}

TEST(AirplayParserReplay, CorpusAndMutationsParseWithoutFault) {
    auto corpus = loadCorpus();
    ASSERT_FALSE(corpus.empty());
    for (const auto& input : corpus) {
        ozraAirplayParseOne(input.data(), input.size());
    }
    std::mt19937 random(20261217);
    for (int round = 0; round < 200000; round++) {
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
        ozraAirplayParseOne(input.data(), input.size());
    }
}

}  // namespace
