/*
 * Drives the AAC encoder of a live push, once behind the PCM capture and otherwise on its own, and
 * checks what it makes by decoding it with FFmpeg. Sound enters through submitPcm and leaves as
 * numbered packets; a reader passes the last number it has seen and gets a later packet. Encoder
 * and capture are process-wide singletons, so the tests share their state and the fixture stops
 * both after each one. The encoder has to be started before sound is given to it, as earlier
 * blocks are dropped.
 */
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "livestream/encoders/audio/LocalMediaRtmpAudioCapture.h"
#include "livestream/encoders/audio/LocalMediaRtmpAudioEncoder.h"
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "media/audio/tests/ToneAnalysis.h"
#include "media/pcmhub/SourcePcmHub.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace livestream {
namespace {

using testing::waitFor;
using Packet = LocalMediaRtmpEncodedAudioPacket;

class LocalMediaRtmpAudioEncoderTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The capture goes first because its callback feeds the encoder; in the other order,
        // blocks could still arrive at a stopped encoder.
        LocalMediaRtmpAudioCapture::instance().stop();
        encoder().stop();
    }
    static LocalMediaRtmpAudioEncoder& encoder() { return LocalMediaRtmpAudioEncoder::instance(); }

    // Every packet queued after `after`.
    static std::vector<std::shared_ptr<Packet>> drain(std::uint64_t after = 0) {
        std::vector<std::shared_ptr<Packet>> packets;
        std::shared_ptr<Packet> packet;
        // A zero timeout makes this a poll that ends once nothing newer is queued. Moving `after`
        // on is what ends the loop, since reading a packet does not take it off the queue.
        while (encoder().waitForPacket(after, &packet, 0)) {
            after = packet->sequence;
            packets.push_back(packet);
        }
        return packets;
    }
};

// Decodes AAC access units with the codec parameters' AudioSpecificConfig;
// interleaved stereo 16-bit samples.
std::vector<std::int16_t> decodeAac(const AVCodecParameters& parameters,
                                    const std::vector<std::shared_ptr<Packet>>& packets, int* rate,
                                    int* channels, int* profile) {
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_AAC);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    // Has to come before avcodec_open2: it brings the extradata, from which the decoder learns how
    // to read the access units.
    avcodec_parameters_to_context(codec, &parameters);
    avcodec_open2(codec, decoder, nullptr);
    *profile = codec->profile;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<std::int16_t> samples;
    const auto receive = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) {
            *rate = frame->sample_rate;
            *channels = frame->ch_layout.nb_channels;
            // The decoder's frames are read as planar floats, one plane per channel, and
            // interleaved left then right. A value of 0.5 becomes 16384 after scaling by 32767 and
            // rounding.
            for (int i = 0; i < frame->nb_samples; ++i) {
                for (int c = 0; c < 2 && c < frame->ch_layout.nb_channels; ++c) {
                    const float v = reinterpret_cast<const float*>(frame->extended_data[c])[i];
                    samples.push_back(static_cast<std::int16_t>(std::lrint(v * 32767.0f)));
                }
            }
            av_frame_unref(frame);
        }
    };
    for (const auto& p : packets) {
        // av_new_packet adds the zeroed padding that FFmpeg decoders may read past the end, so the
        // bytes are copied into it instead of being pointed at.
        av_new_packet(packet, static_cast<int>(p->data->size()));
        std::memcpy(packet->data, p->data->data(), p->data->size());
        avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        receive();
    }
    // A null packet puts the decoder into draining, so that frames it still holds come out too.
    avcodec_send_packet(codec, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    return samples;
}

