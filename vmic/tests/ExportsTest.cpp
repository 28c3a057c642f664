/*
 * Loads the library with dlopen and calls it through pointers from dlsym, checking result codes,
 * last errors, the shared section header and what remains after an unload. The fixture prepares
 * the environment, a test then calls open(), and the pointers it fetches are valid only until
 * close(). Engine state belongs to the loaded library, so calls within a test build on one another
 * and a reload begins anew. The last test runs the library in a forked child, because it is about
 * ending the process itself.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/shm/SharedSection.h"
#include "vmic/AudioSectionFormat.h"
#include "vmic/MorvaneMicApi.h"
#include "vmic/tests/support/SectionReader.h"
#include "vmic/tests/support/TestEnv.h"

// The real library, loaded the way the desktop program loads it.
namespace {

using vmic::test::waitFor;

// Counts the entries of /proc/self/task, where Linux keeps one directory per thread, the caller
// included. Returns 0 if the directory cannot be opened.
int threadCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            // Skips the "." and ".." entries, which are not threads.
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(dir);
    }
    return count;
}

// Holds the handle without closing it; the fixture's close() does that.
struct Library {
    void* handle = nullptr;
    template <typename Fn>
    Fn get(const char* name) const {
        // The compiler cannot check this cast, so the Fn passed in must match the signature of the
        // named export. An unknown name gives null.
        return reinterpret_cast<Fn>(dlsym(handle, name));
    }
};

class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment is set before open(), so the library finds it in place from its first
        // instruction on.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("OZRA_AUDIO_BACKEND");
        vmic::test::useUniqueIpcNamespace("exports");
        registry = vmic::test::makeTempFolder("exports-registry");
        setenv("OZRA_REGISTRY_DIR", registry.c_str(), 1);
    }
    void TearDown() override {
        // The library is unloaded before the registry folder it was pointed at is deleted.
        close();
        std::system(("rm -rf '" + registry + "'").c_str());
    }

    void open() {
        // RTLD_NOW resolves functions during the load, so an undefined symbol fails here and not
        // in the middle of a test. RTLD_LOCAL keeps the library's symbols out of the global scope,
        // which leaves dlsym on the handle as the way in.
        lib.handle = dlopen((vmic::test::binFolder() + "/" + kMorvaneMicLibraryName).c_str(),
                            RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib.handle, nullptr) << dlerror();
        lastError = lib.get<MorvaneMicGetLastErrorFn>("morvaneMicGetLastError");
        ASSERT_NE(lastError, nullptr);
    }
    void close() {
        // Makes a second call harmless: a test may unload the library itself and TearDown calls
        // this again.
        if (lib.handle != nullptr) {
            dlclose(lib.handle);
            lib.handle = nullptr;
        }
    }

    std::string registry;
    Library lib;
    // Points into the loaded library, so it is stale after close() and fetched again by open().
    MorvaneMicGetLastErrorFn lastError = nullptr;
};

TEST_F(ExportsTest, ExactlyTheTwentyOneExportsAreVisible) {
    open();
    for (const char* name : kMorvaneMicExportNames) {
        EXPECT_NE(dlsym(lib.handle, name), nullptr) << name;
    }
    // Internals stay hidden (vmic::softClip(float), platform::mapIpcName).
    EXPECT_EQ(dlsym(lib.handle, "_ZN4vmic8softClipEf"), nullptr);
    EXPECT_EQ(
        dlsym(lib.handle, "_ZN8platform10mapIpcNameESt17basic_string_viewIcSt11char_traitsIcEE"),
        nullptr);
}

TEST_F(ExportsTest, ResultCodesAndLastErrors) {
    open();
    auto volume = lib.get<MorvaneMicChangeMicVolumeFn>("changeMicVolume");
    auto play = lib.get<MorvaneMicPlayPcmFn>("playPcmToMorvaneMic");
    auto playSystem = lib.get<MorvaneMicPlaySystemAudioFn>("playSystemAudioToMorvaneMic");
    auto monitor = lib.get<MorvaneMicSetMonitorEnabledFn>("setTeskarmicMonitorEnabled");
    auto queueState = lib.get<MorvaneMicGetPcmQueueStateFn>("morvaneMicGetPcmQueueState");
    auto buffered = lib.get<MorvaneMicGetBufferedMsFn>("morvaneMicGetBufferedMs");
    auto micIndex = lib.get<MorvaneMicSetRealMicIndexFn>("setRealMicIndex");
    auto getName = lib.get<MorvaneMicGetDeviceNameFn>("getTeskarmicDeviceName");
    auto setName = lib.get<MorvaneMicSetDeviceNameFn>("setTeskarmicDeviceName");
    auto startPcm = lib.get<MorvaneMicStartPcmPlayingFn>("startPcmPlaying");
    auto startMic = lib.get<MorvaneMicStartMicFn>("startMorvaneMic");
    auto material = lib.get<MorvaneMicSetVideoMaterialFn>("setVideoMaterial");
    auto flush = lib.get<MorvaneMicFlushPcmFn>("morvaneMicFlushPcm");

    // Four stereo frames of silence. A frame takes 4 bytes, so 3 bytes hold none and are refused,
    // while 7 bytes count as one frame and are accepted.
    const std::int16_t pcm[8] = {};
    MicPcmQueueState state{};
    wchar_t name[16] = L"unchanged";
    struct Case {
        const char* what;
        std::function<int()> call;
        int result;
        // Checked apart from the result, because the two can disagree: switching the mic on
        // succeeds with 0 although the material failed, which leaves 0x80070002, the HRESULT for
        // file not found.
        int error;
    };
    // The order matters, since the cases share one engine. The "not playing" answers need the
    // queue still off, the -7 for the material needs the mic on, and -11 needs the queue on with
    // no driver reading.
    const Case cases[] = {
        {"volume", [&] { return volume(-5); }, 0, 0},
        {"pcm null", [&] { return play(nullptr, 8); }, -2, MicHrInvalidArg},
        {"pcm 3 bytes", [&] { return play(pcm, 3); }, -2, MicHrInvalidArg},
        {"pcm 7 bytes", [&] { return play(pcm, 7); }, 0, 0},
        {"system absurd size", [&] { return playSystem(pcm, -1); }, -2, MicHrInvalidArg},
        {"monitor while closed", [&] { return monitor(1); }, -3, 0},
        {"state size 40", [&] { return queueState(&state, 40); }, -2, MicHrInvalidArg},
        {"state not playing", [&] { return queueState(&state, 48); }, -3, MicHrNotReady},
        {"buffered not playing", [&] { return buffered(); }, -3, MicHrNotReady},
        {"mic index 5", [&] { return micIndex(5); }, -5, MicHrNotFound},
        {"name null", [&] { return getName(nullptr, 10); }, -2, MicHrInvalidArg},
        {"name capacity 0", [&] { return getName(name, 0); }, -2, MicHrInvalidArg},
        {"name no device", [&] { return getName(name, 16); }, -5, MicHrNotFound},
        {"rename empty", [&] { return setName(L""); }, -2, MicHrInvalidArg},
        {"rename no device", [&] { return setName(L"Studio"); }, -5, MicHrNotFound},
        {"material stored", [&] { return material(L"/nonexistent/clip.mp4"); }, 0, 0},
        {"mic on, material fails", [&] { return startMic(1); }, 0, static_cast<int>(0x80070002u)},
        {"material while running", [&] { return material(L"/nonexistent/other.mp4"); }, -7,
         static_cast<int>(0x80070002u)},
        {"material cleared", [&] { return material(nullptr); }, 0, 0},
        {"pcm on", [&] { return startPcm(1); }, 0, 0},
        // The read never waits: while a mixer tick holds the engine it says
        // busy (-10), so ask again (bounded) for the answer of interest.
        {"buffered without driver",
         [&] {
             // Starting at the busy code lets the loop make its first call. With 1000 tries and a
             // pause of 1 ms it gives up after about a second, and a lasting -10 then fails the
             // case.
             int result = -10;
             for (int i = 0; i < 1000 && result == -10; ++i) {
                 result = buffered();
                 if (result == -10) {
                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                 }
             }
             return result;
         },
         -11, MicHrNotReady},
        {"flush", [&] { return flush(); }, 0, 0},
        {"pcm off", [&] { return startPcm(0); }, 0, 0},
        {"mic off", [&] { return startMic(0); }, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.what;
        // Must follow the call directly and on the same thread. Successful cases placed after
        // failing ones expect 0, which shows that success clears the earlier error.
        EXPECT_EQ(lastError(), c.error) << c.what;
    }
    EXPECT_STREQ(name, L"");  // emptied before the lookup failed
}

TEST_F(ExportsTest, BadCallsLeaveTheSectionConsistent) {
    open();
    auto startPcm = lib.get<MorvaneMicStartPcmPlayingFn>("startPcmPlaying");
    auto startMic = lib.get<MorvaneMicStartMicFn>("startMorvaneMic");
    auto play = lib.get<MorvaneMicPlayPcmFn>("playPcmToMorvaneMic");
    auto playSystem = lib.get<MorvaneMicPlaySystemAudioFn>("playSystemAudioToMorvaneMic");
    auto flush = lib.get<MorvaneMicFlushPcmFn>("morvaneMicFlushPcm");
    auto mode = lib.get<MorvaneMicSetWorkingModeFn>("setTeskarmicWorkingMode");
    auto volume = lib.get<MorvaneMicChangePcmVolumeFn>("changePcmVolume");
    ASSERT_EQ(startMic(0), 0);  // off while off
    ASSERT_EQ(startPcm(0), 0);
    ASSERT_EQ(flush(), 0);  // flush with nothing on
    ASSERT_EQ(startPcm(1), 0);
    // Opened after the queue is switched on, when the section is there to be mapped.
    vmic::test::SectionReader reader;
    ASSERT_TRUE(reader.open());
    std::vector<std::int16_t> pcm(4801, 3000);
    std::vector<std::uint8_t> taken;
    for (int round = 0; round < 40; ++round) {
        // 4 * 480 + 3 is 1923 bytes, of which 1920 are used. Results are ignored in this loop, as
        // the header is what has to stay valid.
        play(pcm.data(), 4 * 480 + 3);  // odd sizes are rounded down to whole frames
        play(pcm.data(), -4);
        play(nullptr, 1920);
        playSystem(pcm.data(), 2);
        mode(round % 3 == 0 ? 7 : 0);  // any non-zero value is direct
        // Runs from -500 up to 943, so the volume is given values far out at both ends.
        volume(round * 37 - 500);
        if (round % 10 == 0) {
            flush();
        }
        // Reading in just one round out of four lets the ring fill up in between as well as drain.
        if (round % 4 == 0) {
            reader.take(taken);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        vmic::SharedAudioHeader* h = reader.header();
        // The mixer thread changes these fields during the checks, so they are loaded atomically.
        const std::uint32_t filled = std::atomic_ref<std::uint32_t>(h->filledBytes).load();
        // A full ring may hold exactly ringSize bytes, but the write offset has to wrap to 0
        // before it gets there, hence the strict comparison below. Multiples of 4 mean whole
        // stereo frames.
        ASSERT_LE(filled, h->ringSize);
        ASSERT_EQ(filled % 4, 0u);
        ASSERT_LT(std::atomic_ref<std::uint32_t>(h->writeOffset).load(), h->ringSize);
        ASSERT_EQ(std::atomic_ref<std::uint32_t>(h->writeOffset).load() % 4, 0u);
        // The mode was set with 7 as well as 0, so this shows that non-zero input is reduced to 1
        // before it is published.
        ASSERT_LE(std::atomic_ref<std::uint32_t>(h->directMode).load(), 1u);
    }
    EXPECT_EQ(taken.size() % 4, 0u);
    ASSERT_EQ(startPcm(0), 0);
}

TEST_F(ExportsTest, LastErrorIsPerThread) {
    open();
    auto play = lib.get<MorvaneMicPlayPcmFn>("playPcmToMorvaneMic");
    auto volume = lib.get<MorvaneMicChangeMicVolumeFn>("changeMicVolume");
    ASSERT_EQ(play(nullptr, 0), -2);
    // Starts at a value that the check below would reject, so a thread that failed to store its
    // result is noticed.
    int other = -1;
    std::thread([&] {
        // This success sets the error of the second thread to 0 and must leave the failure
        // recorded for the main thread alone.
        volume(50);
        other = lastError();
    }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(lastError(), MicHrInvalidArg);
}

TEST_F(ExportsTest, SectionThatCannotBeCreatedGivesMinusSix) {
    // A foreign, too small object under the section's name.
    auto squatter = platform::SharedSection::createOrOpen(vmic::kMicSectionName, 4096);
    // The squatter stays open until the end of the test, so its 4096 bytes still occupy the name
    // when the library tries to create its section.
    ASSERT_NE(squatter.section, nullptr);
    open();
    auto startPcm = lib.get<MorvaneMicStartPcmPlayingFn>("startPcmPlaying");
    auto queueState = lib.get<MorvaneMicGetPcmQueueStateFn>("morvaneMicGetPcmQueueState");
    EXPECT_EQ(startPcm(1), -6);
    EXPECT_EQ(lastError(), MicHrInvalidArg);
    MicPcmQueueState state{};
    // A failed start must not leave the queue half on, so the state query still answers "not
    // playing".
    EXPECT_EQ(queueState(&state, 48), -3);  // nothing was switched on
}

TEST_F(ExportsTest, UnloadLeavesNoThreadAndClosesTheSections) {
    // A runtime that starts a helper thread of its own with the first thread
    // (the thread sanitizer does) has it running before the count is taken.
    std::thread([] {}).join();
    // Taken before the library is loaded, as the baseline that the count has to return to after
    // the unload.
    const int before = threadCount();
    open();
    auto startPcm = lib.get<MorvaneMicStartPcmPlayingFn>("startPcmPlaying");
    auto startSpeaker = lib.get<MorvaneMicStartSpeakerFn>("startMorvaneSpeaker");
    auto monitor = lib.get<MorvaneMicSetMonitorEnabledFn>("setTeskarmicMonitorEnabled");
    auto play = lib.get<MorvaneMicPlayPcmFn>("playPcmToMorvaneMic");
    ASSERT_EQ(startPcm(1), 0);
    ASSERT_EQ(startSpeaker(1), 0);
    ASSERT_EQ(monitor(1), 0);
    std::vector<std::int16_t> pcm(960, 1000);
    ASSERT_EQ(play(pcm.data(), 1920), 0);
    EXPECT_GT(threadCount(), before);  // the mixer and the monitor run
    EXPECT_TRUE(platform::SharedSection::exists(vmic::kMicSectionName));
    EXPECT_TRUE(platform::SharedSection::exists(vmic::kSpeakerSectionName));

    close();  // only the PCM queue and the speaker were on
    // dlclose may return while engine threads are still finishing, so the count is polled. The
    // sections are checked only after that.
    EXPECT_TRUE(waitFor([&] { return threadCount() == before; }, std::chrono::seconds(30)))
        << threadCount();
    EXPECT_FALSE(platform::SharedSection::exists(vmic::kMicSectionName));
    EXPECT_FALSE(platform::SharedSection::exists(vmic::kSpeakerSectionName));

    // Loading again starts from a fresh engine.
    open();
    // Looked up again because the pointers from the first load ended with it.
    auto queueState = lib.get<MorvaneMicGetPcmQueueStateFn>("morvaneMicGetPcmQueueState");
    MicPcmQueueState state{};
    EXPECT_EQ(queueState(&state, 48), -3);
    close();
    // The engine's threads end after the unload returns; wait for them too.
    EXPECT_TRUE(waitFor([&] { return threadCount() == before; }, std::chrono::seconds(30)))
        << threadCount();
}

TEST_F(ExportsTest, ProcessEndWhileRunningExitsCleanly) {
    const pid_t child = fork();
    if (child == 0) {
        open();
        auto startPcm = lib.get<MorvaneMicStartPcmPlayingFn>("startPcmPlaying");
        auto play = lib.get<MorvaneMicPlayPcmFn>("playPcmToMorvaneMic");
        if (startPcm(1) != 0) {
            // Leaves without exit handlers, and the code 3 tells a failed start apart from a
            // failed shutdown.
            _exit(3);
        }
        // A caller thread still pushing while the process ends.
        std::thread([play] {
            std::vector<std::int16_t> pcm(960, 100);
            for (;;) {
                play(pcm.data(), 1920);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }).detach();
        // Gives the pushing thread time to get going, so that the exit meets calls in progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Runs static destructors and exit handlers while the mixer and the pushing thread are
        // still active, which is the situation under test.
        std::exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    // WNOHANG turns the wait into a poll, so a child that hangs during exit fails the test after
    // ten seconds instead of blocking it.
    const bool ended = waitFor([&] { return waitpid(child, &status, WNOHANG) == child; },
                               std::chrono::seconds(10));
    if (!ended) {
        // A hung child is killed and reaped before the assertion ends the test, so no process is
        // left behind.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended);
    // False if a signal ended the child, so a crash during shutdown is told apart from a bad exit
    // code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
