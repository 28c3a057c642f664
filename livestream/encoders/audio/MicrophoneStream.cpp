/*
 * Reads a capture endpoint and delivers its sound as 48 kHz stereo 16-bit samples in the caller's
 * FIFO. open() must succeed first, because start() and drain() use stream_ unchecked;
 * waitForData() then waits for the packets that drain() takes. In drain() a packet goes from the
 * device format to stereo float and through the resampler. The resampler holds samples back
 * between packets, so its state belongs to one continuous stream and ends with close().
 */
#include "livestream/encoders/audio/MicrophoneStream.h"

#include <algorithm>
#include <cstdio>

#include "platform/audio/CaptureSamples.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace livestream {

namespace audio = platform::audio;

namespace {

constexpr int kOutputRate = 48000;
constexpr std::int64_t kBufferDuration100ns = 200000;  // 20 ms

std::string withCode(const char* text, audio::AudioResult result) {
    return std::string(text) + hresultText(audio::endpointHResult(result));
}

}  // namespace

// The cast to unsigned gives a negative code its usual form: -2147024891 becomes "0x80070005". The
// longest result, 10 characters and the terminator, fits the buffer.
std::string hresultText(std::int32_t code) {
    char text[16] = {};
    std::snprintf(text, sizeof text, "0x%X", static_cast<std::uint32_t>(code));
    return text;
}

// A failed enumeration is passed on unchanged, so the caller can tell it from an identifier that
// is not listed. `endpoint` is written only on Ok.
audio::AudioResult findCaptureEndpoint(audio::AudioBackend& backend, const std::string& id,
                                       audio::EndpointInfo* endpoint) {
    std::vector<audio::EndpointInfo> endpoints;
    const audio::AudioResult listed = backend.enumerate(audio::Flow::Capture, endpoints);
    if (listed != audio::AudioResult::Ok) {
        return listed;
    }
    const auto found = std::find_if(endpoints.begin(), endpoints.end(),
                                    [&](const audio::EndpointInfo& e) { return e.id == id; });
    if (found == endpoints.end()) {
        return audio::AudioResult::NotFound;
    }
    *endpoint = *found;
    return audio::AudioResult::Ok;
}

MicrophoneStream::~MicrophoneStream() {
    close();
}

bool MicrophoneStream::open(audio::AudioBackend& backend, const audio::EndpointInfo& endpoint,
                            std::string* error) {
    close();
    audio::StreamOptions options;
    options.bufferDuration100ns = kBufferDuration100ns;
    audio::AudioResult result = audio::AudioResult::Ok;
    stream_ = backend.openCapture(endpoint, options, result);
    // If no stream comes back although the result says Ok, the text reports Failed instead, so
    // that an error never carries a success code.
    if (!stream_) {
        // The layer opens and initialises in one call: a device that is gone
        // fails the activation, anything else the initialisation.
        const bool gone = result == audio::AudioResult::NotFound ||
                          result == audio::AudioResult::DeviceInvalidated;
        *error = withCode(gone ? "activate WASAPI endpoint: " : "initialize WASAPI capture: ",
                          result == audio::AudioResult::Ok ? audio::AudioResult::Failed : result);
        return false;
    }
    format_ = stream_->format();
    // The sample rate later divides the output size in drain(), so a rate of zero or below has to
    // be refused here.
    if (format_.sampleRate <= 0 || format_.channels <= 0 || format_.blockAlign <= 0 ||
        !audio::isSupportedCaptureFormat(format_)) {
        *error = withCode("get WASAPI mix format: ", audio::AudioResult::UnsupportedFormat);
        close();
        return false;
    }
    // Input and output share this layout because drain() has already brought the device's channels
    // to two; the resampler changes only rate and sample format.
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    const int configured =
        swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, kOutputRate, &stereo,
                            AV_SAMPLE_FMT_FLT, format_.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&stereo);
    if (configured < 0 || resampler_ == nullptr || swr_init(resampler_) < 0) {
        *error = "initialize 48 kHz audio converter";
        close();
        return false;
    }
    return true;
}

bool MicrophoneStream::start(std::string* error) {
    const audio::AudioResult result = stream_->start();
    if (result != audio::AudioResult::Ok) {
        *error = withCode("start WASAPI capture: ", result);
        return false;
    }
    // Lets close() stop only a stream that really started.
    started_ = true;
    return true;
}

