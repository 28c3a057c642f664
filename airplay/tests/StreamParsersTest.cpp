// The pure parts of the mirroring and audio streams: the running CTR
// keystream across payloads, the 128-byte header, the codec configuration
// records, the NAL length rewrite, RTP timestamps and sync, DMAP listings.
// Reference ciphertexts come from OpenSSL's EVP interface directly.

#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "airplay/crypto/Crypto.h"
#include "airplay/streams/DmapListing.h"
#include "airplay/streams/MirrorCipher.h"
#include "airplay/streams/MirrorPacket.h"
#include "airplay/streams/RtpPacket.h"
#include "airplay/tests/TestBytes.h"

namespace airplay {
namespace {

using Bytes = std::vector<uint8_t>;

// Encrypts the whole input in a single pass. CTR mode only XORs a keystream onto the data, so the
// output is as long as the input, no final call is needed, and decrypting with the same key and IV
// gives the input back.
Bytes evpCtr(const uint8_t key[16], const uint8_t iv[16], const Bytes& in) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ctr(), nullptr, key, iv);
    Bytes out(in.size());
    int n = 0;
    EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

// Each byte is seed + 7 * i modulo 256, so seed 3 gives 3, 10, 17. As 7 is odd, the pattern
// repeats only after 256 bytes, and a shifted or repeated piece would be noticed.
Bytes counting(size_t n, uint8_t seed = 0) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++) {
        b[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return b;
}

TEST(MirrorCipher, KeystreamRunsOnAcrossPayloadsOfAnySize) {
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint64_t streamId = 1234567890123ull;
    // The sizes are chosen by how much of a 16-byte keystream block they leave over. In 20, 5, 7,
    // 30 the first payload uses one block and 4 bytes, leaving 12; 5 leaves 7; 7 leaves none; 30
    // starts on a new block. In 4, 12, 17 the second payload ends exactly on the block edge.
    struct Case {
        const char* name;
        std::vector<size_t> sizes;
    } cases[] = {
        {"20 then 30 equals 50", {20, 30}},
        {"whole blocks", {16, 32, 48}},
        // A payload shorter than the keystream left over from the one before
        // uses only its own length of it; the rest serves the next payload.
        {"short payload inside saved keystream", {20, 5, 7, 30}},
        {"one-byte payloads", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3}},
        {"saved bytes used up exactly", {4, 12, 17}},
        {"empty payload in between", {9, 0, 9, 40}},
    };
    for (const Case& c : cases) {
        // A new cipher for each case, because the leftover keystream is state that would carry
        // over into the next one.
        mirror_cipher* cipher = mirror_cipher_init(key);
        uint8_t streamKey[16];
        uint8_t streamIv[16];
        // The derived key and IV are handed back, which lets the reference encryption use the same
        // ones.
        mirror_cipher_init_aes(cipher, streamId, streamKey, streamIv);
        const size_t total = std::accumulate(c.sizes.begin(), c.sizes.end(), size_t{0});
        const Bytes plain = counting(total, 3);
        // The reference is encrypted as one piece and then cut up, so the pieces decrypt correctly
        // only if the cipher keeps its position from one payload to the next.
        const Bytes cipherText = evpCtr(streamKey, streamIv, plain);
        Bytes out;
        size_t at = 0;
        for (size_t size : c.sizes) {
            Bytes payload(cipherText.begin() + static_cast<long>(at),
                          cipherText.begin() + static_cast<long>(at + size));
            // Input and output are the same buffer: decrypting in place must work, also for a
            // payload of length 0.
            mirror_cipher_decrypt(cipher, payload.data(), payload.data(), payload.size());
            out.insert(out.end(), payload.begin(), payload.end());
            at += size;
        }
        EXPECT_EQ(test::hex(out), test::hex(plain)) << c.name;
        mirror_cipher_destroy(cipher);
    }
}

