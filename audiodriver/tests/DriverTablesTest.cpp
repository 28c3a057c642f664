// Tables of the driver: filter coefficients and sample encodings, topology
// property values, format negotiation, and the start, busy and rollback
// paths of the device start.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "audiodriver/CaptureResampler.h"
#include "audiodriver/DriverTags.h"
#include "audiodriver/EndpointWaveMiniport.h"
#include "audiodriver/EndpointWaveStream.h"
#include "audiodriver/tests/DriverFixture.h"

namespace {

using namespace audiodriver;
using audiodriver::testing::StartedDriver;
namespace pd = platform::portdriver;

// A table of input frames; beyond its end nothing is taken (silence).
class TableSource : public FrameSource {
public:
    explicit TableSource(std::vector<StereoFrame> frames) : frames_(std::move(frames)) {}
    void take(bool* taken, StereoFrame* frame, bool* discontinuity) override {
        *discontinuity = false;
        *taken = next_ < frames_.size();
        *frame = *taken ? frames_[next_] : StereoFrame{};
        // The position moves on past the end as well, so taken() counts the calls made and not
        // just the frames delivered. That makes it a measure of how much input a resampler asked
        // for.
        ++next_;
    }
    std::size_t taken() const { return next_; }

private:
    std::vector<StereoFrame> frames_;
    std::size_t next_ = 0;
};

// The coefficients are fixed point with 1048576 (2 to the 20th) as 1.0, so 917504 is 0.875. The
// single entries pin exact rounding at the edge and in the middle of a phase; the sums below cover
// the remaining entries of each phase.
TEST(AudioDriverCaptureFill, FilterTablesHoldTheirCheckValues) {
    const FirTables& t = firTables();
    EXPECT_EQ(t.a[0][63], 917504);
    EXPECT_EQ(t.a[0][0], 0);
    EXPECT_EQ(t.a[0][1], 3);
    EXPECT_EQ(t.a[0][2], -10);
    EXPECT_EQ(t.a[0][3], 20);
    // Phase 0 of table B has its whole weight on tap 31, so that phase hands one input frame
    // through unchanged. The 96 kHz test below depends on this.
    for (int n = 0; n < FirTables::kTapsB; ++n) {
        EXPECT_EQ(t.b[0][n], n == 31 ? 1048576 : 0) << n;
    }
    // Equal weight on taps 31 and 32 puts the output of phase 2 midway between two neighbouring
    // input frames.
    EXPECT_EQ(t.b[2][31], 666884);
    EXPECT_EQ(t.b[2][32], 666884);
    for (int p = 0; p < FirTables::kPhasesA; ++p) {
        std::int64_t sum = 0;
        for (int n = 0; n < FirTables::kTapsA; ++n) {
            sum += t.a[p][n];
        }
        // Each phase has to add up to exactly 1.0. If one phase summed to a little more or less, a
        // constant input would come out at a level that changes as the phases take turns.
        ASSERT_EQ(sum, 1048576) << "table A phase " << p;
    }
    for (int p = 0; p < FirTables::kPhasesB; ++p) {
        std::int64_t sum = 0;
        for (int n = 0; n < FirTables::kTapsB; ++n) {
            sum += t.b[p][n];
        }
        ASSERT_EQ(sum, 1048576) << "table B phase " << p;
    }
}

// The right channel is the negated left one, so swapped or mixed channels show up as a wrong sign.
// The time step is fixed at 1/48000 second, the input rate of the resampler.
std::vector<StereoFrame> tone(std::size_t frames, double hz) {
    std::vector<StereoFrame> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v =
            static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * M_PI * hz * i / 48000)));
        out[i] = {v, static_cast<std::int16_t>(-v)};
    }
    return out;
}

TEST(AudioDriverCaptureFill, ResamplingConsumesExactInputPerOutput) {
    // Both frame counts of a case span the same time: 441 frames at 44100 Hz and 480 at 48000 Hz
    // are both 10 ms. The 44100 to 48000 case runs a whole second, so a small error that adds up
    // from frame to frame would show there.
    struct Case {
        std::uint32_t rate;
        int outputFrames;
        std::size_t inputFrames;
    } const cases[] = {{44100, 441, 480},
                       {44100, 44100, 48000},
                       {96000, 960, 480},
                       {192000, 1920, 480},
                       {48000, 480, 480}};
    for (const Case& c : cases) {
        TableSource source(tone(100000, 1000));
        CaptureResampler resampler;
        for (int i = 0; i < c.outputFrames; ++i) {
            resampler.nextResampledFrame(source, c.rate);
        }
        // The count must match exactly. One frame too many or too few per 10 ms would make the
        // reader drift steadily against whoever fills the source.
        EXPECT_EQ(source.taken(), c.inputFrames) << c.rate;
    }
}

