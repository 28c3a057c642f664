/*
 * Turns one audio payload at a time into interleaved 16-bit samples, through either FFmpeg's AAC
 * decoder or a plain copy of PCM input. The factory picks the implementation and hands out an AAC
 * decoder only after its open step succeeded, because the info and decode calls use the codec
 * context without checking it. Codec context, packet, frame and padded input buffer are reused
 * from call to call, so a decoder carries state and must not be shared between threads.
 */
#include "airplay/streams/AudioPayloadDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "airplay/log/LibLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

namespace airplay {

namespace {

// Stream values reported by the PCM decoder, and by the AAC decoder wherever FFmpeg leaves a field
// at zero. One frame of 480 samples at 44100 Hz lasts about 10.9 ms.
constexpr int kEldRate = 44100;
constexpr int kEldChannels = 2;
constexpr int kEldSamplesPerFrame = 480;
constexpr int kEldObjectType = 39;

// Scales a float sample and clamps it before the cast, since converting an out-of-range float to
// an integer is undefined. 0.5 gives 16384, while 1.0 scales to 32768 and is held at 32767.
// Fractions are cut toward zero.
int16_t toS16(float v) {
    const float scaled = v * 32768.0f;
    if (scaled >= 32767.0f) {
        return 32767;
    }
    if (scaled <= -32768.0f) {
        return -32768;
    }
    return static_cast<int16_t>(scaled);
}

class AacEldDecoder final : public AudioPayloadDecoder {
public:
    // Also cleans up after a partly failed open: the FFmpeg free functions accept null pointers,
    // and freeing the context releases its extradata too.
    ~AacEldDecoder() override {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&context_);
    }

    enum class OpenResult { Ok, NoDecoder, ConfigRefused };

    OpenResult open() {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
        if (codec == nullptr) {
            return OpenResult::NoDecoder;
        }
        context_ = avcodec_alloc_context3(codec);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (context_ == nullptr || packet_ == nullptr || frame_ == nullptr) {
            return OpenResult::NoDecoder;
        }
        // The context takes ownership of this buffer, so it must come from FFmpeg's allocator. The
        // zeroed padding is required by the bitstream reader, and the configuration has to be in
        // place before avcodec_open2 reads it.
        context_->extradata =
            static_cast<uint8_t*>(av_mallocz(sizeof kAacEldConfig + AV_INPUT_BUFFER_PADDING_SIZE));
        if (context_->extradata == nullptr) {
            return OpenResult::NoDecoder;
        }
        memcpy(context_->extradata, kAacEldConfig, sizeof kAacEldConfig);
        context_->extradata_size = sizeof kAacEldConfig;
        if (avcodec_open2(context_, codec, nullptr) < 0) {
            return OpenResult::ConfigRefused;
        }
        // Room for payloads up to 1024 bytes without reallocating; decode grows the buffer for
        // longer ones.
        padded_.resize(1024 + AV_INPUT_BUFFER_PADDING_SIZE);
        return OpenResult::Ok;
    }

    StreamInfo info() const override {
        StreamInfo i;
        i.channels =
            context_->ch_layout.nb_channels > 0 ? context_->ch_layout.nb_channels : kEldChannels;
        i.sampleRate = context_->sample_rate > 0 ? context_->sample_rate : kEldRate;
        i.samplesPerFrame = context_->frame_size > 0 ? context_->frame_size : kEldSamplesPerFrame;
        i.objectType = kEldObjectType;
        i.bitRate = static_cast<int>(context_->bit_rate);
        return i;
    }

