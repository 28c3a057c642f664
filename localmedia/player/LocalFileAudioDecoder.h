#pragma once

#include <cstdint>

#include <QObject>
#include <SDL.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/rational.h>
}

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;

namespace media {
class SourcePcmHub;
struct SpeakerLevels;
}  // namespace media

// The sound of a local playback: decodes the audio stream into the audio
// frame queue (at most 9 frames), opens the default SDL output device with
// the first frame, and serves the device from SDL's audio callback.
//
// The callback resamples each frame to signed 16-bit at the device's rate
// and channel count (2 channels at the file's rate are asked for; SDL may
// give others, and 5.1 or mono sources are mapped to what it gives), plays
// it muted or scaled by the speaker volume (gain volume / 50, saturated),
// writes exactly the played bytes into the PCM hub under the playback's
// session, and sets the audio clock: the end of the current block minus the
// two device buffers and the part of the block not yet handed over. It
// tells the demultiplexer when the last sound has been heard.
//
// Threads: prepared and opened on the GUI thread by the manager;
// decodeLoop() is its thread's body and opens, unpauses, and at its end
// closes the device; fillAudioDevice() runs on SDL's audio thread, takes
// only the frame queue's mutex and the hub's spin lock, and never waits on
// the decoder.
namespace localmedia {

struct LocalPlaybackState;

class LocalFileAudioDecoder : public QObject {
    Q_OBJECT

public:
    LocalFileAudioDecoder(LocalPlaybackState& state, std::uint64_t pcmSession,
                          media::SpeakerLevels& speaker, media::SourcePcmHub& hub);
    ~LocalFileAudioDecoder() override;
    LocalFileAudioDecoder(const LocalFileAudioDecoder&) = delete;
    LocalFileAudioDecoder& operator=(const LocalFileAudioDecoder&) = delete;
    LocalFileAudioDecoder(LocalFileAudioDecoder&&) = delete;
    LocalFileAudioDecoder& operator=(LocalFileAudioDecoder&&) = delete;

    // 0; AVERROR(EINVAL) without format context or stream; AVERROR(ENOMEM)
    // when the packet cannot be allocated.
    int prepare(AVFormatContext* formatContext, AVStream* stream);
    // 0, -8 no decoder, -9 the context could not be prepared, -10 the
    // decoder could not be opened.
    int openCodec();

    // Thread body.
    void decodeLoop();
    // 1 a frame, 0 the end of the stream was reached, -1 aborted.
    int decodeFrame(AVFrame* frame);
    // 0, or a negative error when no resampler for `frame` can be made.
    int configureResampler(const AVFrame* frame);
    // Inside the callback: bytes of the next converted block, negative when
    // there is nothing to play now.
    int nextAudioBlock();
    // SDL's audio callback; userdata is the decoder.
    static void fillAudioDevice(void* userdata, Uint8* stream, int length);

    // Bytes of the last converted block (diagnostics, callback thread).
    int lastBlockBytes() const { return lastBlockBytes_; }

signals:
    void terminateAudioDecodingThread();

private:
    void fill(Uint8* stream, int length);
    int openDevice(const AVFrame* frame);
    void closeDevice();
    void releaseAll();

    LocalPlaybackState& state_;
    const std::uint64_t pcmSession_;
    media::SpeakerLevels& speaker_;
    media::SourcePcmHub& hub_;

    // Decoder thread (set up before it starts):
    bool deviceNotOpened_ = true;
    AVCodecContext* codecContext_ = nullptr;
    const AVCodec* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVPacket* packet_ = nullptr;
    int finishedSerial_ = -1;
    bool packetPending_ = false;
    AVRational timeBase_{0, 1};
    SDL_AudioSpec wantedSpec_{};
    // Written by the decoder thread before the device is unpaused, then
    // read by the callback:
    SDL_AudioSpec obtainedSpec_{};
    SDL_AudioDeviceID device_ = 0;
    // The resampler and its buffer: made by the decoder thread with the
    // first frame, then owned by the callback (remade there on a format
    // change) until the device is closed.
    SwrContext* resampler_ = nullptr;
    std::uint8_t* convertBuffer_ = nullptr;
    int convertBufferBytes_ = 0;
    int lastBlockBytes_ = 0;
    int sourceRate_ = 0;
    int sourceFormat_ = -1;
    AVChannelLayout sourceLayout_{};
    // The codec's layout at the first frame, for frames that carry none.
    AVChannelLayout codecLayout_{};
};

// Scales `byteCount` / 2 signed 16-bit samples by `volumePercent` / 50 in
// single precision, truncated toward zero and saturated: 50 leaves them
// unchanged, 100 doubles them, 0 silences them. Real-time safe.
void applyLocalMediaGain(std::int16_t* samples, std::size_t byteCount, int volumePercent);

}  // namespace localmedia