TEST(AudioDriverCaptureFill, At48kHzFramesPassUnchangedAndAt96kHzEverySecondFrameIsAnInputFrame) {
    // 997 and 48000 have no common factor, so the tone does not repeat within these 4000 frames. A
    // 1000 Hz tone repeats every 48 frames, and a delay wrong by 48 would go unnoticed.
    const std::vector<StereoFrame> input = tone(4000, 997);
    {
        TableSource source(input);
        CaptureResampler resampler;
        resampler.takeRampedFrame(source);  // the first frame only starts the history
        // At 48 kHz there is no filter delay: output i is input i, not an earlier frame. The loop
        // ends at 3000 of 4000 frames, so the source never runs dry.
        for (std::size_t i = 1; i < 3000; ++i) {
            const StereoFrame out = resampler.nextResampledFrame(source, 48000);
            ASSERT_EQ(out.left, input[i].left) << i;
            ASSERT_EQ(out.right, input[i].right) << i;
        }
    }
    TableSource source(input);
    CaptureResampler resampler;
    std::vector<StereoFrame> out;
    // Two outputs use up one input at this rate, so 6000 outputs need about 3000 of the 4000 input
    // frames.
    for (int i = 0; i < 6000; ++i) {
        out.push_back(resampler.nextResampledFrame(source, 96000));
    }
    // Output 2k+1 takes input k and equals the input 32 frames before it
    // (phase 0 of table B is a unit impulse at tap 31 of 64).
    for (std::size_t k = 100; k < 2900; ++k) {
        // For k = 100 this compares out[201] with input[68]. Starting at 100 leaves out the first
        // outputs, where the 64-tap history still holds frames from before the tone.
        ASSERT_EQ(out[2 * k + 1].left, input[k - 32].left) << k;
    }
    // The frames between are half-way interpolations (close to the mean).
    for (std::size_t k = 100; k < 2900; k += 97) {
        // For k = 100, out[202] lies between input[68] and input[69]. The plain mean cuts the
        // curve of the sine: at a peak of 12000 it falls short by up to about 26, which the
        // tolerance of 40 takes in.
        const int mean = (input[k - 32].left + input[k - 31].left) / 2;
        EXPECT_NEAR(out[2 * k + 2].left, mean, 40) << k;
    }
}

TEST(AudioDriverCaptureFill, AnUnderrunFadesOutAndBackInOver64Frames) {
    std::vector<StereoFrame> constant(1000, StereoFrame{10000, -10000});
    class GapSource : public FrameSource {
    public:
        // Calls 200 to 399 deliver nothing. The gap of 200 frames is longer than the 64-frame
        // ramp, so the fade reaches zero and stays there before the audio returns.
        void take(bool* taken, StereoFrame* frame, bool* discontinuity) override {
            *discontinuity = false;
            *taken = !(n_ >= 200 && n_ < 400);
            *frame = *taken ? StereoFrame{10000, -10000} : StereoFrame{};
            ++n_;
        }
        int n_ = 0;
    } source;
    CaptureResampler resampler;
    std::vector<StereoFrame> out;
    for (int i = 0; i < 600; ++i) {
        out.push_back(resampler.takeRampedFrame(source));
    }
    // The weight falls by 1/64 per frame from out[200] on: 32 frames in it is 32/64, giving 5000,
    // and at out[263] it is 1/64, giving 156.25 and so 156. Out[264] is the first silent frame.
    EXPECT_EQ(out[199].left, 10000);
    EXPECT_EQ(out[200].left, 10000);  // the first ramped frame repeats the last one
    EXPECT_EQ(out[232].left, 5000);
    EXPECT_EQ(out[263].left, 156);
    EXPECT_EQ(out[264].left, 0);
    // The way back mirrors the fade-out: weight 0 at the first frame that has data again, 32/64 at
    // out[432] and full level at out[464].
    EXPECT_EQ(out[400].left, 0);
    EXPECT_EQ(out[432].left, 5000);
    EXPECT_EQ(out[464].left, 10000);
    // Both channels get the same weight, and the negative side is scaled without losing its sign.
    EXPECT_EQ(out[432].right, -5000);
}

