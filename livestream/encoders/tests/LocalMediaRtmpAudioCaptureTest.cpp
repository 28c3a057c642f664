/*
 * Drives the audio capture of the stream with phone sound written to the source PCM hub and with a
 * scripted microphone, and examines the blocks that reach its sink. Capture, hub and default audio
 * backend are shared by the whole process, so the fixture installs the backend before each test
 * and undoes everything afterwards. A typical test begins a hub session, starts the capture with a
 * recorder as sink, lets a paced thread produce sound, and polls until the recorder shows the
 * expected value. Distinct sample values tell which producer a block came from.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "livestream/encoders/audio/LocalMediaRtmpAudioCapture.h"
#include "livestream/encoders/common/EncoderClock.h"
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "platform/audio/ScriptedAudioBackend.h"

namespace livestream {
namespace {

namespace audio = platform::audio;
using testing::waitFor;

// Calls `step` every 10 ms of the steady clock on its own thread, like a
// producer of real-time sound.
class Paced {
public:
    // The thread starts in the constructor body, when all members, including the stop flag it
    // reads, are already built.
    explicit Paced(std::function<void()> step) : step_(std::move(step)) {
        thread_ = std::thread([this] {
            auto next = std::chrono::steady_clock::now();
            while (!stop_.load()) {
                step_();
                // The deadline moves on from the previous deadline, not from the current time. A
                // step that starts 3 ms late is followed by a shorter sleep, so the average rate
                // stays at 100 steps a second.
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
            }
        });
    }
    // Joining here means the step can safely refer to locals declared before this object, since
    // they are destroyed after it.
    ~Paced() { stop(); }
    // Lets a step in progress finish and returns once the thread has ended, so no further sound is
    // produced afterwards. A second call, such as the one from the destructor, finds nothing left
    // to join.
    void stop() {
        stop_.store(true);
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    std::function<void()> step_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// What reached the sink.
class SinkRecorder {
public:
    // The returned function keeps a pointer to this recorder, so the recorder must outlive the
    // capture run that uses it.
    LocalMediaRtmpAudioCapture::PcmSink sink() {
        return [this](const std::int16_t* samples, int frames) {
            std::lock_guard<std::mutex> lock(mutex_);
            // Samples are interleaved stereo, hence two per frame. They are copied, so later
            // checks do not depend on the caller's buffer.
            blocks_.emplace_back(samples, samples + frames * 2);
            frames_.push_back(frames);
        };
    }
    std::size_t blocks() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return blocks_.size();
    }
    // Returns a copy made under the lock. The index must be below blocks(); since blocks are only
    // ever appended, an index that was valid once stays valid.
    std::vector<std::int16_t> block(std::size_t i) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return blocks_[i];
    }
    std::vector<int> frameCounts() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }
    // The newest block's first left sample.
    std::int16_t lastSample() const {
        std::lock_guard<std::mutex> lock(mutex_);
        // An empty recorder gives 0, the same as silence, so a wait for 0 proves something only
        // after blocks have arrived.
        return blocks_.empty() ? 0 : blocks_.back()[0];
    }

private:
    // Blocks arrive on another thread while the test thread polls, so every access to the two
    // vectors takes this lock.
    mutable std::mutex mutex_;
    std::vector<std::vector<std::int16_t>> blocks_;
    std::vector<int> frames_;
};

class LocalMediaRtmpAudioCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend_ = std::make_shared<audio::ScriptedAudioBackend>();
        audio::setDefaultAudioBackend(backend_);
    }
    // The capture stops first, so it no longer uses the hub session or the backend when these are
    // taken away. This also runs after a failed assertion, which keeps a running capture from
    // leaking into the next test.
    void TearDown() override {
        capture().stop();
        media::SourcePcmHub::instance().endSession(
            media::SourcePcmHub::instance().currentSession());
        audio::setDefaultAudioBackend(nullptr);
    }
    static LocalMediaRtmpAudioCapture& capture() { return LocalMediaRtmpAudioCapture::instance(); }
    static media::SourcePcmHub& hub() { return media::SourcePcmHub::instance(); }

    // One 10 ms block of 48 kHz stereo phone sound, every sample `value`.
    static void writePhone(std::uint64_t session, std::int16_t value) {
        // 480 frames of two channels make 960 samples, which is 10 ms at 48 kHz.
        std::vector<std::int16_t> samples(960, value);
        hub().write(session, samples.data(), 480, 48000, 2, media::kSourcePcmNoTimestamp);
    }

    std::shared_ptr<audio::ScriptedCaptureEndpoint> addMicrophone() {
        return backend_->addCaptureEndpoint(
            "mic", audio::AudioFormat::make(audio::SampleEncoding::Float, 48000, 2, 32));
    }
    // Widens the id character by character, because the capture's settings take a wide string.
    static std::wstring idOf(const std::shared_ptr<audio::ScriptedCaptureEndpoint>& endpoint) {
        return std::wstring(endpoint->info().id.begin(), endpoint->info().id.end());
    }

    std::shared_ptr<audio::ScriptedAudioBackend> backend_;
    // Being a fixture member, this recorder lives until after TearDown has stopped the capture
    // that may still be calling it.
    SinkRecorder sink_;
};

// A refused start must report its reason, leave the capture stopped and not leave the hub's RTMP
// consumer switched on.
TEST_F(LocalMediaRtmpAudioCaptureTest, StartFailures) {
    const std::uint64_t current = hub().beginSession();
    struct Case {
        const char* what;
        LocalMediaRtmpAudioCaptureSettings settings;
        bool withSink;
        const char* error;
    };
    // The fourth value is the session id and the last one makes the session optional. All rows
    // require a session: the first has a valid one but no sink, the second has id 0, and the third
    // has an id that is not the current session.
    const Case cases[] = {
        {"no sink", {L"", 1.0, false, current, false}, false, "RTMP audio PCM sink is empty"},
        {"required without session",
         {L"", 1.0, false, 0, false},
         true,
         "source PCM session is unavailable"},
        {"required with a stale session",
         {L"", 1.0, false, current + 5, false},
         true,
         "source PCM session is unavailable"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(capture().start(c.settings, c.withSink ? sink_.sink() : nullptr)) << c.what;
        EXPECT_EQ(capture().lastError(), c.error) << c.what;
        EXPECT_FALSE(capture().isRunning()) << c.what;
    }
    EXPECT_FALSE(hub().isConsumerEnabled(media::SourcePcmConsumer::RtmpAudio));
}

// The chosen microphone cannot be opened (gone, or refusing): the push
// still carries the phone's sound, and the reason is kept for the notice.
TEST_F(LocalMediaRtmpAudioCaptureTest, AMicrophoneThatCannotOpenLeavesThePhonesSound) {
    auto broken = addMicrophone();
    struct Case {
        const char* what;
        std::wstring microphone;
        bool optional;
        const char* error;
    };
    // An unknown id fails at the lookup, while a known microphone fails at activation with
    // 0x88890004, the code for the DeviceInvalidated result injected below.
    const Case cases[] = {
        {"a microphone nobody has", L"no-such-endpoint", false,
         "open selected microphone: 0x80070490"},
        {"a microphone that cannot open", idOf(broken), false,
         "activate WASAPI endpoint: 0x88890004"},
        {"optional session, microphone that cannot open", idOf(broken), true,
         "activate WASAPI endpoint: 0x88890004"},
    };
    // The value rises by 100 for each case, so a wait can only be met by sound written in that
    // case.
    std::int16_t value = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Armed anew for each case. The start after the loop expects the same microphone to open,
        // so no failure may be left over by then.
        broken->failNextOpen(audio::AudioResult::DeviceInvalidated);
        const std::uint64_t session = hub().beginSession();
        LocalMediaRtmpAudioCaptureSettings settings;
        settings.microphoneDeviceId = c.microphone;
        settings.sourcePcmSessionId = session;
        settings.sourcePcmOptional = c.optional;
        SinkRecorder sink;
        ASSERT_TRUE(capture().start(settings, sink.sink())) << capture().lastError();
        EXPECT_TRUE(capture().isRunning());
        EXPECT_EQ(capture().microphoneError(), c.error);
        // The start succeeds and yet lastError is set: a microphone failure is kept as a notice
        // and does not end the run.
        EXPECT_EQ(capture().lastError(), c.error);
        {
            // The inner scope joins the phone thread before the capture stops and the session
            // ends, so nothing is written to a session that is over.
            Paced phone([&] { writePhone(session, value); });
            ASSERT_TRUE(waitFor([&] { return sink.blocks() >= 10 && sink.lastSample() == value; }));
        }
        capture().stop();
        hub().endSession(session);
        value = static_cast<std::int16_t>(value + 100);
    }
    // A start whose microphone opens clears the old reason.
    const std::uint64_t session = hub().beginSession();
    LocalMediaRtmpAudioCaptureSettings settings;
    settings.microphoneDeviceId = idOf(broken);
    settings.sourcePcmSessionId = session;
    ASSERT_TRUE(capture().start(settings, sink_.sink())) << capture().lastError();
    EXPECT_EQ(capture().microphoneError(), "");
    EXPECT_EQ(capture().lastError(), "");
}

// Without a session id, optional mode starts at once, keeps the stream supplied with silence and
// takes up the first session that begins later.
TEST_F(LocalMediaRtmpAudioCaptureTest, OptionalModeSendsSilenceThenAdoptsASession) {
    LocalMediaRtmpAudioCaptureSettings settings;
    settings.sourcePcmOptional = true;
    ASSERT_TRUE(capture().start(settings, sink_.sink())) << capture().lastError();
    EXPECT_TRUE(capture().isRunning());
    EXPECT_TRUE(capture().lastError().empty());
    EXPECT_TRUE(hub().isConsumerEnabled(media::SourcePcmConsumer::RtmpAudio));
    // Nothing has been written to the hub yet, so these blocks can only be the capture's own
    // silence.
    ASSERT_TRUE(waitFor([&] { return sink_.blocks() >= 5; }));
    for (std::size_t i = 0; i < 5; ++i) {
        const auto block = sink_.block(i);
        EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](std::int16_t s) { return s == 0; }));
    }
    const auto counts = sink_.frameCounts();
    // Silent blocks have the regular size of 480 frames, or 10 ms at 48 kHz.
    EXPECT_TRUE(std::all_of(counts.begin(), counts.end(), [](int n) { return n == 480; }));

    const std::uint64_t session = hub().beginSession();
    Paced phone([&] { writePhone(session, 1234); });
    ASSERT_TRUE(waitFor([&] { return sink_.lastSample() == 1234; }));

    // The session ends: the capture goes on, and a later session is not
    // taken.
    phone.stop();
    hub().endSession(session);
    const std::uint64_t later = hub().beginSession();
    Paced other([&] { writePhone(later, 777); });
    const std::size_t seen = sink_.blocks();
    // Twenty more blocks cover about 200 ms, time for the first session's remaining sound to run
    // out and for the later session's 777 to show up if it had been adopted.
    ASSERT_TRUE(waitFor([&] { return sink_.blocks() >= seen + 20; }));
    EXPECT_EQ(sink_.lastSample(), 0);
    EXPECT_TRUE(capture().isRunning());
}

// A required session holds back all output until enough sound is buffered, and its end also ends
// the capture.
TEST_F(LocalMediaRtmpAudioCaptureTest, RequiredModeWaitsForItsPrimingAndEndsWithTheSession) {
    const std::uint64_t session = hub().beginSession();
    LocalMediaRtmpAudioCaptureSettings settings;
    settings.sourcePcmSessionId = session;
    ASSERT_TRUE(capture().start(settings, sink_.sink())) << capture().lastError();

    // 10 ms of phone sound is not enough to begin.
    writePhone(session, 500);
    // Taken as a baseline, so that only a resynchronisation after this point satisfies the wait.
    const auto before = capture().counters();
    ASSERT_TRUE(waitFor([&] {
        return capture().counters().resynchronisations > before.resynchronisations;
    })) << "a pause of more than 100 ms restarts the schedule";
    // No silence was sent in place of the missing sound, which is where required mode differs from
    // optional mode.
    EXPECT_EQ(sink_.blocks(), 0u);

    Paced phone([&] { writePhone(session, 600); });
    ASSERT_TRUE(waitFor([&] { return sink_.blocks() >= 10; }));
    EXPECT_EQ(sink_.lastSample(), 600);

    phone.stop();
    hub().endSession(session);
    // Nobody calls stop here: the capture has to notice the ended session by itself, give the
    // reason and release its hub consumer.
    ASSERT_TRUE(waitFor([&] { return !capture().isRunning(); }));
    EXPECT_EQ(capture().lastError(), "source PCM session ended");
    EXPECT_FALSE(hub().isConsumerEnabled(media::SourcePcmConsumer::RtmpAudio));
}

// A phone's AAC at 44.1 kHz reaches the hub as the decoder makes it: each
// 1024-frame frame (23.2 ms) adds 1114.6 frames at 48 kHz, written in 20 ms
// blocks, so one block comes every 23.2 ms and now and then two at once. Once
// the sound has begun, the push carries it without a silent block.
TEST_F(LocalMediaRtmpAudioCaptureTest, APhonesSoundAtItsFramePaceHasNoGaps) {
    const std::uint64_t session = hub().beginSession();
    LocalMediaRtmpAudioCaptureSettings settings;
    settings.sourcePcmSessionId = session;
    settings.sourcePcmOptional = true;
    ASSERT_TRUE(capture().start(settings, sink_.sink())) << capture().lastError();

    std::atomic<bool> stop{false};
    std::thread phone([&] {
        const std::vector<std::int16_t> block(960 * 2, 600);
        // 1024 / 44100 s comes to about 23.22 ms, kept in nanoseconds so that the rounding error
        // per frame stays below one nanosecond.
        const auto frame = std::chrono::nanoseconds(1024LL * 1'000'000'000 / 44100);
        auto next = std::chrono::steady_clock::now();
        // Whole numbers keep the conversion exact. Each frame adds 49152000 and a 20 ms block uses
        // 42336000, leaving 6816000 over. After six frames 40896000 is left, so the seventh
        // reaches 90048000 and writes two blocks.
        std::int64_t pending = 0;  // 48 kHz frames made, in 1/44100ths
        while (!stop.load()) {
            pending += 1024LL * 48000;
            while (pending >= 960LL * 44100) {
                hub().write(session, block.data(), 960, 48000, 2, media::kSourcePcmNoTimestamp);
                pending -= 960LL * 44100;
            }
            next += frame;
            std::this_thread::sleep_until(next);
        }
    });
    // Finds where the phone's sound begins, since optional mode sends silent blocks before it. The
    // fallback 0 is not reached below, because the wait has already seen a block of 600.
    const auto firstSound = [&]() -> std::size_t {
        for (std::size_t i = 0; i < sink_.blocks(); ++i) {
            if (sink_.block(i)[0] != 0) {
                return i;
            }
        }
        return 0;
    };
    ASSERT_TRUE(waitFor([&] { return sink_.lastSample() == 600; }));
    const std::size_t first = firstSound();
    // 150 blocks are 1.5 s of output, long enough to include several of the double writes. The
    // result is kept so that the phone thread is joined before the assertion can leave the test;
    // destroying a joinable thread would terminate the program.
    const bool enough = waitFor([&] { return sink_.blocks() >= first + 150; });
    stop.store(true);
    phone.join();
    ASSERT_TRUE(enough);
    std::vector<std::size_t> silent;
    for (std::size_t i = first; i < first + 150; ++i) {
        if (sink_.block(i)[0] != 600) {
            silent.push_back(i - first);
        }
    }
    // The message is built only when the expectation fails, and then the list has at least one
    // entry, so front() is valid.
    EXPECT_TRUE(silent.empty()) << silent.size() << " blocks without the phone's sound, the first "
                                << silent.front() << " blocks after its start";
}

// With a required session that stays open, silence from the phone does not end the capture; it
// only makes it start its schedule afresh.
TEST_F(LocalMediaRtmpAudioCaptureTest, APhoneThatFallsSilentRestartsPriming) {
    const std::uint64_t session = hub().beginSession();
    LocalMediaRtmpAudioCaptureSettings settings;
    settings.sourcePcmSessionId = session;
    ASSERT_TRUE(capture().start(settings, sink_.sink()));
    {
        Paced phone([&] { writePhone(session, 100); });
        ASSERT_TRUE(waitFor([&] { return sink_.blocks() >= 5; }));
    }
    // The schedule stops with the sound and a lag beyond 100 ms restarts it.
    const auto counters = capture().counters();
    // Moves the encoder clock on by 150 ms, past the 100 ms limit, so the lag does not depend on
    // real waiting.
    advanceClockForTesting(150'000'000);
    ASSERT_TRUE(waitFor(
        [&] { return capture().counters().resynchronisations > counters.resynchronisations; }));
    EXPECT_TRUE(capture().isRunning());
}

// The session is open but the phone writes nothing, so in optional mode whatever is heard comes
// from the microphone alone.
TEST_F(LocalMediaRtmpAudioCaptureTest, MicrophoneGainMuteSwitchAndUnplug) {
    auto microphone = addMicrophone();
    const std::uint64_t session = hub().beginSession();
    LocalMediaRtmpAudioCaptureSettings settings;
    settings.sourcePcmSessionId = session;
    settings.sourcePcmOptional = true;
    settings.microphoneDeviceId = idOf(microphone);
    ASSERT_TRUE(capture().start(settings, sink_.sink())) << capture().lastError();
    ASSERT_TRUE(microphone->streaming());
    // A float sample of 0.25 becomes 0.25 * 32768 = 8192 in 16 bits; the checks allow a difference
    // of 2 for rounding.
    std::vector<float> quarter(960, 0.25f);
    Paced speaking([&] {
        if (!microphone->unplugged()) {
            microphone->queueFrames(quarter.data(), 480);
        }
    });
    ASSERT_TRUE(waitFor([&] { return std::abs(sink_.lastSample() - 8192) <= 2; }));

    struct Step {
        const char* what;
        std::function<void()> change;
        int expected;
    };
    // The steps build on each other. NaN replaces the half gain by unity, and unmuting returns to
    // 8192 because muting leaves the gain as it was. An empty device id removes the microphone and
    // leaves silence.
    const Step steps[] = {
        {"half gain", [] { capture().setVolume(0.5); }, 4096},
        {"NaN counts as unity", [] { capture().setVolume(std::nan("")); }, 8192},
        {"muted", [] { capture().setMuted(true); }, 0},
        {"unmuted", [] { capture().setMuted(false); }, 8192},
        {"no microphone", [] { capture().setMicrophoneDeviceId(L""); }, 0},
    };
    for (const Step& step : steps) {
        step.change();
        // Changes are made while the capture runs, and blocks with the old setting may still
        // arrive, so the new level is waited for.
        EXPECT_TRUE(waitFor([&] { return std::abs(sink_.lastSample() - step.expected) <= 2; }))
            << step.what << ": " << sink_.lastSample();
    }
    EXPECT_TRUE(capture().lastError().empty());

    capture().setMicrophoneDeviceId(L"gone");
    // The setter itself reports nothing; a failed switch shows up later in lastError, and the
    // capture goes on.
    ASSERT_TRUE(waitFor([&] { return capture().lastError() == "cannot switch RTMP microphone"; }));
    EXPECT_TRUE(capture().isRunning());

    // After a failed switch a valid id must still be accepted, which also brings back the sound
    // needed for the unplug check.
    capture().setMicrophoneDeviceId(idOf(microphone));
    ASSERT_TRUE(waitFor([&] { return std::abs(sink_.lastSample() - 8192) <= 2; }));
    microphone->unplug();
    ASSERT_TRUE(waitFor([&] { return capture().lastError().find("WASAPI") != std::string::npos; }))
        << capture().lastError();
    EXPECT_NE(capture().lastError().find("0x88890004"), std::string::npos) << capture().lastError();
    EXPECT_TRUE(capture().isRunning());
    // The level was 8192 just before the unplugging, so 0 here means that the lost microphone was
    // replaced by silence.
    ASSERT_TRUE(waitFor([&] { return sink_.lastSample() == 0; }));
}

TEST_F(LocalMediaRtmpAudioCaptureTest, MicrophoneChoicesBeforeStartAreIgnoredAndStopIsRepeatable) {
    // Had this choice been kept, the start below would look for a microphone that does not exist
    // and lastError would not be empty.
    capture().setMicrophoneDeviceId(L"ignored");
    LocalMediaRtmpAudioCaptureSettings settings;
    settings.sourcePcmOptional = true;
    ASSERT_TRUE(capture().start(settings, sink_.sink()));
    ASSERT_TRUE(waitFor([&] { return sink_.blocks() >= 2; }));
    EXPECT_TRUE(capture().lastError().empty());
    capture().stop();
    capture().stop();
    EXPECT_FALSE(capture().isRunning());
    // Read after stop, so a larger count later can only come from the second run.
    const std::size_t blocks = sink_.blocks();
    ASSERT_TRUE(capture().start(settings, sink_.sink())) << "start after stop";
    ASSERT_TRUE(waitFor([&] { return sink_.blocks() > blocks; }));
    // Starting again without a stop must succeed as well; TearDown then stops this last run.
    ASSERT_TRUE(capture().start(settings, sink_.sink())) << "start while running restarts";
}

}  // namespace
}  // namespace livestream
