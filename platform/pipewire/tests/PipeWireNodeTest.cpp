// The PipeWire layer against a real daemon (a private session of pipewire,
// wireplumber and pipewire-pulse) and the desktop's own clients: pw-cli and
// pactl list the nodes, gst-launch-1.0 reads the camera node, parec the
// microphone node.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/pipewire/AudioSinkNode.h"
#include "platform/pipewire/AudioSourceNode.h"
#include "platform/pipewire/PipeWireConnection.h"
#include "platform/pipewire/PipeWireFaults.h"
#include "platform/pipewire/VideoSourceNode.h"
#include "platform/pipewire/tests/PipeWireFixture.h"

namespace {

namespace pw = platform::pipewire;
using platform::testing::PipeWireSession;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class PipeWireNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session_.start()) << session_.why();
        int error = 0;
        connection_ = pw::Connection::open("ozra-pipewire-test", {}, &error);
        ASSERT_TRUE(connection_) << "error " << error;
    }
    void TearDown() override {
        stopProducer();
        camera_.reset();
        speaker_.reset();
        microphone_.reset();
        connection_.reset();
    }

    // The test microphone (40 ms kept ahead) and speaker, 48 kHz stereo.
    void publishMicrophone() {
        int error = 0;
        microphone_ = pw::AudioSourceNode::publish(*connection_, "ozra_test_mic", "Test Mic",
                                                   pw::AudioFormat{48000, 2}, 40, &error);
        ASSERT_TRUE(microphone_) << error;
    }
    void publishSpeaker() {
        int error = 0;
        speaker_ = pw::AudioSinkNode::publish(*connection_, "ozra_test_speaker", "Test Speaker",
                                              pw::AudioFormat{48000, 2}, &error);
        ASSERT_TRUE(speaker_) << error;
    }

    // Publishes the camera and feeds it frames whose luma carries their
    // number, as fast as the clients take them.
    void publishCamera(std::vector<pw::PixelFormat> formats) {
        int error = 0;
        camera_ = pw::VideoSourceNode::publish(
            *connection_, "ozra_test_camera", "Test Camera",
            pw::VideoOffer{std::move(formats), kWidth, kHeight, 30},
            [this](bool streaming, const pw::VideoFormat& format) {
                std::lock_guard<std::mutex> lock(formatMutex_);
                streaming_ = streaming;
                if (streaming) {
                    format_ = format;
                }
            },
            &error);
        ASSERT_TRUE(camera_) << "error " << error;
        producer_ = std::thread([this] {
            int index = 0;
            while (!stop_) {
                pw::VideoSourceNode::Frame frame;
                if (!camera_->dequeue(&frame, std::chrono::milliseconds(50))) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                pw::VideoFormat format;
                {
                    std::lock_guard<std::mutex> lock(formatMutex_);
                    format = format_;
                }
                const bool yuy2 = format.pixel == pw::PixelFormat::Yuy2;
                const std::size_t bytes = std::min(format.frameBytes(), frame.capacity);
                const std::size_t pixels = static_cast<std::size_t>(format.width) * format.height;
                std::memset(frame.data, 128, bytes);
                const auto luma = static_cast<std::uint8_t>(16 + (index % 200));
                if (yuy2) {
                    for (std::size_t i = 0; i < bytes; i += 2) {
                        frame.data[i] = luma;
                    }
                } else {
                    std::memset(frame.data, luma, std::min(pixels, bytes));
                }
                camera_->queue(&frame, bytes, true);
                ++index;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    void stopProducer() {
        stop_ = true;
        if (producer_.joinable()) {
            producer_.join();
        }
    }

    // Runs `script` with bash (the random delays of the killing loops are
    // bash's).
    std::string runBash(const std::string& script, int* exitCode = nullptr) {
        const std::string path = session_.runtimeFolder() + "/script.sh";
        std::ofstream(path) << script << '\n';
        return PipeWireSession::run("bash " + path, exitCode);
    }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static std::vector<std::int16_t> samplesOf(const std::string& bytes) {
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    // A 1 kHz tone at half scale into `microphone`, written in 10 ms packets
    // at the pace of the clock (as the capture stream does) until the test
    // stops; `afterPacket` is told how many frames went out so far.
    std::thread writeTone(pw::AudioSourceNode& microphone,
                          std::function<void(std::uint64_t)> afterPacket = {}) {
        return std::thread([this, &microphone, afterPacket = std::move(afterPacket)] {
            std::vector<std::int16_t> packet(480 * 2);
            std::uint64_t frame = 0;
            auto next = std::chrono::steady_clock::now();
            while (!stop_) {
                for (std::size_t i = 0; i < 480; ++i, ++frame) {
                    const auto v = static_cast<std::int16_t>(
                        16384 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(frame) / 48000));
                    packet[2 * i] = v;
                    packet[2 * i + 1] = v;
                }
                microphone.write(packet.data(), 480);
                if (afterPacket) {
                    afterPacket(frame);
                }
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
            }
        });
    }

    PipeWireSession session_;
    std::unique_ptr<pw::Connection> connection_;
    std::unique_ptr<pw::VideoSourceNode> camera_;
    std::unique_ptr<pw::AudioSourceNode> microphone_;
    std::unique_ptr<pw::AudioSinkNode> speaker_;
    std::thread producer_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> streaming_{false};
    std::mutex formatMutex_;
    pw::VideoFormat format_;  // guarded by formatMutex_
};

TEST_F(PipeWireNodeTest, NodesAreListedAndRenamedLive) {
    publishCamera({pw::PixelFormat::Nv12, pw::PixelFormat::Yuy2});
    ASSERT_NO_FATAL_FAILURE(publishMicrophone());
    auto& microphone = microphone_;
    ASSERT_NO_FATAL_FAILURE(publishSpeaker());
    auto& speaker = speaker_;

    EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"Test Camera\"", 5000));
    const std::string nodes = PipeWireSession::run("pw-cli ls Node");
    for (const char* expected :
         {"\"ozra_test_camera\"", "\"Video/Source\"", "\"ozra_test_mic\"", "\"Test Mic\"",
          "\"Audio/Source\"", "\"ozra_test_speaker\"", "\"Test Speaker\"", "\"Audio/Sink\""}) {
        EXPECT_NE(nodes.find(expected), std::string::npos) << expected << " in\n" << nodes;
    }
    EXPECT_TRUE(PipeWireSession::waitForOutput("pactl list sources", "ozra_test_mic", 5000));
    EXPECT_TRUE(PipeWireSession::waitForOutput("pactl list sinks", "ozra_test_speaker", 5000));

    ASSERT_EQ(camera_->rename("Renamed Camera"), 0);
    ASSERT_EQ(microphone->rename("Renamed Mic"), 0);
    ASSERT_EQ(speaker->rename("Renamed Speaker"), 0);
    // Listed under the new names within a second by every client: the
    // daemon's listing (pw-cli), the nodes' info (pw-dump), the sound server.
    for (const std::string name : {"Renamed Camera", "Renamed Mic", "Renamed Speaker"}) {
        EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"" + name + "\"", 1000))
            << name;
        EXPECT_TRUE(PipeWireSession::waitForOutput("pw-dump",
                                                   "\"node.description\": \"" + name + "\"", 1000))
            << name;
    }
    EXPECT_TRUE(PipeWireSession::waitForOutput("pactl list sources", "Renamed Mic", 1000));
    EXPECT_TRUE(PipeWireSession::waitForOutput("pactl list sinks", "Renamed Speaker", 1000));
    // Once each, under the new names only.
    const std::string renamed = PipeWireSession::run("pw-cli ls Node");
    for (const char* gone : {"\"Test Camera\"", "\"Test Mic\"", "\"Test Speaker\""}) {
        EXPECT_EQ(renamed.find(gone), std::string::npos) << gone << " in\n" << renamed;
    }
    for (const char* once :
         {"\"ozra_test_camera\"", "\"ozra_test_mic\"", "\"ozra_test_speaker\""}) {
        const std::size_t at = renamed.find(once);
        EXPECT_NE(at, std::string::npos) << once;
        EXPECT_EQ(renamed.find(once, at + 1), std::string::npos) << once << " twice";
    }
}