TEST(MirrorCipher, StreamKeyFollowsTheConnectionId) {
    const uint8_t key[16] = {};
    mirror_cipher* cipher = mirror_cipher_init(key);
    uint8_t k1[16];
    uint8_t iv1[16];
    uint8_t k2[16];
    uint8_t iv2[16];
    // The same cipher is set up twice with different ids; the second call must derive from the
    // original key, not from the result of the first.
    mirror_cipher_init_aes(cipher, 1, k1, iv1);
    mirror_cipher_init_aes(cipher, 2, k2, iv2);
    uint8_t expected[16];
    // The label is the fixed text with the connection id in decimal behind it, so id 1 gives
    // "AirPlayStreamKey1". It is hashed in front of the key, and 16 of the 64 bytes of SHA-512 are
    // used.
    sha512_prefixed("AirPlayStreamKey1", key, 16, expected, 16);
    EXPECT_EQ(test::hex(k1, 16), test::hex(expected, 16));
    sha512_prefixed("AirPlayStreamIV2", key, 16, expected, 16);
    EXPECT_EQ(test::hex(iv2, 16), test::hex(expected, 16));
    EXPECT_NE(test::hex(k1, 16), test::hex(k2, 16));
    mirror_cipher_destroy(cipher);
}

TEST(MirrorPacket, HeaderFields) {
    uint8_t h[kMirrorHeaderBytes] = {};
    // Four different bytes, so a size read in the wrong byte order would not pass. memcpy stores
    // it in the byte order of the machine running the test.
    const uint32_t size = 0x01020304;
    memcpy(h, &size, 4);
    h[4] = 1;
    h[6] = 0x5E;
    // The upper 32 bits are whole seconds and the lower 32 a binary fraction: 0x80000000 / 2^32 =
    // 0.5, so the result is 7,500,000,000 ns.
    const uint64_t ts = (uint64_t{7} << 32) | 0x80000000u;  // 7.5 s
    memcpy(h + 8, &ts, 8);
    const float values[] = {1920, 1080};
    // Two 4-byte floats, width first and height 4 bytes later; the pair is stored at offset 56 and
    // again at offset 16.
    memcpy(h + 56, values, 8);
    memcpy(h + 16, values, 8);
    const mirror_packet_header p = mirror_parse_header(h);
    EXPECT_EQ(p.payloadSize, size);
    EXPECT_EQ(p.type, 1);
    EXPECT_TRUE(mirror_mark_pauses(p.mark));
    EXPECT_EQ(p.timestampNs, 7500000000ull);
    EXPECT_EQ(p.width, 1920.0f);
    EXPECT_EQ(p.heightCheck, 1080.0f);
    // The dump shows bytes 4 to 7 of the header, each followed by a space, the last one too.
    EXPECT_STREQ(p.dump, "01 00 5e 00 ");
    // The limit itself is still accepted and one more is not. 0xFFFFFFFF would pass as -1 if the
    // comparison were signed.
    EXPECT_TRUE(mirror_payload_size_ok(kMirrorMaxPayloadBytes));
    EXPECT_FALSE(mirror_payload_size_ok(kMirrorMaxPayloadBytes + 1));
    EXPECT_FALSE(mirror_payload_size_ok(0xFFFFFFFFu));
}

Bytes avcc(const std::vector<Bytes>& sps, const std::vector<Bytes>& pps) {
    // The low two bits of byte 4 hold the NAL length size minus one, so 0xFF means 4 bytes. The
    // low five bits of byte 5 hold the SPS count: one SPS gives 0xE1, and more than 31 would not
    // fit.
    Bytes r = {1, 0x64, 0, 0x28, 0xFF, static_cast<uint8_t>(0xE0 | sps.size())};
    for (const Bytes& u : sps) {
        // Each unit has a 16-bit big-endian length in front, so a unit must stay below 65536
        // bytes.
        r.push_back(static_cast<uint8_t>(u.size() >> 8));
        r.push_back(static_cast<uint8_t>(u.size()));
        r.insert(r.end(), u.begin(), u.end());
    }
    r.push_back(static_cast<uint8_t>(pps.size()));
    for (const Bytes& u : pps) {
        r.push_back(static_cast<uint8_t>(u.size() >> 8));
        r.push_back(static_cast<uint8_t>(u.size()));
        r.insert(r.end(), u.begin(), u.end());
    }
    return r;
}