    Result decode(const uint8_t* payload, size_t length, uint8_t* pcm, size_t pcmBytes,
                  int* code) override {
        // The decoder reads past the end of a packet by design; it gets a
        // padded copy of the payload.
        if (padded_.size() < length + AV_INPUT_BUFFER_PADDING_SIZE) {
            padded_.resize(length + AV_INPUT_BUFFER_PADDING_SIZE);
        }
        std::copy(payload, payload + length, padded_.begin());
        std::fill_n(padded_.begin() + static_cast<std::ptrdiff_t>(length),
                    AV_INPUT_BUFFER_PADDING_SIZE, 0);
        packet_->data = padded_.data();
        packet_->size = static_cast<int>(length);
        int result = avcodec_send_packet(context_, packet_);
        // The packet only borrows the vector's storage. Dropping the pointer here keeps it from
        // dangling when a later resize moves that storage.
        packet_->data = nullptr;
        packet_->size = 0;
        if (result < 0) {
            *code = result;
            return Result::FillError;
        }
        result = avcodec_receive_frame(context_, frame_);
        if (result < 0) {
            *code = result;
            return Result::DecodeError;
        }
        const int channels = frame_->ch_layout.nb_channels;
        const int samples = frame_->nb_samples;
        const auto format = static_cast<AVSampleFormat>(frame_->format);
        // Everything is checked before the first write, so a frame that does not fit is refused
        // whole, not truncated. Two channels of 480 samples need 2 * 480 * 2 = 1920 bytes.
        if (channels <= 0 || samples <= 0 ||
            static_cast<size_t>(channels) * samples * 2 > pcmBytes ||
            (format != AV_SAMPLE_FMT_FLTP && format != AV_SAMPLE_FMT_S16)) {
            av_frame_unref(frame_);
            *code = AVERROR_INVALIDDATA;
            return Result::DecodeError;
        }
        auto* out = reinterpret_cast<int16_t*>(pcm);
        if (format == AV_SAMPLE_FMT_S16) {
            memcpy(out, frame_->data[0], static_cast<size_t>(channels) * samples * 2);
        } else {
            // Planar float holds one plane per channel, so samples are interleaved here: sample 3
            // of channel 1 in stereo lands at out[3 * 2 + 1], index 7.
            for (int c = 0; c < channels; c++) {
                const auto* plane = reinterpret_cast<const float*>(frame_->extended_data[c]);
                for (int s = 0; s < samples; s++) {
                    out[s * channels + c] = toS16(plane[s]);
                }
            }
        }
        av_frame_unref(frame_);
        return Result::Ok;
    }

private:
    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::vector<uint8_t> padded_;
};

class Pcm16Decoder final : public AudioPayloadDecoder {
public:
    StreamInfo info() const override { return {kEldChannels, kEldRate, kEldSamplesPerFrame, 0, 0}; }
    Result decode(const uint8_t* payload, size_t length, uint8_t* pcm, size_t pcmBytes,
                  int*) override {
        // Fills the whole output whatever the payload size: 1000 bytes into a 1920-byte buffer
        // leave 920 bytes of silence, and a longer payload is cut at the capacity.
        const size_t n = std::min(length, pcmBytes);
        memcpy(pcm, payload, n);
        std::fill(pcm + n, pcm + pcmBytes, 0);
        return Result::Ok;
    }
};

}  // namespace

std::unique_ptr<AudioPayloadDecoder> audio_decoder_open(AudioDecoderKind kind, liblog* log) {
    if (kind == AudioDecoderKind::Pcm16) {
        return std::make_unique<Pcm16Decoder>();
    }
    auto decoder = std::make_unique<AacEldDecoder>();
    switch (decoder->open()) {
        case AacEldDecoder::OpenResult::Ok:
            return decoder;
        case AacEldDecoder::OpenResult::NoDecoder:
            // This result also covers failed allocations inside open, not just a missing AAC
            // decoder.
            liblog_write(log, kLogDebug, "aacDecoder open faild!\n");
            return nullptr;
        case AacEldDecoder::OpenResult::ConfigRefused:
            liblog_write(log, kLogDebug, "Unable to set configRaw\n");
            return nullptr;
    }
    return nullptr;
}

AudioDecoderKind audio_decoder_kind_from_name(std::string_view name, bool* known) {
    // The match is exact, so "PCM16" selects AacEld and reports the name as unknown.
    const bool pcm = name == "pcm16";
    if (known != nullptr) {
        *known = pcm || name == "aac-eld";
    }
    return pcm ? AudioDecoderKind::Pcm16 : AudioDecoderKind::AacEld;
}

}  // namespace airplay
