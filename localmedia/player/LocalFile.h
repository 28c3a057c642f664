#pragma once

#include <cstdint>
#include <mutex>

#include <QObject>

struct AVFormatContext;
struct AVPacket;
struct AVStream;

// The demultiplexer of a local playback and the heart of its life: reads
// the file packet by packet on its own thread and routes the chosen video
// and audio streams' packets into their queues; carries out seek requests;
// keeps the queues within their budget (15 MiB over both, more than 25
// packets a stream is enough); detects the end of the file and the moment
// everything decoded has been shown and heard, then holds the position and
// announces the end (hub autoPlaySelfSig in single-loop mode, else
// autoPlayNextSig); detects a stalled audio device (no callback for 5 s
// while playing) and reports failures (playbackFailedSig).
//
// It never busy-waits: between passes it waits on the playback's wake
// condition for at most 10 ms, and every other party shortens the wait by
// signalling it.
//
// Threads: prepared on the GUI thread; readPackets() is its thread's body
// and the only reader of the file and writer of the packet queues.
namespace localmedia {

struct LocalPlaybackState;

class LocalFile : public QObject {
    Q_OBJECT

public:
    explicit LocalFile(LocalPlaybackState& state);
    ~LocalFile() override;
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;
    LocalFile(LocalFile&&) = delete;
    LocalFile& operator=(LocalFile&&) = delete;

    // The opened file and the chosen streams (index -1 / null: none). 0, or
    // AVERROR(ENOMEM) when the read packet cannot be allocated.
    int prepare(AVFormatContext* formatContext, int videoStreamIndex, AVStream* videoStream,
                int audioStreamIndex, AVStream* audioStream);

    // Thread body.
    void readPackets();

    bool ended() const { return ended_; }

signals:
    void finishSig();
    void playbackFailedSig();

private:
    bool streamNeedsPackets(int index, const AVStream* stream, bool queueExists) const;
    bool endReached(bool withAudio) const;
    void seekNow(bool withAudio);
    void holdClocksAtEnd();
    void waitForWake();

    LocalPlaybackState& state_;
    // Demultiplexing thread (set up before it starts):
    AVFormatContext* formatContext_ = nullptr;
    int videoStreamIndex_ = -1;
    int audioStreamIndex_ = -1;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::mutex waitMutex_;
    bool ended_ = false;
    bool endOfFile_ = false;
    bool failed_ = false;
};

// Seeks `formatContext` to `targetUs` (microseconds) trying, in turn, a
// window of +-0.1 s, a backward window of +-5 s, the whole range backward
// and av_seek_frame backward; the first result that is not negative, else
// the last one. AVERROR(EINVAL) without context.
int seekLocalMedia(AVFormatContext* formatContext, std::int64_t targetUs);

// Freezes both clocks of `state` at the end position (the duration, or the
// clocks' own position when it is unknown) and marks the state paused.
void holdLocalClocksAtEnd(LocalPlaybackState& state);

}  // namespace localmedia