TEST(AudioDriverCaptureFill, SampleEncodings) {
    // Bytes are listed lowest first. Wider integer formats carry the 16 bits in their top bytes
    // with zeros below, so 0x1234 in 24 bits is 00 34 12. Eight-bit samples are unsigned around
    // 128: the top byte of 32767 is 127, plus 128 gives 255. Float divides by 32768, so 16384
    // becomes 0.5.
    struct Case {
        std::int16_t value;
        bool isFloat;
        std::uint16_t bits;
        std::vector<std::uint8_t> bytes;
    } const cases[] = {
        {-32768, false, 32, {0, 0, 0x00, 0x80}},
        {-32768, false, 16, {0x00, 0x80}},
        {0x1234, false, 24, {0, 0x34, 0x12}},
        {-32768, false, 8, {0}},
        {32767, false, 8, {255}},
        {0, false, 8, {128}},
        {-32768, true, 32, {0x00, 0x00, 0x80, 0xBF}},  // -1.0f
        {0, true, 32, {0, 0, 0, 0}},
        {16384, true, 32, {0x00, 0x00, 0x00, 0x3F}},  // 0.5f
    };
    for (const Case& c : cases) {
        // The filler differs from every expected byte, so a byte the encoder forgets to write is
        // noticed even where zero is expected. The comparison covers just the bytes of the
        // sample's own width.
        std::uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        encodeSample(c.value, c.isFloat, c.bits, out);
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + c.bytes.size()), c.bytes)
            << c.value << " " << c.bits << (c.isFloat ? " float" : "");
    }
}

// --- Topology properties ---------------------------------------------------

class AudioDriverTopologyTest : public StartedDriver {
protected:
    // Volume is property 4 on node 0, with the channel as the 4-byte instance. Values are decibels
    // times 65536, so -6 dB is passed as -393216.
    pd::NtStatus setVolume(const char* subdevice, std::uint32_t channel, std::int32_t value) {
        std::uint32_t size = 4;
        return property(subdevice, pd::kKsPropSetIdAudio, 4, pd::kKsPropertyTypeSet, 0, &channel, 4,
                        &value, &size);
    }
    std::int32_t getVolume(const char* subdevice) {
        std::uint32_t channel = 0;
        // A start value that no expected volume equals, so a successful request that writes
        // nothing cannot pass for an answer.
        std::int32_t value = 12345;
        std::uint32_t size = 4;
        EXPECT_EQ(property(subdevice, pd::kKsPropSetIdAudio, 4, pd::kKsPropertyTypeGet, 0, &channel,
                           4, &value, &size),
                  pd::kStatusSuccess);
        return value;
    }
};

TEST_F(AudioDriverTopologyTest, VolumeIsRoundedToHalfDecibelStepsAndSharedByBothFilters) {
    // -1 is 1/65536 dB below zero and no half-decibel step: the reset value is returned as it is,
    // while values set later go through the rounding.
    EXPECT_EQ(getVolume("TopologySpeaker"), -1);  // reset value 0xFFFFFFFF
    // -10.3 goes to the nearest half step, -10.5. The tie at -0.25 goes down to -0.5. Values
    // outside the range of -96 to 0 dB end at its limits, so 3.0 becomes 0 and -96.4 becomes -96.
    struct Case {
        double requestedDb;
        double storedDb;
    } const cases[] = {{-10.3, -10.5}, {-96.4, -96.0}, {3.0, 0.0}, {-0.25, -0.5}, {-20.0, -20.0}};
    for (const Case& c : cases) {
        // -10.3 times 65536 is -675020.8, so the request is rounded to a whole number first. The
        // stored half steps are exact in this format and can be cast directly.
        ASSERT_EQ(setVolume("TopologySpeaker", 0,
                            static_cast<std::int32_t>(std::lround(c.requestedDb * 65536))),
                  pd::kStatusSuccess);
        EXPECT_EQ(getVolume("TopologySpeaker"), static_cast<std::int32_t>(c.storedDb * 65536))
            << c.requestedDb;
    }
    // Channel 0xFFFFFFFF is accepted and reaches channel 0, the one getVolume reads. Setting
    // through the microphone filter and reading through the speaker filter shows that both work on
    // one stored value.
    ASSERT_EQ(setVolume("TopologyMicArray1", 0xFFFFFFFFu, -6 * 65536), pd::kStatusSuccess);
    EXPECT_EQ(getVolume("TopologySpeaker"), -6 * 65536);
    // The channels are numbered from 0, so 2 is already past the second channel of a stereo pair.
    EXPECT_EQ(setVolume("TopologySpeaker", 2, 0), pd::kStatusInvalidParameter);

    // Mute stores 1 for any non-zero value, on the shared node 1.
    std::uint32_t channel = 1;
    std::int32_t mute = 77;
    std::uint32_t size = 4;
    ASSERT_EQ(property("TopologyMicArray1", pd::kKsPropSetIdAudio, 13, pd::kKsPropertyTypeSet, 1,
                       &channel, 4, &mute, &size),
              pd::kStatusSuccess);
    // Cleared before reading back, so that the 1 can only have come from the driver and not from
    // the 77 sent before.
    mute = 0;
    ASSERT_EQ(property("TopologySpeaker", pd::kKsPropSetIdAudio, 13, pd::kKsPropertyTypeGet, 1,
                       &channel, 4, &mute, &size),
              pd::kStatusSuccess);
    EXPECT_EQ(mute, 1);
}

