#pragma once

#include <QObject>

extern "C" {
#include <libavutil/rational.h>
}

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

// The video decoder of a local playback: takes the video stream's packets
// from its packet queue, decodes them and queues the pictures (at most two)
// for the renderer. With sound it drops pictures that are already late
// against the audio clock before queueing them. A packet of before a seek
// (older serial) is discarded; a new serial flushes the codec. At the end
// of the stream it records the serial it finished and waits for packets
// again, so a seek revives it. A damaged packet (invalid data, whether the
// decoder says so when it takes the packet or when it hands out the
// picture) is skipped with a warning, as a player of damaged files does;
// any other decoder error ends the playback.
//
// Threads: prepared and opened on the GUI thread by the manager;
// decodeLoop() is its thread's body. Deleted (deleteLater) when its thread
// has finished.
namespace localmedia {

struct LocalPlaybackState;

class LocalFileVideoDecoder : public QObject {
    Q_OBJECT

public:
    explicit LocalFileVideoDecoder(LocalPlaybackState& state);
    ~LocalFileVideoDecoder() override;
    LocalFileVideoDecoder(const LocalFileVideoDecoder&) = delete;
    LocalFileVideoDecoder& operator=(const LocalFileVideoDecoder&) = delete;
    LocalFileVideoDecoder(LocalFileVideoDecoder&&) = delete;
    LocalFileVideoDecoder& operator=(LocalFileVideoDecoder&&) = delete;

    // 0; AVERROR(EINVAL) without format context or stream; AVERROR(ENOMEM)
    // when the packet cannot be allocated.
    int prepare(AVFormatContext* formatContext, AVStream* stream);
    // Finds, prepares and opens the stream's decoder: 0, -4 no decoder, -5
    // the context could not be prepared, -6 the decoder could not be opened.
    int openCodec();
    // Early drop against the audio clock (with sound only).
    void setDropEarly(bool dropEarly) { dropEarly_ = dropEarly; }

    // Thread body: decodes until the packet queue is aborted or decoding
    // fails, then emits terminateDecodingThread.
    void decodeLoop();
    // 1 a picture in `frame`, 0 the end of the stream was reached, negative
    // on failure or abort.
    int decodeFrame(AVFrame* frame);

signals:
    void terminateDecodingThread();

private:
    void releaseCodec();

    LocalPlaybackState& state_;
    // Decoder thread only (set up before it starts):
    AVPacket* packet_ = nullptr;
    AVCodecContext* codecContext_ = nullptr;
    const AVCodec* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    int finishedSerial_ = -1;
    bool packetPending_ = false;
    // The end marker went in: the decoder is being drained, and a request
    // for more input means it has nothing left.
    bool drainSubmitted_ = false;
    bool dropEarly_ = false;
    AVRational timeBase_{0, 1};
    AVRational frameRate_{0, 1};
};

}  // namespace localmedia