// Overwrites four bytes in big-endian order and does not grow the buffer, so at + 4 must lie
// within it.
void putU32(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v >> 24);
    b[at + 1] = static_cast<uint8_t>(v >> 16);
    b[at + 2] = static_cast<uint8_t>(v >> 8);
    b[at + 3] = static_cast<uint8_t>(v);
}

// An "hvc1" sample entry with an hvcC box holding VPS, SPS, PPS (and an SEI
// array, which is skipped), followed by another box.
Bytes hvc1(bool withPps = true) {
    // The fixed head of the record is 23 bytes. The low two bits of byte 21 again give the length
    // size minus one, and byte 22 is the number of arrays.
    Bytes hvcc(23, 0);
    hvcc[0] = 1;
    hvcc[21] = 0x0F;
    // The number is the NAL type and has to agree with the unit's first byte, which holds it
    // shifted left by one: 0x40 >> 1 = 32 and 0x4E >> 1 = 39.
    const std::vector<std::pair<int, Bytes>> arrays = {{32, {0x40, 0x01, 0x0C}},
                                                       {33, {0x42, 0x01, 0x01, 0x01}},
                                                       {34, {0x44, 0x01}},
                                                       {39, {0x4E, 0x01, 0x05}}};
    int count = 0;
    for (const auto& [type, unit] : arrays) {
        if (type == 34 && !withPps) {
            continue;
        }
        // Each array is a type byte, a 16-bit unit count (here 1), then a 16-bit length and the
        // unit itself, so there are 5 bytes before the unit.
        hvcc.push_back(static_cast<uint8_t>(0x80 | type));
        hvcc.push_back(0);
        hvcc.push_back(1);
        hvcc.push_back(0);
        hvcc.push_back(static_cast<uint8_t>(unit.size()));
        hvcc.insert(hvcc.end(), unit.begin(), unit.end());
        count++;
    }
    // Written after the loop, because the count is 3 when the PPS array is left out and 4
    // otherwise.
    hvcc[22] = static_cast<uint8_t>(count);
    // The sample entry's own fields take 86 bytes with its size and name, so the first child box
    // starts at offset 86.
    Bytes entry(86, 0);
    memcpy(entry.data() + 4, "hvc1", 4);
    Bytes box(8, 0);
    // A box size counts its own 8-byte header: a full record of 55 bytes gives 63.
    putU32(box, 0, static_cast<uint32_t>(8 + hvcc.size()));
    memcpy(box.data() + 4, "hvcC", 4);
    box.insert(box.end(), hvcc.begin(), hvcc.end());
    // This 10-byte box is placed in front of hvcC, so the parser has to step over it by its size;
    // hvcC then begins at 96.
    Bytes other = {0, 0, 0, 10, 'p', 'a', 's', 'p', 1, 1};
    entry.insert(entry.end(), other.begin(), other.end());
    entry.insert(entry.end(), box.begin(), box.end());
    // The entry's size covers all its children, so it can be filled in only now: 86 + 10 + 63 =
    // 159 with PPS.
    putU32(entry, 0, static_cast<uint32_t>(entry.size()));
    return entry;
}