TEST_F(AudioDriverTopologyTest, PropertyRequestsRefusedOrSizedAsTheFilterRequires) {
    std::uint32_t pin = 0;
    std::uint8_t buffer[128] = {};
    std::uint32_t size = sizeof buffer;
    // The speaker filter describes its jack on pin 1, as the later request shows. Pin 0 is
    // refused, not answered with an empty description.
    EXPECT_EQ(property("TopologySpeaker", pd::kKsPropSetIdJack, 1, pd::kKsPropertyTypeGet,
                       pd::kFilterNode, &pin, 4, buffer, &size),
              pd::kStatusInvalidDeviceRequest);

    std::uint32_t channel = 0;
    // Basic support can be asked in two steps. A 40-byte buffer gets only the leading description,
    // whose descriptionSize field names the 88 bytes of the full answer; a second request with
    // that much room also gets the range.
    size = 40;
    ASSERT_EQ(property("TopologySpeaker", pd::kKsPropSetIdAudio, 4, pd::kKsPropertyTypeBasicSupport,
                       0, &channel, 4, buffer, &size),
              pd::kStatusSuccess);
    EXPECT_EQ(size, 40u);
    pd::KsPropertyDescription description;
    // The buffer is a plain byte array with no promise of alignment, so structures are copied out
    // of it and not read through a cast pointer.
    std::memcpy(&description, buffer, sizeof description);
    EXPECT_EQ(description.descriptionSize, 88u);
    EXPECT_EQ(description.accessFlags, 0x203u);
    size = 88;
    ASSERT_EQ(property("TopologySpeaker", pd::kKsPropSetIdAudio, 4, pd::kKsPropertyTypeBasicSupport,
                       0, &channel, 4, buffer, &size),
              pd::kStatusSuccess);
    EXPECT_EQ(size, 88u);
    pd::KsPropertySteppingLong range;
    // The range takes up the end of the 88-byte answer, from byte 72 on.
    std::memcpy(&range, buffer + 72, sizeof range);
    // These limits are the ones the volume rounding keeps: 0x8000 / 65536 is a step of 0.5 dB, and
    // 0xFFA00000 read as signed is -96 times 65536.
    EXPECT_EQ(range.steppingDelta, 0x8000u);
    EXPECT_EQ(range.signedMinimum, static_cast<std::int32_t>(0xFFA00000u));

    // The value needs 42 bytes. With 41 the request fails as too small; a size of 0 counts as a
    // question for the length and gets the overflow status along with 42. Callers have to tell the
    // two answers apart.
    size = 41;
    EXPECT_EQ(property("TopologyMicArray1", pd::kKsPropSetIdAudio, 51, pd::kKsPropertyTypeGet,
                       pd::kFilterNode, &pin, 4, buffer, &size),
              pd::kStatusBufferTooSmall);
    size = 0;
    EXPECT_EQ(property("TopologyMicArray1", pd::kKsPropSetIdAudio, 51, pd::kKsPropertyTypeGet,
                       pd::kFilterNode, &pin, 4, buffer, &size),
              pd::kStatusBufferOverflow);
    EXPECT_EQ(size, 42u);
    size = 4;
    std::int32_t value = 0;
    ASSERT_EQ(property("TopologyMicArray1", pd::kKsPropSetIdAudio, 60, pd::kKsPropertyTypeGet,
                       pd::kFilterNode, &pin, 4, &value, &size),
              pd::kStatusSuccess);
    // Read as a signed number of 1/65536 units, 0xFFE88000 is -23.5.
    EXPECT_EQ(value, static_cast<std::int32_t>(0xFFE88000u));
    size = 36;
    std::uint32_t speakerPin = 1;
    ASSERT_EQ(property("TopologySpeaker", pd::kKsPropSetIdJack, 1, pd::kKsPropertyTypeGet,
                       pd::kFilterNode, &speakerPin, 4, buffer, &size),
              pd::kStatusSuccess);
    pd::KsJackDescription jack;
    // An 8-byte header with size and count comes before the jack description, hence the offset and
    // the total of 36 bytes.
    std::memcpy(&jack, buffer + 8, sizeof jack);
    EXPECT_EQ(jack.color, 0x00B3C98Cu);
    EXPECT_EQ(jack.channelMapping, 3u);
    // Out-of-range and short requests.
    std::uint32_t shortInstance = 0;
    size = 4;
    // Only two bytes are announced for the instance, too few for a 4-byte pin number, so the
    // request is refused whatever value they hold.
    EXPECT_EQ(property("TopologyMicArray1", pd::kKsPropSetIdAudio, 59, pd::kKsPropertyTypeGet,
                       pd::kFilterNode, &shortInstance, 2, &value, &size),
              pd::kStatusInvalidDeviceRequest);
    std::uint32_t wrongPin = 1;
    EXPECT_EQ(property("TopologyMicArray1", pd::kKsPropSetIdAudio, 59, pd::kKsPropertyTypeGet,
                       pd::kFilterNode, &wrongPin, 4, &value, &size),
              pd::kStatusInvalidDeviceRequest);
    // Half of the 4-byte mute value. This ends in an error, unlike a size of 0 above, which asks
    // for the length.
    size = 2;
    EXPECT_EQ(property("TopologySpeaker", pd::kKsPropSetIdAudio, 13, pd::kKsPropertyTypeGet, 1,
                       &channel, 4, &value, &size),
              pd::kStatusBufferTooSmall);
}

