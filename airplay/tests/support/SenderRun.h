#pragma once

// Test support for the AirPlay receiver: MP4 clips for the test sender (made
// by ffmpeg from the media tests' painted-index streams) and runs of the
// sender (tools/airplay_sender) whose JSON steps the test reads.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QJsonObject>

#include "media/tests/support/TestProcess.h"
#include "media/tests/support/TestStreamMaker.h"

namespace airplay::testing {

struct Mp4Clip {
    std::string path;
    media::testing::EncodedStream stream;
    bool ok() const { return !path.empty() && stream.ok(); }
};

// Encodes `recipe` (libx264 or libx265) and muxes it into `folder`/`name`
// with ffmpeg (H.265 tagged hvc1). An empty clip when an encoder or ffmpeg
// is missing.
Mp4Clip makeMp4Clip(const media::testing::StreamRecipe& recipe, const std::string& folder,
                    const std::string& name);

// The python interpreter and the sender script.
std::string senderPython();
std::string senderScript();

// One run of the sender. `prefix` goes in front of the interpreter (for
// example "ip netns exec <ns>").
class SenderRun {
public:
    SenderRun(const std::vector<std::string>& arguments,
              const std::vector<std::string>& prefix = {});
    bool started() const { return process_->started(); }
    // Waits for a step to be printed.
    bool waitForStep(const std::string& step, int timeoutMs);
    // Waits for the end; the exit code (-1 on a time-out).
    int wait(int timeoutMs);
    // The steps printed so far, by name (the last one of a name wins).
    std::map<std::string, QJsonObject> steps() const;
    const std::string& output() const { return process_->output(); }

private:
    std::unique_ptr<media::testing::TestProcess> process_;
};

}  // namespace airplay::testing
