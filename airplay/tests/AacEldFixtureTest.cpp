// Real AAC-ELD frames through the audio decoder and the packet buffer: the
// fixture data/tone-1k-eld.frames holds 3 s of a 1 kHz sine (peak 8192,
// both channels) as a sender encodes it (object type 39, 44100 Hz, stereo,
// 480 samples a frame; made by tools/eld_fixture with libfdk-aac). Decoded,
// it must be that tone at that level; sent encrypted as a sender sends it,
// each packet's slot carries its part of the tone, packets that arrive out
// of order or again play exactly as in order, and a damaged frame gives
// silence for its own slot only.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "airplay/streams/AudioPayloadDecoder.h"
#include "airplay/streams/RaopBuffer.h"
#include "media/audio/tests/ToneAnalysis.h"

namespace airplay {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr double kToneHz = 1000.0;
constexpr double kInputRms = 8192.0 / 1.4142135623730951;
// The encoder's delay and the decoder's start: the first frames ramp up.
constexpr size_t kSettleFrames = 10;

const uint8_t kKey[16] = {0x3c, 0x11, 0x92, 0x07, 0x4e, 0x5a, 0x61, 0x17,
                          0x28, 0x99, 0x1a, 0xfb, 0x0c, 0x7d, 0x1e, 0x2f};
const uint8_t kIv[16] = {0x01, 0xa1, 0x52, 0xe3, 0xa4, 0x05, 0xa6, 0x77,
                         0xa8, 0x39, 0xaa, 0xcb, 0x1c, 0xad, 0xee, 0xaf};

std::vector<Bytes> fixtureFrames() {
    std::ifstream file(OZRA_ELD_FIXTURE, std::ios::binary);
    const Bytes all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<Bytes> frames;
    for (size_t at = 0; at + 2 <= all.size();) {
        const size_t length = (static_cast<size_t>(all[at]) << 8) | all[at + 1];
        at += 2;
        if (length == 0 || at + length > all.size()) {
            return {};
        }
        frames.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                            all.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return frames;
}

// The sender's side: whole blocks CBC-encrypted from the IV, the tail as it
// is, behind a 12-byte RTP header.
Bytes packet(uint16_t sequence, const Bytes& frame) {
    Bytes p = {0x80,
               0x60,
               static_cast<uint8_t>(sequence >> 8),
               static_cast<uint8_t>(sequence),
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0};
    Bytes sealed = frame;
    const size_t whole = frame.size() / 16 * 16;
    if (whole > 0) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kKey, kIv);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int n = 0;
        EVP_EncryptUpdate(ctx, sealed.data(), &n, frame.data(), static_cast<int>(whole));
        EVP_CIPHER_CTX_free(ctx);
    }
    p.insert(p.end(), sealed.begin(), sealed.end());
    return p;
}

std::vector<int16_t> samplesOf(const uint8_t* data, size_t bytes) {
    std::vector<int16_t> out(bytes / 2);
    memcpy(out.data(), data, out.size() * 2);
    return out;
}

double levelDb(double rms) {
    return 20.0 * std::log10(rms / kInputRms);
}

TEST(AacEldFixture, TheDecoderGivesBackTheTone) {
    const std::vector<Bytes> frames = fixtureFrames();
    ASSERT_GT(frames.size(), 250u) << OZRA_ELD_FIXTURE;
    std::unique_ptr<AudioPayloadDecoder> decoder =
        audio_decoder_open(AudioDecoderKind::AacEld, nullptr);
    ASSERT_TRUE(decoder);
    std::vector<int16_t> pcm;
    uint8_t slice[kRaopBufferSliceBytes];
    for (const Bytes& frame : frames) {
        int code = 0;
        ASSERT_EQ(decoder->decode(frame.data(), frame.size(), slice, sizeof slice, &code),
                  AudioPayloadDecoder::Result::Ok)
            << code;
        const std::vector<int16_t> block = samplesOf(slice, sizeof slice);
        pcm.insert(pcm.end(), block.begin(), block.end());
    }
    const AudioPayloadDecoder::StreamInfo info = decoder->info();
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplesPerFrame, 480);

    // The steady part: after the start, before the encoder's flush.
    const size_t begin = kSettleFrames * 480;
    const size_t end = (frames.size() - kSettleFrames) * 480;
    for (int side : {0, 1}) {
        const std::vector<double> channel = media::test::channel(pcm, 2, side, begin, end);
        EXPECT_NEAR(media::test::zeroCrossingFrequency(channel, 44100), kToneHz, 2.0) << side;
        EXPECT_NEAR(levelDb(media::test::rms(channel)), 0.0, 0.5) << side;
    }
}

