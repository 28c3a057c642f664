// eld_tone_fixture: a 1 kHz tone as raw AAC-ELD frames, the way an AirPlay
// sender encodes its sound (object type 39, 44100 Hz, stereo, 480 samples a
// frame, no SBR: AudioSpecificConfig F8 E8 50 00), for the audio decoder
// tests and the whole-program AirPlay test.
//
//   eld_tone_fixture OUTPUT [SECONDS]
//
// Input: a sine of 1000 Hz, peak 0.25 of full scale (8192), identical on
// both channels, for SECONDS (default 3). Output: the encoder's frames, each
// as a 2-byte big-endian length followed by the frame. The encoder's
// AudioSpecificConfig must be F8 E8 50 00, else nothing is written.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fdk-aac/aacenc_lib.h>

namespace {

// kFrameSamples counts samples per channel, so one frame takes 480 * 2 = 960 PCM values and a
// second of sound is 44100 / 480 = 91.875 frames.
constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kFrameSamples = 480;
constexpr double kToneHz = 1000.0;
constexpr double kPeak = 8192.0;
constexpr unsigned char kConfig[4] = {0xF8, 0xE8, 0x50, 0x00};

// Prints the number of a refused parameter and returns false, so the && chain in main stops at the
// first refusal.
bool set(HANDLE_AACENCODER encoder, AACENC_PARAM param, UINT value) {
    if (aacEncoder_SetParam(encoder, param, value) != AACENC_OK) {
        std::fprintf(stderr, "eld_tone_fixture: parameter %d refused\n", static_cast<int>(param));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: eld_tone_fixture OUTPUT [SECONDS]\n");
        return 2;
    }
    // atof gives 0 for text that is not a number; total is then 0 and the loop below begins with
    // the flush.
    const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    HANDLE_AACENCODER encoder = nullptr;
    if (aacEncOpen(&encoder, 0, kChannels) != AACENC_OK) {
        std::fprintf(stderr, "eld_tone_fixture: the encoder cannot be opened\n");
        return 1;
    }
    // TT_MP4_RAW yields frames without a transport header, so nothing in the stream marks where
    // one ends; hence the length in front of each frame in the file. At 96000 bit/s a frame
    // averages about 131 bytes (96000 / 91.875 / 8).
    const bool configured =
        set(encoder, AACENC_AOT, AOT_ER_AAC_ELD) && set(encoder, AACENC_SAMPLERATE, kRate) &&
        set(encoder, AACENC_CHANNELMODE, MODE_2) && set(encoder, AACENC_CHANNELORDER, 1) &&
        set(encoder, AACENC_GRANULE_LENGTH, kFrameSamples) && set(encoder, AACENC_SBR_MODE, 0) &&
        set(encoder, AACENC_BITRATE, 96000) && set(encoder, AACENC_TRANSMUX, TT_MP4_RAW) &&
        set(encoder, AACENC_AFTERBURNER, 1);
    // A call with null descriptors encodes nothing: it makes the encoder apply the parameters set
    // above. It has to come before aacEncInfo, which reports the resulting configuration.
    if (!configured || aacEncEncode(encoder, nullptr, nullptr, nullptr, nullptr) != AACENC_OK) {
        aacEncClose(&encoder);
        return 1;
    }
    AACENC_InfoStruct info{};
    aacEncInfo(encoder, &info);
    std::fprintf(stderr, "eld_tone_fixture: config");
    for (UINT i = 0; i < info.confSize; ++i) {
        std::fprintf(stderr, " %02X", info.confBuf[i]);
    }
    std::fprintf(stderr, ", frame %u samples, delay %u\n", info.frameLength, info.nDelay);
    // Checked before fopen, so a mismatch leaves an existing output file untouched. The size is
    // compared first, which keeps memcmp within the valid bytes of confBuf.
    if (info.confSize != sizeof kConfig ||
        std::memcmp(info.confBuf, kConfig, sizeof kConfig) != 0 ||
        info.frameLength != kFrameSamples) {
        std::fprintf(stderr, "eld_tone_fixture: not the AirPlay configuration\n");
        aacEncClose(&encoder);
        return 1;
    }

    // Counted per channel: 3 seconds are 132300 samples, or 275.625 frames. The 276th frame
    // carries the last 300 samples of tone and 180 of silence.
    const auto total = static_cast<long>(seconds * kRate);
    std::vector<INT_PCM> pcm(static_cast<std::size_t>(kFrameSamples) * kChannels);
    std::vector<UCHAR> out(8192);
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        aacEncClose(&encoder);
        return 1;
    }
    long produced = 0;
    int frames = 0;
    bool flushing = false;
    for (;;) {
        int inSamples = 0;
        if (produced < total) {
            // produced runs on across frames, so the phase of the sine has no jump at a frame
            // border. It may pass total inside the last frame, where zeros fill the rest.
            for (int n = 0; n < kFrameSamples; ++n, ++produced) {
                const double v = produced < total
                                     ? kPeak * std::sin(2.0 * M_PI * kToneHz *
                                                        static_cast<double>(produced) / kRate)
                                     : 0.0;
                const auto s = static_cast<INT_PCM>(std::lround(v));
                pcm[static_cast<std::size_t>(n) * 2] = s;
                pcm[static_cast<std::size_t>(n) * 2 + 1] = s;
            }
            inSamples = kFrameSamples * kChannels;
        } else {
            // With the input used up, numInSamples becomes -1, which tells the encoder to hand out
            // what it still holds because of its delay.
            flushing = true;
        }
        void* inPtr = pcm.data();
        INT inId = IN_AUDIO_DATA;
        // Sizes in the descriptors are in bytes, while numInSamples counts values over both
        // channels (960 for a full frame).
        INT inSize = static_cast<INT>(pcm.size() * sizeof(INT_PCM));
        INT inElem = sizeof(INT_PCM);
        AACENC_BufDesc in{};
        in.numBufs = 1;
        in.bufs = &inPtr;
        in.bufferIdentifiers = &inId;
        in.bufSizes = &inSize;
        in.bufElSizes = &inElem;
        void* outPtr = out.data();
        INT outId = OUT_BITSTREAM_DATA;
        INT outSize = static_cast<INT>(out.size());
        INT outElem = 1;
        AACENC_BufDesc outDesc{};
        outDesc.numBufs = 1;
        outDesc.bufs = &outPtr;
        outDesc.bufferIdentifiers = &outId;
        outDesc.bufSizes = &outSize;
        outDesc.bufElSizes = &outElem;
        AACENC_InArgs inArgs{};
        inArgs.numInSamples = flushing ? -1 : inSamples;
        AACENC_OutArgs outArgs{};
        const AACENC_ERROR error = aacEncEncode(encoder, &in, &outDesc, &inArgs, &outArgs);
        // The regular way out of the loop. It must be tested before the general error check, since
        // this code also differs from AACENC_OK.
        if (error == AACENC_ENCODE_EOF) {
            break;
        }
        if (error != AACENC_OK) {
            std::fprintf(stderr, "eld_tone_fixture: encoding failed (%d)\n", error);
            std::fclose(file);
            aacEncClose(&encoder);
            return 1;
        }
        // A call may take input without giving a frame; skipping it keeps records of length 0 out
        // of the file.
        if (outArgs.numOutBytes > 0) {
            // High byte first: a frame of 300 bytes (0x012C) gets the prefix 01 2C. The 8192-byte
            // output buffer keeps lengths well within 16 bits.
            const unsigned char length[2] = {static_cast<unsigned char>(outArgs.numOutBytes >> 8),
                                             static_cast<unsigned char>(outArgs.numOutBytes)};
            std::fwrite(length, 1, 2, file);
            std::fwrite(out.data(), 1, static_cast<std::size_t>(outArgs.numOutBytes), file);
            ++frames;
        }
    }
    std::fclose(file);
    aacEncClose(&encoder);
    std::fprintf(stderr, "eld_tone_fixture: %d frames\n", frames);
    return 0;
}
