// Cross-process checks: a writer process fills the shared audio section with
// a sox-made sine, and the host program in another process records the
// virtual microphone to WAV files that ffprobe and sox check.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <signal.h>

#include <gtest/gtest.h>

#include "audiodriver/tests/ProcessHelpers.h"
#include "platform/base/IpcName.h"
#include "platform/registry/RegistryStore.h"
#include "platform/shm/SharedSection.h"
#include "vmic/AudioSectionFormat.h"
#include "vmic/DeviceDatabase.h"
#include "vmic/MorvaneMicApi.h"

namespace {

using namespace audiodriver::testing;

// Gives each case its own folder, section names and registry, so cases running side by side do not
// see each other's audio or device names. Child processes pick all of this up from the
// environment, so it has to be set before any of them is started.
class AudioDriverHostRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = makeTempDir();
        // The process id keeps parallel test processes apart, and the test name keeps apart the
        // cases within one process.
        const std::string ns = "adrec" + std::to_string(getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        setenv("OZRA_IPC_NAMESPACE", ns.c_str(), 1);
        // The host records the device in the registry store: this case's own.
        setenv("OZRA_REGISTRY_DIR", (dir_ + "/registry").c_str(), 1);
        source_ = dir_ + "/sine.raw";
        // Twelve seconds of stereo at half of full scale, longer than any schedule used below. The
        // level checks follow from it: a peak of 0.5 and an RMS of 0.5 / sqrt(2), about 0.3535.
        const std::string made =
            commandOutput("sox -n -r 48000 -c 2 -b 16 -e signed-integer -t raw " + source_ +
                          " synth 12 sine 1000 vol 0.5");
        // commandOutput gives back text and no exit status, so the readable file is the proof that
        // sox worked, and its output becomes the failure message.
        ASSERT_TRUE(std::ifstream(source_).good()) << made;
    }
    void TearDown() override {
        // The check matters beyond tidiness: writer_ is -1 until a writer is started, and kill
        // with -1 signals every process the user may reach.
        if (writer_ > 0) {
            // Ended the orderly way, the writer removes its section; killed,
            // it would leave the section and its lock files behind.
            kill(writer_, SIGTERM);
            waitProgram(writer_, 10);
        }
        // Every process of the case has ended: none of its sections or lock
        // files is left behind.
        const std::string probe = platform::mapIpcName("x");
        // Mapping a one-letter name and cutting that letter off leaves the part that the mapped
        // names of this case share, which is then looked for in both folders.
        const std::string mine = probe.substr(0, probe.size() - 1);
        std::string left;
        const std::string folders[] = {"/dev/shm", platform::ipcLockFolder()};
        for (const std::string& folder : folders) {
            // With an error code, a folder that does not exist gives an empty listing and no
            // exception.
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
                const std::string name = entry.path().filename().string();
                // The second condition lists a name once even if it turns up in both folders.
                if (name.find(mine) != std::string::npos && left.find(name) == std::string::npos) {
                    left += name + "\n";
                }
            }
        }
        EXPECT_EQ(left, "");
        commandOutput("rm -rf " + dir_);
        unsetenv("OZRA_IPC_NAMESPACE");
        unsetenv("OZRA_REGISTRY_DIR");
    }

    // Starts the writer and waits (bounded) until its section exists.
    void startWriter(const std::string& schedule, bool direct = false) {
        std::vector<std::string> args = {"./audiodriver_section_writer", "--source", source_,
                                         "--schedule", schedule};
        if (direct) {
            args.push_back("--direct");
        }
        writer_ = spawnProgram(args);
        // Up to 3000 waits of 10 ms, so about 30 seconds. The host is started only after this, so
        // it finds a section from its first moment.
        for (int i = 0; i < 3000 && !platform::SharedSection::exists(vmic::kMicSectionName); ++i) {
            usleep(10000);
        }
        ASSERT_TRUE(platform::SharedSection::exists(vmic::kMicSectionName));
    }

    // Returns what waitProgram reports for the host; the tests expect 0. The time limit is the
    // length of the recording plus 30 seconds for a slow start and shutdown.
    int record(const std::string& format, double seconds, const std::string& out) {
        const pid_t host = spawnProgram({"./morvane_audio_host", "record", "--format", format,
                                         "--seconds", std::to_string(seconds), "--out", out});
        return waitProgram(host, seconds + 30);
    }

    std::string dir_;
    std::string source_;
    // Process id of the writer, or -1 if the case has none. TearDown ends and waits for it only if
    // it is positive.
    pid_t writer_ = -1;
};