TEST_F(AudioDriverTopologyTest, AdapterInterfacesPowerAndMixerBounds) {
    // The first slot of the device extension holds the adapter as an IAudioAdapter, so the cast
    // has to name that interface. The concrete class is reached further down by dynamic_cast,
    // which adjusts the address if needed.
    auto* adapter = static_cast<IAudioAdapter*>(host_.functionalDevice()->deviceExtension[0]);
    ASSERT_NE(adapter, nullptr);
    pd::IAdapterPowerManagement* power = nullptr;
    ASSERT_EQ(pd::queryAs(static_cast<pd::IUnknownLike*>(adapter), &power), pd::kStatusSuccess);
    // Starts non-null so the check below proves that a failed query clears the caller's pointer
    // and does not leave an old value in it.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(adapter->queryInterface(pd::guid("01234567-89AB-CDEF-0123-456789ABCDEF"), &none),
              pd::kStatusInvalidParameter);
    EXPECT_EQ(none, nullptr);
    auto* concrete = dynamic_cast<AudioAdapter*>(adapter);
    EXPECT_EQ(concrete->powerState(), 1u);
    power->powerChangeState(4);
    EXPECT_EQ(concrete->powerState(), 4u);
    // State 0 is ignored, so the adapter keeps the 4 set just before.
    power->powerChangeState(0);
    EXPECT_EQ(concrete->powerState(), 4u);
    EXPECT_EQ(power->queryPowerChangeState(1), pd::kStatusSuccess);
    // The query handed out a counted reference. Without this release the adapter would outlive the
    // device, and the count of live adapters in TearDown would not be zero.
    power->release();
    EXPECT_EQ(adapter->getMixerVolume(25, 0), 0);
    // Index 25 is out of bounds for the mixer: reading gives 0 and writing is dropped without a
    // status, so the second read has to give 0 again.
    adapter->setMixerVolume(25, 0, 5);
    EXPECT_EQ(adapter->getMixerVolume(25, 0), 0);
    // With no helper set, writing an event still returns 0 and does not call through the null
    // pointer.
    adapter->setEtwHelper(nullptr);
    EXPECT_EQ(adapter->writeEtwEvent(7, 1, 2, 3, 4), 0);
}

// --- Format negotiation ----------------------------------------------------

pd::KsDataFormatWaveFormatExtensible extensible(std::uint32_t rate, std::uint16_t bits,
                                                bool isFloat) {
    const pd::Guid sub = isFloat ? pd::kKsDataFormatSubtypeIeeeFloat : pd::kKsDataFormatSubtypePcm;
    // Bytes per stereo frame: 24-bit samples give 2 * 24 / 8 = 6. The byte rate below is this
    // value times the sample rate.
    const auto align = static_cast<std::uint16_t>(2 * bits / 8);
    pd::KsDataFormatWaveFormatExtensible f{};
    // 104 is the 64-byte data format plus the 40-byte extensible wave format. The subtype is given
    // here and again in subFormat, and both have to agree.
    f.dataFormat = {
        104, 0, 0, 0, pd::kKsDataFormatTypeAudio, sub, pd::kKsDataFormatSpecifierWaveFormatEx};
    // The last value, 22, counts the bytes that follow the 18-byte basic wave format, which
    // together make the 40.
    f.waveFormatExt.format = {0xFFFE, 2, rate, rate * align, align, bits, 22};
    f.waveFormatExt.validBitsPerSample = bits;
    f.waveFormatExt.channelMask = 3;
    f.waveFormatExt.subFormat = sub;
    return f;
}

pd::KsDataFormatWaveFormatExtensible plain(std::uint32_t rate, std::uint16_t bits) {
    auto f = extensible(rate, bits, false);
    // The short form ends after the basic wave format: 64 + 18 = 82 bytes. The extensible fields
    // stay in the structure but lie behind the announced size.
    f.dataFormat.formatSize = 82;
    f.waveFormatExt.format.formatTag = 1;
    f.waveFormatExt.format.cbSize = 0;
    return f;
}