// A rename while a program reads the camera does not cut that program off:
// it gets every picture it asked for; the node's info carries the new name
// at once and the daemon's listing as soon as the program is done.
TEST_F(PipeWireNodeTest, RenameWhileAClientReadsKeepsTheClient) {
    publishCamera({pw::PixelFormat::Nv12, pw::PixelFormat::Yuy2});
    ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"Test Camera\"", 5000));
    const std::string out = session_.runtimeFolder() + "/frames.raw";
    int exitCode = -1;
    std::thread client([&] {
        PipeWireSession::run(
            "timeout 30 gst-launch-1.0 -q pipewiresrc "
            "target-object=ozra_test_camera num-buffers=60 ! "
            "video/x-raw,format=NV12 ! filesink location=" +
                out,
            &exitCode);
    });
    for (int i = 0; i < 1000 && !streaming_; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(streaming_) << "the client never linked";
    ASSERT_EQ(camera_->rename("Busy Camera"), 0);
    EXPECT_TRUE(
        PipeWireSession::waitForOutput("pw-dump", "\"node.description\": \"Busy Camera\"", 1000));
    client.join();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(readFile(out).size(), std::size_t{kWidth} * kHeight * 3 / 2 * 60);
    EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"Busy Camera\"", 2000));
}

// Formats as clients ask for them: each supported one is delivered, a
// client that converts whatever it gets is given the camera's own format,
// and one that asks only for what the camera cannot make is refused with
// the camera's reason (not left waiting in silence); the node goes on
// serving afterwards.
TEST_F(PipeWireNodeTest, ClientsGetTheFormatTheyAskOrARefusal) {
    publishCamera({pw::PixelFormat::Nv12, pw::PixelFormat::Yuy2});
    ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "ozra_test_camera", 5000));
    const std::string out = session_.runtimeFolder() + "/frames.raw";
    using P = pw::PixelFormat;
    struct Case {
        const char* pipeline;  // after pipewiresrc
        bool delivered;
        pw::VideoFormat given;  // what the node gave
    } const cases[] = {
        {"video/x-raw,format=NV12", true, {P::Nv12, kWidth, kHeight, 30}},
        {"video/x-raw,format=YUY2", true, {P::Yuy2, kWidth, kHeight, 30}},
        {"video/x-raw", true, {P::Nv12, kWidth, kHeight, 30}},  // the preferred one
        // Another size: the client gets it (the producer fits its picture);
        // YUY2 has no chroma rows, its height may be odd.
        {"video/x-raw,format=NV12,width=640,height=480", true, {P::Nv12, 640, 480, 30}},
        {"video/x-raw,format=YUY2,width=640,height=481", true, {P::Yuy2, 640, 481, 30}},
        // Clients that convert: the camera's own format and size.
        {"videoconvert", true, {P::Nv12, kWidth, kHeight, 30}},
        {"videoconvert ! videoscale ! video/x-raw,format=RGB,width=641,height=479",
         true,
         {P::Nv12, kWidth, kHeight, 30}},
        // No such format, sizes the camera cannot make, over its limit, and
        // pictures only in graphics memory.
        {"video/x-raw,format=RGB", false, {}},
        {"video/x-raw,format=NV12,width=641,height=480", false, {}},
        {"video/x-raw,format=NV12,width=8192,height=480", false, {}},
        {"'video/x-raw(memory:DMABuf)'", false, {}},
        {"video/x-raw,format=NV12", true, {P::Nv12, kWidth, kHeight, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pipeline);
        std::remove(out.c_str());
        {
            std::lock_guard<std::mutex> lock(formatMutex_);
            format_ = pw::VideoFormat{};
        }
        int exitCode = -1;
        std::string printed;
        // A refused client is told why, unless the session manager removed
        // its node first (then it is asked again, at most three times).
        // gst-launch-1.0 of this system reports a refusal but does not end
        // by itself: it is given 4 s.
        for (int attempt = 0; attempt < (c.delivered ? 1 : 3); ++attempt) {
            printed = PipeWireSession::run(
                std::string("(timeout ") + (c.delivered ? "20" : "4") +
                    " gst-launch-1.0 pipewiresrc target-object=ozra_test_camera num-buffers=5 ! " +
                    c.pipeline + " ! filesink location=" + out + " 2>&1)",
                &exitCode);
            if (printed.find("the camera gives NV12 or YUY2 pictures") != std::string::npos) {
                break;
            }
        }
        const std::string bytes = readFile(out);
        if (!c.delivered) {
            EXPECT_NE(exitCode, 0);
            EXPECT_TRUE(bytes.empty());
            EXPECT_NE(printed.find("the camera gives NV12 or YUY2 pictures"), std::string::npos)
                << printed;
            continue;
        }
        EXPECT_EQ(exitCode, 0) << printed;
        pw::VideoFormat given;
        {
            std::lock_guard<std::mutex> lock(formatMutex_);
            given = format_;
        }
        EXPECT_EQ(given.pixel, c.given.pixel);
        EXPECT_EQ(given.width, c.given.width);
        EXPECT_EQ(given.height, c.given.height);
        EXPECT_EQ(given.fps, c.given.fps);
        if (std::string(c.pipeline).find("RGB") != std::string::npos) {
            EXPECT_FALSE(bytes.empty());
            continue;  // converted pictures
        }
        const std::size_t frameBytes = c.given.frameBytes();
        ASSERT_EQ(bytes.size(), frameBytes * 5);
        // The frames come in the order they were made.
        int previous = -1;
        for (int i = 0; i < 5; ++i) {
            const int luma = static_cast<std::uint8_t>(bytes[frameBytes * i]);
            EXPECT_GT(luma, previous);
            previous = luma;
        }
    }
}

