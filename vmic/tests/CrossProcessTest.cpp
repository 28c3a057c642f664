/*
 * Pushes a known PCM pattern through the engine and checks that a separately spawned reader
 * process receives the same samples. The fixture's engine writes into the shared section while the
 * reader copies a fixed number of bytes to a file. Results come back through that file, the queue
 * state and the reader's exit status. The reader has to be running before the ticks produce audio,
 * and its file is read back only after it has exited.
 */
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "vmic/tests/support/EngineFixture.h"

extern char** environ;

namespace {

using namespace vmic;
using vmic::test::waitFor;

// A reader process maps the section and follows the header protocol.
class CrossProcessTest : public vmic::test::EngineFixture {
protected:
    pid_t spawnReader(std::size_t bytes, const std::string& output, const std::string& stopFile) {
        const std::string program = vmic::test::binFolder() + "/VmicSectionReader";
        // The argument vector needs writable char pointers, so the number gets a string of its own
        // that lives until the spawn returns.
        std::string count = std::to_string(bytes);
        std::vector<char*> argv = {const_cast<char*>(program.c_str()), count.data(),
                                   const_cast<char*>(output.c_str()),
                                   const_cast<char*>(stopFile.c_str()), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            return -1;
        }
        return pid;
    }

    static bool exists(const std::string& path) { return std::ifstream(path).good(); }
};

TEST_F(CrossProcessTest, QueuedPcmAppearsBitExactInAnotherProcess) {
    const std::string folder = vmic::test::makeTempFolder("xproc");
    const std::string output = folder + "/audio.raw";
    const std::string stopFile = folder + "/stop";

    engine->setWorkingMode(MicWorkingModeDirect);
    startAndSettle([&] { return engine->startPcmPlaying(1); });
    const int ticks = 30;
    // One tick is 480 stereo frames of 16 bits, 1920 bytes, so the reader is asked for 57600 bytes
    // or 14400 frames. The 9664 pushed frames fit and leave a silent tail to check.
    const pid_t reader = spawnReader(static_cast<std::size_t>(ticks) * 1920, output, stopFile);
    ASSERT_GT(reader, 0);

    // 64 silent frames first: the first queue block ramps in from silence.
    std::vector<std::int16_t> pushed(2 * 64, 0);
    for (int i = 0; i < 480 * 20; ++i) {
        // The unsigned product wraps and its top 16 bits spread over the whole sample range: i = 1
        // gives 40503, stored as -25033.
        const auto left = static_cast<std::int16_t>((i * 2654435761u) >> 16);
        pushed.push_back(left);
        // The complement makes left and right differ in each frame, so swapped or mixed channels
        // fail the comparison.
        pushed.push_back(static_cast<std::int16_t>(~left));
    }
    ASSERT_EQ(engine->playPcm(pushed.data(), static_cast<int>(pushed.size() * 2)), 0);
    for (int t = 0; t < ticks; ++t) {
        tick();
    }
    ASSERT_TRUE(waitFor([&] { return exists(output); }, std::chrono::seconds(20)));

    // The reader publishes statistics once the library asked for them.
    MicPcmQueueState state{};
    ASSERT_EQ(engine->getPcmQueueState(&state, sizeof state), 0);
    ASSERT_TRUE(waitFor([&] {
        return engine->getPcmQueueState(&state, sizeof state) == 0 &&
               (state.flags & MicPcmQueueFlagDriverFilledRecently) != 0;
    }));
    EXPECT_EQ(state.driverCaptureStarts, 1u);
    EXPECT_EQ(state.sectionGeneration, 2u);  // open, then the reset of a first open
    EXPECT_GE(engine->getBufferedMs(), 0);

    // The temporary stream closes at the end of the statement, so the stop file is complete before
    // the unbounded wait for the reader begins.
    std::ofstream(stopFile).put('x');
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream file(output, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(raw.size() % 4, 0u);
    std::vector<std::int16_t> received(raw.size() / 2);
    std::memcpy(received.data(), raw.data(), raw.size());
    ASSERT_GE(received.size(), pushed.size());
    // Every pushed frame, in order, bit-exact; then (after a 64-frame ramp
    // into the padding) the queue's silence.
    for (std::size_t i = 0; i < pushed.size(); ++i) {
        ASSERT_EQ(received[i], pushed[i]) << "sample " << i;
    }
    // The ramp is skipped as 2 * 64 interleaved samples, because its values are neither pushed
    // data nor silence.
    for (std::size_t i = pushed.size() + 2 * 64; i < received.size(); ++i) {
        ASSERT_EQ(received[i], 0) << "sample " << i;
    }
    std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
