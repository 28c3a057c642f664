#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>

#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "media/audio/CastAudioDecoder.h"
#include "media/audio/tests/ToneAnalysis.h"
#include "media/pcmhub/SourcePcmHub.h"

extern "C" {
#include <libavutil/log.h>
}

namespace media {
namespace {

using namespace std::chrono_literals;

std::vector<std::string>* capturedLog = nullptr;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (capturedLog != nullptr) {
        capturedLog->push_back(text.toStdString());
    }
}

bool logContains(const std::vector<std::string>& log, const std::string& text) {
    for (const auto& line : log) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

constexpr std::int64_t kAacFrameUs = 1024 * 1000000LL / 44100;

// Streams made once by ffmpeg for the whole suite.
struct Streams {
    std::string dir;
    std::vector<std::vector<std::uint8_t>> sine;  // 12 s, 1 kHz, stereo
    std::vector<std::vector<std::uint8_t>> mono;  // 1 s, 1 kHz, mono
    double referenceRms = 0;                      // ffmpeg's own decode of `sine`
};

Streams* streams = nullptr;

class CastAudioDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        av_log_set_level(AV_LOG_QUIET);
        streams = new Streams;
        streams->dir = test::makeTempDir();
        const std::string& d = streams->dir;
        ASSERT_TRUE(test::runCommand(
            "ffmpeg -v error -y -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=12 "
            "-ac 2 -c:a aac -b:a 128k -f adts " +
            d + "/sine.aac"));
        ASSERT_TRUE(test::runCommand(
            "ffmpeg -v error -y -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=1 "
            "-ac 1 -c:a aac -b:a 64k -f adts " +
            d + "/mono.aac"));
        ASSERT_TRUE(test::runCommand("ffmpeg -v error -y -i " + d + "/sine.aac -f s16le -ac 2 " +
                                     d + "/reference.raw"));
        streams->sine = test::readAdtsFrames(d + "/sine.aac");
        streams->mono = test::readAdtsFrames(d + "/mono.aac");
        const auto reference = test::readS16File(d + "/reference.raw");
        streams->referenceRms = test::rms(test::channel(reference, 2, 0, 44100, 44100 * 11));
        ASSERT_GT(streams->sine.size(), 500u);
        ASSERT_GT(streams->referenceRms, 1000.0);
    }
    static void TearDownTestSuite() {
        test::runCommand("rm -rf " + streams->dir);
        delete streams;
        streams = nullptr;
    }

    void startSdl(const char* driver, const std::string& diskFile = {}) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (!diskFile.empty()) {
            setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
        }
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        sdlStarted_ = true;
    }
    void TearDown() override {
        if (sdlStarted_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        qInstallMessageHandler(nullptr);
        capturedLog = nullptr;
    }
    void captureLog() {
        capturedLog = &log_;
        qInstallMessageHandler(captureMessage);
    }

    // Drains `slot` of `hub` into `out` (48 kHz stereo expected).
    static int drainHub(SourcePcmHub& hub, SourcePcmConsumer slot, std::vector<std::int16_t>& out,
                        std::vector<SourcePcmBlockHeader>* headers = nullptr) {
        std::vector<std::int16_t> block(kSourcePcmBlockSamples);
        SourcePcmBlockHeader header;
        int blocks = 0;
        while (hub.read(slot, block.data(), block.size(), &header)) {
            out.insert(out.end(), block.begin(),
                       block.begin() + static_cast<std::ptrdiff_t>(header.frames * 2));
            if (headers != nullptr) {
                headers->push_back(header);
            }
            ++blocks;
        }
        return blocks;
    }

    bool sdlStarted_ = false;
    std::vector<std::string> log_;
};

// Waits (bounded) until `condition` holds.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