TEST_F(PipeWireNodeTest, MicrophoneNodeCarriesWhatIsWritten) {
    ASSERT_NO_FATAL_FAILURE(publishMicrophone());
    auto& microphone = microphone_;
    ASSERT_TRUE(PipeWireSession::waitForOutput("pactl list sources", "ozra_test_mic", 5000));
    // The graph takes half the 40 ms kept ahead per cycle.
    EXPECT_TRUE(PipeWireSession::waitForOutput("pw-dump", "\"node.latency\": \"960/48000\"", 1000));
    std::atomic<int> renamed{-1};
    std::thread writer = writeTone(*microphone, [&](std::uint64_t frame) {
        // Renamed while parec records (from 1 s on): the recording goes on
        // without a gap.
        if (frame == 48000 * 2) {
            renamed = microphone->rename("Renamed Mic");
        }
    });
    const std::string out = session_.runtimeFolder() + "/mic.raw";
    int exitCode = -1;
    PipeWireSession::run(
        "timeout 4 parec --device=ozra_test_mic --format=s16le --rate=48000 "
        "--channels=2 --latency-msec=20 --raw " +
            out,
        &exitCode);
    stop_ = true;
    writer.join();
    const std::string bytes = readFile(out);
    ASSERT_GT(bytes.size(), 48000u * 4 * 3);
    const std::vector<std::int16_t> samples = samplesOf(bytes);
    // After the first second: level and pitch of the tone, and no silence
    // longer than 20 ms.
    double energy = 0;
    int crossings = 0;
    std::size_t quietRun = 0;
    std::size_t longestQuiet = 0;
    const std::size_t from = 48000 * 2;
    for (std::size_t i = from; i + 2 < samples.size(); i += 2) {
        energy += static_cast<double>(samples[i]) * samples[i];
        crossings += (samples[i] < 0) != (samples[i + 2] < 0) ? 1 : 0;
        quietRun = std::abs(samples[i]) < 100 ? quietRun + 1 : 0;
        longestQuiet = std::max(longestQuiet, quietRun);
    }
    const double frames = static_cast<double>(samples.size() - from) / 2;
    const double rms = std::sqrt(energy / frames);
    EXPECT_NEAR(rms, 16384 / std::sqrt(2.0), 1500);
    EXPECT_NEAR(crossings / 2.0 / (frames / 48000), 1000.0, 20.0);
    EXPECT_LT(longestQuiet, 48u * 20) << "a gap in the sound";
    EXPECT_EQ(renamed, 0);
    EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"Renamed Mic\"", 2000));
}

