// The camera across real processes: the writer program drives
// libMorvane.so as the desktop program does, the capture client opens the
// camera as a video-call program does, and the registration tool registers
// the library. A 32-bit capture client reads the 64-bit writer's frames
// through the library's 32-bit twin (bin32/).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dl/DynamicLibrary.h"
#include "platform/registry/RegistryStore.h"
#include "platform/shm/SharedSection.h"
#include "tests/machine/MachineProperties.h"
#include "vcam/tests/TestSupport.h"

namespace {

using namespace vcamtest;
using platform::RegistryHive;
using platform::RegistryStore;
using platform::RegistryView;

constexpr int kWidth = 160;
constexpr int kHeight = 128;
constexpr const char* kClassKey = "CLSID\\{F0EC7409-FF00-45C4-ABBF-ADB13FEE53C4}";
constexpr const char* kInstanceKey =
    "CLSID\\{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\Instance\\"
    "{F0EC7409-FF00-45C4-ABBF-ADB13FEE53C4}";

class CameraProcessTest : public IsolatedTest {
protected:
    void SetUp() override {
        IsolatedTest::SetUp();
        ASSERT_EQ(runProgram({tool("regsvr32"), "/s", library()}), 0);
    }
    static std::string tool(const std::string& name) { return binFolder() + "/" + name; }
    static std::string library() { return binFolder() + "/libMorvane.so"; }
    static std::string twinTool(const std::string& name) {
        return binFolder() + "/../bin32/" + name;
    }

    std::vector<std::string> capture(const std::vector<std::string>& extra,
                                     bool client32 = false) const {
        std::vector<std::string> args{client32 ? twinTool("vcam_capture") : tool("vcam_capture")};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    std::vector<std::string> writer(const std::vector<std::string>& extra) const {
        std::vector<std::string> args{tool("vcam_test_writer")};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // The samples of a raw capture file.
    static std::vector<std::vector<std::uint8_t>> samples(const std::string& rawPath,
                                                          std::size_t sampleBytes) {
        const std::vector<std::uint8_t> bytes = readFile(rawPath);
        std::vector<std::vector<std::uint8_t>> out;
        for (std::size_t at = 0; at + sampleBytes <= bytes.size(); at += sampleBytes) {
            out.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + sampleBytes));
        }
        return out;
    }
    static std::string listDevices() {
        ChildProcess list({tool("vcam_capture"), "--list"});
        std::string all;
        std::string line;
        while (list.readLine(&line, 10000)) {
            all += line + "\n";
        }
        list.wait(10000);
        return all;
    }
};

// 300 frames at 30 fps from one process reach a client in another, in
// order, none torn, up to the last one; NV12 in and out, YUY2 in and out,
// and NV12 to a 32-bit client. The client samples at twice the frame rate
// and normally sees every frame; a loaded machine may hold it back for a
// while, so only half of them are required.
struct FlowCase {
    const char* name;
    bool yuy2Input;
    int mediaType;  // 0: NV12 VIH, 3: YUY2 VIH2 (with the default order)
    bool yuy2Output;
    bool client32 = false;  // the 32-bit client, through the registered twin
};

void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}

class PublishedFrames : public CameraProcessTest, public ::testing::WithParamInterface<FlowCase> {
protected:
    void SetUp() override { CameraProcessTest::SetUp(); }
    void TearDown() override { CameraProcessTest::TearDown(); }
};

