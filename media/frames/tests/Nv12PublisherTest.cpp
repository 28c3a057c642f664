/*
 * Checks the NV12 conversion and the publish step against the real process-wide exchange, using
 * small synthetic pictures. Because the exchange outlives each test, the fixture resets it first
 * and afterwards removes the publisher's buffers from it. The conversion tests compare samples or
 * sizes, and the last two set or publish exchange pointers by hand under the frame-data lock.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "media/frames/FrameExchange.h"
#include "media/frames/Nv12Publisher.h"

namespace {

// An I420 picture whose samples are a function of position, so crops and
// conversions can be checked sample by sample.
struct TestPicture {
    int width, height;
    std::vector<std::uint8_t> y, u, v;
    // Width and height must be even, or the halved chroma planes would not match the strides in
    // view(). U varies with row and column but V only with the row, so exchanged chroma planes
    // would fail the comparison.
    TestPicture(int w, int h)
        : width(w), height(h), y(w * h), u((w / 2) * (h / 2)), v((w / 2) * (h / 2)) {
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                y[r * w + c] = static_cast<std::uint8_t>((r * 7 + c * 3) & 0xff);
            }
        }
        for (int r = 0; r < h / 2; ++r) {
            for (int c = 0; c < w / 2; ++c) {
                u[r * (w / 2) + c] = static_cast<std::uint8_t>((r + c) & 0xff);
                v[r * (w / 2) + c] = static_cast<std::uint8_t>((r * 5 + 1) & 0xff);
            }
        }
    }
    // Points into this object's vectors, so the TestPicture must outlive the conversion.
    media::I420Picture view() const {
        media::I420Picture p;
        p.planes[0] = y.data();
        p.planes[1] = u.data();
        p.planes[2] = v.data();
        p.strides[0] = width;
        p.strides[1] = width / 2;
        p.strides[2] = width / 2;
        p.width = width;
        p.height = height;
        return p;
    }
};

class Nv12PublisherTest : public ::testing::Test {
protected:
    void SetUp() override { media::resetFrameExchangeForSession(); }
    void TearDown() override {
        // Runs before the publisher member is destroyed; otherwise the exchange could keep
        // pointers to freed buffers into the next test.
        media::removeBuffersFromExchange(
            [this](const std::uint8_t* p) { return publisher.ownsBuffer(p); });
    }
    media::Nv12Publisher publisher;
};

TEST_F(Nv12PublisherTest, SameSizeIsLosslessNv12) {
    TestPicture pic(64, 32);
    const auto out = publisher.convert(pic.view(), {64, 32, false, false, false});
    ASSERT_TRUE(out.has_value());
    ASSERT_EQ(out->width, 64);
    ASSERT_EQ(out->height, 32);
    for (int i = 0; i < 64 * 32; ++i) {
        ASSERT_EQ(out->data[i], pic.y[i]);
    }
    const std::uint8_t* uv = out->data + 64 * 32;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 32; ++c) {
            // Each UV row is 64 bytes for 32 pairs, with U at the even and V at the odd positions.
            ASSERT_EQ(uv[r * 64 + 2 * c], pic.u[r * 32 + c]);
            ASSERT_EQ(uv[r * 64 + 2 * c + 1], pic.v[r * 32 + c]);
        }
    }
}

// 108 x 240 is taller than 9:16, so the height becomes 108 * 16 / 9 = 192 and the remaining 48
// rows are split into 24 above and 24 below.
TEST_F(Nv12PublisherTest, PortraitCropTakesTheMiddle) {
    TestPicture pic(108, 240);
    const auto out = publisher.convert(pic.view(), {108, 240, false, false, true});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->width, 108);
    EXPECT_EQ(out->height, 192);
    // Row 0 of the crop is row 24 of the source.
    for (int c = 0; c < 108; ++c) {
        ASSERT_EQ(out->data[c], pic.y[24 * 108 + c]);
    }
    // A 16:9 source is never cropped, even with the switch on.
    const auto same = publisher.convert(pic.view(), {108, 240, true, false, true});
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->height, 240);
}

TEST_F(Nv12PublisherTest, ScalesToTheTierAndRejectsOversize) {
    TestPicture pic(1080, 1920);
    // Both ratios are one third, so the result fills the target exactly.
    const auto out = publisher.convert(pic.view(), {360, 640, true, false, false});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->width, 360);
    EXPECT_EQ(out->height, 640);
    TestPicture small(8, 8);
    // Scaling 8 x 8 to this target would give 8200 on each side, above the limit of 4096.
    EXPECT_FALSE(publisher.convert(small.view(), {8200, 8200, false, false, false}).has_value());
    // A zero target side is rejected before any scale is computed.
    EXPECT_FALSE(publisher.convert(small.view(), {0, 8, false, false, false}).has_value());
}

TEST_F(Nv12PublisherTest, NeverWritesPendingOrDisplayedBuffer) {
    TestPicture pic(16, 16);
    // Nothing is published between these two calls, so it is the rotation alone that gives them
    // different buffers.
    const auto first = publisher.convert(pic.view(), {16, 16, false, false, false});
    const auto second = publisher.convert(pic.view(), {16, 16, false, false, false});
    ASSERT_TRUE(first && second);
    {
        // The guard is confined to this block because convert() takes the same lock, and holding
        // it during the loop would deadlock.
        media::FrameDataGuard guard;
        media::frameExchange().pendingBuffer = first->data;
        media::frameExchange().displayedBuffer = second->data;
    }
    // With two of the three buffers held, each round has to reuse the remaining one. The size
    // stays 16 x 16, so no buffer is reallocated and the saved addresses stay comparable.
    for (int i = 0; i < 6; ++i) {
        const auto next = publisher.convert(pic.view(), {16, 16, false, false, false});
        ASSERT_TRUE(next.has_value());
        EXPECT_NE(next->data, first->data);
        EXPECT_NE(next->data, second->data);
    }
}

TEST_F(Nv12PublisherTest, OnlyTheFirstOfSeveralPublishesSignals) {
    std::uint8_t a = 0, b = 0, c = 0;
    // Held for the whole body, as publishLocked() requires, and released before TearDown() locks
    // again.
    media::FrameDataGuard guard;
    // SetUp() left displayReady set, so the first publish finds the view waiting; the next two
    // find the flag cleared.
    EXPECT_TRUE(media::publishLocked(&a, 2, 2));
    EXPECT_FALSE(media::publishLocked(&b, 2, 2));
    EXPECT_FALSE(media::publishLocked(&c, 4, 2));
    EXPECT_EQ(media::frameExchange().pendingBuffer, &c);
    EXPECT_EQ(media::frameExchange().frameWidth, 4);
    // The pending pointer refers to a local variable, which ownsBuffer() would not recognise in
    // TearDown(), so it is cleared here.
    media::frameExchange().pendingBuffer = nullptr;
    media::frameExchange().displayReady = true;
}

}  // namespace