TEST(MirrorPacket, CodecConfigurations) {
    const Bytes sps = {0x67, 0x64, 0x00, 0x28};
    const Bytes pps = {0x68, 0xEE};
    Bytes good = avcc({sps}, {pps});
    Bytes spsPastEnd = good;
    spsPastEnd[7] = 5;  // SPS length 5, one byte past its unit
    // The record is cut right after the SPS. Otherwise the fifth byte would be taken from the PPS
    // count, and the length would not reach past the end.
    spsPastEnd.resize(6 + 2 + 4);
    Bytes noPpsCount = avcc({sps}, {});
    // With no PPS the last byte is the count 0; removing it makes the record end right after the
    // SPS.
    noPpsCount.pop_back();
    Bytes ppsPastEnd = good;
    ppsPastEnd.back() = 0xEE;
    // The low byte of the PPS length, third from the end: it claims 3 bytes where 2 follow.
    ppsPastEnd[ppsPastEnd.size() - 3] = 3;
    Bytes twoByteLengths = good;
    // The low two bits are now 1, which means 2-byte NAL lengths; only 4-byte lengths can be
    // replaced by start codes in place.
    twoByteLengths[4] = 0xFD;
    Bytes noSps = good;
    noSps[5] = 0xE0;
    Bytes hvcNoPps = hvc1(false);
    Bytes hvcBadBox = hvc1();
    putU32(hvcBadBox, 86, 4);  // a child box below 8 bytes
    Bytes hvcBoxPastEnd = hvc1();
    // Only 10 + 63 = 73 bytes follow the entry's fields, so a size of 1000 runs past the end.
    putU32(hvcBoxPastEnd, 86, 1000);
    Bytes hvcZeroUnit = hvc1();
    // The offset steps over the entry's fields, the 10-byte box, the hvcC header, the 23-byte
    // head, and the type, count and high length byte of the first array.
    hvcZeroUnit[86 + 10 + 8 + 23 + 4] = 0;  // VPS length 0
    Bytes hvcShortEntry = hvc1();
    // 80 is smaller than the 86 bytes of fixed fields, although the buffer itself is long enough.
    putU32(hvcShortEntry, 0, 80);
    struct Case {
        const char* name;
        Bytes payload;
        bool ok;
        // Checked for refused records too: a broken hvc1 entry is still reported as H.265, because
        // the kind is recognised before the contents are judged.
        bool isH265;
        int units;
        Bytes expected;
    } cases[] = {
        {"avcC", good, true, false, 2, test::unhex("00000001 67640028 00000001 68ee")},
        {"avcC with two SPS", avcc({sps, sps}, {pps}), true, false, 3, {}},
        {"SPS past the end", spsPastEnd, false, false, 0, {}},
        {"PPS count missing", noPpsCount, false, false, 0, {}},
        {"PPS past the end", ppsPastEnd, false, false, 0, {}},
        {"two-byte NAL lengths", twoByteLengths, false, false, 0, {}},
        {"no SPS", noSps, false, false, 0, {}},
        {"too short", {1, 2, 3, 4, 5, 6}, false, false, 0, {}},
        {"hvc1", hvc1(), true, true, 3,
         test::unhex("00000001 40010c 00000001 42010101 00000001 4401")},
        {"hvc1 without PPS", hvcNoPps, false, true, 0, {}},
        {"hvc1 child box below 8 bytes", hvcBadBox, false, true, 0, {}},
        {"hvc1 child box past the end", hvcBoxPastEnd, false, true, 0, {}},
        {"hvc1 unit of length 0", hvcZeroUnit, false, true, 0, {}},
        {"hvc1 record shorter than its entry", hvcShortEntry, false, true, 0, {}},
    };
    for (const Case& c : cases) {
        // The fields are compared after a refusal as well, so a failed parse must leave the unit
        // count at 0 and no half-collected parameter sets.
        mirror_codec_config config;
        EXPECT_EQ(mirror_parse_codec_config(c.payload.data(), c.payload.size(), &config), c.ok)
            << c.name;
        EXPECT_EQ(config.isH265, c.isH265) << c.name;
        EXPECT_EQ(config.unitCount, c.units) << c.name;
        if (!c.expected.empty()) {
            EXPECT_EQ(test::hex(config.parameterSets), test::hex(c.expected)) << c.name;
        }
        if (!c.ok) {
            EXPECT_TRUE(config.parameterSets.empty()) << c.name;
        }
    }
}

