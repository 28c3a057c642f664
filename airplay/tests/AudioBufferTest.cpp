// The audio packet buffer: order, gaps, duplicates, window jumps, resend
// requests, the per-packet CBC decryption, the real AAC-ELD decoder
// configuration, and what a failed decode leaves in its slice.

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "airplay/streams/AudioPayloadDecoder.h"
#include "airplay/streams/RaopBuffer.h"

namespace airplay {
namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t kKey[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                          0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f};
const uint8_t kIv[16] = {0xa0, 0xa1, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
                         0xa8, 0xa9, 0xaa, 0xab, 0xac, 0xad, 0xae, 0xaf};

// What a sender puts on the wire: whole blocks CBC-encrypted from the IV,
// a shorter tail as it is.
Bytes encrypt(const Bytes& plain) {
    Bytes out = plain;
    const size_t whole = plain.size() / 16 * 16;
    if (whole > 0) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kKey, kIv);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int n = 0;
        EVP_EncryptUpdate(ctx, out.data(), &n, plain.data(), static_cast<int>(whole));
        EVP_CIPHER_CTX_free(ctx);
    }
    return out;
}

Bytes packet(uint16_t sequence, const Bytes& payload) {
    Bytes p = {0x80,
               0x60,
               static_cast<uint8_t>(sequence >> 8),
               static_cast<uint8_t>(sequence),
               0,
               0,
               0x10,
               0,
               0,
               0,
               0,
               0};
    const Bytes sealed = encrypt(payload);
    p.insert(p.end(), sealed.begin(), sealed.end());
    return p;
}

// 480 stereo frames whose samples all carry `value`.
Bytes pcmBlock(int16_t value) {
    Bytes b(kRaopBufferSliceBytes);
    for (size_t i = 0; i < b.size(); i += 2) {
        memcpy(b.data() + i, &value, 2);
    }
    return b;
}

int16_t firstSample(const raop_buffer_block& block) {
    int16_t v = 0;
    memcpy(&v, block.data, 2);
    return v;
}

struct BufferDeleter {
    void operator()(raop_buffer* b) const { raop_buffer_destroy(b); }
};
using BufferPtr = std::unique_ptr<raop_buffer, BufferDeleter>;

BufferPtr pcmBuffer() {
    return BufferPtr(raop_buffer_init(nullptr, kKey, kIv, AudioDecoderKind::Pcm16));
}

void enqueue(raop_buffer* b, uint16_t sequence, int16_t value) {
    const Bytes p = packet(sequence, pcmBlock(value));
    ASSERT_EQ(raop_buffer_enqueue(b, p.data(), p.size(), 0, sequence, true), 1) << sequence;
}

// Dequeues every block available; (sequence, first sample, silence).
std::vector<std::pair<int, int>> drain(raop_buffer* b, bool noWait) {
    std::vector<std::pair<int, int>> out;
    raop_buffer_block block;
    while (raop_buffer_dequeue(b, noWait, &block)) {
        EXPECT_EQ(block.length, kRaopBufferSliceBytes);
        out.emplace_back(block.sequence, block.silence ? -1 : firstSample(block));
    }
    return out;
}

using Order = std::vector<std::pair<int, int>>;

TEST(AudioBuffer, OrderGapsDuplicatesAndJumps) {
    struct Case {
        const char* name;
        std::vector<uint16_t> sequences;
        bool noWait;
        Order expected;
    } cases[] = {
        {"reordered", {10, 12, 11}, false, {{10, 10}, {11, 11}, {12, 12}}},
        {"gap waits for the packet", {10, 12}, false, {{10, 10}}},
        {"gap without waiting is silence", {10, 12}, true, {{10, 10}, {11, -1}, {12, 12}}},
        {"sequence wrap", {65535, 0, 1}, false, {{65535, 65535 - 65536}, {0, 0}, {1, 1}}},
        {"40 ahead restarts the window", {100, 140}, false, {{140, 140}}},
        {"older than the window", {100, 99}, false, {{100, 100}}},
    };
    for (const Case& c : cases) {
        BufferPtr b = pcmBuffer();
        ASSERT_TRUE(b);
        for (uint16_t s : c.sequences) {
            const Bytes p = packet(s, pcmBlock(static_cast<int16_t>(s)));
            raop_buffer_enqueue(b.get(), p.data(), p.size(), 0, s, true);
        }
        // The 40-ahead case: what stood before the jump is gone.
        EXPECT_EQ(drain(b.get(), c.noWait), c.expected) << c.name;
    }
}

TEST(AudioBuffer, DuplicatesAreStoredOnceAndBadLengthsRefused) {
    BufferPtr b = pcmBuffer();
    const Bytes p = packet(7, pcmBlock(7));
    EXPECT_EQ(raop_buffer_enqueue(b.get(), p.data(), p.size(), 0, 7, true), 1);
    EXPECT_EQ(raop_buffer_enqueue(b.get(), p.data(), p.size(), 0, 7, true), 0);
    EXPECT_EQ(raop_buffer_enqueue(b.get(), p.data(), 11, 0, 7, true), -1);
    EXPECT_EQ(raop_buffer_enqueue(b.get(), p.data(), 32769, 0, 7, true), -1);
    const Bytes marker = {0x80, 0x60, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x68, 0x34, 0x00};
    EXPECT_EQ(raop_buffer_enqueue(b.get(), marker.data(), marker.size(), 0, 8, true), 0);
    EXPECT_EQ(drain(b.get(), false), (Order{{7, 7}}));
}

