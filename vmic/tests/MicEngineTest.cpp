/*
 * Drives a MicEngine on a controlled clock with fake audio devices and checks what its mixer
 * leaves in the shared sections. A typical test starts a source, waits until the mixer has
 * settled, pushes audio, advances by ticks and drains the section. A tick stands for 10 ms and
 * normally yields one block of 480 stereo frames, which is 960 samples or 1920 bytes. Draining
 * also throws old output away, so many tests drain once before the step they measure. Results come
 * in two parts, the return code of a call and MicEngine::lastError(), which is read right after
 * it.
 */
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "vmic/mix/MixMath.h"
#include "vmic/tests/support/EngineFixture.h"

namespace {

using namespace vmic;
using vmic::test::EngineFixture;
using vmic::test::SectionReader;
using vmic::test::waitFor;

// Frames are interleaved: frame n has its left sample at 2n and its right one at 2n + 1. The
// caller checks that the frame exists.
std::int16_t left(const std::vector<std::int16_t>& frames, std::size_t frame) {
    return frames[2 * frame];
}

class MicEngineTest : public EngineFixture {};

TEST_F(MicEngineTest, SilenceEveryTickWithNoSource) {
    startAndSettle([&] { return engine->startMic(1); });
    EXPECT_TRUE(engine->micSectionOpen());
    tick(5);
    const auto frames = drainSection();
    ASSERT_EQ(frames.size(), 5u * 960u);
    for (const auto s : frames) {
        ASSERT_EQ(s, 0);
    }
    // Exactly five also shows that starting and settling wrote no block of their own.
    EXPECT_EQ(engine->blocksWritten(), 5u);
}

TEST_F(MicEngineTest, SinglePcmSourceReachesTheSectionBitExact) {
    startAndSettle([&] { return engine->startPcmPlaying(1); });
    std::vector<std::int16_t> pushed;
    for (int t = 0; t < 6; ++t) {
        std::vector<std::int16_t> block(960);
        for (std::size_t i = 0; i < block.size(); ++i) {
            // The remainder lies in 0 to 65535, so subtracting 32768 spans the whole 16-bit range.
            // Block 0 starts at -32768 and block 1 at -24849, so a lost, repeated or swapped block
            // would show, as would swapped channels.
            block[i] =
                static_cast<std::int16_t>((t * 7919 + static_cast<int>(i) * 131) % 65536 - 32768);
        }
        pushPcm(block);
        pushed.insert(pushed.end(), block.begin(), block.end());
        // One push for each tick keeps the queue from running dry, which would put silence between
        // the blocks.
        tick();
    }
    EXPECT_EQ(drainSection(), pushed);
}

TEST_F(MicEngineTest, TwoSourcesAtSixTenthsAreSoftClipped) {
    engine->setWorkingMode(MicWorkingModeDirect);
    startAndSettle([&] { return engine->startPcmPlaying(1); });
    ASSERT_EQ(engine->startSystemAudioPlaying(1), 0);
    const auto block = constantFrames(480, 19661);  // 0.6 of full scale
    for (int t = 0; t < 3; ++t) {
        pushPcm(block);
        // The length is in bytes: 480 frames of 4 bytes each.
        ASSERT_EQ(engine->playSystemAudio(block.data(), 1920), 0);
        tick();
    }
    const auto frames = drainSection();
    ASSERT_EQ(frames.size(), 3u * 960u);
    // The sum is about 1.2 of full scale, which softClip brings to about 0.9917, near 32494 as a
    // sample. Samples are divided by 32768 but multiplied by 32767, so a clipped value below 1
    // stays within 16 bits.
    const std::int16_t expected = floatToSample(softClip(2.0f * 19661.0f / 32768.0f) * 32767.0f);
    EXPECT_NEAR(expected / 32767.0, 0.9917, 1e-3);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(frames[i], expected) << i;
    }
}

