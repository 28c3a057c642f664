/*
 * Checks how slot calls on a WasapiLoopbackCapture turn into calls on a microphone library, and
 * which error texts come back. The fixture builds the object on the recorder's library and on a
 * scripted audio backend with two capture endpoints. A test calls the slots, then compares the
 * recorder's call strings, exact and in order, with the expected list. Texts emitted through
 * errorOccurred gather in errors_. Tests that loop over cases reset the recorder before each one,
 * so a case sees its own calls alone.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

#include "media/mic/WasapiLoopbackCapture.h"
#include "media/mic/tests/RecorderControl.h"
#include "platform/audio/ScriptedAudioBackend.h"

namespace media {
namespace {

using Calls = std::vector<std::string>;

// gtest builds a new fixture for each test, so mute state and volume do not carry over between
// tests. Within one test the cases share the same capture_.
class WasapiLoopbackCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
        // an unusable recorder.
        ASSERT_TRUE(recorder_.valid());
        recorder_.reset();
        backend_ = std::make_shared<platform::audio::ScriptedAudioBackend>();
        const auto format =
            platform::audio::AudioFormat::make(platform::audio::SampleEncoding::Pcm, 48000, 1, 16);
        // The order of adding matters: the device id test expects first_ at index 0 and second_ at
        // index 1.
        first_ = backend_->addCaptureEndpoint("Desk microphone", format)->info().id;
        second_ = backend_->addCaptureEndpoint("Headset", format)->info().id;
        capture_ = std::make_unique<WasapiLoopbackCapture>(
            nullptr, test::RecorderControl::libraryPath(), backend_);
        // With no context object Qt runs the lambda directly inside the emit, so the tests can
        // read errors_ without an event loop.
        QObject::connect(capture_.get(), &WasapiLoopbackCapture::errorOccurred,
                         [this](const QString& text) { errors_ << text; });
    }
    void TearDown() override { recorder_.reset(); }

    // Members are destroyed in reverse order, so capture_ goes before the backend and the recorder
    // it was built on.
    test::RecorderControl recorder_;
    std::shared_ptr<platform::audio::ScriptedAudioBackend> backend_;
    std::string first_;
    std::string second_;
    std::unique_ptr<WasapiLoopbackCapture> capture_;
    QStringList errors_;
};

// The library gets the factor times 100, limited to 0..300: 2.5 gives 250, 150 gives 300 and -5
// gives 0. NaN and infinity fall back to 100 instead of a limit. 0.03f is stored just below 0.03,
// so cutting off its exact product would give 2, not the expected 3.
TEST_F(WasapiLoopbackCaptureTest, VolumeMapping) {
    struct Case {
        float volume;
        const char* call;
    };
    // The value is a gain factor over its whole range: 0.03 (slider 1) is
    // quieter than 0.06 (slider 2), never a percentage.
    const Case cases[] = {
        {0.03f, "changeMicVolume(3)"},
        {0.06f, "changeMicVolume(6)"},
        {1.5f, "changeMicVolume(150)"},
        {2.5f, "changeMicVolume(250)"},
        {3.0f, "changeMicVolume(300)"},
        {150.0f, "changeMicVolume(300)"},
        {-5.0f, "changeMicVolume(0)"},
        {std::numeric_limits<float>::quiet_NaN(), "changeMicVolume(100)"},
        {std::numeric_limits<float>::infinity(), "changeMicVolume(100)"},
        {0.0015f, "changeMicVolume(0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        recorder_.reset();
        capture_->setCaptureMicrophoneVolume(c.volume);
        EXPECT_EQ(recorder_.calls(), Calls{c.call});
    }
    // Limited and non-finite volumes are corrected silently, not reported.
    EXPECT_TRUE(errors_.isEmpty());
}

// The input scale 0..300 is divided by 3 to give 0..100: 150 becomes 50 and 4 becomes 1. Values
// outside it end at the nearer limit, so 301 gives 100 and -1 gives 0.
TEST_F(WasapiLoopbackCaptureTest, NoiseMapping) {
    struct Case {
        int value;
        const char* call;
    };
    const Case cases[] = {{150, "changeMicNoise(50)"}, {301, "changeMicNoise(100)"},
                          {-1, "changeMicNoise(0)"},   {4, "changeMicNoise(1)"},
                          {1, "changeMicNoise(0)"},    {300, "changeMicNoise(100)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        recorder_.reset();
        capture_->onSetMicrophoneNoiseReduction(c.value);
        EXPECT_EQ(recorder_.calls(), Calls{c.call});
    }
}

// A volume set while muted is only remembered. The 2.0 therefore causes no call of its own and
// appears as 200 when the unmute restores it.
TEST_F(WasapiLoopbackCaptureTest, MuteKeepsVolumeForUnmuteAndRepeatsDoNothing) {
    capture_->onMuteCaptureMicrophoneVoice();
    capture_->setCaptureMicrophoneVolume(2.0f);
    capture_->onMuteCaptureMicrophoneVoice();  // second mute: no call
    capture_->onUnmuteCaptureMicrophoneVoice();
    capture_->onUnmuteCaptureMicrophoneVoice();  // second unmute: no call
    EXPECT_EQ(recorder_.calls(), (Calls{"changeMicVolume(0)", "changeMicVolume(200)"}));
}

// Mode 7 is passed on as 0. The second 0 in a row still reaches the library, so repeated modes are
// not filtered out the way repeated mutes are.
TEST_F(WasapiLoopbackCaptureTest, WorkingModeAndEnable) {
    capture_->setWorkingMode(1);
    capture_->setWorkingMode(0);
    capture_->setWorkingMode(7);
    capture_->setPhysicalMicrophoneToVirtualMicEnabled(true);
    capture_->setPhysicalMicrophoneToVirtualMicEnabled(false);
    EXPECT_EQ(recorder_.calls(),
              (Calls{"setTeskarmicWorkingMode(1)", "setTeskarmicWorkingMode(0)",
                     "setTeskarmicWorkingMode(0)", "startMorvaneMic(1)", "startMorvaneMic(0)"}));
}

// Ids match regardless of case and surrounding blanks. A blank id means no microphone: it sends -1
// and is not an error.
TEST_F(WasapiLoopbackCaptureTest, DeviceIdSelectsPositionAmongActiveCaptureEndpoints) {
    QString upper = QString::fromStdString(second_).toUpper();
    capture_->setPhysicalMicrophoneByDeviceId("  " + upper + " ");
    capture_->setPhysicalMicrophoneByDeviceId(QString::fromStdString(first_));
    capture_->setPhysicalMicrophoneByDeviceId("   ");
    EXPECT_TRUE(errors_.isEmpty());
    // An unknown id also sends -1, but is reported with the id in the text.
    capture_->setPhysicalMicrophoneByDeviceId("unplugged-device");
    EXPECT_EQ(recorder_.calls(), (Calls{"setRealMicIndex(1)", "setRealMicIndex(0)",
                                        "setRealMicIndex(-1)", "setRealMicIndex(-1)"}));
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_EQ(errors_[0], "未找到指定的麦克风设备（可能已被拔出/禁用）：unplugged-device");
    // An enumeration failure also falls back to no microphone.
    backend_->setEnumerateFailure(platform::audio::AudioResult::Failed);
    recorder_.reset();
    capture_->setPhysicalMicrophoneByDeviceId(QString::fromStdString(first_));
    EXPECT_EQ(recorder_.calls(), Calls{"setRealMicIndex(-1)"});
}

// Each case makes one library function return -5 and expects exactly one message. The unmute case
// must follow the mute case: it needs a mute to undo, and it shows that a failed mute still counts
// as muted.
TEST_F(WasapiLoopbackCaptureTest, LibraryFailuresAreReportedWithTheirTexts) {
    struct Case {
        const char* exportName;
        std::function<void(WasapiLoopbackCapture&)> call;
        const char* text;
    };
    // The cast wraps the unsigned value 2147943568 to -2147023728, the hr printed in the texts.
    const int notFound = static_cast<int>(0x80070490u);
    const Case cases[] = {
        {"setRealMicIndex", [](auto& c) { c.setPhysicalMicrophoneIndex(5); },
         "setRealMicIndex(5) 失败，ret=-5，hr=-2147023728"},
        {"startMorvaneMic", [](auto& c) { c.setPhysicalMicrophoneToVirtualMicEnabled(true); },
         "startMorvaneMic(1) 失败，ret=-5，hr=-2147023728"},
        {"setTeskarmicWorkingMode", [](auto& c) { c.setWorkingMode(1); },
         "setTeskarmicWorkingMode(1) 失败，ret=-5，hr=-2147023728"},
        {"changeMicVolume", [](auto& c) { c.setCaptureMicrophoneVolume(1.0f); },
         "changeMicVolume 失败，ret=-5，hr=-2147023728"},
        {"changeMicNoise", [](auto& c) { c.onSetMicrophoneNoiseReduction(3); },
         "changeMicNoise 失败，ret=-5，hr=-2147023728"},
        {"changeMicVolume", [](auto& c) { c.onMuteCaptureMicrophoneVoice(); },
         "静音麦克风失败，ret=-5，hr=-2147023728"},
        {"changeMicVolume", [](auto& c) { c.onUnmuteCaptureMicrophoneVoice(); },
         "恢复麦克风音量失败，ret=-5，hr=-2147023728"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        recorder_.reset();
        recorder_.setResult(c.exportName, -5, notFound);
        errors_.clear();
        c.call(*capture_);
        // Fatal on purpose, since errors_[0] below needs an element.
        ASSERT_EQ(errors_.size(), 1);
        EXPECT_EQ(errors_[0].toStdString(), c.text);
    }
}

// Without the library the slots still keep their state: the factor 1.5 is stored as 1500
// thousandths.
TEST_F(WasapiLoopbackCaptureTest, MissingLibraryMakesEverySlotANoOpAfterItsText) {
    WasapiLoopbackCapture capture(nullptr, "/nonexistent/libMorvaneMic.so", backend_);
    QStringList errors;
    // Connected after construction, so the load failure checked below must be emitted by a slot
    // call, not by the constructor.
    QObject::connect(&capture, &WasapiLoopbackCapture::errorOccurred,
                     [&](const QString& text) { errors << text; });
    capture.setPhysicalMicrophoneIndex(0);
    capture.setCaptureMicrophoneVolume(1.5f);
    capture.onMuteCaptureMicrophoneVoice();
    ASSERT_EQ(errors.size(), 3);
    EXPECT_EQ(errors[0], "加载 MorvaneMic.dll 失败，err=2");
    EXPECT_EQ(capture.volumeMilli(), 1500);
    // The fixture's own library was not called in place of the one that failed to load.
    EXPECT_TRUE(recorder_.calls().empty());
}

}  // namespace
}  // namespace media