// Clients killed -9 at a random point of their first second (linking,
// agreeing on a format, streaming) leave the camera serving: the next
// client gets its pictures. Among them clients of the same format one
// after the other, whose node keeps its buffers from one to the next.
TEST_F(PipeWireNodeTest, KilledClientsLeaveTheCameraServing) {
    publishCamera({pw::PixelFormat::Nv12, pw::PixelFormat::Yuy2});
    ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "ozra_test_camera", 5000));
    int exitCode = -1;
    runBash(
        "for i in $(seq 30); do gst-launch-1.0 -q pipewiresrc "
        "target-object=ozra_test_camera ! videoconvert ! fakesink >/dev/null 2>&1 & c=$!; "
        "sleep $(awk -v r=$RANDOM 'BEGIN{printf \"%.3f\", r/32768}'); kill -9 $c; "
        "wait $c; done; true");
    const std::string out = session_.runtimeFolder() + "/frames.raw";
    for (int client = 0; client < 3; ++client) {
        SCOPED_TRACE("fresh client " + std::to_string(client));
        std::remove(out.c_str());
        PipeWireSession::run(
            "timeout 10 gst-launch-1.0 -q pipewiresrc target-object=ozra_test_camera "
            "num-buffers=30 ! video/x-raw,format=NV12 ! filesink location=" +
                out,
            &exitCode);
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(readFile(out).size(), std::size_t{kWidth} * kHeight * 3 / 2 * 30);
    }
}