off_t fileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// 10 s of a 1 kHz AAC tone played through SDL's disk driver at volume 50,
// then 2 s muted. The producer is paced by the playback itself (it feeds
// whenever the regulator's buffer falls low enough that the middle of the
// next 1024-frame packet sits on the target, give or take half a device
// period), so the two clocks agree and the regulator has no drift to correct.
// The target is a whole second: a feeding thread that a loaded machine holds
// back for a while still finds sound buffered, so any gap in the output is
// the decoder's.
TEST_F(CastAudioDecoderTest, DiskPlaybackHoldsToneAtVolumeAndMuteSilences) {
    const std::string diskFile = streams->dir + "/played.raw";
    startSdl("disk", diskFile);
    SpeakerLevels levels;
    levels.volumePercent = 50;
    levels.outputAvailable = true;
    SourcePcmHub hub;
    auto owned = std::make_unique<CastAudioDecoder>(levels, hub);
    CastAudioDecoder& decoder = *owned;
    decoder.setFeedsHub(true);
    // 1 s target; a 20 ms device buffer (882 frames) which the disk driver
    // paces in whole milliseconds.
    ASSERT_TRUE(decoder.open(1000000, 20000, CastAudioDecoder::kTypeAndroidWifi));
    const std::uint32_t target = 44100;
    const std::uint32_t feedBelow = target - 512 + 441;
    const std::size_t tonePackets = 10 * 44100 / 1024;  // 10 s
    const std::size_t totalPackets = std::min<std::size_t>(streams->sine.size(), tonePackets + 86);
    off_t muteOffset = 0;
    for (std::size_t i = 0; i < totalPackets; ++i) {
        if (decoder.regulator().bufferedFrames() >= target &&
            !decoder.regulator().playbackStarted()) {
            ASSERT_TRUE(waitFor([&] { return decoder.regulator().playbackStarted(); }, 20000ms));
        }
        if (decoder.regulator().playbackStarted()) {
            ASSERT_TRUE(
                waitFor([&] { return decoder.regulator().bufferedFrames() < feedBelow; }, 20000ms));
        }
        if (i == tonePackets) {
            muteOffset = fileSize(diskFile);
            levels.muted = true;
        }
        const auto& packet = streams->sine[i];
        ASSERT_TRUE(decoder.decodePacket(packet.data(), static_cast<int>(packet.size()),
                                         static_cast<std::int64_t>(i) * kAacFrameUs));
    }
    ASSERT_TRUE(waitFor([&] { return decoder.regulator().bufferedFrames() < 882; }, 20000ms));
    owned.reset();  // closes the device: the file is complete
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlStarted_ = false;

    const auto played = test::readS16File(diskFile);
    const std::size_t frames = played.size() / 2;
    const std::size_t start = test::firstLoudFrame(played, 2, 100);
    const auto muteFrame = static_cast<std::size_t>(muteOffset / 4);
    ASSERT_LT(start, muteFrame);
    // Skip the decoder's start-up and stop 0.1 s before the mute.
    const std::size_t toneBegin = start + 4410;
    const std::size_t toneEnd = muteFrame - 4410;
    ASSERT_GT(toneEnd, toneBegin + 44100 * 8);
    const auto left = test::channel(played, 2, 0, toneBegin, toneEnd);
    EXPECT_NEAR(test::zeroCrossingFrequency(left, 44100), 1000.0, 1.0);
    EXPECT_NEAR(test::rms(left) / streams->referenceRms, 0.5, 0.025);
    // No gap in the tone: no run of 20 silent frames.
    int zeroRun = 0;
    int longestZeroRun = 0;
    for (double s : left) {
        zeroRun = s == 0 ? zeroRun + 1 : 0;
        longestZeroRun = std::max(longestZeroRun, zeroRun);
    }
    EXPECT_LT(longestZeroRun, 20);
    // Muted: silence after the mute took effect (the file lags by the stdio
    // buffer and up to two device periods).
    const std::size_t silentFrom = muteFrame + 8192 / 4 + 3 * 882;
    ASSERT_GT(frames, silentFrom + 44100);
    const auto muted = test::channel(played, 2, 0, silentFrom, frames);
    EXPECT_EQ(test::rms(muted), 0.0);
}

