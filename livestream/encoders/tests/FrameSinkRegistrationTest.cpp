/*
 * Checks that installing the sinks connects the media session's submit calls to the right video
 * source, and that removing them cuts the connection again. The sources are process-wide
 * singletons, so they are started first and their counters are compared before and after each
 * submission. Submit calls report through their return value whether a sink took the picture.
 */
#include <gtest/gtest.h>

#include "livestream/encoders/FrameSinkRegistration.h"
#include "livestream/encoders/device/DeviceRtmpVideoSource.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoSource.h"
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "media/session/LiveStreamFrameSinks.h"

namespace livestream {
namespace {

using receivers::CastSourceKind;

// Each device source is a type of its own, so this template gives the table below plain function
// pointers of one common type.
template <DeviceSource S>
std::uint64_t submittedTo() {
    return DeviceRtmpVideoSource<S>::instance().counters().submitted;
}

// Each cast source's pictures reach its own video source, and only while
// the sinks are installed.
TEST(FrameSinkRegistration, PicturesReachTheVideoSourceOfTheirCastSource) {
    TeskarStream::VideoEncodingParameters settings;
    // All sources run before the sinks are installed, so the refusal below comes from the missing
    // sinks and not from an idle source.
    ASSERT_TRUE(AndroidWifiRtmpVideoSource::instance().start(settings, 1, nullptr));
    ASSERT_TRUE(AndroidCableRtmpVideoSource::instance().start(settings, 1, nullptr));
    ASSERT_TRUE(AppleWifiRtmpVideoSource::instance().start(settings, 1, nullptr));
    ASSERT_TRUE(AppleCableRtmpVideoSource::instance().start(settings, 1, nullptr));
    ASSERT_TRUE(LocalMediaRtmpVideoSource::instance().start(1920, 1080));
    const auto picture = testing::makePicture(64, 64, 1);

    EXPECT_FALSE(media::submitLiveStreamFrame(CastSourceKind::AppleWifi, picture.get()));
    installLiveStreamFrameSinks();
    struct Case {
        CastSourceKind kind;
        std::uint64_t (*count)();
    };
    const Case cases[] = {
        {CastSourceKind::AndroidWifi, &submittedTo<DeviceSource::AndroidWifi>},
        {CastSourceKind::AndroidCable, &submittedTo<DeviceSource::AndroidCable>},
        {CastSourceKind::AppleWifi, &submittedTo<DeviceSource::AppleWifi>},
        {CastSourceKind::AppleCable, &submittedTo<DeviceSource::AppleCable>},
    };
    for (const Case& c : cases) {
        // Counters belong to singletons and may already be above zero, so only the difference
        // counts. A picture sent as AppleWifi must give 0, 0, 1, 0 in table order, which also
        // catches delivery to a second source.
        std::uint64_t before[4];
        for (int i = 0; i < 4; ++i) {
            before[i] = cases[i].count();
        }
        EXPECT_TRUE(media::submitLiveStreamFrame(c.kind, picture.get()));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(cases[i].count() - before[i], cases[i].kind == c.kind ? 1u : 0u)
                << static_cast<int>(c.kind) << " -> " << i;
        }
    }
    EXPECT_TRUE(media::submitLocalMediaLiveStreamFrame(picture.get(), 2.0));
    // The latest frame may appear some time after the submit call and is null until then. The
    // timestamp 2.0 identifies the submitted picture.
    ASSERT_TRUE(testing::waitFor([] {
        const auto frame = LocalMediaRtmpVideoSource::instance().latestFrame();
        return frame && frame->sourceTimestamp == 2.0;
    }));

    // After removal both entry points must refuse again, although the local media source is still
    // running.
    removeLiveStreamFrameSinks();
    EXPECT_FALSE(media::submitLiveStreamFrame(CastSourceKind::AppleWifi, picture.get()));
    EXPECT_FALSE(media::submitLocalMediaLiveStreamFrame(picture.get(), 2.0));
    LocalMediaRtmpVideoSource::instance().stop();
}

}  // namespace
}  // namespace livestream