// The same for the microphone and the speaker: recorders and players
// killed -9 at a random point, then a recorder hears the tone and a player
// plays to its end.
TEST_F(PipeWireNodeTest, KilledClientsLeaveTheSoundNodesServing) {
    ASSERT_NO_FATAL_FAILURE(publishMicrophone());
    auto& microphone = microphone_;
    ASSERT_NO_FATAL_FAILURE(publishSpeaker());
    auto& speaker = speaker_;
    ASSERT_TRUE(PipeWireSession::waitForOutput("pactl list sources", "ozra_test_mic", 5000));
    ASSERT_TRUE(PipeWireSession::waitForOutput("pactl list sinks", "ozra_test_speaker", 5000));
    std::thread writer = writeTone(*microphone);
    const std::string beep = session_.runtimeFolder() + "/beep.wav";
    int exitCode = -1;
    PipeWireSession::run(
        "ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=1 -ac 2 "
        "-ar 48000 " +
            beep,
        &exitCode);
    ASSERT_EQ(exitCode, 0);
    runBash(
        "for i in $(seq 30); do parec --device=ozra_test_mic --raw /dev/null & r=$!; "
        "pacat --device=ozra_test_speaker " +
        beep +
        " & p=$!; sleep $(awk -v r=$RANDOM 'BEGIN{printf \"%.3f\", r/32768}'); "
        "kill -9 $r $p; wait $r $p; done; true");
    const std::string out = session_.runtimeFolder() + "/mic.raw";
    PipeWireSession::run(
        "timeout 3 parec --device=ozra_test_mic --format=s16le --rate=48000 "
        "--channels=2 --raw " +
            out,
        &exitCode);
    const std::string taken = std::to_string(speaker->framesTaken());
    PipeWireSession::run("timeout 20 pacat --device=ozra_test_speaker " + beep, &exitCode);
    EXPECT_EQ(exitCode, 0) << "the speaker did not take a second of sound";
    stop_ = true;
    writer.join();
    const std::string bytes = readFile(out);
    ASSERT_GT(bytes.size(), 48000u * 4);
    const std::vector<std::int16_t> samples = samplesOf(bytes);
    double energy = 0;
    int crossings = 0;
    const std::size_t from = 48000;  // after its first half second
    // The pitch over the frames that sound (a loaded machine may leave
    // gaps, which is not what is looked at here).
    std::size_t sounding = 0;
    for (std::size_t i = from; i + 2 < samples.size(); i += 2) {
        energy += static_cast<double>(samples[i]) * samples[i];
        if (std::abs(samples[i]) >= 64 || std::abs(samples[i + 2]) >= 64) {
            ++sounding;
            crossings += (samples[i] < 0) != (samples[i + 2] < 0) ? 1 : 0;
        }
    }
    const double frames = static_cast<double>(samples.size() - from) / 2;
    EXPECT_GT(std::sqrt(energy / frames), 16384 / std::sqrt(2.0) / 2);
    EXPECT_GT(sounding, static_cast<std::size_t>(frames / 2));
    EXPECT_NEAR(crossings / 2.0 / (static_cast<double>(sounding) / 48000), 1000.0, 30.0);
    EXPECT_GT(speaker->framesTaken(), std::stoull(taken) + 40000);
}

