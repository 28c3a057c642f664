/*
 * Checks the start request as plain data and as a Qt meta type, then the settings checks of the
 * Apple Wi-Fi encoder and source. Nothing is started for the latter: validateSettings() is called
 * without an instance, on a settings record. The acceptance table changes one field of the default
 * profile per row, so a changed default in the header affects that table as well as the literals
 * of the first test.
 */
#include <functional>

#include <QtCore/QMetaType>
#include <QtCore/QVariant>
#include <gtest/gtest.h>

#include "livestream/encoders/device/DeviceRtmpVideoEncoder.h"
#include "livestream/encoders/device/DeviceRtmpVideoSource.h"
#include "livestream/encoders/request/CastStreamStartRequest.h"

namespace livestream {
namespace {

using TeskarStream::CastPushSource;
using TeskarStream::CastStreamStartRequest;
using TeskarStream::VideoEncodingParameters;

// The encoders accept only these values, so a default that drifts from the literals here would
// make an untouched request be refused.
TEST(CastStreamStartRequest, DefaultsAreTheFixedProfile) {
    const CastStreamStartRequest request;
    EXPECT_EQ(request.requestId, 0u);
    EXPECT_EQ(request.pushSource, CastPushSource::AndroidCable);
    EXPECT_TRUE(request.serverUrl.isEmpty());
    EXPECT_TRUE(request.streamKey.isEmpty());
    const VideoEncodingParameters& v = request.video;
    EXPECT_EQ(v.landscapeWidth, 1920);
    EXPECT_EQ(v.landscapeHeight, 1080);
    EXPECT_EQ(v.portraitWidth, 1080);
    EXPECT_EQ(v.portraitHeight, 1920);
    EXPECT_EQ(v.frameRateNum, 30);
    EXPECT_EQ(v.frameRateDen, 1);
    EXPECT_EQ(v.bitRate, 6000000);
    EXPECT_EQ(v.gopSize, 60);
    EXPECT_EQ(v.maxBFrames, 2);
    EXPECT_EQ(v.codec, "h264");
    EXPECT_EQ(v.profile, "high");
    EXPECT_EQ(v.level, "4.1");
    EXPECT_EQ(v.rateControl, "cbr");
    EXPECT_EQ(v.pixelFormat, "yuv420p");
    EXPECT_EQ(v.colorSpace, "bt709");
    EXPECT_EQ(v.colorRange, "limited");
    EXPECT_TRUE(v.switch1 && v.switch2 && v.switch3);
    EXPECT_EQ(request.audio.codec, "aac");
    EXPECT_EQ(request.audio.profile, "aac_low");
    EXPECT_EQ(request.audio.sampleRate, 48000);
    EXPECT_EQ(request.audio.channels, 2);
    EXPECT_EQ(request.audio.bitRate, 128000);
}

TEST(CastStreamStartRequest, PushSourceMirrorsTheCastSource) {
    struct Case {
        int castSource;
        bool ok;
        CastPushSource push;
    };
    // A valid number maps to 3 minus itself, for example 2 to AppleWifi (1). For 4 and -1 the
    // output keeps the AndroidCable it was preset to, as a refusal writes nothing.
    const Case cases[] = {
        {0, true, CastPushSource::AndroidWifi},   {1, true, CastPushSource::AndroidCable},
        {2, true, CastPushSource::AppleWifi},     {3, true, CastPushSource::AppleCable},
        {4, false, CastPushSource::AndroidCable}, {-1, false, CastPushSource::AndroidCable}};
    for (const Case& c : cases) {
        CastPushSource push = CastPushSource::AndroidCable;
        EXPECT_EQ(TeskarStream::castPushSourceOf(c.castSource, &push), c.ok) << c.castSource;
        EXPECT_EQ(push, c.push) << c.castSource;
    }
}

TEST(CastStreamStartRequest, QueuesAsARegisteredMetaType) {
    // The lookup by name below finds the type only once it has been registered under that exact
    // text; an unknown name gives id 0.
    TeskarStream::registerCastStreamStartRequestMetaType();
    const int id = QMetaType::fromName("TeskarStream::CastStreamStartRequest").id();
    ASSERT_NE(id, 0);
    CastStreamStartRequest request;
    request.requestId = 7;
    request.pushSource = CastPushSource::AppleWifi;
    const QVariant carried = QVariant::fromValue(request);
    const auto back = carried.value<CastStreamStartRequest>();
    EXPECT_EQ(back.requestId, 7u);
    EXPECT_EQ(back.pushSource, CastPushSource::AppleWifi);
    QMetaType type(id);
    // The id alone is enough to build a default request. The result is a void pointer, so it must
    // go back through the same QMetaType for the request's destructor to run.
    void* made = type.create();
    EXPECT_EQ(static_cast<CastStreamStartRequest*>(made)->video.bitRate, 6000000);
    type.destroy(made);
}

// The checks of the device encoders (all of the profile) and of the device
// video sources (canvas, rate and two switches), on one table.
TEST(CastStreamStartRequest, DeviceStagesAcceptOnlyTheirSettings) {
    using Change = std::function<void(VideoEncodingParameters&)>;
    struct Case {
        const char* what;
        Change change;
        bool encoderAccepts;
        bool sourceAccepts;
        const char* sourceText;
    };
    const char* canvasText = "推流画布宽高必须是 4096 以内的正偶数。";
    const char* sourceParameters = "苹果无线视频源参数无效。";
    // The encoder wants the fixed profile and refuses even the widths 2 and 4096, while the source
    // takes even sides up to 4096: 1921 is odd, 0 is not positive and 4098 is too large. Codec and
    // profile are compared without regard to case, but the level is not read as a number, so
    // "4.10" is not "4.1".
    const Case cases[] = {
        {"defaults", [](auto&) {}, true, true, ""},
        {"profile in capitals", [](auto& v) { v.profile = "HIGH"; }, true, true, ""},
        {"codec in capitals", [](auto& v) { v.codec = "H264"; }, true, true, ""},
        {"level 4.10", [](auto& v) { v.level = "4.10"; }, false, true, ""},
        {"level 5.0", [](auto& v) { v.level = "5.0"; }, false, true, ""},
        {"5 Mb/s", [](auto& v) { v.bitRate = 5000000; }, false, true, ""},
        {"switch1 off", [](auto& v) { v.switch1 = false; }, false, true, ""},
        {"switch2 off", [](auto& v) { v.switch2 = false; }, false, false, sourceParameters},
        {"switch3 off", [](auto& v) { v.switch3 = false; }, false, false, sourceParameters},
        {"25 fps", [](auto& v) { v.frameRateNum = 25; }, false, false, sourceParameters},
        {"width 1921", [](auto& v) { v.landscapeWidth = 1921; }, false, false, canvasText},
        {"width 0", [](auto& v) { v.landscapeWidth = 0; }, false, false, canvasText},
        {"width 4098", [](auto& v) { v.landscapeWidth = 4098; }, false, false, canvasText},
        {"width 2", [](auto& v) { v.landscapeWidth = 2; }, false, true, ""},
        {"width 4096", [](auto& v) { v.landscapeWidth = 4096; }, false, true, ""},
    };
    for (const Case& c : cases) {
        VideoEncodingParameters settings;
        c.change(settings);
        // A marker in the error text shows that acceptance leaves the caller's string alone and a
        // refusal replaces it.
        QString error = QStringLiteral("untouched");
        EXPECT_EQ(AppleWifiRtmpVideoEncoder::validateSettings(settings, &error), c.encoderAccepts)
            << c.what;
        // The encoder gives one text for every refusal in this table, whichever field is wrong,
        // unlike the source with its separate canvas text.
        EXPECT_EQ(error, c.encoderAccepts ? QStringLiteral("untouched")
                                          : QStringLiteral("苹果无线推流编码参数无效。"))
            << c.what;
        error = QStringLiteral("untouched");
        EXPECT_EQ(AppleWifiRtmpVideoSource::validateSettings(settings, &error), c.sourceAccepts)
            << c.what;
        EXPECT_EQ(error,
                  c.sourceAccepts ? QStringLiteral("untouched") : QString::fromUtf8(c.sourceText))
            << c.what;
    }
}

}  // namespace
}  // namespace livestream