TEST_F(MicEngineTest, VolumesScaleTheQueueAndTheSpeakerSection) {
    // The speaker volume acts on the mix after the queue volume. An input of 10000 at 50 and 100
    // percent gives 5000 in both sections, and at 100 and 200 percent it gives 10000 and 20000. At
    // 400 percent the 40000 is limited to 32767 before it reaches either section.
    struct Case {
        int pcmVolume;
        int speakerVolume;
        std::int16_t mic;
        std::int16_t speaker;
    } cases[] = {
        {50, 100, 5000, 5000}, {100, 200, 10000, 20000}, {400, 100, 32767, 32767}, {0, 100, 0, 0}};
    startAndSettle([&] { return engine->startPcmPlaying(1); });
    ASSERT_EQ(engine->startSpeaker(1), 0);
    SectionReader speaker;
    ASSERT_TRUE(speaker.open(kSpeakerSectionName));
    for (const auto& c : cases) {
        engine->changePcmVolume(c.pcmVolume);
        engine->changeSpeakerVolume(c.speakerVolume);
        pushPcm(constantFrames(480, 10000));
        tick();
        const auto mic = drainSection();
        // Both sections are emptied in each round, so the size checks see exactly one block.
        std::vector<std::uint8_t> bytes;
        speaker.take(bytes);
        ASSERT_EQ(mic.size(), 960u);
        ASSERT_EQ(bytes.size(), 1920u);
        std::int16_t lastSpeaker = 0;
        // Byte 1916 is the left sample of frame 479, the last one, just as index 958 is for the
        // microphone. Looking only at the end of the block leaves open how a volume change is
        // spread over its start.
        std::memcpy(&lastSpeaker, bytes.data() + 1916, 2);
        EXPECT_EQ(mic[958], c.mic) << c.pcmVolume;
        EXPECT_EQ(lastSpeaker, c.speaker) << c.speakerVolume;
    }
}

TEST_F(MicEngineTest, SwitchingThePcmQueueCrossFadesOverABlock) {
    auto mic = audio->addCaptureEndpoint(
        "Mic",
        platform::audio::AudioFormat::make(platform::audio::SampleEncoding::Pcm, 48000, 2, 16));
    engine->setWorkingMode(MicWorkingModeDirect);
    // Index 0 is the endpoint added just above, so it must exist before this call.
    ASSERT_EQ(engine->setRealMicIndex(0), 0);
    startAndSettle([&] { return engine->startMic(1); });
    ASSERT_TRUE(engine->captureRunning());
    std::vector<std::int16_t> speech(960);
    for (int t = 0; t < 6; ++t) {
        for (int i = 0; i < 480; ++i) {
            // A block holds 4.4 cycles of the 440 Hz tone, so the phase has to run on from block
            // to block, or each seam would click.
            speech[static_cast<std::size_t>(2 * i)] = speech[static_cast<std::size_t>(2 * i + 1)] =
                static_cast<std::int16_t>(8000 *
                                          std::sin(2 * M_PI * 440 * (t * 480 + i) / 48000.0));
        }
        mic->queueFrames(speech.data(), 480);
        // The capture side has to take the packet before the tick, otherwise the mixer could run
        // without this block of speech.
        ASSERT_TRUE(waitFor([&] { return mic->pendingPackets() == 0; }));
        tick();
    }
    const auto before = drainSection();
    ASSERT_FALSE(before.empty());
    // The last left sample is read from the output instead of being worked out from the sine, so
    // the test does not depend on how microphone audio is processed.
    const std::int16_t held = before[before.size() - 2];

    ASSERT_EQ(engine->startPcmPlaying(1), 0);
    const std::int16_t c = 12000;
    pushPcm(constantFrames(480, c));
    tick();
    const auto faded = drainSection();
    ASSERT_EQ(faded.size(), 960u);
    for (int i = 0; i < 480; ++i) {
        // The weights add up to 480: frame 0 is still the held value, frame 240 is halfway to
        // 12000, and frame 479 is one step short of it. The division drops the fraction, and the
        // test expects the same from the mixer.
        const auto expected =
            static_cast<std::int16_t>((static_cast<std::int64_t>(i) * c + (480 - i) * held) / 480);
        ASSERT_EQ(left(faded, static_cast<std::size_t>(i)), expected) << i;
    }

    // And back: the microphone fades in from the last queue frame.
    pushPcm(constantFrames(480, c));
    // This full block of the queue ends on c, which makes c the value the way back starts from.
    tick();
    drainSection();
    // The microphone is still on, so ending the queue must stop neither the mixer nor the section.
    ASSERT_EQ(engine->startPcmPlaying(0), 0);
    EXPECT_TRUE(engine->mixerRunning());
    EXPECT_TRUE(engine->micSectionOpen());
    mic->queueFrames(speech.data(), 480);
    ASSERT_TRUE(waitFor([&] { return mic->pendingPackets() == 0; }));
    tick();
    const auto back = drainSection();
    ASSERT_EQ(back.size(), 960u);
    // At frame 0 the old source has the full weight, so the value is known whatever the microphone
    // delivers.
    EXPECT_EQ(back[0], c);
}