// A client that pauses its stream (a call that turns its camera off) and
// resumes it later gets pictures again: the node, suspended while nobody
// streams, agrees on its format anew.
TEST_F(PipeWireNodeTest, AClientThatPausesAndResumesGetsPicturesAgain) {
    publishCamera({pw::PixelFormat::Nv12});
    ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "ozra_test_camera", 5000));
    struct Consumer {
        pw_stream* stream = nullptr;
        spa_hook listener{};
        std::atomic<int> pictures{0};
    } consumer;
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.process = [](void* data) {
        auto* self = static_cast<Consumer*>(data);
        if (pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream)) {
            if (buffer->buffer->datas[0].chunk->size > 0) {
                ++self->pictures;
            }
            pw_stream_queue_buffer(self->stream, buffer);
        }
    };
    int error = 0;
    auto client = pw::Connection::open("ozra-pausing-client", {}, &error);
    ASSERT_TRUE(client) << error;
    {
        pw::Connection::Lock lock(*client);
        consumer.stream =
            pw_stream_new(client->core(), "pausing-client",
                          pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                            "Capture", PW_KEY_MEDIA_ROLE, "Camera",
                                            PW_KEY_TARGET_OBJECT, "ozra_test_camera", nullptr));
        ASSERT_NE(consumer.stream, nullptr);
        pw_stream_add_listener(consumer.stream, &consumer.listener, &events, &consumer);
        std::uint8_t storage[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(storage, sizeof storage);
        spa_video_info_raw info{};
        info.format = SPA_VIDEO_FORMAT_NV12;
        info.size = SPA_RECTANGLE(kWidth, kHeight);
        info.framerate = SPA_FRACTION(30, 1);
        const spa_pod* params[1] = {spa_format_video_raw_build(&b, SPA_PARAM_EnumFormat, &info)};
        ASSERT_GE(pw_stream_connect(consumer.stream, PW_DIRECTION_INPUT, PW_ID_ANY,
                                    static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT |
                                                                 PW_STREAM_FLAG_MAP_BUFFERS),
                                    params, 1),
                  0);
    }
    auto waitFor = [](const std::function<bool()>& condition) {
        for (int i = 0; i < 1000 && !condition(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int before = consumer.pictures;
        EXPECT_TRUE(waitFor([&] { return consumer.pictures >= before + 10; }))
            << consumer.pictures << " pictures";
        {
            pw::Connection::Lock lock(*client);
            pw_stream_set_active(consumer.stream, false);
        }
        EXPECT_TRUE(waitFor([&] { return !streaming_; })) << "the camera streams on";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        {
            pw::Connection::Lock lock(*client);
            pw_stream_set_active(consumer.stream, true);
        }
    }
    {
        pw::Connection::Lock lock(*client);
        spa_hook_remove(&consumer.listener);
        pw_stream_destroy(consumer.stream);
    }
}

// A rename the daemon refuses (no right to make nodes, or the new node
// refused on its way) keeps the node published under its old name,
// serving, and reports the refusal; the next rename works.
TEST_F(PipeWireNodeTest, RefusedRenameKeepsTheNodeUnderItsOldName) {
    publishCamera({pw::PixelFormat::Nv12});
    ASSERT_NO_FATAL_FAILURE(publishMicrophone());
    auto& microphone = microphone_;
    ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"Test Mic\"", 5000));
    ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"Test Camera\"", 5000));
    // This process's client and the daemon's factory of client nodes.
    auto idOf = [](const std::string& kind, const std::string& property) {
        const std::string list = PipeWireSession::run("pw-cli ls " + kind);
        const std::size_t at = list.find(property);
        const std::size_t id = at == std::string::npos ? at : list.rfind("\tid ", at);
        return id == std::string::npos ? -1 : std::atoi(list.c_str() + id + 4);
    };
    const int client = idOf("Client", "\"ozra-pipewire-test\"");
    const int factory = idOf("Factory", "\"client-node\"");
    ASSERT_GE(client, 0) << PipeWireSession::run("pw-cli ls Client");
    ASSERT_GE(factory, 0);
    struct Case {
        const char* what;
        std::function<void()> refuse;
        std::function<void()> allow;
        int error;  // what the rename reports
    } const cases[] = {
        // Without any right on the factory the client no longer sees it.
        {"the right to make nodes taken away",
         [&] {
             PipeWireSession::run("timeout 5 pw-cli permissions " + std::to_string(client) + " " +
                                  std::to_string(factory) + " 0");
         },
         [&] {
             PipeWireSession::run("timeout 5 pw-cli permissions " + std::to_string(client) + " " +
                                  std::to_string(factory) + " 0710");
         },
         ENOENT},
        {"the new node refused on its way",
         [] { pw::injectFailures(pw::Operation::Publish, EACCES, 2); },
         [] { pw::injectFailures(pw::Operation::Publish, 0, 0); }, EACCES},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        c.refuse();
        EXPECT_EQ(camera_->rename("Refused Camera"), c.error);
        EXPECT_EQ(microphone->rename("Refused Mic"), c.error);
        const std::string nodes = PipeWireSession::run("pw-cli ls Node");
        EXPECT_EQ(nodes.find("Refused"), std::string::npos) << nodes;
        EXPECT_TRUE(PipeWireSession::waitForOutput(
            "pw-dump",
            "\"node.description\": \"" + std::string(round == 1 ? "Test" : "Named") + " Camera\"",
            1000));
        int exitCode = -1;
        PipeWireSession::run(
            "timeout 20 gst-launch-1.0 -q pipewiresrc target-object=ozra_test_camera "
            "num-buffers=5 ! video/x-raw,format=NV12 ! fakesink",
            &exitCode);
        EXPECT_EQ(exitCode, 0) << "the camera no longer serves";
        c.allow();
        EXPECT_EQ(camera_->rename("Named Camera"), 0);
        EXPECT_EQ(microphone->rename("Named Mic"), 0);
        EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"Named Camera\"", 2000));
        EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"Named Mic\"", 2000));
    }
}