// Hub side: 44.1 kHz AAC frames of 1024 samples become 20 ms blocks of 960
// frames at 48 kHz, stamped from the packets' times, scaled by the speaker
// level (150 plays like 100, mute gives zeros, not nothing).
TEST_F(CastAudioDecoderTest, HubReceivesTwentyMillisecondBlocksAtSpeakerLevel) {
    startSdl("dummy");
    struct Case {
        int volume;
        bool muted;
        double expectedRatio;
    };
    const Case cases[] = {{100, false, 1.0}, {50, false, 0.5}, {150, false, 1.0}, {100, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        SpeakerLevels levels;
        levels.volumePercent = c.volume;
        levels.muted = c.muted;
        SourcePcmHub hub;
        hub.setConsumerEnabled(SourcePcmConsumer::RtmpAudio, true);
        auto owned = std::make_unique<CastAudioDecoder>(levels, hub);
        CastAudioDecoder& decoder = *owned;
        decoder.setFeedsHub(true);
        ASSERT_TRUE(decoder.open(20000, 5000, CastAudioDecoder::kTypeAndroidWifi));
        EXPECT_EQ(hub.currentSession(), decoder.hubSession());
        std::vector<std::int16_t> pcm;
        std::vector<SourcePcmBlockHeader> headers;
        const std::int64_t base = 5'000'000;
        for (std::size_t i = 0; i < 200; ++i) {
            const auto& packet = streams->sine[i];
            ASSERT_TRUE(decoder.decodePacket(packet.data(), static_cast<int>(packet.size()),
                                             base + static_cast<std::int64_t>(i) * kAacFrameUs));
            drainHub(hub, SourcePcmConsumer::RtmpAudio, pcm, &headers);
        }
        // 200 x 1024 frames at 44.1 kHz = about 222 blocks of 20 ms.
        ASSERT_GT(headers.size(), 215u);
        for (std::size_t i = 0; i < headers.size(); ++i) {
            EXPECT_EQ(headers[i].frames, 960u);
            EXPECT_EQ(headers[i].sampleRate, 48000);
            EXPECT_EQ(headers[i].channels, 2);
            EXPECT_EQ(headers[i].sessionToken, decoder.hubSession());
            // After the resampler's start-up delay the blocks follow 20 ms apart.
            if (i > 3) {
                EXPECT_NEAR(headers[i].timestampUs - headers[i - 1].timestampUs, 20000, 100);
            }
        }
        EXPECT_NEAR(static_cast<double>(headers[0].timestampUs), static_cast<double>(base), 50000);
        EXPECT_EQ(hub.droppedBlocks(SourcePcmConsumer::RtmpAudio), 0u);
        const auto left = test::channel(pcm, 2, 0, 4800, pcm.size() / 2);
        if (c.expectedRatio == 0) {
            EXPECT_EQ(test::rms(left), 0.0);
        } else {
            EXPECT_NEAR(test::zeroCrossingFrequency(left, 48000), 1000.0, 1.0);
            EXPECT_NEAR(test::rms(left) / streams->referenceRms, c.expectedRatio, 0.03);
        }
        owned.reset();
        EXPECT_EQ(hub.currentSession(), 0u);  // close ended the session
    }
}

// Block continuity: samples more than 100 ms away from where the partial
// block ends start a new block; exactly 100 ms still continues it.
TEST_F(CastAudioDecoderTest, PartialBlockContinuesOnlyWithinHundredMilliseconds) {
    startSdl("dummy");
    SpeakerLevels levels;
    SourcePcmHub hub;
    hub.setConsumerEnabled(SourcePcmConsumer::VirtualMicrophone, true);
    CastAudioDecoder decoder(levels, hub);
    decoder.setFeedsHub(true);
    ASSERT_TRUE(decoder.open(20000, 5000, CastAudioDecoder::kTypeAndroidWifi));
    std::vector<std::int16_t> samples(2 * 960, 1);
    struct Case {
        std::int64_t jumpUs;
        std::int64_t expectedStartUs;  // of the block completed by the second push
    };
    // First push: 480 frames at t=1 s (partial block of 10 ms). The second
    // push of 480 frames would continue at 1 s + 10 ms.
    const Case cases[] = {{100000, 1'000'000}, {100001, 1'010'000 + 100001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jumpUs);
        decoder.pushToPcmHub(samples.data(), 480, 48000, 2, 1'000'000);
        decoder.pushToPcmHub(samples.data(), 480, 48000, 2, 1'010'000 + c.jumpUs);
        if (c.jumpUs > 100000) {
            // The first half was discarded; complete the new block.
            decoder.pushToPcmHub(samples.data(), 480, 48000, 2, 1'020'000 + c.jumpUs);
        }
        std::vector<std::int16_t> pcm;
        std::vector<SourcePcmBlockHeader> headers;
        drainHub(hub, SourcePcmConsumer::VirtualMicrophone, pcm, &headers);
        ASSERT_EQ(headers.size(), 1u);
        EXPECT_EQ(headers[0].timestampUs, c.expectedStartUs);
    }
    // A change of rate or channel count discards the partial block too.
    decoder.pushToPcmHub(samples.data(), 480, 48000, 2, 0);
    decoder.pushToPcmHub(samples.data(), 480, 48000, 1, 10000);
    std::vector<std::int16_t> pcm;
    EXPECT_EQ(drainHub(hub, SourcePcmConsumer::VirtualMicrophone, pcm), 0);
}

// Corrupt AAC, a stream switching between mono and stereo, an oversized
// payload: each is dropped or handled with a log line, and the sound goes on.
TEST_F(CastAudioDecoderTest, BadInputIsDroppedWithLogLineAndPlaybackContinues) {
    startSdl("dummy");
    captureLog();
    SpeakerLevels levels;
    levels.volumePercent = 100;
    SourcePcmHub hub;
    hub.setConsumerEnabled(SourcePcmConsumer::VirtualMicrophone, true);
    CastAudioDecoder decoder(levels, hub);
    decoder.setFeedsHub(true);
    ASSERT_TRUE(decoder.open(20000, 5000, CastAudioDecoder::kTypeAndroidWifi));
    std::int64_t t = 0;
    std::vector<std::int16_t> pcm;
    auto feed = [&](const std::vector<std::uint8_t>& packet) {
        decoder.decodePacket(packet.data(), static_cast<int>(packet.size()), t);
        t += kAacFrameUs;
        drainHub(hub, SourcePcmConsumer::VirtualMicrophone, pcm);
    };
    for (int i = 0; i < 20; ++i) {
        feed(streams->sine[static_cast<std::size_t>(i)]);
    }
    // Corrupt frames: a valid header with garbage behind it, and pure noise.
    for (int i = 0; i < 10; ++i) {
        auto packet = streams->sine[static_cast<std::size_t>(20 + i)];
        for (std::size_t b = 7; b < packet.size(); ++b) {
            packet[b] = static_cast<std::uint8_t>(b * 37 + static_cast<std::size_t>(i));
        }
        feed(packet);
        std::vector<std::uint8_t> noise(300, static_cast<std::uint8_t>(0x5A + i));
        feed(noise);
    }
    // Channel count changes mid-stream: mono frames, then stereo again.
    for (std::size_t i = 0; i < 20; ++i) {
        feed(streams->mono[i]);
    }
    // An oversized payload.
    std::vector<std::uint8_t> huge(CastAudioDecoder::kMaxPayloadBytes + 1, 0);
    EXPECT_FALSE(decoder.decodePacket(huge.data(), static_cast<int>(huge.size()), t));
    const std::size_t before = pcm.size();
    for (int i = 0; i < 40; ++i) {
        feed(streams->sine[static_cast<std::size_t>(100 + i)]);
    }
    EXPECT_TRUE(logContains(log_, "[media/audio type=0] packet rejected"));
    EXPECT_TRUE(logContains(log_, "oversized payload dropped"));
    EXPECT_GT(decoder.rejectedPackets(), 2u);
    // The sound continued: 40 good packets after the bad input gave about
    // 40 x 1024 x 48000 / 44100 frames of the tone.
    const std::size_t after = (pcm.size() - before) / 2;
    EXPECT_GT(after, 40u * 1100u);
    const auto tail = test::channel(pcm, 2, 0, before / 2 + 2000, pcm.size() / 2);
    EXPECT_NEAR(test::zeroCrossingFrequency(tail, 48000), 1000.0, 2.0);
    // The mono frames reached the regulator too (through its own resampler).
    EXPECT_TRUE(logContains(log_, "resampler rebuilt"));
    EXPECT_GT(decoder.regulator().bufferedFrames(), 0u);
}

// The iPhone cable form: 48 kHz stereo PCM staged into the decoder's padded
// buffer; the warm-up flag is set after open and again after close.
TEST_F(CastAudioDecoderTest, ApplePcmStagedPayloadPlaysAt48k) {
    startSdl("dummy");
    SpeakerLevels levels;
    levels.volumePercent = 100;
    SourcePcmHub hub;
    hub.setConsumerEnabled(SourcePcmConsumer::VirtualMicrophone, true);
    CastAudioDecoder decoder(levels, hub);
    decoder.setFeedsHub(true);
    ASSERT_TRUE(decoder.open(150000, 25000, CastAudioDecoder::kTypeAppleCable));
    EXPECT_TRUE(decoder.warmUpPending());
    decoder.clearWarmUpPending();
    std::vector<std::int16_t> payload(2 * 960);
    std::vector<std::int16_t> pcm;
    for (int packet = 0; packet < 50; ++packet) {
        for (int i = 0; i < 960; ++i) {
            const double phase = 2 * M_PI * 1000.0 * (packet * 960 + i) / 48000.0;
            payload[2 * static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>(8000 * std::sin(phase));
            payload[2 * static_cast<std::size_t>(i) + 1] = payload[2 * static_cast<std::size_t>(i)];
        }
        ASSERT_TRUE(decoder.stagePendingPacket(reinterpret_cast<std::uint8_t*>(payload.data()),
                                               static_cast<int>(payload.size() * 2),
                                               packet * 20000));
        decoder.decodePendingPacket();
        drainHub(hub, SourcePcmConsumer::VirtualMicrophone, pcm);
    }
    EXPECT_EQ(pcm.size(), 50u * 960u * 2u);
    EXPECT_EQ(decoder.regulator().bufferedFrames(), 7200u + 480u);  // trimmed: target + 10 ms
    const auto left = test::channel(pcm, 2, 0, 0, pcm.size() / 2);
    EXPECT_NEAR(test::zeroCrossingFrequency(left, 48000), 1000.0, 0.5);
    // Nothing staged: nothing decoded.
    decoder.decodePendingPacket();
    EXPECT_FALSE(decoder.stagePendingPacket(nullptr, 10, 0));
}

// The Android USB form: AAC payloads staged into the decoder's own buffer,
// which keeps FFmpeg's zeroed input padding behind every payload, then
// decoded; an oversized payload is refused at staging and the stream goes on.
TEST_F(CastAudioDecoderTest, AndroidUsbStagedAacPlaysAndRefusesOversizedPayload) {
    startSdl("dummy");
    captureLog();
    SpeakerLevels levels;
    levels.volumePercent = 100;
    SourcePcmHub hub;
    hub.setConsumerEnabled(SourcePcmConsumer::VirtualMicrophone, true);
    CastAudioDecoder decoder(levels, hub);
    decoder.setFeedsHub(true);
    ASSERT_TRUE(decoder.open(20000, 1000, CastAudioDecoder::kTypeAndroidCable));
    std::vector<std::int16_t> pcm;
    std::vector<std::uint8_t> huge(CastAudioDecoder::kMaxPayloadBytes + 1, 0x11);
    for (std::size_t i = 0; i < 100; ++i) {
        if (i == 50) {
            EXPECT_FALSE(decoder.stagePendingPacket(huge.data(), static_cast<int>(huge.size()),
                                                    static_cast<std::int64_t>(i) * kAacFrameUs));
            decoder.decodePendingPacket();  // nothing staged: nothing decoded
        }
        // A fresh copy per packet, sized exactly: the decoder must not rely
        // on room behind the caller's bytes.
        const std::vector<std::uint8_t> payload = streams->sine[i];
        ASSERT_TRUE(decoder.stagePendingPacket(payload.data(), static_cast<int>(payload.size()),
                                               static_cast<std::int64_t>(i) * kAacFrameUs));
        decoder.decodePendingPacket();
        drainHub(hub, SourcePcmConsumer::VirtualMicrophone, pcm);
    }
    EXPECT_TRUE(logContains(log_, "oversized payload dropped"));
    EXPECT_EQ(decoder.rejectedPackets(), 1u);
    // 100 packets of 1024 frames at 44.1 kHz: about 111 hub blocks of 960.
    EXPECT_GT(pcm.size() / 2, 105u * 960u);
    const auto left = test::channel(pcm, 2, 0, 4800, pcm.size() / 2);
    EXPECT_NEAR(test::zeroCrossingFrequency(left, 48000), 1000.0, 1.0);
    EXPECT_GT(test::rms(left), 1000.0);
}

// Without an output the device stays paused; a callback that runs anyway
// writes silence. A request that is not whole frames is answered with
// silence and a critical log line.
TEST_F(CastAudioDecoderTest, CallbackAnswersOddLengthsAndMissingOutputWithSilence) {
    startSdl("dummy");
    captureLog();
    SpeakerLevels levels;
    levels.volumePercent = 100;
    levels.outputAvailable = false;  // the device stays paused: no SDL callbacks
    SourcePcmHub hub;
    CastAudioDecoder decoder(levels, hub);
    ASSERT_TRUE(decoder.open(20000, 5000, CastAudioDecoder::kTypeAndroidWifi));
    for (std::size_t i = 0; i < 10; ++i) {
        decoder.decodePacket(streams->sine[i].data(), static_cast<int>(streams->sine[i].size()),
                             static_cast<std::int64_t>(i) * kAacFrameUs);
    }
    std::vector<std::uint8_t> out(4002, 0xAB);
    CastAudioDecoder::audioCallback(&decoder, out.data(), 4002);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0; }));
    levels.outputAvailable = true;
    std::fill(out.begin(), out.end(), 0xAB);
    CastAudioDecoder::audioCallback(&decoder, out.data(), 4002);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(logContains(log_, "音频数据不是样本倍数, len = 4002 sample_size = 4"));
    // Whole frames play the buffered tone.
    out.resize(4000);
    CastAudioDecoder::audioCallback(&decoder, out.data(), 4000);
    EXPECT_FALSE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0; }));
}

