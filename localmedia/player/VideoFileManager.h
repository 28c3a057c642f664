#pragma once

#include <cstdint>
#include <memory>

#include <QObject>

struct AVFormatContext;
struct AVStream;
class QThread;

namespace media {
class OzraScreenCastWidget;
class SourcePcmHub;
struct SpeakerLevels;
}  // namespace media

// One playback of one local media file.
//
// Data path: startPlayback opens the file (local files only: FFmpeg may
// open nothing but the "file" protocol, so a playlist-type file cannot
// reach the network), chooses the video stream and the audio stream related
// to it, opens their decoders, creates the playback record
// (LocalPlaybackState, published in activeLocalPlayback) with its packet
// queues, frame queues and clocks, and starts four workers, each on its own
// thread: the demultiplexer LocalFile ("lm-demux"), the audio decoder
// ("lm-audio", only with sound and an output device), the video decoder
// ("lm-video") and the renderer ("lm-render"), which publishes the pictures
// into the frame exchange.
//
// stopPlayback ends a playback within one 3000 ms deadline for all four
// threads. A thread that misses it (stuck in a read) leaves the playback
// alive: the stop returns AVERROR(ETIMEDOUT) and finishes by itself from a
// 100 ms retry timer once the thread has ended. At most one playback exists
// in the process.
//
// The manager lives on the GUI thread; its parent (the preview window)
// deletes it after a completed stop. Callers must not delete it after a
// deferred stop (they give it to the application object; with
// deleteWhenDone it deletes itself once the stop completes).
//
// Threads: every method on the GUI thread. Signals of the workers reach it
// queued.
namespace localmedia {

class LocalFile;
class LocalFileAudioDecoder;
class LocalFileVideoDecoder;
class LocalFileVideoRender;
struct LocalPlaybackState;

class VideoFileManager : public QObject {
    Q_OBJECT

public:
    // Result codes of startPlayback beyond those of FFmpeg.
    static constexpr int kPlaying = 0;
    static constexpr int kOpenFailed = -1;
    static constexpr int kNoStreamInfo = -2;
    static constexpr int kNoVideo = -3;
    static constexpr int kNoVideoDecoder = -4;
    static constexpr int kVideoContextFailed = -5;
    static constexpr int kVideoOpenFailed = -6;
    static constexpr int kNoAudioDecoder = -8;
    static constexpr int kAudioContextFailed = -9;
    static constexpr int kAudioOpenFailed = -10;
    // What stopPlayback returns when a thread missed the deadline
    // (AVERROR(ETIMEDOUT)).
    static const int kStopDeferred;
    // The stop deadline for all four threads together.
    static constexpr int kStopDeadlineMs = 3000;
    static constexpr int kStopRetryMs = 100;

    // `castView` receives the pictures' geometry (null: the first picture
    // fails the playback). The speaker values and the PCM hub default to the
    // program's.
    explicit VideoFileManager(media::OzraScreenCastWidget* castView, QObject* parent = nullptr);
    VideoFileManager(media::OzraScreenCastWidget* castView, media::SpeakerLevels& speaker,
                     media::SourcePcmHub& hub, QObject* parent = nullptr);
    ~VideoFileManager() override;
    VideoFileManager(const VideoFileManager&) = delete;
    VideoFileManager& operator=(const VideoFileManager&) = delete;
    VideoFileManager(VideoFileManager&&) = delete;
    VideoFileManager& operator=(VideoFileManager&&) = delete;

    // Starts playing the file at `pathUtf8`, writing its sound into the PCM
    // hub under `pcmSession` (0: not at all). kPlaying, one of the negative
    // codes above, AVERROR(EAGAIN) when a playback already exists,
    // AVERROR(ENOMEM) when a resource could not be made, AVERROR(EINVAL)
    // when a worker was prepared without what it needs. A failed start
    // leaves nothing running.
    int startPlayback(const char* pathUtf8, std::uint64_t pcmSession);

    // Stops the playback (0 also when none runs), or AVERROR(ETIMEDOUT)
    // when a thread missed the deadline; the stop then completes later by
    // itself. With playNext (and the preview window not closing) a
    // completed stop emits the hub's playVideoAfterTermination(nextIndex)
    // and setPlayingVideosig. With deleteWhenDone a deferred stop deletes
    // the manager when it completes (and no longer plays on).
    int stopPlayback(int nextIndex, bool playNext, bool deleteWhenDone);

    // The deferred end of a stop (100 ms single shots until every thread
    // has ended).
    void scheduleStopRetry(int nextIndex, bool playNext, bool deleteWhenDone);
    void retryStop();

    bool stopRetryPending() const { return stopRetryPending_; }

signals:
    // The playback failed (reading, decoding, publishing, audio device).
    void playbackFailed();

private:
    int openAndStart(const char* pathUtf8, std::uint64_t pcmSession);
    void releaseAll();
    bool anyThreadRunning() const;

    media::OzraScreenCastWidget* const castView_;
    media::SpeakerLevels& speaker_;
    media::SourcePcmHub& hub_;

    // GUI thread:
    LocalFile* demuxer_ = nullptr;
    QThread* demuxThread_ = nullptr;
    LocalFileVideoDecoder* videoDecoder_ = nullptr;
    QThread* videoThread_ = nullptr;
    LocalFileAudioDecoder* audioDecoder_ = nullptr;
    QThread* audioThread_ = nullptr;
    LocalFileVideoRender* renderer_ = nullptr;
    QThread* renderThread_ = nullptr;
    AVFormatContext* formatContext_ = nullptr;
    int audioStreamIndex_ = -1;
    int videoStreamIndex_ = -1;
    AVStream* audioStream_ = nullptr;
    AVStream* videoStream_ = nullptr;
    bool stopRetryPending_ = false;
    int retryNextIndex_ = -1;
    bool retryPlayNext_ = false;
    bool retryDeleteWhenDone_ = false;
    // The playback record; activeLocalPlayback points at it while it lives.
    std::unique_ptr<LocalPlaybackState> state_;
    // The workers were handed to their threads (they delete themselves).
    bool threadsStarted_ = false;
};

}  // namespace localmedia