TEST_F(PipeWireNodeTest, InjectedFailuresReachTheCaller) {
    pw::injectFailures(pw::Operation::Connect, ECONNREFUSED, 1);
    int error = 0;
    EXPECT_FALSE(pw::Connection::open("ozra-pipewire-test", {}, &error));
    EXPECT_EQ(error, ECONNREFUSED);
    EXPECT_TRUE(pw::Connection::open("ozra-pipewire-test", {}, &error));

    pw::injectFailures(pw::Operation::Publish, EACCES, 1);
    EXPECT_FALSE(pw::AudioSinkNode::publish(*connection_, "ozra_test_speaker", "Test Speaker",
                                            pw::AudioFormat{48000, 2}, &error));
    EXPECT_EQ(error, EACCES);
    auto speaker = pw::AudioSinkNode::publish(*connection_, "ozra_test_speaker", "Test Speaker",
                                              pw::AudioFormat{48000, 2}, &error);
    ASSERT_TRUE(speaker);
    pw::injectFailures(pw::Operation::Rename, EIO, 1);
    EXPECT_EQ(speaker->rename("Other"), EIO);
    EXPECT_EQ(speaker->rename("Other"), 0);

    // An offer no client could take is refused before it reaches the daemon.
    EXPECT_FALSE(pw::VideoSourceNode::publish(*connection_, "ozra_bad", "Bad",
                                              pw::VideoOffer{{}, kWidth, kHeight, 30}, {}, &error));
    EXPECT_EQ(error, EINVAL);
}