TEST(MirrorPacket, NalLengthsBecomeStartCodes) {
    struct Case {
        const char* name;
        std::string hex;
        bool valid;
        // Counts the units reached before the walk stopped. A length past the end stops it before
        // the unit is counted, while a set forbidden bit (0xE5 has its top bit set) stops it
        // after, so that case gives 1.
        int units;
        std::string rewritten;
    } cases[] = {
        {"two units", "00000002 6588 00000003 419a01", true, 2, "00000001 6588 00000001 419a01"},
        {"last length one past the end", "00000002 6588 00000004 419a01", false, 1, ""},
        {"zero length", "00000000 00000001 65", false, 0, ""},
        {"forbidden bit", "00000002 e588", false, 1, ""},
        {"trailing bytes", "00000002 6588 0000", false, 1, ""},
        {"empty", "", false, 0, ""},
    };
    for (const Case& c : cases) {
        Bytes data = test::unhex(c.hex);
        const mirror_nal_walk walk = mirror_rewrite_nal_units(data.data(), data.size());
        EXPECT_EQ(walk.valid, c.valid) << c.name;
        EXPECT_EQ(walk.unitCount, c.units) << c.name;
        // The bytes are compared only for valid data; an invalid payload may already have some
        // lengths replaced and must not be used.
        if (c.valid) {
            EXPECT_EQ(test::hex(data), test::hex(test::unhex(c.rewritten))) << c.name;
        }
    }
}

// The first timestamp is placed at 2^32 plus its value, so a later step back cannot fall below
// zero: 100 followed by 0xFFFFFFF0 is 116 back and gives 2^32 - 16. In the first case, 0xFFFFFF00
// to 256 is 512 forward across the wrap. A distance of exactly 2^31 counts as forward.
TEST(RtpPacket, TimestampUnwrap) {
    struct Case {
        std::vector<uint32_t> in;
        std::vector<uint64_t> out;
    } cases[] = {
        {{0xFFFFFF00u, 256}, {(1ull << 33) - 256, (1ull << 33) + 256}},
        {{0, 0x80000000u}, {1ull << 32, (1ull << 32) + (1ull << 31)}},
        {{1000, 900, 1100}, {(1ull << 32) + 1000, (1ull << 32) + 900, (1ull << 32) + 1100}},
        {{100, 0xFFFFFFF0u}, {(1ull << 32) + 100, (1ull << 32) - 16}},
    };
    for (const Case& c : cases) {
        // The unwrapped value depends on the timestamp before it, so each case needs its own
        // clock.
        rtp_clock clock;
        for (size_t i = 0; i < c.in.size(); i++) {
            EXPECT_EQ(rtp_unwrap(&clock, c.in[i]), c.out[i]) << i;
        }
    }
}

TEST(RtpPacket, SyncOffsetFromTwoPairs) {
    rtp_sync_state sync;
    // Nanoseconds per sample at 44100 Hz: 10^9 / 44100 = 22675.7, used here without the fraction.
    const double unit = 22675;
    const int64_t t1 = 5000000000000;
    const uint64_t r1 = (1ull << 32) + 1000;
    EXPECT_EQ(rtp_apply_sync(&sync, t1, r1, unit), 1);
    // The offset is what must be added to an RTP time in nanoseconds to get the sender's time.
    EXPECT_EQ(sync.offsetNs, t1 - static_cast<int64_t>(r1) * 22675);
    const int64_t t2 = t1 + 1000010000;
    const uint64_t r2 = r1 + 44100;
    EXPECT_EQ(rtp_apply_sync(&sync, t2, r2, unit), 2);
    // 44100 samples make 999,967,500 ns while the sender's clock moved 1,000,010,000 ns. Half of
    // the 42,500 ns between them, 21,250, is added to the second pair's offset.
    const int64_t expected = t2 - static_cast<int64_t>(r2) * 22675 +
                             ((t2 - t1) - static_cast<int64_t>(r2 - r1) * 22675) / 2;
    EXPECT_NEAR(static_cast<double>(sync.offsetNs), static_cast<double>(expected), 1.0);
}

