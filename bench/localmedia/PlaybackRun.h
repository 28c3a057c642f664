#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One local playback inside the benchmark process, as the program runs it:
// the player's four threads, the frame exchange with a consumer that takes
// every published frame at once (the cast view's side, without drawing),
// SDL's audio on the driver the environment chooses, and the hub that
// announces the end of the file.
namespace localmedia::bench {

struct PlaybackFigures {
    bool ended = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;  // this process, user + system
    int published = 0;      // frames committed to the exchange
    int earlyDrops = 0;
    int lateDrops = 0;
};

// Plays `path` to its end (or `limitSeconds`). `everySecond` (optional) is
// called on the GUI thread about once a second with the playback's video
// and audio clocks.
PlaybackFigures playToEnd(const std::string& path, double limitSeconds,
                          const std::function<void(double video, double audio)>& everySecond = {});

// Runs a command through the shell; returns the CPU seconds its processes
// used (user + system) and fills `output` with what it printed.
double runMeasured(const std::string& command, std::string* output = nullptr);

double median(std::vector<double> values);

}  // namespace localmedia::bench