// The loss of the daemon reaches the callback given to open(), also when
// the daemon drops the client at once, before open() has returned.
TEST_F(PipeWireNodeTest, DaemonGoneIsNoticed) {
    EXPECT_TRUE(pw::daemonAnswers());
    std::mutex mutex;
    std::condition_variable heard;
    int losses = 0;
    auto onLost = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++losses;
        }
        heard.notify_all();
    };
    int error = 0;
    auto connection = pw::Connection::open("ozra-pipewire-test", onLost, &error);
    ASSERT_TRUE(connection) << error;
    EXPECT_FALSE(connection->lost());
    ASSERT_TRUE(session_.restart()) << session_.why();
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(heard.wait_for(lock, std::chrono::seconds(10), [&] { return losses == 1; }));
    }
    EXPECT_TRUE(connection->lost());
    connection.reset();
    EXPECT_TRUE(pw::Connection::open("ozra-pipewire-test", {}, &error)) << error;

    // A "daemon" that takes the connection and closes it at once, twenty
    // times: every loss is heard.
    session_.stop();
    const std::string path = session_.runtimeFolder() + "/pipewire-0";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 32), 0);
    std::atomic<bool> closing{true};
    std::thread dropper([&] {
        while (closing) {
            const int peer = ::accept(listener, nullptr, nullptr);
            if (peer >= 0) {
                ::close(peer);
            }
        }
    });
    for (int i = 0; i < 20; ++i) {
        losses = 0;
        auto dropped = pw::Connection::open("ozra-pipewire-test", onLost, &error);
        if (!dropped) {
            continue;  // refused before a loss could happen: nothing to hear
        }
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(heard.wait_for(lock, std::chrono::seconds(10), [&] { return losses == 1; }))
            << "attempt " << i;
    }
    closing = false;
    ::shutdown(listener, SHUT_RDWR);
    const int wake = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(wake, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(wake);
    dropper.join();
    ::close(listener);
    ::unlink(path.c_str());
}

TEST(PipeWireProbeTest, NoDaemonNoAnswer) {
    PipeWireSession session;  // not started: an empty runtime folder
    ::setenv("XDG_RUNTIME_DIR", session.runtimeFolder().c_str(), 1);
    ::setenv("PIPEWIRE_RUNTIME_DIR", session.runtimeFolder().c_str(), 1);
    EXPECT_FALSE(pw::daemonAnswers());
    int error = 0;
    EXPECT_FALSE(pw::Connection::open("ozra-pipewire-test", {}, &error));
    EXPECT_NE(error, 0);
}

}  // namespace