TEST_P(PublishedFrames, ArriveInOrderAndWhole) {
    const FlowCase& c = GetParam();
    const std::string raw = path(std::string(c.name) + ".raw");
    if (c.client32 && !testmachine::kernelRuns32BitPrograms()) {
        GTEST_SKIP() << testmachine::kNo32BitPrograms;
    }
    if (c.client32) {
        ASSERT_EQ(runProgram({twinTool("regsvr32"), "/s", twinTool("libMorvane.so")}), 0);
    }
    // The client samples at 60 fps so that every 30 fps frame can be seen.
    ChildProcess client(
        capture({"--media-type", std::to_string(c.mediaType), "--size",
                 std::to_string(kWidth) + "x" + std::to_string(kHeight), "--interval", "166666",
                 "--count", "780", "--raw", raw, "--timeout-ms", "40000"},
                c.client32));
    ASSERT_FALSE(client.waitForLine("connected", 20000).empty());
    std::vector<std::string> args = {
        "publish", std::to_string(kWidth), std::to_string(kHeight), "300", "30", "--hold"};
    if (c.yuy2Input) {
        args.push_back("--yuy2");
    }
    ChildProcess publisher(writer(args), true);
    const std::string result = publisher.waitForLine("result", 30000);
    ASSERT_EQ(result.rfind("result 0 ", 0), 0u) << result;
    EXPECT_EQ(client.wait(40000), 0);
    publisher.closeStdin();
    publisher.wait(10000);

    const std::size_t pixels = static_cast<std::size_t>(kWidth) * kHeight;
    const std::size_t sampleBytes = c.yuy2Output ? pixels * 2 : pixels * 3 / 2;
    std::set<int> distinct;
    int last = -1;
    int torn = 0;
    int backwards = 0;
    for (const auto& sample : samples(raw, sampleBytes)) {
        const DecodedFrame frame = decodeIndexFrame(sample.data(), kWidth, kHeight, c.yuy2Output);
        if (frame.vacant) {
            continue;
        }
        if (!frame.consistent) {
            ++torn;
            continue;
        }
        backwards += frame.index < last ? 1 : 0;
        last = frame.index;
        distinct.insert(frame.index);
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(last, 299);
    EXPECT_GE(distinct.size(), 150u);
}

INSTANTIATE_TEST_SUITE_P(Formats, PublishedFrames,
                         ::testing::Values(FlowCase{"nv12", false, 0, false},
                                           FlowCase{"yuy2", true, 3, true},
                                           FlowCase{"nv12_32bit_client", false, 0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The writer is killed while a client reads: from the first sample that
// shows the placeholder on, every sample shows it; later a fresh section
// with only the remembered path shows the placeholder too. The client goes
// on for 50 samples after the one that triggers the kill, so that it still
// reads after the kill however late this process sees that sample.
TEST_F(CameraProcessTest, PlaceholderAfterWriterDiesAndInFreshSection) {
    const std::string bmp = path("red.bmp");
    writeFile(bmp, makeBmp(64, 32, 24, 0, 0, 255));
    ChildProcess publisher(writer({"publish", std::to_string(kWidth), std::to_string(kHeight), "0",
                                   "30", "--vacant", bmp}),
                           true);
    ASSERT_EQ(publisher.waitForLine("first", 20000), "first 0");
    const std::string raw = path("kill.raw");
    constexpr int kSamples = 60;
    constexpr int kKillAfter = 9;
    ChildProcess client(
        capture({"--size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--count",
                 std::to_string(kSamples), "--raw", raw, "--print-samples"}));
    std::string line;
    bool killed = false;
    while (client.readLine(&line, 20000)) {
        if (line.rfind("sample " + std::to_string(kKillAfter) + " ", 0) == 0) {
            publisher.kill9();
            killed = true;
        }
    }
    ASSERT_TRUE(killed);
    EXPECT_EQ(client.wait(30000), 0);
    const std::size_t sampleBytes = static_cast<std::size_t>(kWidth) * kHeight * 3 / 2;
    const auto all = samples(raw, sampleBytes);
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kSamples));
    auto isRed = [&](const std::vector<std::uint8_t>& s) {
        const std::size_t center = static_cast<std::size_t>(kHeight / 2) * kWidth + kWidth / 2;
        const std::size_t chroma = static_cast<std::size_t>(kWidth) * kHeight +
                                   static_cast<std::size_t>(kHeight / 4) * kWidth + kWidth / 2;
        return std::abs(s[center] - 82) <= 4 && s[chroma + 1] > 200;
    };
    // Before the kill: the writer's frames.
    EXPECT_FALSE(isRed(all[5]));
    EXPECT_FALSE(decodeIndexFrame(all[5].data(), kWidth, kHeight, false).vacant);
    // After it: the placeholder, and nothing else once it showed.
    std::size_t firstRed = all.size();
    for (std::size_t i = kKillAfter + 1; i < all.size() && firstRed == all.size(); ++i) {
        firstRed = isRed(all[i]) ? i : firstRed;
    }
    ASSERT_LT(firstRed, all.size()) << "the placeholder never showed after the kill";
    for (std::size_t i = firstRed; i < all.size(); ++i) {
        EXPECT_TRUE(isRed(all[i])) << "sample " << i;
    }

    // Every process is gone: the next client creates the section afresh and
    // finds the placeholder through the remembered path.
    const std::string freshRaw = path("fresh.raw");
    EXPECT_EQ(runProgram(capture({"--size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                  "--count", "3", "--raw", freshRaw})),
              0);
    const auto fresh = samples(freshRaw, sampleBytes);
    ASSERT_EQ(fresh.size(), 3u);
    EXPECT_TRUE(isRed(fresh[0]));
}

TEST_F(CameraProcessTest, RegistrationRenameAndRemoval) {
    const RegistryStore store = RegistryStore::fromEnvironment();
    struct Key {
        std::string key;
        const char* name;
        std::string data;
    } keys[] = {
        {kClassKey, "", "Morvane"},
        {std::string(kClassKey) + "\\InprocServer32", "",
         std::filesystem::canonical(library()).string()},
        {std::string(kClassKey) + "\\InprocServer32", "ThreadingModel", "Both"},
        {kInstanceKey, "", "Morvane"},
        {kInstanceKey, "FriendlyName", "Morvane"},
        {kInstanceKey, "CLSID", "{F0EC7409-FF00-45C4-ABBF-ADB13FEE53C4}"},
    };
    for (const Key& k : keys) {
        const auto read =
            store.getValue(RegistryHive::ClassesRoot, RegistryView::View64, k.key, k.name);
        EXPECT_EQ(read.error, 0u) << k.key << " " << k.name;
        EXPECT_EQ(read.value.text, k.data) << k.key << " " << k.name;
    }
    EXPECT_EQ(listDevices(), "Morvane\t{F0EC7409-FF00-45C4-ABBF-ADB13FEE53C4}\n");

    ChildProcess renamed(writer({"rename", "  My:Cam*\x07  "}));
    EXPECT_EQ(renamed.waitForLine("result", 20000).rfind("result 0 ", 0), 0u);
    EXPECT_EQ(listDevices(), "MyCam\t{F0EC7409-FF00-45C4-ABBF-ADB13FEE53C4}\n");
    for (RegistryView view : {RegistryView::View64, RegistryView::View32, RegistryView::Default}) {
        EXPECT_EQ(store
                      .getValue(RegistryHive::CurrentUser, view, "Software\\Teskar\\MorvaneSDK",
                                "FriendlyName")
                      .value.text,
                  "MyCam");
    }
    // Registering again restores the default name (the install form).
    EXPECT_EQ(runProgram({tool("regsvr32"), "/s", "/n", "/i:user", library()}), 0);
    EXPECT_EQ(listDevices(), "Morvane\t{F0EC7409-FF00-45C4-ABBF-ADB13FEE53C4}\n");

    EXPECT_EQ(runProgram({tool("regsvr32"), "/s", "/u", library()}), 0);
    EXPECT_EQ(listDevices(), "");
    EXPECT_NE(store.openKey(RegistryHive::ClassesRoot, RegistryView::View64, kClassKey), 0u);
    EXPECT_NE(store.openKey(RegistryHive::ClassesRoot, RegistryView::View64, kInstanceKey), 0u);
    // The capture client now finds no camera.
    EXPECT_EQ(runProgram(capture({"--count", "1"})), 3);
}

// A still picture and a short clip with sound played into the camera.
TEST_F(CameraProcessTest, FilePlaybackReachesTheClient) {
    const std::string png = path("blue.png");
    const std::string clip = path("clip.mp4");
    ASSERT_EQ(runProgram({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                          "color=c=blue:s=160x128", "-frames:v", "1", png}),
              0);
    ASSERT_EQ(runProgram({"/usr/bin/ffmpeg",
                          "-v",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          "testsrc=size=160x128:rate=30",
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=frequency=440:sample_rate=44100",
                          "-t",
                          "2",
                          "-c:v",
                          "libx264",
                          "-pix_fmt",
                          "yuv420p",
                          "-c:a",
                          "aac",
                          "-shortest",
                          clip}),
              0);

    const std::size_t sampleBytes = static_cast<std::size_t>(kWidth) * kHeight * 3 / 2;
    {
        ChildProcess still(writer({"image", png, "--hold"}), true);
        const std::string result = still.waitForLine("result", 30000);
        ASSERT_EQ(result.rfind("result 0 ", 0), 0u) << result;
        const std::string raw = path("still.raw");
        const std::string y4m = path("still.y4m");
        // The camera took the picture's size; the client asks for it.
        EXPECT_EQ(runProgram(capture({"--count", "3", "--raw", raw, "--y4m", y4m})), 0);
        ChildProcess probe({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-show_entries",
                            "stream=width,height,nb_read_frames", "-of", "csv=p=0", y4m});
        std::string probed;
        EXPECT_TRUE(probe.readLine(&probed, 20000));
        EXPECT_EQ(probed, "160,128,3");
        probe.wait(20000);
        const auto all = samples(raw, sampleBytes);
        ASSERT_EQ(all.size(), 3u);
        const std::size_t chroma = static_cast<std::size_t>(kWidth) * kHeight +
                                   static_cast<std::size_t>(kHeight / 4) * kWidth + kWidth / 2;
        EXPECT_GT(all[2][chroma], 200);  // U of pure blue
        still.closeStdin();
        still.wait(10000);
    }

    setenv("SDL_AUDIODRIVER", "disk", 1);
    const std::string audio = path("audio.raw");
    setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
    const std::string raw = path("clip.raw");
    ChildProcess client(
        capture({"--size", "160x128", "--count", "45", "--raw", raw, "--print-samples"}));
    ASSERT_FALSE(client.waitForLine("connected", 20000).empty());
    ChildProcess player(writer({"media", clip, "--hold"}), true);
    const std::string result = player.waitForLine("result", 30000);
    ASSERT_EQ(result.rfind("result 0 ", 0), 0u) << result;
    // Paced by the timestamps: two seconds of video take about two seconds.
    EXPECT_GE(std::atoi(result.c_str() + 9), 1800) << result;
    EXPECT_EQ(client.wait(30000), 0);
    player.closeStdin();
    player.wait(10000);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    // About two seconds of 48 kHz stereo 16-bit sound reached the device.
    std::error_code ec;
    EXPECT_GT(std::filesystem::file_size(audio, ec), 150000u);
    // The test pattern moved: not every sample is the same picture.
    const auto all = samples(raw, sampleBytes);
    ASSERT_EQ(all.size(), 45u);
    std::set<std::vector<std::uint8_t>> pictures(all.begin(), all.end());
    EXPECT_GT(pictures.size(), 10u);
}

}  // namespace

namespace {

// The library as the desktop program binds it: every export by name, the
// internals hidden, and the last error of the result-less exports.
TEST_F(CameraProcessTest, ExportsAndTheirLastError) {
    auto loaded = platform::DynamicLibrary::load(binFolder() + "/libMorvane.so");
    ASSERT_NE(loaded.library, nullptr);
    const char* exports[] = {"InitVcam",
                             "SetOutputFormat",
                             "SendFrameYUY2",
                             "SendFrameNV12",
                             "getMultiMediaToCamera",
                             "getImageToCamera",
                             "SetFriendlyName",
                             "SetMirrorEnabled",
                             "SetFlipEnabled",
                             "SetRotateRightDegree",
                             "SetVacantImg",
                             "setVcamOn",
                             "MorvaneGetLastError",
                             "DllRegisterServer",
                             "DllUnregisterServer",
                             "DllInstall",
                             "DllGetClassObject",
                             "DllCanUnloadNow"};
    for (const char* name : exports) {
        EXPECT_NE(loaded.library->symbol(name), nullptr) << name;
    }
    EXPECT_EQ(loaded.library->symbol("_ZN4vcam8initVcamEv"), nullptr);
    EXPECT_EQ(loaded.library->symbol("_ZN8platform13setLastErrorEj"), nullptr);

    auto rotate = loaded.library->function<void (*)(std::int32_t)>("SetRotateRightDegree");
    auto cameraOn = loaded.library->function<void (*)(std::int32_t)>("setVcamOn");
    auto lastError = loaded.library->function<std::uint32_t (*)()>("MorvaneGetLastError");
    rotate(3);
    EXPECT_EQ(lastError(), 87u);
    cameraOn(1);
    EXPECT_EQ(lastError(), 0u);
    std::uint32_t otherThread = 99;
    std::thread([&] { otherThread = lastError(); }).join();
    EXPECT_EQ(otherThread, 0u);
    rotate(7);
    std::thread([&] { otherThread = lastError(); }).join();
    EXPECT_EQ(otherThread, 0u);  // per thread
    EXPECT_EQ(lastError(), 87u);
    // Bound for the life of the process, as the camera binding keeps it: its
    // writer state is made to outlive every caller, so an unload would only
    // show that state as lost.
    loaded.library->release();
}

}  // namespace