class AudioDriverFormatTest : public StartedDriver {
protected:
    pd::NtStatus propose(const char* subdevice, std::uint32_t pin,
                         pd::KsDataFormatWaveFormatExtensible format) {
        // The instance is the pin number followed by a reserved zero, 8 bytes in all.
        std::uint32_t instance[2] = {pin, 0};
        // The full structure size is passed even for a format made by plain(), so the driver has
        // to go by formatSize to see where the format ends.
        std::uint32_t size = sizeof format;
        return property(subdevice, pd::kKsPropSetIdPin, 14, pd::kKsPropertyTypeSet, pd::kFilterNode,
                        instance, 8, &format, &size);
    }
    EndpointWaveMiniport* waveMiniport(const char* subdevice) {
        return dynamic_cast<EndpointWaveMiniport*>(host_.wavePort(subdevice)->miniport());
    }
};

// The statuses tell the reasons apart: an unknown pin is an invalid parameter, a pin that takes no
// proposed format is not supported, and a format missing from the pin's list is no match. Rate and
// depth count as a pair: on the microphone 96000 Hz is accepted with 24 bits but not with 16.
TEST_F(AudioDriverFormatTest, ProposedFormatsAreAcceptedOnlyFromThePinList) {
    struct Case {
        const char* subdevice;
        std::uint32_t pin;
        pd::KsDataFormatWaveFormatExtensible format;
        pd::NtStatus expected;
    } const cases[] = {
        {"WaveMicArray1", 1, plain(44100, 16), pd::kStatusSuccess},
        {"WaveMicArray1", 1, plain(22050, 16), pd::kStatusNoMatch},
        {"WaveMicArray1", 1, extensible(48000, 32, true), pd::kStatusSuccess},
        {"WaveSpeaker", 0, extensible(48000, 32, true), pd::kStatusNoMatch},
        {"WaveSpeaker", 0, plain(8000, 8), pd::kStatusSuccess},
        {"WaveMicArray1", 5, plain(48000, 16), pd::kStatusInvalidParameter},
        {"WaveMicArray1", 0, plain(48000, 16), pd::kStatusNotSupported},
        {"WaveMicArray1", 1, extensible(96000, 24, false), pd::kStatusSuccess},
        {"WaveMicArray1", 1, extensible(96000, 16, false), pd::kStatusNoMatch},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(propose(c.subdevice, c.pin, c.format), c.expected)
            << c.subdevice << " " << c.format.waveFormatExt.format.samplesPerSec;
    }
}

// One processing mode as it travels behind a format or a pin. The header's size covers the whole
// list including the header, while the attribute's own size of 40 covers the attribute and the
// mode after it.
struct AttributeList {
    pd::KsMultipleItem header;
    pd::KsAttribute attribute;
    pd::Guid mode;
};

TEST_F(AudioDriverFormatTest, ProposeDataFormat2ReturnsTheModesDefaultFormatWithItsAttributes) {
    // The attribute list follows the 8 bytes of pin and reserved field directly, as one block,
    // because the request passes a single pointer and size for all of it.
    struct {
        std::uint32_t pin;
        std::uint32_t reserved;
        AttributeList list;
    } instance{1,
               0,
               {{sizeof(AttributeList), 1},
                {40, 0, pd::kKsAttributeIdAudioSignalProcessingMode},
                pd::kAudioSignalProcessingModeRaw}};
    std::uint8_t value[256] = {};
    // Size 0 asks for the length first. The answer is the 104-byte format with the list behind it,
    // which is how the second request is taken apart below.
    std::uint32_t size = 0;
    ASSERT_EQ(property("WaveMicArray1", pd::kKsPropSetIdPin, 15, pd::kKsPropertyTypeGet,
                       pd::kFilterNode, &instance, sizeof instance, value, &size),
              pd::kStatusBufferOverflow);
    EXPECT_EQ(size, 104u + sizeof(AttributeList));
    size = sizeof value;
    ASSERT_EQ(property("WaveMicArray1", pd::kKsPropSetIdPin, 15, pd::kKsPropertyTypeGet,
                       pd::kFilterNode, &instance, sizeof instance, value, &size),
              pd::kStatusSuccess);
    pd::KsDataFormatWaveFormatExtensible format;
    std::memcpy(&format, value, sizeof format);
    // This flag marks that attributes follow the format.
    EXPECT_EQ(format.dataFormat.flags, 2u);
    EXPECT_EQ(format.waveFormatExt.format.samplesPerSec, 48000u);
    EXPECT_EQ(format.waveFormatExt.format.bitsPerSample, 32);
    EXPECT_EQ(std::memcmp(value + 104, &instance.list, sizeof(AttributeList)), 0);

    // The same request with only the mode changed is refused, so the answer does depend on the
    // mode in the list. The size is set again because the previous call overwrote it.
    instance.list.mode = pd::kAudioSignalProcessingModeDefault;
    size = sizeof value;
    EXPECT_EQ(property("WaveMicArray1", pd::kKsPropSetIdPin, 15, pd::kKsPropertyTypeGet,
                       pd::kFilterNode, &instance, sizeof instance, value, &size),
              pd::kStatusNotSupported);
}