TEST(AacEldFixture, ADamagedFrameIsSilenceForItsSlotOnly) {
    const std::vector<Bytes> frames = fixtureFrames();
    ASSERT_GT(frames.size(), 100u);
    struct BufferDeleter {
        void operator()(raop_buffer* b) const { raop_buffer_destroy(b); }
    };
    std::unique_ptr<raop_buffer, BufferDeleter> buffer(
        raop_buffer_init(nullptr, kKey, kIv, AudioDecoderKind::AacEld));
    ASSERT_TRUE(buffer);
    // Frame 60 cut short, the way a packet arrives that lost its end.
    constexpr uint16_t kDamaged = 60;
    std::vector<std::vector<int16_t>> slots;
    for (uint16_t n = 0; n < 100; ++n) {
        Bytes frame = frames[n];
        if (n == kDamaged) {
            frame.resize(3);
        }
        const Bytes p = packet(static_cast<uint16_t>(1000 + n), frame);
        ASSERT_EQ(raop_buffer_enqueue(buffer.get(), p.data(), p.size(), 0, n, true), 1);
        raop_buffer_block block;
        ASSERT_TRUE(raop_buffer_dequeue(buffer.get(), false, &block));
        EXPECT_EQ(block.sequence, 1000 + n);
        EXPECT_FALSE(block.silence);
        ASSERT_EQ(block.length, kRaopBufferSliceBytes);
        slots.push_back(samplesOf(block.data, block.length));
    }
    EXPECT_EQ(raop_buffer_decode_failures(buffer.get()), 1u);
    const auto slotRms = [&](size_t n) {
        return media::test::rms(media::test::channel(slots[n], 2, 0, 0, 480));
    };
    EXPECT_EQ(slotRms(kDamaged), 0.0);
    // Its neighbours carry the tone: the one before at its level, the ones
    // after once the decoder's overlap has passed the gap.
    EXPECT_NEAR(levelDb(slotRms(kDamaged - 1)), 0.0, 1.0);
    EXPECT_GT(slotRms(kDamaged + 1), kInputRms / 4);
    for (size_t n = kDamaged + 2; n < slots.size(); ++n) {
        EXPECT_NEAR(levelDb(slotRms(n)), 0.0, 1.0) << n;
    }
    std::vector<int16_t> after;
    for (size_t n = kDamaged + 2; n < slots.size(); ++n) {
        after.insert(after.end(), slots[n].begin(), slots[n].end());
    }
    EXPECT_NEAR(media::test::zeroCrossingFrequency(
                    media::test::channel(after, 2, 0, 0, after.size() / 2), 44100),
                kToneHz, 2.0);
}

// Packets swapped in pairs and every tenth sent twice, as a busy network
// and the resend requests deliver them: the blocks handed out are the same
// samples as for the packets in order (the decoder sees the frames in
// sequence).
TEST(AacEldFixture, LateAndRepeatedPacketsPlayAsInOrder) {
    const std::vector<Bytes> frames = fixtureFrames();
    ASSERT_GT(frames.size(), 120u);
    struct BufferDeleter {
        void operator()(raop_buffer* b) const { raop_buffer_destroy(b); }
    };
    const auto play = [&](const std::vector<uint16_t>& order) {
        std::unique_ptr<raop_buffer, BufferDeleter> buffer(
            raop_buffer_init(nullptr, kKey, kIv, AudioDecoderKind::AacEld));
        std::vector<int16_t> pcm;
        if (!buffer) {
            return pcm;
        }
        for (const uint16_t n : order) {
            const Bytes p = packet(static_cast<uint16_t>(500 + n), frames[n]);
            raop_buffer_enqueue(buffer.get(), p.data(), p.size(), 0, n, true);
            raop_buffer_block block;
            while (raop_buffer_dequeue(buffer.get(), false, &block)) {
                const std::vector<int16_t> samples = samplesOf(block.data, block.length);
                pcm.insert(pcm.end(), samples.begin(), samples.end());
            }
        }
        return pcm;
    };
    std::vector<uint16_t> inOrder;
    std::vector<uint16_t> shuffled;
    for (uint16_t n = 0; n < 120; ++n) {
        inOrder.push_back(n);
    }
    // The first packet opens the window: it comes first.
    shuffled.push_back(0);
    for (uint16_t n = 1; n + 1 < 120; n += 2) {
        shuffled.push_back(static_cast<uint16_t>(n + 1));
        shuffled.push_back(n);
        if (n % 10 == 1) {
            shuffled.push_back(static_cast<uint16_t>(n + 1));
        }
    }
    shuffled.push_back(119);
    const std::vector<int16_t> expected = play(inOrder);
    ASSERT_EQ(expected.size(), 120u * kRaopBufferSliceBytes / 2);
    EXPECT_TRUE(play(shuffled) == expected);
}

}  // namespace
}  // namespace airplay