// The whole sound road of a push: a 44.1 kHz mono phone session in the PCM
// hub, the audio capture's 10 ms blocks, the AAC encoder; the decoded stream
// is 48 kHz stereo AAC-LC holding the 1 kHz tone at its level.
TEST_F(LocalMediaRtmpAudioEncoderTest, APhoneToneBecomesStereoAacAtItsLevel) {
    ASSERT_TRUE(encoder().start()) << encoder().lastError();
    media::SourcePcmHub& hub = media::SourcePcmHub::instance();
    const std::uint64_t session = hub.beginSession();
    LocalMediaRtmpAudioCaptureSettings settings;
    settings.sourcePcmSessionId = session;
    ASSERT_TRUE(LocalMediaRtmpAudioCapture::instance().start(
        settings,
        [](const std::int16_t* samples, int frames) {
            LocalMediaRtmpAudioEncoder::instance().submitPcm(samples, frames);
        }))
        << LocalMediaRtmpAudioCapture::instance().lastError();

    constexpr double kAmplitude = 0.5;
    constexpr int kRate = 44100;
    std::atomic<bool> stop{false};
    std::thread phone([&] {
        // 441 frames at 44.1 kHz last 10 ms, the same as the step of the thread's clock.
        std::vector<std::int16_t> block(441);
        // Runs on across blocks, so the sine has no phase jump at a block edge that would disturb
        // the measured frequency and level.
        std::int64_t n = 0;
        auto next = std::chrono::steady_clock::now();
        while (!stop.load()) {
            for (auto& sample : block) {
                sample = static_cast<std::int16_t>(
                    std::lrint(kAmplitude * 32767.0 * std::sin(2.0 * M_PI * 1000.0 * n++ / kRate)));
            }
            hub.write(session, block.data(), 441, kRate, 1, media::kSourcePcmNoTimestamp);
            // The deadline moves by a fixed step instead of being taken from the current time, so
            // a late wake-up does not slow the average rate.
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    });
    // About three seconds of sound.
    const bool enough = waitFor([] { return encoder().lastPacketSequence() >= 140; }, 30000);
    // The thread is joined before the assertion, because an ASSERT returns from the test and
    // destroying a joinable std::thread ends the process.
    stop.store(true);
    phone.join();
    ASSERT_TRUE(enough);

    AVCodecParameters* parameters = avcodec_parameters_alloc();
    ASSERT_TRUE(encoder().copyCodecParameters(parameters));
    EXPECT_EQ(parameters->codec_id, AV_CODEC_ID_AAC);
    EXPECT_EQ(parameters->sample_rate, 48000);
    EXPECT_EQ(parameters->ch_layout.nb_channels, 2);
    EXPECT_EQ(parameters->bit_rate, 128000);
    EXPECT_GT(parameters->extradata_size, 0) << "the AudioSpecificConfig";
    // About 140 packets are far below the queue's limit of 300, so nothing has been dropped and
    // the first must still be number 1.
    const auto packets = drain();
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets.front()->sequence, 1u);
    EXPECT_EQ(packets.front()->timeBase.den, 48000);
    // Times count samples at 48 kHz, and an AAC-LC frame holds 1024 of them, about 21.3 ms.
    EXPECT_EQ(packets[1]->pts - packets[0]->pts, 1024);
    EXPECT_EQ(packets[1]->duration, 1024);

    int rate = 0;
    int channels = 0;
    int profile = 0;
    const auto stereo = decodeAac(*parameters, packets, &rate, &channels, &profile);
    avcodec_parameters_free(&parameters);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(profile, FF_PROFILE_AAC_LOW);
    const std::size_t frames = stereo.size() / 2;
    // 140 packets of 1024 frames make 143,360 frames, well above the 96,000 asked for here.
    ASSERT_GT(frames, 48000u * 2);
    // Measuring starts a tenth of a second after the first loud frame and lasts one second, which
    // keeps the silence before the tone and its onset out of the result.
    const std::size_t from = media::test::firstLoudFrame(stereo, 2, 3000) + 4800;
    const std::size_t to = from + 48000;
    ASSERT_LT(to, frames);
    EXPECT_NEAR(media::test::leftChannelFrequency(stereo, from, 48000), 1000.0, 5.0);
    for (int side = 0; side < 2; ++side) {
        const double level = media::test::rms(media::test::channel(stereo, 2, side, from, to));
        // The RMS of a sine is its peak divided by the square root of two, here about 11,585. The
        // 0.5 dB tolerance is about 6 percent, so a mono signal halved on its way to stereo, 6 dB
        // down, would fail.
        const double expected = kAmplitude * 32767.0 / std::sqrt(2.0);
        EXPECT_NEAR(20.0 * std::log10(level / expected), 0.0, 0.5) << "channel " << side;
    }
}