TEST_F(MicEngineTest, StallOfHundredMillisecondsGivesABurstOfThreeBlocks) {
    startAndSettle([&] { return engine->startMic(1); });
    tick(2);
    const std::uint64_t written = engine->blocksWritten();
    // Taken before the clock moves. A higher sleep count later shows that the mixer has finished
    // its work and gone back to sleep, so the counters no longer change.
    const std::uint64_t sleeps = clock->sleeps();
    clock->advanceMs(100);
    // 100 ms are ten ticks on top of the two already done. All twelve count as done, but only
    // three of the ten write a block, so a stall cannot flood the section with old audio.
    ASSERT_TRUE(waitFor([&] { return engine->ticksDone() == 12 && clock->sleeps() > sleeps; }));
    EXPECT_EQ(engine->blocksWritten(), written + 3);
    // Two blocks from before the stall and three from the burst.
    EXPECT_EQ(drainSection().size(), 5u * 960u);
}

TEST_F(MicEngineTest, BufferedModeDropsALateBlockAndFadesTheNextIn) {
    startAndSettle([&] { return engine->startPcmPlaying(1); });
    pushPcm(constantFrames(480, 2000));
    tick();
    drainSection();
    const std::uint64_t written = engine->blocksWritten();
    // Four blocks, one for each of ticks 2 to 5. The earlier block of 2000 is the level that the
    // fade below starts from.
    for (int i = 0; i < 4; ++i) {
        pushPcm(constantFrames(480, 10000));
    }
    // The tick starts on time, but 30 ms pass before its write phase.
    const std::uint64_t sleeps = clock->sleeps();
    // The jump is given in units of 100 ns, so 300000 is 30 ms. It has to be armed before the
    // clock advances, because advancing is what wakes the mixer.
    clock->jumpAfterReads(1, 300000);
    clock->advanceMs(10);
    ASSERT_TRUE(waitFor([&] { return engine->ticksDone() == 5 && clock->sleeps() > sleeps; }));
    // Tick 2 was discarded; ticks 3 to 5 came as a burst.
    EXPECT_EQ(engine->blocksWritten(), written + 3);
    const auto frames = drainSection();
    ASSERT_EQ(frames.size(), 3u * 960u);
    // The gap is bridged by a linear fade over 64 frames: 2000 at frame 0, 6000 at frame 32, 9875
    // at frame 63 and the full 10000 from frame 64.
    for (int j = 0; j < 64; ++j) {
        ASSERT_EQ(left(frames, static_cast<std::size_t>(j)), (2000 * (64 - j) + 10000 * j) / 64)
            << j;
    }
    EXPECT_EQ(left(frames, 64), 10000);
}

