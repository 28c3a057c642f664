// The camera node host against a real PipeWire session: the writer program
// drives libMorvane.so as the desktop program does, the node host publishes
// the camera, and the desktop's own clients (pw-cli, gst-launch-1.0
// pipewiresrc) list and read it.
#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pipewire/tests/PipeWireFixture.h"
#include "vcam/tests/TestSupport.h"

namespace {

using namespace vcamtest;
using platform::testing::PipeWireSession;

constexpr int kWidth = 160;
constexpr int kHeight = 128;

class CameraNodeHostTest : public IsolatedTest {
protected:
    void SetUp() override {
        IsolatedTest::SetUp();
        ASSERT_EQ(runProgram({tool("regsvr32"), "/s", binFolder() + "/libMorvane.so"}), 0);
        ASSERT_TRUE(session_.start()) << session_.why();
    }
    static std::string tool(const std::string& name) { return binFolder() + "/" + name; }
    static int cameraNodes() {
        const std::string nodes = PipeWireSession::run("pw-cli ls Node");
        int count = 0;
        for (std::size_t at = nodes.find("\"morvane_camera\""); at != std::string::npos;
             at = nodes.find("\"morvane_camera\"", at + 1)) {
            ++count;
        }
        return count;
    }

    PipeWireSession session_;
};

TEST_F(CameraNodeHostTest, ClientsReadTheCameraInOrderAndSeeRenames) {
    ChildProcess host({tool("morvane_camera_node")});
    ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"Morvane\"", 10000));
    EXPECT_EQ(cameraNodes(), 1);

    // A client reads five seconds of camera; after its first pictures (the
    // placeholder: no writer yet) the writer publishes 60 painted frames.
    const std::string raw = path("camera.raw");
    ChildProcess client({"/bin/sh", "-c",
                         "timeout 60 gst-launch-1.0 -q pipewiresrc target-object=morvane_camera "
                         "num-buffers=150 ! video/x-raw,format=NV12,width=" +
                             std::to_string(kWidth) + ",height=" + std::to_string(kHeight) +
                             " ! filesink location=" + raw});
    const std::size_t sampleBytes = kWidth * kHeight * 3 / 2;
    for (int i = 0; i < 1000 && readFile(raw).size() < sampleBytes * 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(readFile(raw).size(), sampleBytes * 3) << "no picture reached the client";
    ChildProcess writer({tool("vcam_test_writer"), "publish", std::to_string(kWidth),
                         std::to_string(kHeight), "60", "20", "--hold"},
                        true);
    EXPECT_EQ(client.wait(60000), 0);
    writer.closeStdin();
    writer.wait(10000);

    const std::vector<std::uint8_t> bytes = readFile(raw);
    ASSERT_EQ(bytes.size(), sampleBytes * 150);
    int vacantFirst = 0;
    int last = -1;
    int backwards = 0;
    std::set<int> distinct;
    for (std::size_t at = 0; at + sampleBytes <= bytes.size(); at += sampleBytes) {
        const DecodedFrame frame = decodeIndexFrame(bytes.data() + at, kWidth, kHeight, false);
        if (frame.vacant) {
            vacantFirst += distinct.empty() ? 1 : 0;
            continue;
        }
        EXPECT_TRUE(frame.consistent) << "a torn picture at sample " << at / sampleBytes;
        backwards += frame.index < last ? 1 : 0;
        last = frame.index;
        distinct.insert(frame.index);
    }
    EXPECT_GE(vacantFirst, 3);
    EXPECT_EQ(backwards, 0);
    EXPECT_GE(distinct.size(), 40u);
    EXPECT_EQ(last, 59);

    // A rename through the camera library is listed within a second.
    ChildProcess rename({tool("vcam_test_writer"), "rename", "Studio Cam"});
    ASSERT_EQ(rename.wait(20000), 0);
    EXPECT_TRUE(
        PipeWireSession::waitForOutput("pw-dump", "\"node.description\": \"Studio Cam\"", 1000));
    EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"Studio Cam\"", 1000));
    EXPECT_EQ(cameraNodes(), 1);
}

TEST_F(CameraNodeHostTest, OneCameraPerSessionAndBackAfterDaemonRestart) {
    ChildProcess host({tool("morvane_camera_node")});
    ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_camera\"", 10000));
    // A second host (a second desktop program of the same user) publishes
    // nothing and says so by its exit code.
    ChildProcess second({tool("morvane_camera_node")});
    EXPECT_EQ(second.wait(10000), 3);
    EXPECT_EQ(cameraNodes(), 1);

    ASSERT_TRUE(session_.restart()) << session_.why();
    EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_camera\"", 5000));
    EXPECT_EQ(cameraNodes(), 1);
    // And it still serves pictures.
    int exitCode = -1;
    PipeWireSession::run(
        "timeout 30 gst-launch-1.0 -q pipewiresrc target-object=morvane_camera "
        "num-buffers=3 ! video/x-raw ! fakesink",
        &exitCode);
    EXPECT_EQ(exitCode, 0);
}

// A client the camera filter cannot serve (YUY2 of an odd height: the node
// agrees on it, the filter does not) is told why and let go, instead of
// waiting for pictures that never come; the next client is served.
TEST_F(CameraNodeHostTest, AClientTheFilterCannotServeIsRefused) {
    ChildProcess host({tool("morvane_camera_node")});
    ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_camera\"", 10000));
    int exitCode = -1;
    // gst-launch-1.0 of this system reports a refusal but does not end by
    // itself: it is given 6 s.
    const std::string printed = PipeWireSession::run(
        "(timeout 6 gst-launch-1.0 pipewiresrc target-object=morvane_camera num-buffers=5 ! "
        "video/x-raw,format=YUY2,width=640,height=481 ! fakesink 2>&1)",
        &exitCode);
    EXPECT_NE(exitCode, 0);
    EXPECT_NE(printed.find("the camera filter cannot give 640x481"), std::string::npos) << printed;
    PipeWireSession::run(
        "timeout 20 gst-launch-1.0 -q pipewiresrc target-object=morvane_camera num-buffers=5 ! "
        "video/x-raw,format=NV12 ! fakesink",
        &exitCode);
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