TEST(AudioBuffer, EachPacketDecryptsFromTheIvAndKeepsItsTail) {
    BufferPtr b = pcmBuffer();
    Bytes payload(20);
    for (size_t i = 0; i < payload.size(); i++) {
        payload[i] = static_cast<uint8_t>(i + 1);
    }
    for (uint16_t s : {1, 2}) {
        const Bytes p = packet(s, payload);
        ASSERT_EQ(raop_buffer_enqueue(b.get(), p.data(), p.size(), 0, s, true), 1);
        raop_buffer_block block;
        ASSERT_TRUE(raop_buffer_dequeue(b.get(), false, &block));
        EXPECT_EQ(Bytes(block.data, block.data + 20), payload) << "packet " << s;
        EXPECT_EQ(block.data[20], 0);
    }
}

TEST(AudioBuffer, ResendRequestsNameTheFirstGap) {
    struct Case {
        std::vector<uint16_t> present;
        int first;
        int count;
    } cases[] = {
        {{100, 105, 106, 107, 108, 109, 110}, 101, 4},
        {{100, 110}, 101, 8},
        {{100, 101, 102}, -1, 0},
    };
    for (const Case& c : cases) {
        BufferPtr b = pcmBuffer();
        for (uint16_t s : c.present) {
            enqueue(b.get(), s, 1);
        }
        raop_buffer_block block;
        ASSERT_TRUE(raop_buffer_dequeue(b.get(), false, &block));  // 100 out: first = 101
        std::pair<int, int> asked{-1, 0};
        raop_buffer_handle_resends(
            b.get(),
            [](void* context, uint16_t first, uint16_t count) {
                *static_cast<std::pair<int, int>*>(context) = {first, count};
            },
            &asked);
        EXPECT_EQ(asked, std::make_pair(c.first, c.count));
    }
}

// Decodes the first sample value of the payload into a whole block, or fails
// when the payload starts with 0xFF.
class ScriptedDecoder final : public AudioPayloadDecoder {
public:
    StreamInfo info() const override { return {2, 44100, 480, 0, 0}; }
    Result decode(const uint8_t* payload, size_t length, uint8_t* pcm, size_t pcmBytes,
                  int* code) override {
        if (length == 0 || payload[0] == 0xFF) {
            *code = -22;
            return Result::DecodeError;
        }
        memcpy(pcm, payload, std::min(length, pcmBytes));
        return Result::Ok;
    }
};

TEST(AudioBuffer, AFailedDecodePlaysSilenceNotTheSlotsOldSound) {
    BufferPtr b(raop_buffer_init_with(nullptr, kKey, kIv, std::make_unique<ScriptedDecoder>()));
    ASSERT_TRUE(b);
    enqueue(b.get(), 3, 1234);
    EXPECT_EQ(drain(b.get(), false), (Order{{3, 1234}}));
    // Sequence 35 lands in the same slot; its payload does not decode.
    Bytes bad = pcmBlock(0x55);
    bad[0] = 0xFF;
    const Bytes p = packet(35, bad);
    ASSERT_EQ(raop_buffer_enqueue(b.get(), p.data(), p.size(), 0, 35, true), 1);
    raop_buffer_block block;
    ASSERT_TRUE(raop_buffer_dequeue(b.get(), true, &block));
    while (block.sequence != 35 && raop_buffer_dequeue(b.get(), true, &block)) {
    }
    ASSERT_EQ(block.sequence, 35);
    EXPECT_FALSE(block.silence);
    EXPECT_EQ(block.length, kRaopBufferSliceBytes);
    EXPECT_EQ(Bytes(block.data, block.data + block.length), Bytes(kRaopBufferSliceBytes, 0));
    EXPECT_EQ(raop_buffer_decode_failures(b.get()), 1u);
}

TEST(AudioBuffer, TheAacEldConfigurationOpensFfmpegsDecoder) {
    std::unique_ptr<AudioPayloadDecoder> decoder =
        audio_decoder_open(AudioDecoderKind::AacEld, nullptr);
    ASSERT_TRUE(decoder) << "the AudioSpecificConfig F8 E8 50 00 is refused";
    const AudioPayloadDecoder::StreamInfo info = decoder->info();
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.samplesPerFrame, 480);
    EXPECT_EQ(info.objectType, 39);

    BufferPtr b(raop_buffer_init(nullptr, kKey, kIv, AudioDecoderKind::AacEld));
    ASSERT_TRUE(b);
    // An ELD frame of zero bits: a silent frame of 480 stereo samples.
    enqueue(b.get(), 1, 0);
    // Bytes that are no ELD frame: the decoder refuses them.
    Bytes garbage(64);
    for (size_t i = 0; i < garbage.size(); i++) {
        garbage[i] = static_cast<uint8_t>(i * 37);
    }
    const Bytes p = packet(2, garbage);
    ASSERT_EQ(raop_buffer_enqueue(b.get(), p.data(), p.size(), 0, 2, true), 1);
    raop_buffer_block block;
    for (int s : {1, 2}) {
        ASSERT_TRUE(raop_buffer_dequeue(b.get(), false, &block));
        EXPECT_EQ(block.sequence, s);
        EXPECT_EQ(block.length, kRaopBufferSliceBytes);
        EXPECT_EQ(block.sampleRate, 44100);
        EXPECT_EQ(block.channels, 2);
        EXPECT_EQ(block.bitsPerSample, 16);
        EXPECT_EQ(Bytes(block.data, block.data + block.length), Bytes(kRaopBufferSliceBytes, 0));
    }
    EXPECT_EQ(raop_buffer_decode_failures(b.get()), 1u);
}

}  // namespace
}  // namespace airplay