// No speaker at all (the audio subsystem cannot even start): the phone's
// sound still reaches the hub, at once. When a speaker becomes available
// (here: SDL's file driver), the next decode steps open it and the tone
// plays there too, with no new session (the hub's readers keep theirs).
TEST_F(CastAudioDecoderTest, WithoutASpeakerTheHubGetsTheSoundAndAPluggedSpeakerPlays) {
    captureLog();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ASSERT_NE(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << "no speaker to begin with";
    SpeakerLevels levels;  // no output available (the system lists none)
    SourcePcmHub hub;
    hub.setConsumerEnabled(SourcePcmConsumer::VirtualMicrophone, true);
    auto owned = std::make_unique<CastAudioDecoder>(levels, hub);
    CastAudioDecoder& decoder = *owned;
    decoder.setFeedsHub(true);
    // A 200 ms target: the feeding thread, paced by the clock, may be held
    // back for a while on a loaded machine without the speaker running dry.
    ASSERT_TRUE(decoder.open(200000, 5000, CastAudioDecoder::kTypeAndroidWifi));
    EXPECT_TRUE(logContains(log_, "无法打开音频设备:"));
    EXPECT_EQ(decoder.audioDevice(), 0u);
    const std::uint64_t session = decoder.hubSession();
    ASSERT_NE(session, 0u);
    EXPECT_EQ(hub.currentSession(), session);

    std::vector<std::int16_t> pcm;
    std::size_t next = 0;
    auto feed = [&](std::size_t count) {
        for (std::size_t end = next + count; next < end; ++next) {
            const auto& packet = streams->sine[next % streams->sine.size()];
            decoder.decodePacket(packet.data(), static_cast<int>(packet.size()),
                                 static_cast<std::int64_t>(next) * kAacFrameUs);
            drainHub(hub, SourcePcmConsumer::VirtualMicrophone, pcm);
        }
    };
    // A phone sends its packets at the stream's own pace: each one when the
    // steady clock reaches its time (a feeding thread held back catches up
    // at once, as a burst from the network would).
    std::chrono::steady_clock::time_point paceStart;
    std::size_t paceFirst = 0;
    auto startPace = [&] {
        paceStart = std::chrono::steady_clock::now();
        paceFirst = next;
    };
    auto feedOnTime = [&] {
        std::this_thread::sleep_until(
            paceStart +
            std::chrono::microseconds(static_cast<std::int64_t>(next - paceFirst) * kAacFrameUs));
        feed(1);
    };
    feed(100);
    ASSERT_GT(pcm.size(), 48000u * 2 / 2) << "half a second of the tone in the hub";
    const auto left = test::channel(pcm, 2, 0, 4800, pcm.size() / 2);
    EXPECT_NEAR(test::zeroCrossingFrequency(left, 48000), 1000.0, 1.0);

    // A speaker appears.
    const std::string diskFile = streams->dir + "/plugged.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
    startPace();
    ASSERT_TRUE(waitFor(
        [&] {
            feedOnTime();
            return decoder.audioDevice() != 0;
        },
        20000ms));
    sdlStarted_ = true;  // the decoder started the subsystem; TearDown ends it
    EXPECT_TRUE(logContains(log_, "a speaker opened"));
    EXPECT_TRUE(levels.outputAvailable.load()) << "the speaker that appeared is an output";
    EXPECT_EQ(decoder.hubSession(), session);
    // The regulator fills from the first packets after the speaker opened,
    // and the device plays them.
    ASSERT_TRUE(waitFor(
        [&] {
            feedOnTime();
            return fileSize(diskFile) >= 44100 * 4;
        },
        30000ms));
    owned.reset();
    EXPECT_EQ(hub.currentSession(), 0u);
    const auto played = test::readS16File(diskFile);
    const std::size_t loud = test::firstLoudFrame(played, 2, 100);
    ASSERT_LT(loud + 4410 * 2, played.size() / 2) << "the tone reached the plugged speaker";
    // The pitch of the tone where it sounds (a gap, should the buffer still
    // run dry, is silence, not a change of pitch); the regulator stretches
    // by 2 % at most.
    const double level = test::rms(test::channel(played, 2, 0, loud, played.size() / 2));
    EXPECT_NEAR(test::loudWindowsFrequency(played, 44100, level / 2), 1000.0, 25.0);
}

}  // namespace
}  // namespace media