// Also the clean-up for a half-finished open(): swr_free() accepts null and clears the pointer,
// and resetting an empty stream_ does nothing.
void MicrophoneStream::close() {
    if (stream_ && started_) {
        stream_->stop();
    }
    started_ = false;
    swr_free(&resampler_);
    stream_.reset();
}

void MicrophoneStream::waitForData(int timeoutMs) {
    if (stream_) {
        stream_->waitForData(timeoutMs);
    }
}

bool MicrophoneStream::drain(std::deque<std::int16_t>& fifo, int largestFrames, int keptFrames,
                             std::string* error) {
    std::uint32_t frames = 0;
    audio::AudioResult result = stream_->nextPacketFrames(frames);
    if (result != audio::AudioResult::Ok) {
        *error = withCode("query WASAPI packet: ", result);
        return false;
    }
    // `frames` only tells whether a packet is waiting; the length used below comes from the packet
    // itself. An empty buffer ends the drain as a success.
    while (frames != 0) {
        audio::CapturePacket packet;
        result = stream_->getBuffer(packet);
        if (result == audio::AudioResult::BufferEmpty) {
            break;
        }
        if (result != audio::AudioResult::Ok) {
            *error = withCode("read WASAPI packet: ", result);
            return false;
        }
        bool conversionFailed = false;
        int convertedFrames = 0;
        if (packet.frames > 0) {
            // After a gap the samples still held by the resampler belong to sound before it.
            // Closing and initialising it again drops them, so they are not blended into the new
            // packet.
            if ((packet.flags & audio::kPacketDiscontinuity) != 0) {
                swr_close(resampler_);
                conversionFailed = swr_init(resampler_) < 0;
            }
            // A packet without data counts as silent and still passes through the resampler, so it
            // keeps its length in the output.
            const bool silent =
                (packet.flags & audio::kPacketSilent) != 0 || packet.data == nullptr;
            floats_.resize(static_cast<std::size_t>(packet.frames) * 2);
            audio::convertToStereoFloat(packet.data, packet.frames, silent, format_,
                                        floats_.data());
            for (float& sample : floats_) {
                sample = std::clamp(sample, -1.0f, 1.0f);
            }
            // Room for the held-back input plus this packet, at the output rate and rounded up. At
            // 44100 Hz with 16 frames held and 441 new ones, 457 * 48000 / 44100 = 497.4 gives 498
            // frames.
            const std::int64_t capacity =
                resampler_ == nullptr
                    ? 0
                    : av_rescale_rnd(swr_get_delay(resampler_, format_.sampleRate) + packet.frames,
                                     kOutputRate, format_.sampleRate, AV_ROUND_UP);
            if (!conversionFailed && capacity >= 1) {
                converted_.resize(static_cast<std::size_t>(capacity) * 2);
                auto* out = reinterpret_cast<std::uint8_t*>(converted_.data());
                const auto* in = reinterpret_cast<const std::uint8_t*>(floats_.data());
                convertedFrames = swr_convert(resampler_, &out, static_cast<int>(capacity), &in,
                                              static_cast<int>(packet.frames));
                conversionFailed = convertedFrames < 0;
            } else {
                conversionFailed = true;
            }
        }
        // Released before the conversion result is examined, because WASAPI expects each obtained
        // buffer to be given back, even when its sound could not be converted.
        const audio::AudioResult released = stream_->releaseBuffer(packet.frames);
        if (conversionFailed) {
            *error = "convert captured PCM to 48 kHz stereo";
            return false;
        }
        if (released != audio::AudioResult::Ok) {
            *error = withCode("release WASAPI packet: ", released);
            return false;
        }
        // converted_ is sized for the largest possible output, so only the part actually written
        // is copied.
        fifo.insert(fifo.end(), converted_.begin(), converted_.begin() + convertedFrames * 2);
        // Checked after each packet, which bounds the FIFO during a long drain as well. With
        // largestFrames 9600 and keptFrames 4800, a FIFO of 19400 samples is cut to its newest
        // 9600. keptFrames must not exceed largestFrames, or the erase could reach before the
        // beginning.
        if (fifo.size() > static_cast<std::size_t>(largestFrames) * 2) {
            fifo.erase(fifo.begin(), fifo.end() - static_cast<std::ptrdiff_t>(keptFrames) * 2);
        }
        result = stream_->nextPacketFrames(frames);
        if (result != audio::AudioResult::Ok) {
            *error = withCode("continue WASAPI packet drain: ", result);
            return false;
        }
    }
    return true;
}

}  // namespace livestream