TEST_F(AudioDriverFormatTest, ModesIntersectionAndStreamLimits) {
    EndpointWaveMiniport* speaker = waveMiniport("WaveSpeaker");
    EndpointWaveMiniport* mic = waveMiniport("WaveMicArray1");
    pd::Guid modes[24];
    // The count is capacity on entry and the number of modes on return. Room for one is too little
    // here, and the failing call still reports the 24 that the render pin needs.
    std::uint32_t count = 1;
    EXPECT_EQ(speaker->getModes(0, modes, &count), pd::kStatusBufferTooSmall);
    EXPECT_EQ(count, 24u);
    count = 24;
    ASSERT_EQ(mic->getModes(1, modes, &count), pd::kStatusSuccess);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(modes[5], pd::kAudioSignalProcessingModeRaw);
    // Pin 0 of the microphone has no modes at all, which is an error and not an empty list.
    EXPECT_EQ(mic->getModes(0, modes, &count), pd::kStatusNotSupported);

    pd::KsDataRangeAudio client{
        {88, 0, 0, 0, pd::kKsDataFormatTypeAudio, pd::kKsDataFormatSubtypePcm,
         pd::kKsDataFormatSpecifierWaveFormatEx},
        2,
        16,
        16,
        48000,
        48000};
    pd::KsDataFormatWaveFormatExtensible result{};
    std::uint32_t resultSize = 0;
    ASSERT_EQ(mic->dataRangeIntersection(1, &client.dataRange, &client.dataRange, sizeof result,
                                         &result, &resultSize),
              pd::kStatusSuccess);
    // The client's range allows 16 bits only, yet the proposal has 32: the microphone pin answers
    // with its own format and does not take the depth from the range.
    EXPECT_EQ(result.waveFormatExt.format.bitsPerSample, 32);

    // One render stream at a time.
    const auto format = extensible(48000, 16, false);
    pd::IMiniportWaveRTStream* first = nullptr;
    pd::IMiniportWaveRTStream* second = nullptr;
    ASSERT_EQ(host_.openStream("WaveSpeaker", 0, false, &format, sizeof format, &first),
              pd::kStatusSuccess);
    // The pin is taken while the first stream lives. Its release frees the pin at once, so the
    // next open succeeds without any wait.
    EXPECT_EQ(host_.openStream("WaveSpeaker", 0, false, &format, sizeof format, &second),
              pd::kStatusInsufficientResources);
    first->release();
    ASSERT_EQ(host_.openStream("WaveSpeaker", 0, false, &format, sizeof format, &second),
              pd::kStatusSuccess);
    second->release();
}

TEST_F(AudioDriverFormatTest, AttributeListIsReadOnlyInsideTheCallersBuffer) {
    struct {
        pd::KsDataFormatWaveFormatExtensible format;
        AttributeList list;
    } request{extensible(48000, 32, false),
              {{sizeof(AttributeList), 1},
               {40, 0, pd::kKsAttributeIdAudioSignalProcessingMode},
               pd::kAudioSignalProcessingModeRaw}};
    // The flag announces the list behind the format. This well-formed request goes first, so each
    // failure below can be put down to the fields its case changes.
    request.format.dataFormat.flags = pd::kKsDataFormatAttributes;
    pd::IMiniportWaveRTStream* stream = nullptr;
    ASSERT_EQ(host_.openStream("WaveMicArray1", 1, true, &request, sizeof request, &stream),
              pd::kStatusSuccess);
    EXPECT_EQ(dynamic_cast<EndpointWaveStream*>(stream)->signalProcessingMode(),
              pd::kAudioSignalProcessingModeRaw);
    stream->release();

    // A request is 152 bytes: 104 for the format and 48 for the list. Passing 108 leaves 4 of the
    // list header's 8 bytes, and passing 144 leaves 40 bytes for a list that claims 0x10000. A
    // format size of 16 is less than the 64-byte data format itself.
    struct Case {
        const char* what;
        std::uint32_t formatSize;
        std::size_t bufferBytes;
        std::uint32_t listSize;
        pd::NtStatus expected;
    } const cases[] = {
        {"format size points past the buffer", 0x7FFFFFF0u, sizeof request, sizeof(AttributeList),
         pd::kStatusInvalidParameter},
        {"list header cut off", 104, 108, sizeof(AttributeList), pd::kStatusInvalidParameter},
        {"list claims more than was passed", 104, sizeof request - 8, 0x10000,
         pd::kStatusInvalidParameter},
        {"format size below a data format", 16, sizeof request, sizeof(AttributeList),
         pd::kStatusInvalidParameter},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so no changed field carries over to the next one. Only the
        // reported length shrinks; the storage behind it stays whole.
        auto bad = request;
        bad.format.dataFormat.formatSize = c.formatSize;
        bad.list.header.size = c.listSize;
        // Drops the pointer of the stream released above, so the null check really tells whether
        // the failed open handed something out.
        stream = nullptr;
        EXPECT_EQ(host_.openStream("WaveMicArray1", 1, true, &bad, c.bufferBytes, &stream),
                  c.expected)
            << c.what;
        EXPECT_EQ(stream, nullptr) << c.what;
    }
}