TEST_F(LocalMediaRtmpAudioEncoderTest, SoundIsTakenOnlyWhileAccepting) {
    // 960 values are 480 stereo frames; submitPcm and bufferedFrames count frames, not values.
    std::vector<std::int16_t> block(960, 100);
    encoder().submitPcm(block.data(), 480);  // before start
    ASSERT_TRUE(encoder().start());
    EXPECT_TRUE(encoder().start()) << "running: nothing changes";
    EXPECT_EQ(encoder().bufferedFrames(), 0u);
    encoder().submitPcm(nullptr, 480);
    encoder().submitPcm(block.data(), 0);
    encoder().submitPcm(block.data(), -5);
    EXPECT_EQ(encoder().bufferedFrames(), 0u);
    // 480 frames are fewer than the 1024 of one AAC frame, so no packet can appear and the checks
    // below do not depend on timing.
    encoder().submitPcm(block.data(), 480);
    EXPECT_EQ(encoder().bufferedFrames(), 480u) << "less than one AAC frame waits";
    EXPECT_FALSE(encoder().waitForPacket(0, nullptr, 0));
    std::shared_ptr<Packet> packet;
    // Nothing is newer than the last number, so with a zero timeout this returns at once.
    EXPECT_FALSE(encoder().waitForPacket(encoder().lastPacketSequence(), &packet, 0));
    encoder().stop();
    encoder().submitPcm(block.data(), 480);  // after stop
    EXPECT_EQ(encoder().bufferedFrames(), 0u);
    EXPECT_FALSE(encoder().isRunning());
    AVCodecParameters* parameters = avcodec_parameters_alloc();
    EXPECT_FALSE(encoder().copyCodecParameters(parameters));
    EXPECT_FALSE(encoder().copyCodecParameters(nullptr));
    avcodec_parameters_free(&parameters);
    // Calls that were refused or ignored leave no error text behind.
    EXPECT_TRUE(encoder().lastError().empty());
}

TEST_F(LocalMediaRtmpAudioEncoderTest, TheQueueKeepsTheNewestThreeHundredPackets) {
    ASSERT_TRUE(encoder().start());
    EXPECT_EQ(encoder().lastPacketSequence(), 0u);
    std::vector<std::int16_t> chunk(4800 * 2);
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        // A sawtooth from -10000 to 9999. The subtraction is done in std::size_t and wraps for
        // small values; the cast to 16 bits brings the sign back, so i = 0 gives -10000.
        chunk[i] = static_cast<std::int16_t>((i * 37) % 20000 - 10000);
    }
    // Fed faster than real time, but never more than the ring holds.
    ASSERT_TRUE(waitFor(
        [&] {
            // Submitting only below 48,000 waiting frames keeps this feed under 52,800, as one
            // chunk adds 4800.
            if (encoder().bufferedFrames() < 48000) {
                encoder().submitPcm(chunk.data(), 4800);
            }
            return encoder().lastPacketSequence() >= 301;
        },
        60000));
    std::shared_ptr<Packet> oldest;
    ASSERT_TRUE(encoder().waitForPacket(0, &oldest, 0));
    // Read after `oldest`, so packets may have come in between. With 301 as the newest and 300
    // kept, the oldest is 2, and 2 + 299 is 301.
    const std::uint64_t newest = encoder().lastPacketSequence();
    EXPECT_GE(newest, 301u);
    // Packets keep arriving while the test reads; the queue holds 300.
    EXPECT_GE(oldest->sequence + 299, newest - 2);
    EXPECT_GE(oldest->sequence, 2u);
    std::shared_ptr<Packet> again;
    // Asking from one number before the oldest must give the very same object, not a copy.
    ASSERT_TRUE(encoder().waitForPacket(oldest->sequence - 1, &again, 0));
    EXPECT_EQ(again, oldest) << "packets stay queued after being handed out";
}

}  // namespace
}  // namespace livestream