// Times a sender chooses at will: the offset stays a number within range and
// nothing overflows (the fuzzer's finding: an offset of 1.26e19 ns).
TEST(RtpPacket, SyncOffsetFromExtremeTimesStaysInRange) {
    // The first two cases have sender times 2^64 - 1 apart, which a signed 64-bit subtraction
    // cannot hold; the other two make the product of samples and unit far too large.
    struct Case {
        int64_t senderA, senderB;
        uint64_t rtpA, rtpB;
        double unit;
    };
    const Case cases[] = {
        {INT64_MAX, INT64_MIN, 0, UINT64_MAX, 22675},
        {INT64_MIN, INT64_MAX, UINT64_MAX, 0, 22675},
        {0, 1, UINT64_MAX, UINT64_MAX - 1, 1e12},
        {5000000000000, 5000000001000, 1ull << 32, (1ull << 32) + 10, 1e300},
    };
    for (const Case& c : cases) {
        rtp_sync_state sync;
        rtp_apply_sync(&sync, c.senderA, c.rtpA, c.unit);
        rtp_apply_sync(&sync, c.senderB, c.rtpB, c.unit);
        // 4.0e18 lies well inside the signed 64-bit limit of about 9.22e18, which leaves room to
        // add the offset to another time.
        EXPECT_LE(sync.offsetNs, static_cast<int64_t>(4.0e18));
        EXPECT_GE(sync.offsetNs, static_cast<int64_t>(-4.0e18));
    }
}

TEST(RtpPacket, Datagrams) {
    // A 12-byte RTP header, with the sequence at bytes 2 and 3 and the timestamp at 4 to 7, then 3
    // bytes of payload.
    const Bytes audio = test::unhex("8060 fffe 00001000 12345678 aabbcc");
    rtp_audio_packet p;
    ASSERT_TRUE(rtp_parse_audio(audio.data(), audio.size(), &p));
    EXPECT_EQ(p.sequence, 0xFFFE);
    EXPECT_EQ(p.timestamp, 0x1000u);
    EXPECT_EQ(p.payloadLength, 3u);
    // One byte short of the header.
    EXPECT_FALSE(rtp_parse_audio(audio.data(), 11, &p));
    const Bytes marker = test::unhex("80600001 00000000 00000000 00683400");
    EXPECT_TRUE(rtp_is_silence_marker(marker.data(), marker.size()));

    const Bytes sync = test::unhex("80d40007 00001000 83aa7e80 80000000 00001100");
    rtp_control_packet c = rtp_parse_control(sync.data(), sync.size());
    EXPECT_TRUE(c.valid);
    EXPECT_EQ(c.type, kRtpTimeSync);
    EXPECT_EQ(c.syncTimestamp, 0x1000u);
    EXPECT_EQ(c.syncNtpWire, 0x83aa7e8080000000ull);
    // A sync packet is 20 bytes long, so 19 must be refused even though the fields checked above
    // end at byte 16.
    EXPECT_FALSE(rtp_parse_control(sync.data(), 19).valid);
    const Bytes resent = test::unhex("80d60000 8060 0102 00001000 00000000 ee");
    c = rtp_parse_control(resent.data(), resent.size());
    EXPECT_TRUE(c.valid);
    // The lost packet follows a 4-byte outer header with its own RTP header intact, so its
    // sequence sits at bytes 6 and 7 and the inner length is 17 - 4 = 13. Cutting the datagram to
    // 7 bytes splits that sequence number.
    EXPECT_EQ(c.resentSequence, 0x0102);
    EXPECT_EQ(c.innerLength, resent.size() - 4);
    EXPECT_FALSE(rtp_parse_control(resent.data(), 7).valid);
    EXPECT_FALSE(rtp_parse_control(resent.data(), 1).valid);

    uint8_t request[8];
    // The request carries its own sequence, the first missing packet (65534 is 0xfffe) and the
    // count. Eight packets from there run across the wrap, up to number 5.
    rtp_build_resend_request(request, 0x0102, 65534, 8);
    EXPECT_EQ(test::hex(request, 8), "80d50102fffe0008");
    // Sequence numbers are compared around the wrap: 0 follows directly after 65535.
    EXPECT_TRUE(rtp_sequence_before(65535, 0));
    EXPECT_FALSE(rtp_sequence_before(0, 65535));
}

