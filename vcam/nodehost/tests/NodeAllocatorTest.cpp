// The camera host's sample allocator on a real camera node (a private
// PipeWire session): a producer takes samples from it the way the camera
// filter's streaming thread does, and a desktop client (gst-launch-1.0
// pipewiresrc) reads what it delivers.
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/pipewire/PipeWireConnection.h"
#include "platform/pipewire/VideoSourceNode.h"
#include "platform/pipewire/tests/PipeWireFixture.h"
#include "vcam/nodehost/NodeAllocator.h"

namespace {

namespace com = platform::com;
namespace dshow = platform::dshow;
namespace pw = platform::pipewire;
using platform::testing::PipeWireSession;
using vcam::nodehost::NodeAllocator;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
// NV12 holds a full-size luma plane and a half-size plane of interleaved U and V, so a frame takes
// 160 * 120 * 3 / 2 = 28800 bytes.
constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 3 / 2;

// Each member is built on the one before it: session, connection, node, allocator. The session is
// declared first, so it is destroyed last.
class NodeAllocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session_.start()) << session_.why();
        int error = 0;
        connection_ = pw::Connection::open("ozra-allocator-test", {}, &error);
        ASSERT_TRUE(connection_) << error;
        node_ = pw::VideoSourceNode::publish(
            *connection_, "ozra_allocator_camera", "Allocator Camera",
            pw::VideoOffer{{pw::PixelFormat::Nv12}, kWidth, kHeight, 30},
            [this](bool streaming, const pw::VideoFormat&) { streaming_ = streaming; }, &error);
        ASSERT_TRUE(node_) << error;
        allocator_ = com::ComPtr<NodeAllocator>(NodeAllocator::create(*node_));
        // The client finds the node by name, so no test starts before the session lists it.
        ASSERT_TRUE(
            PipeWireSession::waitForOutput("pw-cli ls Node", "ozra_allocator_camera", 5000));
    }
    // Released in the reverse of the order in SetUp, so nothing goes while something built on it
    // is still there.
    void TearDown() override {
        allocator_.reset();
        node_.reset();
        connection_.reset();
    }

    // A file that cannot be opened reads as an empty string, which the caller's size check then
    // reports.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    PipeWireSession session_;
    std::unique_ptr<pw::Connection> connection_;
    std::unique_ptr<pw::VideoSourceNode> node_;
    com::ComPtr<NodeAllocator> allocator_;
    std::atomic<bool> streaming_{false};
};

// Not committed: no sample. Committed with nobody streaming: the call
// waits, and a decommit (the filter stopping) ends that wait.
TEST_F(NodeAllocatorTest, NoSampleUntilCommittedAndDecommitEndsTheWait) {
    dshow::IMediaSample* sample = nullptr;
    EXPECT_EQ(allocator_->getBuffer(&sample), dshow::kNotCommitted);
    EXPECT_EQ(sample, nullptr);

    ASSERT_EQ(allocator_->commit(), com::kOk);
    // Atomic because this thread reads it while the waiter may be writing it. The plain result is
    // read only after join().
    std::atomic<bool> returned{false};
    dshow::HResult result = com::kOk;
    std::thread waiter([&] {
        dshow::IMediaSample* waited = nullptr;
        result = allocator_->getBuffer(&waited);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(returned) << "a sample came with nobody streaming";
    // This must come before join(): the waiter is blocked in getBuffer() and would otherwise never
    // finish.
    allocator_->decommit();
    waiter.join();
    EXPECT_EQ(result, dshow::kNotCommitted);
}

// While a client streams, every delivered sample reaches it, in order; a
// sample released without delivery does not, and its buffer serves the
// next one.
TEST_F(NodeAllocatorTest, DeliveredSamplesReachTheClientInOrder) {
    ASSERT_EQ(allocator_->commit(), com::kOk);
    const std::string out = session_.runtimeFolder() + "/frames.raw";
    int exitCode = -1;
    std::thread client([&] {
        // num-buffers ends the pipeline after 20 frames, and the caps fix the frame size in the
        // file. If frames never come, timeout ends the client with a nonzero exit code.
        PipeWireSession::run(
            "timeout 30 gst-launch-1.0 -q pipewiresrc target-object=ozra_allocator_camera "
            "num-buffers=20 ! video/x-raw,format=NV12,width=" +
                std::to_string(kWidth) + ",height=" + std::to_string(kHeight) +
                " ! filesink location=" + out,
            &exitCode);
    });
    std::atomic<bool> stop{false};
    // May start before the client streams, since getBuffer() waits until then.
    std::thread producer([&] {
        int index = 0;
        while (!stop) {
            dshow::IMediaSample* sample = nullptr;
            if (allocator_->getBuffer(&sample) != com::kOk) {
                break;
            }
            std::uint8_t* data = nullptr;
            sample->getPointer(&data);
            ASSERT_GE(sample->getSize(), static_cast<std::int32_t>(kFrameBytes));
            // Every third sample is dropped unsent (released undelivered).
            const bool send = index % 3 != 2;
            // The fill byte carries the index: samples 0, 1 and 3 hold 16, 17 and 19, while
            // dropped sample 2 holds 255. Only the low byte is stored, so values would wrap to 0
            // at index 240.
            std::memset(data, send ? 16 + index : 255, kFrameBytes);
            if (send) {
                // Delivery goes by the data pointer, so it has to happen before release() gives
                // the buffer back.
                allocator_->deliver(data, static_cast<std::int32_t>(kFrameBytes));
            }
            sample->release();
            ++index;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // The client ends by itself after its 20 frames. With it gone the producer may be waiting in
    // getBuffer(), where it cannot see stop; decommit() ends that wait so that join() returns.
    client.join();
    stop = true;
    allocator_->decommit();
    producer.join();
    EXPECT_EQ(exitCode, 0);
    const std::string bytes = readFile(out);
    ASSERT_EQ(bytes.size(), kFrameBytes * 20);
    int previous = -1;
    for (int i = 0; i < 20; ++i) {
        // One byte stands for the whole frame, as the producer fills it with a single value. The
        // cast keeps 255 from reading as -1 where char is signed.
        const int luma =
            static_cast<std::uint8_t>(bytes[kFrameBytes * static_cast<std::size_t>(i)]);
        EXPECT_NE(luma, 255) << "an undelivered sample reached the client";
        // Strictly rising values rule out repeats and reordering but allow gaps.
        EXPECT_GT(luma, previous);
        // Turns the byte back into an index: 20 is sample 4, remainder 1, which was sent.
        EXPECT_NE((luma - 16) % 3, 2);
        previous = luma;
    }
    // The producer goes on until stop is set, so the count may exceed what the client kept.
    EXPECT_GE(allocator_->delivered(), 20u);
}

}  // namespace