// --- Start, busy and rollback ----------------------------------------------

class AudioDriverStartTest : public StartedDriver {
protected:
    // The constructor runs before SetUp, so the device is added but not started and the test can
    // set up its conditions first.
    AudioDriverStartTest() { startDevice_ = false; }
};

TEST_F(AudioDriverStartTest, StartInstallsFourSubdevicesAndASecondAdapterIsBusy) {
    ASSERT_EQ(host_.startDevice(), pd::kStatusSuccess);
    // Two endpoints, each with a topology and a wave subdevice and one connection between the two.
    EXPECT_EQ(host_.subdevices().size(), 4u);
    EXPECT_EQ(host_.connections().size(), 2u);
    AudioAdapter* second = nullptr;
    EXPECT_EQ(AudioAdapter::create(&second, kPoolFlagsNonPagedNx), pd::kStatusDeviceBusy);
    auto* adapter = static_cast<IAudioAdapter*>(host_.functionalDevice()->deviceExtension[0]);
    ASSERT_NE(adapter, nullptr);
    // The query only asks whether removal would be possible, so the adapter has to stay in place
    // afterwards.
    EXPECT_EQ(host_.sendPnp(pd::kIrpMnQueryRemoveDevice), pd::kStatusSuccess);
    EXPECT_EQ(host_.functionalDevice()->deviceExtension[0], adapter);
    // Only one adapter may live at a time, and the one from the first start still does, so a
    // second start is as busy as a direct create.
    EXPECT_EQ(host_.startDevice(), pd::kStatusDeviceBusy);
}

// Rollback works per endpoint. Subdevices are registered in the order speaker topology, speaker
// wave, microphone topology, so letting one call pass makes the second fail. A failure in the
// microphone endpoint leaves the finished speaker endpoint with its two subdevices and one
// connection.
TEST_F(AudioDriverStartTest, FailedInstallationUnregistersOnlyWhatItRegistered) {
    struct Case {
        const char* operation;
        int passBefore;  // calls that succeed before the failure
        std::size_t subdevicesLeft;
        std::size_t connectionsLeft;
    } const cases[] = {
        // Speaker wave subdevice fails: its topology goes again.
        {"PcRegisterSubdevice", 1, 0, 0},
        // Microphone topology fails: the speaker endpoint stays.
        {"PcRegisterSubdevice", 2, 2, 1},
        // The speaker's connection fails: both speaker subdevices go.
        {"PcRegisterPhysicalConnection", 0, 0, 0},
    };
    for (const Case& c : cases) {
        pd::clearPortClassFailures();
        pd::injectPortClassFailure(c.operation, pd::kStatusInsufficientResources, 1, c.passBefore);
        EXPECT_EQ(host_.startDevice(), pd::kStatusInsufficientResources) << c.operation;
        EXPECT_EQ(host_.subdevices().size(), c.subdevicesLeft) << c.operation << c.passBefore;
        EXPECT_EQ(host_.connections().size(), c.connectionsLeft) << c.operation << c.passBefore;
        // The adapter stays in the device extension until removal.
        EXPECT_NE(host_.functionalDevice()->deviceExtension[0], nullptr);
        // The second case leaves the speaker endpoint installed, so the device is removed and
        // added again to give the next case an empty start. The last round leaves an added device,
        // which TearDown removes.
        ASSERT_EQ(host_.removeDevice(), pd::kStatusSuccess);
        EXPECT_EQ(AudioAdapter::liveAdapters(), 0);
        ASSERT_EQ(host_.addDevice(), pd::kStatusSuccess);
    }
}

}  // namespace