// The name is both the host's --format argument and the suffix of the test's name, so it may hold
// only characters that gtest accepts there. The codec is spelled as ffprobe prints it.
struct FormatCase {
    const char* name;
    int sampleRate;
    const char* codec;
};

class AudioDriverHostRecordFormatTest : public AudioDriverHostRecordTest,
                                        public ::testing::WithParamInterface<FormatCase> {};

TEST_P(AudioDriverHostRecordFormatTest, RecordsTheWrittenSineInTheRequestedFormat) {
    const FormatCase& c = GetParam();
    // Nine seconds are written for a recording of five, which leaves up to four seconds for the
    // host to start before the audio would run out.
    startWriter("write:9");
    const std::string wav = dir_ + "/out.wav";
    ASSERT_EQ(record(c.name, 5, wav), 0);

    const std::string probe = commandOutput(
        "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,duration "
        "-of default=nw=1 " +
        wav);
    EXPECT_NE(probe.find(std::string("codec_name=") + c.codec), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=" + std::to_string(c.sampleRate)), std::string::npos)
        << probe;
    EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;
    const std::size_t at = probe.find("duration=");
    ASSERT_NE(at, std::string::npos) << probe;
    // Nine is the length of "duration="; stod stops at the line end after the number. The
    // tolerance of 1 ms is 48 frames at 48 kHz.
    EXPECT_NEAR(std::stod(probe.substr(at + 9)), 5.0, 0.001);

    // Measures from 0.5 to 4.5 seconds, so the fade-in at the start and the last half second do
    // not pull the level down.
    const std::string stat = commandOutput("sox " + wav + " -n trim 0.5 4 stat");
    EXPECT_NEAR(soxStat(stat, "RMS     amplitude"), 0.3535, 0.01) << stat;
    // sox estimates the frequency of one channel.
    const std::string left = commandOutput("sox " + wav + " -n remix 1 trim 0.5 4 stat");
    EXPECT_NEAR(soxStat(left, "Rough   frequency"), 1000, 15) << left;
    EXPECT_NEAR(soxStat(stat, "Maximum amplitude"), 0.5, 0.01) << stat;
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioDriverHostRecordFormatTest,
                         ::testing::Values(FormatCase{"48k16", 48000, "pcm_s16le"},
                                           FormatCase{"44k16", 44100, "pcm_s16le"},
                                           FormatCase{"96k24", 96000, "pcm_s24le"},
                                           FormatCase{"48kf", 48000, "pcm_f32le"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads 16-bit little-endian samples with both channels interleaved, starting after skip bytes. An
// odd byte at the end is dropped.
std::vector<std::int16_t> readSamples(const std::string& path, std::size_t skip) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples;
    for (std::size_t i = skip; i + 1 < bytes.size(); i += 2) {
        // The casts to unsigned keep a low byte of 0x80 or more from being sign-extended over the
        // high byte: 34 12 becomes 0x1234, and FF 00 becomes 255 and not -1.
        samples.push_back(
            static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return samples;
}

TEST_F(AudioDriverHostRecordTest, At48kHz16BitTheSamplesAreBitExactAfterTheFirstRamp) {
    startWriter("write:9");
    const std::string wav = dir_ + "/exact.wav";
    ASSERT_EQ(record("48k16", 5, wav), 0);
    // 44 bytes is the length of the plain WAV header; the raw source has none.
    const std::vector<std::int16_t> recorded = readSamples(wav, 44);
    const std::vector<std::int16_t> source = readSamples(source_, 0);
    const std::size_t frames = recorded.size() / 2;
    const std::size_t sourceFrames = source.size() / 2;
    // Compares one frame in both channels. The source index wraps, so a run that gets past the end
    // of the source does not read outside it.
    auto same = [&](std::size_t r, std::size_t s) {
        return recorded[2 * r] == source[2 * (s % sourceFrames)] &&
               recorded[2 * r + 1] == source[2 * (s % sourceFrames) + 1];
    };
    std::size_t start = 0;
    while (start < frames && recorded[2 * start] == 0 && recorded[2 * start + 1] == 0) {
        ++start;
    }
    // The ramp lasts 64 frames, and faded samples cannot equal the source, so the comparison
    // begins one frame after it.
    start += 65;  // past the fade-in
    // Runs of samples equal to the source's. A loaded machine may hold the
    // writer or the host back, which ends a run (a gap, or skipped packets);
    // in all, at least a second of the recording must be bit-exact.
    std::size_t exact = 0;
    while (start + 32 < frames) {
        // sourceFrames is no valid offset and stands for "not found"; the search stops as soon as
        // it is replaced.
        std::size_t offset = sourceFrames;
        for (std::size_t o = 0; o < sourceFrames && offset == sourceFrames; ++o) {
            bool all = true;
            // A window of 32 matching frames in both channels is enough to fix the position in the
            // source; the inner loop gives up at the first difference.
            for (std::size_t j = 0; j < 32 && all; ++j) {
                all = same(start + j, o + j);
            }
            if (all) {
                offset = o;
            }
        }
        if (offset == sourceFrames) {
            // No position fits, as inside a gap or a fade, so the search moves on by the length of
            // one ramp and tries again.
            start += 64;
            continue;
        }
        std::size_t run = 0;
        // Counts from the window's first frame, so each run found is at least 32 frames long and
        // goes on to the first difference.
        while (start + run < frames && same(start + run, offset + run)) {
            ++run;
        }
        exact += run;
        // Jumps over the frame that broke the run and a ramp of 64 frames that may follow it.
        start += run + 65;
    }
    EXPECT_GE(exact, 48000u) << "less than a second of bit-exact audio";
}

TEST_F(AudioDriverHostRecordTest, SilenceWhileTheSectionIsGoneAndAudioAfterItReturns) {
    // Writer: 1.5 s audio, generation change, 1.5 s audio, 2 s closed, then
    // audio again. The recording starts some time after the writer and may
    // skip packets its process was too late for, so the phases are found in
    // the recording rather than expected at fixed times: 50 ms blocks are
    // audio (the sine's level) or silence, and a run of at least 1 s of
    // silence must have at least 1 s of audio before and after it.
    startWriter("write:1.5,reset,write:1.5,close:2,write:4");
    const std::string wav = dir_ + "/gone.wav";
    // The schedule runs for 9 seconds with the section closed from 3 to 5. A recording that begins
    // up to 2 seconds late still holds a second of audio before the silence.
    ASSERT_EQ(record("48k16", 8, wav), 0);
    const std::vector<std::int16_t> samples = readSamples(wav, 44);
    // 50 ms at 48 kHz. Each block has twice as many samples because the channels are interleaved,
    // and an incomplete block at the end is left out.
    constexpr std::size_t kBlockFrames = 2400;
    enum class Kind { Audio, Silence, Other };
    std::vector<Kind> blocks;
    for (std::size_t at = 0; at + 2 * kBlockFrames <= samples.size(); at += 2 * kBlockFrames) {
        double sum = 0;
        for (std::size_t i = at; i < at + 2 * kBlockFrames; ++i) {
            sum += static_cast<double>(samples[i]) * samples[i];
        }
        const double rms = std::sqrt(sum / (2 * kBlockFrames)) / 32768.0;
        // A block that is half audio and half silence has an RMS of about 0.25, fits neither level
        // and becomes Other. Such edge blocks end a run of silence but do not fail the test by
        // themselves.
        blocks.push_back(std::abs(rms - 0.3535) < 0.03 ? Kind::Audio
                         : rms < 0.001                 ? Kind::Silence
                                                       : Kind::Other);
    }
    constexpr int kSecond = 48000 / kBlockFrames;
    std::size_t bestBegin = 0;
    std::size_t bestLength = 0;
    // Finds the longest run of silent blocks. A shorter pause, such as one around the generation
    // change, is passed over in its favour; of two equally long runs the first is kept.
    for (std::size_t i = 0; i < blocks.size();) {
        std::size_t j = i;
        while (j < blocks.size() && blocks[j] == Kind::Silence) {
            ++j;
        }
        if (j - i > bestLength) {
            bestBegin = i;
            bestLength = j - i;
        }
        // Block j is either not silent or past the end, so it can be skipped. Where block i is not
        // silent, j equals i and the loop moves on by one.
        i = j + 1;
    }
    auto audioBlocks = [&](std::size_t from, std::size_t to) {
        // Counts audio blocks anywhere in the range and not in one piece, so a short dropout on a
        // loaded machine does not fail the test.
        return std::count(blocks.begin() + static_cast<std::ptrdiff_t>(from),
                          blocks.begin() + static_cast<std::ptrdiff_t>(to), Kind::Audio);
    };
    // One character per block for the failure message: a full 8-second recording gives 160, which
    // shows the order of the phases at a glance.
    std::string pattern;
    for (Kind k : blocks) {
        pattern += k == Kind::Audio ? 'a' : k == Kind::Silence ? '.' : '?';
    }
    EXPECT_GE(bestLength, static_cast<std::size_t>(kSecond)) << pattern;
    EXPECT_GE(audioBlocks(0, bestBegin), kSecond) << pattern;
    EXPECT_GE(audioBlocks(bestBegin + bestLength, blocks.size()), kSecond) << pattern;
}

// The microphone library itself in one process, the host in another: every
// format the host records carries the library's sine.
class AudioDriverHostRecordMicTest : public AudioDriverHostRecordTest,
                                     public ::testing::WithParamInterface<FormatCase> {};

TEST_P(AudioDriverHostRecordMicTest, EndToEndWithTheMicrophoneLibrary) {
    const FormatCase& c = GetParam();
    // The paths are relative, so the test has to run in the folder with the built programs.
    // Missing files count as a failure and not as a skipped test.
    if (access("./audiodriver_mic_player", X_OK) != 0 || access("./libMorvaneMic.so", R_OK) != 0) {
        GTEST_FAIL() << "the microphone library is not part of this build";
    }
    // SDL's dummy driver lets the player run on a machine without sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string log = dir_ + "/player.log";
    // The player is forked here to redirect its output. It is not stored in writer_, so this test
    // has to wait for it itself.
    const pid_t player = fork();
    if (player == 0) {
        // The child leaves through _exit, so it never returns into the test framework it was
        // copied from. The codes 126 and 127 tell a failed redirection from a failed start, and
        // the parent sees them when it waits.
        if (std::freopen(log.c_str(), "w", stdout) == nullptr) {
            _exit(126);
        }
        execl("./audiodriver_mic_player", "./audiodriver_mic_player", source_.c_str(), "7",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 3000 && !platform::SharedSection::exists(vmic::kMicSectionName); ++i) {
        usleep(10000);
    }
    ASSERT_TRUE(platform::SharedSection::exists(vmic::kMicSectionName));
    const std::string wav = dir_ + "/mic.wav";
    EXPECT_EQ(record(c.name, 5, wav), 0);
    // The wait also makes sure that the player has written all of its log before it is read below.
    EXPECT_EQ(waitProgram(player, 30), 0);
    const std::string probe = commandOutput(
        "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels "
        "-of default=nw=1 " +
        wav);
    EXPECT_NE(probe.find(std::string("codec_name=") + c.codec), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=" + std::to_string(c.sampleRate)), std::string::npos)
        << probe;
    // Measures from 1 to 4.5 seconds. The tolerances are wider than in the test with the section
    // writer, because here the audio passes through the library as well.
    const std::string stat = commandOutput("sox " + wav + " -n trim 1 3.5 stat");
    EXPECT_NEAR(soxStat(stat, "RMS     amplitude"), 0.3535, 0.03) << stat;
    EXPECT_NEAR(soxStat(stat, "Maximum amplitude"), 0.5, 0.02) << stat;
    const std::string left = commandOutput("sox " + wav + " -n remix 1 trim 1 3.5 stat");
    EXPECT_NEAR(soxStat(left, "Rough   frequency"), 1000, 15) << left;
    // The library saw the driver's statistics written back into the section.
    const std::string reported = commandOutput("cat " + log);
    EXPECT_NE(reported.find("driver stats: fresh=1 captureStarts=1"), std::string::npos)
        << reported;
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioDriverHostRecordMicTest,
                         ::testing::Values(FormatCase{"48k16", 48000, "pcm_s16le"},
                                           FormatCase{"44k16", 44100, "pcm_s16le"},
                                           FormatCase{"96k24", 96000, "pcm_s24le"},
                                           FormatCase{"48kf", 48000, "pcm_f32le"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioDriverHostRecordTest, HostListsEndpointsSubdevicesAndFormatsAndLeavesNoPool) {
    const std::string out = commandOutput("./morvane_audio_host list");
    // The formats are one string together with their heading, so their order is checked too and no
    // other line may stand between them.
    for (const char* expected :
         {"TopologySpeaker (topology)", "WaveSpeaker (WaveRT)", "TopologyMicArray1 (topology)",
          "WaveMicArray1 (WaveRT)", "WaveSpeaker pin 1 -> TopologySpeaker pin 0",
          "TopologyMicArray1 pin 1 -> WaveMicArray1 pin 0",
          "formats WaveMicArray1 pin 1:\n"
          "  44100 Hz 16-bit PCM stereo\n  48000 Hz 16-bit PCM stereo\n"
          "  48000 Hz 32-bit PCM stereo\n  96000 Hz 24-bit PCM stereo\n"
          "  192000 Hz 24-bit PCM stereo\n  48000 Hz 32-bit float stereo\n",
          "pool blocks left after unload: 0"}) {
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    }
    const std::string render =
        commandOutput("./morvane_audio_host render --format 44k16 --seconds 0.3");
    EXPECT_NE(render.find("pool blocks left after unload: 0"), std::string::npos) << render;
    // A run that rendered nothing would also leave no pool blocks behind, so the pool check only
    // counts if packets went through.
    EXPECT_EQ(render.find("rendered 0 packets"), std::string::npos) << render;
}

// The host records the device and its endpoints in the device database and
// shows their names; a rename by the microphone library is what it shows
// next time, and a later start keeps it.
TEST_F(AudioDriverHostRecordTest, EndpointNamesComeFromTheDeviceDatabase) {
    // This run has to come first: it records the device and its endpoints, and shows the names
    // they have before any rename.
    const std::string first = commandOutput("./morvane_audio_host list");
    for (const char* expected : {"device name: Teskar Audio Driver\n", "  WaveSpeaker: Speakers\n",
                                 "  WaveMicArray1: Microphone Array\n"}) {
        EXPECT_NE(first.find(expected), std::string::npos) << expected << "\n" << first;
    }

    std::string renamed = "Studio Mic";
    void* mic = dlopen("./libMorvaneMic.so", RTLD_NOW | RTLD_LOCAL);
    if (mic != nullptr) {
        // The function is looked up by name at run time, so the test also builds and runs where
        // the library is absent.
        auto setName =
            reinterpret_cast<MorvaneMicSetDeviceNameFn>(dlsym(mic, "setTeskarmicDeviceName"));
        ASSERT_NE(setName, nullptr);
        EXPECT_EQ(setName(L"Studio Mic"), 0);
        dlclose(mic);
    } else {
        // Without the library in this build, rename the way it does.
        const platform::RegistryStore store = platform::RegistryStore::fromEnvironment();
        // The store is opened from the environment, which points to the same folder the host
        // process inherits. The device's own record is the first of the three keys.
        const std::string node = std::string(vmic::devicedb::kEnumRootKey) + "\\MEDIA\\0000";
        // The device and both endpoints each keep a name of their own, so all three have to be
        // written for the second listing to show the new name everywhere.
        for (const std::string& key : {node,
                                       std::string(vmic::devicedb::kCaptureEndpointsKey) +
                                           "\\{0.0.1.00000000}.{WaveMicArray1}",
                                       std::string(vmic::devicedb::kRenderEndpointsKey) +
                                           "\\{0.0.0.00000000}.{WaveSpeaker}"}) {
            ASSERT_EQ(store.setValue(platform::RegistryHive::LocalMachine,
                                     platform::RegistryView::Default, key, "FriendlyName",
                                     platform::RegistryValue::string(renamed)),
                      0u);
        }
    }
    // This is a new process that was told nothing of the rename, so it can only have the name from
    // the store. It also records the device at its start, which must not bring the old names back.
    const std::string second = commandOutput("./morvane_audio_host list");
    for (const std::string& expected :
         {"device name: " + renamed + "\n", "  WaveSpeaker: " + renamed + "\n",
          "  WaveMicArray1: " + renamed + "\n"}) {
        EXPECT_NE(second.find(expected), std::string::npos) << expected << "\n" << second;
    }
}

}  // namespace