// The tag must have four characters. A 4-byte big-endian length and the value follow, so "minm"
// with "Song" takes 12 bytes.
Bytes dmapItem(const std::string& tag, const std::string& value) {
    Bytes b(tag.begin(), tag.end());
    const uint32_t n = static_cast<uint32_t>(value.size());
    b.push_back(static_cast<uint8_t>(n >> 24));
    b.push_back(static_cast<uint8_t>(n >> 16));
    b.push_back(static_cast<uint8_t>(n >> 8));
    b.push_back(static_cast<uint8_t>(n));
    b.insert(b.end(), value.begin(), value.end());
    return b;
}

Bytes listing(const Bytes& items) {
    // The string is built from a range, so the zero bytes inside the items do not end it early.
    return dmapItem("mlit", std::string(items.begin(), items.end()));
}

TEST(DmapListing, ItemsAreCheckedAgainstTheBytesLeft) {
    Bytes two = dmapItem("minm", "Song");
    const Bytes artist = dmapItem("asar", "Someone");
    two.insert(two.end(), artist.begin(), artist.end());
    Bytes overlong = dmapItem("minm", "Song");
    overlong[7] = 200;  // claims 200 bytes, 4 remain
    Bytes leftover = dmapItem("minm", "x");
    leftover.push_back(0);
    Bytes badTag = dmapItem("mi1m", "x");
    Bytes notListing = dmapItem("mlix", "");
    Bytes wrongLength = listing(two);
    // The outer length no longer matches the bytes present, so the whole listing is refused; a
    // stray byte inside the listing is only reported as left over.
    wrongLength.push_back(0);
    struct Case {
        const char* name;
        Bytes bytes;
        DmapStatus status;
        size_t items;
        bool badItem;
        // Bytes not used up when parsing stopped, counting a bad item from its tag: 8 + 4 = 12 for
        // the overlong one and 8 + 1 = 9 for the bad tag. The status stays Ok in both cases, so
        // callers have to look at badItem as well.
        size_t leftover;
    } cases[] = {
        {"two items", listing(two), DmapStatus::Ok, 2, false, 0},
        {"item longer than the rest", listing(overlong), DmapStatus::Ok, 0, true, 12},
        {"bytes left over", listing(leftover), DmapStatus::Ok, 1, false, 1},
        {"bad item tag", listing(badTag), DmapStatus::Ok, 0, true, 9},
        {"not a listing", notListing, DmapStatus::NotListing, 0, false, 0},
        {"listing length mismatch", wrongLength, DmapStatus::NotListing, 0, false, 0},
        {"top bit in the length", test::unhex("6d6c697480000000"), DmapStatus::BadHeader, 0, false,
         0},
        {"short", test::unhex("6d6c6974"), DmapStatus::TooShort, 0, false, 0},
    };
    for (const Case& c : cases) {
        const dmap_listing l = dmap_parse_listing(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(l.status, c.status) << c.name;
        EXPECT_EQ(l.items.size(), c.items) << c.name;
        EXPECT_EQ(l.badItem, c.badItem) << c.name;
        EXPECT_EQ(l.leftover, c.leftover) << c.name;
        for (const dmap_item& item : l.items) {
            // Item values point into the input bytes, so each must end within them, and the input
            // has to outlive the listing.
            EXPECT_LE(item.value + item.length, c.bytes.data() + c.bytes.size()) << c.name;
        }
    }
    // Kept in a variable because the items read below point into it.
    const Bytes good = listing(two);
    const dmap_listing l = dmap_parse_listing(good.data(), good.size());
    ASSERT_EQ(l.items.size(), 2u);
    EXPECT_STREQ(dmap_label(l.items[0].tag), "Title: ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(l.items[1].value), l.items[1].length),
              "Someone");
    // An unknown tag gives an empty string and not null, so the label can be used without a check.
    EXPECT_STREQ(dmap_label("zzzz"), "");
}

}  // namespace
}  // namespace airplay