TEST_F(MicEngineTest, FlushResetsTheSectionAndFadesTheOtherOutputs) {
    startAndSettle([&] { return engine->startPcmPlaying(1); });
    ASSERT_EQ(engine->startSpeaker(1), 0);
    SectionReader speaker;
    ASSERT_TRUE(speaker.open(kSpeakerSectionName));
    std::vector<std::uint8_t> speakerBytes;
    for (int t = 0; t < 3; ++t) {
        pushPcm(constantFrames(480, 4000));
        tick();
    }
    // Both outputs are emptied here, so the reads after the flush contain only the block pushed
    // after it.
    drainSection();
    speaker.take(speakerBytes);
    const std::uint32_t generation = reader.header()->generation;
    const std::uint32_t flushes = engine->flushCount();

    ASSERT_EQ(engine->flushPcm(), 0);
    EXPECT_EQ(engine->flushCount(), flushes + 1);
    // A flush raises the generation by one, which tells a reader that the contents have started
    // over.
    EXPECT_EQ(reader.header()->generation, generation + 1);
    pushPcm(constantFrames(480, 12000));
    tick();
    const auto mic = drainSection();
    ASSERT_EQ(mic.size(), 960u);
    for (const auto s : mic) {
        ASSERT_EQ(s, 12000);  // no fade in the reset section
    }
    speakerBytes.clear();
    speaker.take(speakerBytes);
    ASSERT_EQ(speakerBytes.size(), 1920u);
    std::vector<std::int16_t> out(960);
    std::memcpy(out.data(), speakerBytes.data(), 1920);
    // The speaker section was not reset, so its last value of 4000 leads into the new level: 8000
    // at frame 32 and 11875 at frame 63.
    for (int j = 0; j < 64; ++j) {
        ASSERT_EQ(left(out, static_cast<std::size_t>(j)), (4000 * (64 - j) + 12000 * j) / 64) << j;
    }
    EXPECT_EQ(left(out, 64), 12000);
}

TEST_F(MicEngineTest, WorkingModeReachesTheSectionAndTheQueueState) {
    startAndSettle([&] { return engine->startPcmPlaying(1); });
    drainSection();
    const std::uint32_t changes = reader.header()->changeCounter;
    ASSERT_EQ(engine->setWorkingMode(1), 0);
    EXPECT_EQ(reader.header()->directMode, 1u);
    // One mode change raises the counter by exactly one, so a reader can notice it without
    // reopening the section.
    EXPECT_EQ(reader.header()->changeCounter, changes + 1);

    MicPcmQueueState state{};
    ASSERT_EQ(engine->getPcmQueueState(&state, sizeof state), 0);
    // The queue state reports the opposite sense of directMode: the buffered flag is clear while
    // direct mode is on.
    EXPECT_EQ(state.flags & MicPcmQueueFlagBufferedMode, 0u);
    ASSERT_EQ(engine->setWorkingMode(0), 0);
    EXPECT_EQ(reader.header()->directMode, 0u);
    ASSERT_EQ(engine->getPcmQueueState(&state, sizeof state), 0);
    EXPECT_NE(state.flags & MicPcmQueueFlagBufferedMode, 0u);
}

TEST_F(MicEngineTest, QueueStateAndBufferedMilliseconds) {
    MicPcmQueueState state{};
    // The size must cover the 48-byte structure. Size and pointer are judged before readiness, so
    // bad arguments are reported as such even though the engine has not been started.
    EXPECT_EQ(engine->getPcmQueueState(&state, 40), MicResultInvalidArgument);
    EXPECT_EQ(MicEngine::lastError(), kInvalidArg);
    EXPECT_EQ(engine->getPcmQueueState(nullptr, 48), MicResultInvalidArgument);
    EXPECT_EQ(engine->getPcmQueueState(&state, 48), MicResultNotReady);
    EXPECT_EQ(MicEngine::lastError(), kNotReady);

    startAndSettle([&] { return engine->startPcmPlaying(1); });
    pushPcm(constantFrames(480 * 3, 100));
    ASSERT_EQ(engine->getPcmQueueState(&state, 48), 0);
    EXPECT_EQ(state.cbSize, 48u);
    EXPECT_EQ(state.queueFrames, 1440u);
    EXPECT_EQ(state.flags, MicPcmQueueFlagSectionFillValid | MicPcmQueueFlagBufferedMode);
    // Nobody has published statistics yet, so their age is unknown, and getBufferedMs below
    // reports an error instead of a partial sum.
    EXPECT_EQ(state.statsAgeMs, MicPcmQueueAgeUnknown);
    EXPECT_EQ(state.flushCount, engine->flushCount());

    EXPECT_EQ(engine->getBufferedMs(), MicResultNoStatistics);
    EXPECT_EQ(MicEngine::lastError(), kNotReady);

    tick();  // 480 frames move into the section
    ASSERT_TRUE(reader.open());
    // The test plays the reading side here and publishes one capture start and 96 staged frames,
    // stamped with the current counter so that the figures are fresh.
    ASSERT_TRUE(reader.publishStatistics(1, true, 96, 0, sectionPerformanceCounter()));
    // At 48 frames per millisecond, adding 47 before the division rounds up, so one frame more
    // than 1536 would already give 33 ms.
    const int ms = engine->getBufferedMs();
    // queue 960 + section 480 + staging 96 frames = 1536 frames = 32 ms.
    EXPECT_EQ(ms, (960 + 480 + 96 + 47) / 48);
    EXPECT_EQ(MicEngine::lastError(), 0);
    ASSERT_EQ(engine->getPcmQueueState(&state, 48), 0);
    EXPECT_EQ(state.driverCaptureStarts, 1u);
    EXPECT_EQ(state.driverStagingFrames, 96u);
}

