#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Benchmarks compare our figure with a peer's measured the same way in the
// same run. Contenders run in interleaved rounds (ours, peer, ours, peer,
// ... with the order turned each round, so neither always goes first on a
// loaded machine); each round gives one figure per contender, and the
// median of the rounds is reported beside the ratio.
//
// Threads: the calling thread only.
namespace bench {

inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The value below which a share `p` (0..1) of the values lie (nearest rank).
inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(values.size()));
    return values[std::min(values.size() - 1, rank)];
}

struct Contender {
    std::string name;
    // Runs one round and returns its figure.
    std::function<double()> round;
    std::vector<double> figures;

    double median() const { return bench::median(figures); }
};

// Runs `rounds` rounds over every contender, turning the order each round.
inline void runInterleaved(std::vector<Contender*> contenders, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            Contender* c = contenders[(i + static_cast<std::size_t>(round)) % contenders.size()];
            c->figures.push_back(c->round());
        }
    }
}

// "<what>: ours 1.23 ms, <peer> 4.56 ms, ratio 0.27" (ours / peer).
inline void printRatio(const char* what, double ours, const std::string& peer, double theirs,
                       const char* unit) {
    std::printf("%s: ours %.3f %s, %s %.3f %s, ratio %.3g\n", what, ours, unit, peer.c_str(),
                theirs, unit, theirs > 0 ? ours / theirs : 0.0);
    std::fflush(stdout);
}

}  // namespace bench