TEST_F(MicEngineTest, QueueStateReportsBusyInsteadOfWaiting) {
    startAndSettle([&] { return engine->startPcmPlaying(1); });
    // Opening a FIFO blocks the media reader until a writer appears, so
    // setVideoMaterial keeps the API lock for its whole start-up wait.
    const std::string folder = vmic::test::makeTempFolder("fifo");
    const std::string fifo = folder + "/material";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::wstring path(fifo.begin(), fifo.end());
    int materialResult = 0;
    std::thread setter([&] { materialResult = engine->setVideoMaterial(path.c_str()); });
    MicPcmQueueState state{};
    int result = 0;
    // The setter may not hold the lock yet, so the state is polled until the first busy answer.
    EXPECT_TRUE(waitFor([&] {
        result = engine->getPcmQueueState(&state, sizeof state);
        return result == MicResultBusy;
    }));
    EXPECT_EQ(MicEngine::lastError(), kBusy);
    EXPECT_EQ(engine->getBufferedMs(), MicResultBusy);
    // Release the reader (end of file at once) and let the setter finish.
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ::close(writer);
    // The join has to come before materialResult is read, because the other thread writes it.
    setter.join();
    EXPECT_EQ(materialResult, MicResultMediaFileFailed);
    // The failed start has released the lock, and the queue is still running.
    EXPECT_EQ(engine->getPcmQueueState(&state, sizeof state), 0);
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST_F(MicEngineTest, StartAndStopStateMachine) {
    ASSERT_EQ(engine->startMic(1), 0);
    // The generation read here is the baseline: opening the section again would change it, so an
    // equal value later shows that the second start did nothing.
    const std::uint32_t generation = [&] {
        reader.open();
        return reader.header()->generation;
    }();
    ASSERT_EQ(engine->startMic(1), 0);  // second on: nothing reopened
    EXPECT_EQ(reader.header()->generation, generation);
    ASSERT_EQ(engine->startPcmPlaying(1), 0);
    // Microphone and queue share one section and one mixer, and these stay until the last of the
    // two is switched off.
    ASSERT_EQ(engine->startMic(0), 0);  // the queue still uses the section
    EXPECT_TRUE(engine->micSectionOpen());
    EXPECT_TRUE(engine->mixerRunning());
    ASSERT_EQ(engine->startSpeaker(1), 0);
    ASSERT_EQ(engine->startSpeaker(0), 0);  // leaves the microphone section alone
    EXPECT_TRUE(engine->micSectionOpen());
    EXPECT_FALSE(engine->speakerSectionOpen());
    ASSERT_EQ(engine->startPcmPlaying(0), 0);
    EXPECT_FALSE(engine->micSectionOpen());
    EXPECT_FALSE(engine->mixerRunning());
    // The reader still has the section mapped, so it can see the writer mark it inactive.
    EXPECT_EQ(reader.header()->active, 0u);

    // A section that cannot be created leaves everything off again.
    platform::SharedSection::injectOpenFailures(5, 2);
    EXPECT_EQ(engine->startPcmPlaying(1), MicResultSectionFailed);
    // The injected system error 5 comes back as an HRESULT, with the code in the low 16 bits under
    // 0x80070000.
    EXPECT_EQ(MicEngine::lastError(), static_cast<HResult>(0x80070005u));
    EXPECT_FALSE(engine->mixerRunning());
    MicPcmQueueState state{};
    EXPECT_EQ(engine->getPcmQueueState(&state, 48), MicResultNotReady);
}

TEST_F(MicEngineTest, RealMicIndexIsCheckedAndSwitchesTheCaptureEndpoint) {
    using platform::audio::AudioFormat;
    using platform::audio::SampleEncoding;
    auto first =
        audio->addCaptureEndpoint("A", AudioFormat::make(SampleEncoding::Pcm, 48000, 2, 16));
    // The second endpoint delivers float samples, so switching to it also changes the capture
    // format.
    auto second =
        audio->addCaptureEndpoint("B", AudioFormat::make(SampleEncoding::Float, 48000, 2, 32));
    // With two endpoints only 0 and 1 are valid. A refused index leaves the stored one at -1,
    // which stands for no microphone.
    EXPECT_EQ(engine->setRealMicIndex(5), MicResultDeviceNotFound);
    EXPECT_EQ(MicEngine::lastError(), kNotFound);
    EXPECT_EQ(engine->realMicIndex(), -1);
    ASSERT_EQ(engine->setRealMicIndex(0), 0);  // stored for the next start
    EXPECT_EQ(first->openCount(), 0);

    startAndSettle([&] { return engine->startMic(1); });
    EXPECT_EQ(first->openCount(), 1);
    // While the engine is running, a new index takes effect inside the call, so the open count is
    // already up when it returns.
    ASSERT_EQ(engine->setRealMicIndex(1), 0);
    EXPECT_EQ(second->openCount(), 1);
    EXPECT_TRUE(engine->captureRunning());
    ASSERT_EQ(engine->setRealMicIndex(-1), 0);
    EXPECT_FALSE(engine->captureRunning());

    // A capture device that fails to start: -5 with its HRESULT.
    second->failNextOpen(platform::audio::AudioResult::UnsupportedFormat);
    EXPECT_EQ(engine->setRealMicIndex(1), MicResultDeviceNotFound);
    EXPECT_EQ(MicEngine::lastError(), kUnsupportedFormat);

    // Unplugging the running microphone ends its worker; the mixer goes on.
    ASSERT_EQ(engine->setRealMicIndex(0), 0);
    first->unplug();
    ASSERT_TRUE(waitFor([&] { return !engine->captureRunning(); }));
    EXPECT_TRUE(engine->mixerRunning());
    tick();
    const auto frames = drainSection();
    ASSERT_FALSE(frames.empty());
}

TEST_F(MicEngineTest, VolumeSettersClamp) {
    // A value out of range is limited, not refused: the setter still returns 0 and clears the last
    // error. The limits read back below are 0 to 400 for the microphone volume and 100 at the top
    // for noise.
    struct Case {
        int (MicEngine::*set)(int);
        int in;
    } cases[] = {{&MicEngine::changeMicVolume, -5},
                 {&MicEngine::changeMicVolume, 1000},
                 {&MicEngine::changeMicNoise, 150},
                 {&MicEngine::changePcmVolume, 401}};
    for (const auto& c : cases) {
        // The standard smart pointers have no ->* operator, so the call goes through the raw
        // pointer.
        EXPECT_EQ((engine.get()->*c.set)(c.in), 0);
        EXPECT_EQ(MicEngine::lastError(), 0);
    }
    engine->changeMicVolume(-5);
    EXPECT_EQ(engine->micVolume(), 0);
    engine->changeMicVolume(1000);
    EXPECT_EQ(engine->micVolume(), 400);
    engine->changeMicNoise(150);
    EXPECT_EQ(engine->noiseLevel(), 100);
}

TEST_F(MicEngineTest, PushExportsRejectBadInputAndRoundDown) {
    // Four samples are two stereo frames, or 8 bytes. A length of 3 holds no whole frame and is
    // refused, while 7 is rounded down to one frame.
    const std::int16_t frames[4] = {1, 2, 3, 4};
    EXPECT_EQ(engine->playPcm(nullptr, 8), MicResultInvalidArgument);
    EXPECT_EQ(MicEngine::lastError(), kInvalidArg);
    EXPECT_EQ(engine->playPcm(frames, 3), MicResultInvalidArgument);
    EXPECT_EQ(engine->playSystemAudio(frames, -100), MicResultInvalidArgument);
    EXPECT_EQ(engine->playPcm(frames, 7), 0);
    EXPECT_EQ(MicEngine::lastError(), 0);
    startAndSettle([&] { return engine->startPcmPlaying(1); });
    ASSERT_EQ(engine->playPcm(frames, 7), 0);
    MicPcmQueueState state{};
    ASSERT_EQ(engine->getPcmQueueState(&state, 48), 0);
    // A single frame also shows that the push made before the queue was started was accepted but
    // not kept.
    EXPECT_EQ(state.queueFrames, 1u);
}

TEST_F(MicEngineTest, MonitorNeedsTheSectionAndAFloatDevice) {
    // Without an open section even switching off is refused. The last error stays 0, since no
    // system call failed.
    EXPECT_EQ(engine->setMonitorEnabled(0), MicResultNotReady);
    EXPECT_EQ(MicEngine::lastError(), 0);
    EXPECT_EQ(engine->setMonitorEnabled(1), MicResultNotReady);
    EXPECT_EQ(MicEngine::lastError(), 0);

    audio->addRenderEndpoint("Speakers", platform::audio::AudioFormat::make(
                                             platform::audio::SampleEncoding::Pcm, 48000, 2, 16));
    // The default device takes 16-bit PCM here, and the monitor only renders to a float format, so
    // it must refuse and stay off.
    startAndSettle([&] { return engine->startMic(1); });
    EXPECT_EQ(engine->setMonitorEnabled(1), MicResultFailed);
    EXPECT_EQ(MicEngine::lastError(), kNotSupported);
    EXPECT_FALSE(engine->monitorRunning());
}

struct MonitorCase {
    int rate;
    int channels;
};

// EngineFixture supplies the engine, and WithParamInterface adds GetParam to it.
class MonitorTest : public EngineFixture, public ::testing::WithParamInterface<MonitorCase> {};

TEST_P(MonitorTest, RendersTheMixOnTheDefaultDevice) {
    const auto param = GetParam();
    auto speakers = audio->addRenderEndpoint(
        "Speakers", platform::audio::AudioFormat::make(platform::audio::SampleEncoding::Float,
                                                       param.rate, param.channels, 32));
    startAndSettle([&] { return engine->startPcmPlaying(1); });
    ASSERT_EQ(engine->setMonitorEnabled(1), 0);
    EXPECT_TRUE(engine->monitorRunning());
    ASSERT_EQ(engine->setMonitorEnabled(1), 0);  // already on

    const float expected = 16384.0f / 32768.0f;
    bool heard = false;
    // Rendering runs apart from the controlled clock, so the test keeps feeding blocks and pauses
    // for 2 ms of real time whenever the level has not shown up yet.
    for (int t = 0; t < 400 && !heard; ++t) {
        pushPcm(constantFrames(480, 16384));
        tick();
        drainSection();
        const auto played = speakers->rendered();
        const std::size_t frameBytes = static_cast<std::size_t>(param.channels) * 4;
        // The device bytes are walked one frame at a time, 8 bytes for two channels or 24 for six,
        // and only the first channel is compared. The bound skips a frame that is not complete.
        for (std::size_t at = 0; at + frameBytes <= played.size(); at += frameBytes) {
            float first = 0;
            std::memcpy(&first, played.data() + at, 4);
            // The tolerance leaves room for small errors from converting the rate. The silence
            // before the first block is far outside it.
            if (std::abs(first - expected) < 0.01f) {
                heard = true;
                break;
            }
        }
        if (!heard) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    EXPECT_TRUE(heard);
    ASSERT_EQ(engine->setMonitorEnabled(0), 0);
    EXPECT_FALSE(engine->monitorRunning());
}

// The first device matches the rate and channels of the mix; the second needs both converted.
INSTANTIATE_TEST_SUITE_P(Devices, MonitorTest,
                         ::testing::Values(MonitorCase{48000, 2}, MonitorCase{44100, 6}));

}  // namespace
