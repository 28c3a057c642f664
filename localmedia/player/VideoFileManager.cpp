/*
 * Opens a local media file with FFmpeg, runs its playback on three or four worker threads and
 * takes it all down again. startPlayback has openAndStart build the shared record, the decoders,
 * the renderer and the demultiplexer and start their threads; a failure on the way goes to
 * releaseAll. stopPlayback raises the abort flag, wakes and joins the threads under one deadline,
 * and frees the resources only when all have ended. If one is late, everything is kept and a timer
 * tries again through retryStop. activeLocalPlayback keeps a second playback from starting beside
 * the first.
 */
#include "localmedia/player/VideoFileManager.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include "localmedia/player/LocalFile.h"
#include "localmedia/player/LocalFileAudioDecoder.h"
#include "localmedia/player/LocalFileVideoDecoder.h"
#include "localmedia/player/LocalFileVideoRender.h"
#include "localmedia/player/LocalMediaOutputGeometry.h"
#include "localmedia/player/LocalPlaybackState.h"
#include "localmedia/player/LocalPlaybackValues.h"
#include "media/audio/SpeakerLevels.h"
#include "media/frames/FrameExchange.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "shell/hub/OzraIntermidate.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

namespace localmedia {

namespace {

// FFmpeg asks this while it blocks in input: a stop ends the wait.
int interruptRequested(void* opaque) {
    // FFmpeg calls this on whichever thread is reading, so it only loads an atomic. A return of 1
    // makes the blocked call fail, which lets that thread go on to its end.
    const auto* state = static_cast<const LocalPlaybackState*>(opaque);
    return state != nullptr && state->abortRequested.load() ? 1 : 0;
}

// Starts `worker`'s `body` on a new thread named `name`; the worker ends
// the thread with `done` and is deleted as the thread finishes.
template <typename Worker, typename Body, typename Done>
QThread* startWorkerThread(Worker* worker, const char* name, Body body, Done done) {
    // The thread gets no parent, so destroying the manager does not destroy a running QThread,
    // which Qt treats as fatal. The worker is moved before started can fire, so body runs on the
    // new thread. The caller starts the thread and later deletes it.
    auto* thread = new QThread();
    thread->setObjectName(QLatin1String(name));
    worker->moveToThread(thread);
    QObject::connect(thread, &QThread::started, worker, body);
    // QThread::quit is thread-safe; direct, so that a GUI thread blocked in
    // a stop is not needed to end the thread.
    QObject::connect(worker, done, thread, &QThread::quit, Qt::DirectConnection);
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    return thread;
}

}  // namespace

// Must not be 0, because the destructor and retryStop take 0 to mean that everything has been
// released.
const int VideoFileManager::kStopDeferred = AVERROR(ETIMEDOUT);

VideoFileManager::VideoFileManager(media::OzraScreenCastWidget* castView, QObject* parent)
    : VideoFileManager(castView, media::processSpeakerLevels(), media::SourcePcmHub::instance(),
                       parent) {
}

VideoFileManager::VideoFileManager(media::OzraScreenCastWidget* castView,
                                   media::SpeakerLevels& speaker, media::SourcePcmHub& hub,
                                   QObject* parent)
    : QObject(parent), castView_(castView), speaker_(speaker), hub_(hub) {
}

VideoFileManager::~VideoFileManager() {
    if (!state_) {
        return;
    }
    if (stopPlayback(-1, false, false) != 0) {
        // A thread is still inside a read; it keeps using the playback
        // record, so the record and the threads are left to the process.
        qCritical() << "Local playback destroyed while a thread still runs; its resources are "
                       "left to the process";
        state_.release();
        formatContext_ = nullptr;
    }
}

int VideoFileManager::startPlayback(const char* pathUtf8, std::uint64_t pcmSession) {
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->updateVcamStatusLabelSig();
    }
    if (pathUtf8 == nullptr || *pathUtf8 == '\0') {
        return kOpenFailed;
    }
    // Returns without releaseAll, which would free the record under the threads of the playback
    // that already exists.
    if (activeLocalPlayback.load() != nullptr) {
        return AVERROR(EAGAIN);
    }
    const int result = openAndStart(pathUtf8, pcmSession);
    if (result != kPlaying) {
        releaseAll();
    }
    return result;
}

// Builds into members as it goes and returns at the first error without undoing anything;
// startPlayback then calls releaseAll. The threads start only after every step that can fail, so
// an error return leaves none running.
int VideoFileManager::openAndStart(const char* pathUtf8, std::uint64_t pcmSession) {
    resetLocalMediaOutputGeometry();
    audioStreamIndex_ = -1;
    videoStreamIndex_ = -1;
    audioStream_ = nullptr;
    videoStream_ = nullptr;

    state_ = std::make_unique<LocalPlaybackState>();
    LocalPlaybackState& s = *state_;
    activeLocalPlayback.store(state_.get());
    s.videoPackets = std::make_unique<LocalMediaPacketQueue>();
    s.videoFrames = std::make_unique<LocalMediaFrameQueue>();
    s.videoClock = std::make_unique<LocalMediaClock>();
    if (s.videoPackets->init() < 0 || s.videoFrames->init(s.videoPackets.get(), 2, true) < 0) {
        return AVERROR(ENOMEM);
    }
    s.videoClock->init(s.videoPackets->serialWord());
    s.frameTimer.store(nowSeconds());

    // Allocated here, not by avformat_open_input, so that the interrupt callback is in place
    // before the first read.
    formatContext_ = avformat_alloc_context();
    if (formatContext_ == nullptr) {
        return AVERROR(ENOMEM);
    }
    formatContext_->interrupt_callback.callback = &interruptRequested;
    formatContext_->interrupt_callback.opaque = state_.get();
    // Local files only: a playlist-type file (HLS, concat, ...) must not
    // make FFmpeg open network addresses or other protocols.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The explicit prefix makes FFmpeg take the rest as a file name, even where a name such as
    // a:b.mp4 would look like a protocol.
    const std::string url = std::string("file:") + pathUtf8;
    const int opened = avformat_open_input(&formatContext_, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        formatContext_ = nullptr;  // freed by FFmpeg
        return kOpenFailed;
    }
    if (avformat_find_stream_info(formatContext_, nullptr) < 0) {
        return kNoStreamInfo;
    }

    // FFmpeg can pick a cover image, which is a video stream with the attached-picture flag. The
    // first video stream without that flag is then taken instead; a song with only a cover ends
    // with kNoVideo.
    videoStreamIndex_ = av_find_best_stream(formatContext_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoStreamIndex_ < 0 || (formatContext_->streams[videoStreamIndex_]->disposition &
                                  AV_DISPOSITION_ATTACHED_PIC) != 0) {
        videoStreamIndex_ = -1;
        for (unsigned i = 0; i < formatContext_->nb_streams; ++i) {
            const AVStream* stream = formatContext_->streams[i];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
                videoStreamIndex_ = static_cast<int>(i);
                break;
            }
        }
    }
    if (videoStreamIndex_ < 0) {
        return kNoVideo;
    }
    videoStream_ = formatContext_->streams[videoStreamIndex_];
    audioStreamIndex_ =
        av_find_best_stream(formatContext_, AVMEDIA_TYPE_AUDIO, -1, videoStreamIndex_, nullptr, 0);
    if (audioStreamIndex_ < 0) {
        audioStreamIndex_ = -1;
    } else {
        audioStream_ = formatContext_->streams[audioStreamIndex_];
    }

    // The container's duration counts in microseconds, the stream's in its own time base: 90500000
    // gives 90.5 and the text 01:30. An unknown duration is negative, fails both tests and leaves
    // 0, which localPlaybackPosition takes as no upper limit.
    if (formatContext_->duration >= 1) {
        s.durationSeconds = static_cast<double>(formatContext_->duration) / AV_TIME_BASE;
    } else if (videoStream_->duration >= 1) {
        s.durationSeconds =
            static_cast<double>(videoStream_->duration) * av_q2d(videoStream_->time_base);
    }
    localMediaDurationText() = formatPlaybackTime(static_cast<qint64>(s.durationSeconds));

    videoDecoder_ = new LocalFileVideoDecoder(s);
    if (const int prepared = videoDecoder_->prepare(formatContext_, videoStream_); prepared < 0) {
        return prepared;
    }
    if (const int opened = videoDecoder_->openCodec(); opened < 0) {
        return opened;
    }
    renderer_ = new LocalFileVideoRender(s, castView_);

    // Without an audio stream or an output device the file plays silently: the audio queues and
    // clock stay null and the demultiplexer is given -1. hasAudio is a plain bool, so it must be
    // settled before any thread starts.
    if (audioStream_ != nullptr && speaker_.outputAvailable.load()) {
        s.hasAudio = true;
        audioDecoder_ = new LocalFileAudioDecoder(s, pcmSession, speaker_, hub_);
        if (const int prepared = audioDecoder_->prepare(formatContext_, audioStream_);
            prepared < 0) {
            return prepared;
        }
        if (const int opened = audioDecoder_->openCodec(); opened < 0) {
            return opened;
        }
        s.audioPackets = std::make_unique<LocalMediaPacketQueue>();
        s.audioFrames = std::make_unique<LocalMediaFrameQueue>();
        s.audioClock = std::make_unique<LocalMediaClock>();
        if (s.audioPackets->init() < 0 || s.audioFrames->init(s.audioPackets.get(), 9, true) < 0) {
            return AVERROR(ENOMEM);
        }
        s.audioClock->init(s.audioPackets->serialWord());
        s.audioBlockSerial = -1;
        videoDecoder_->setDropEarly(true);
        renderer_->setHasAudio(true);
    }

    demuxer_ = new LocalFile(s);
    if (demuxer_->prepare(formatContext_, videoStreamIndex_, videoStream_,
                          s.hasAudio ? audioStreamIndex_ : -1,
                          s.hasAudio ? audioStream_ : nullptr) < 0) {
        return AVERROR(ENOMEM);
    }

    demuxThread_ =
        startWorkerThread(demuxer_, "lm-demux", &LocalFile::readPackets, &LocalFile::finishSig);
    connect(demuxer_, &LocalFile::playbackFailedSig, this, &VideoFileManager::playbackFailed);
    if (audioDecoder_ != nullptr) {
        audioThread_ =
            startWorkerThread(audioDecoder_, "lm-audio", &LocalFileAudioDecoder::decodeLoop,
                              &LocalFileAudioDecoder::terminateAudioDecodingThread);
    }
    videoThread_ = startWorkerThread(videoDecoder_, "lm-video", &LocalFileVideoDecoder::decodeLoop,
                                     &LocalFileVideoDecoder::terminateDecodingThread);
    renderThread_ = startWorkerThread(renderer_, "lm-render", &LocalFileVideoRender::renderLoop,
                                      &LocalFileVideoRender::terminateRenderingThread);
    // Set before the first start: from here each worker is deleted as its thread finishes, and
    // releaseAll must not delete it a second time.
    threadsStarted_ = true;
    demuxThread_->start();
    if (audioThread_ != nullptr) {
        audioThread_->start();
    }
    videoThread_->start();
    renderThread_->start();
    return kPlaying;
}

// Call this only with no thread alive, either because none was started or because stopPlayback has
// joined them all. It also copes with a half-built playback, since null pointers are skipped or
// harmless to delete.
void VideoFileManager::releaseAll() {
    // Before the threads started the workers are still ours; afterwards
    // they were deleted as their threads finished.
    delete videoThread_;
    videoThread_ = nullptr;
    delete renderThread_;
    renderThread_ = nullptr;
    delete audioThread_;
    audioThread_ = nullptr;
    delete demuxThread_;
    demuxThread_ = nullptr;
    if (!threadsStarted_) {
        delete videoDecoder_;
        delete renderer_;
        delete audioDecoder_;
        delete demuxer_;
    }
    videoDecoder_ = nullptr;
    renderer_ = nullptr;
    audioDecoder_ = nullptr;
    demuxer_ = nullptr;
    threadsStarted_ = false;
    // Closed while the record still exists, because the context's interrupt callback points to it.
    // A null context is accepted, and the pointer is null afterwards.
    avformat_close_input(&formatContext_);
    if (state_) {
        LocalPlaybackState& s = *state_;
        for (LocalMediaPacketQueue* queue : {s.videoPackets.get(), s.audioPackets.get()}) {
            if (queue != nullptr) {
                queue->flush();
                queue->destroy();
            }
        }
        for (LocalMediaFrameQueue* queue : {s.videoFrames.get(), s.audioFrames.get()}) {
            if (queue != nullptr) {
                queue->destroy();
            }
        }
    }
    activeLocalPlayback.store(nullptr);
    state_.reset();
    audioStream_ = nullptr;
    videoStream_ = nullptr;
    audioStreamIndex_ = -1;
    videoStreamIndex_ = -1;
}

bool VideoFileManager::anyThreadRunning() const {
    for (const QThread* thread : {demuxThread_, audioThread_, videoThread_, renderThread_}) {
        if (thread != nullptr && !thread->isFinished()) {
            return true;
        }
    }
    return false;
}

// Returns 0 once nothing is left to release, or kStopDeferred when a thread outlives the deadline;
// the caller is blocked while it waits. deleteWhenDone matters only for a deferred stop: a call
// that finishes by itself does not delete the object.
int VideoFileManager::stopPlayback(int nextIndex, bool playNext, bool deleteWhenDone) {
    if (!state_) {
        return 0;
    }
    LocalPlaybackState& s = *state_;
    // The abort flag first, so that every thread that wakes sees it.
    s.abortRequested.store(true);
    s.wakeDemuxer();
    // A thread asleep on a queue would not look at the flag, so packet and frame queues are both
    // woken. The audio ones are null without sound.
    if (s.audioPackets) {
        s.audioPackets->abort();
    }
    s.videoPackets->abort();
    if (s.audioFrames) {
        s.audioFrames->wake();
    }
    s.videoFrames->wake();

    struct Named {
        QThread* thread;
        const char* name;
    };
    const std::array<Named, 4> threads = {{
        {demuxThread_, "local-media demux thread"},
        {audioThread_, "local-media audio decoder thread"},
        {videoThread_, "local-media video decoder thread"},
        {renderThread_, "local-media video render thread"},
    }};
    for (const Named& n : threads) {
        if (n.thread != nullptr && n.thread->isRunning()) {
            n.thread->requestInterruption();
            n.thread->quit();
        }
    }
    QElapsedTimer elapsed;
    elapsed.start();
    bool late = false;
    for (const Named& n : threads) {
        if (n.thread == nullptr || n.thread->isFinished()) {
            continue;
        }
        // All threads share one time budget. If the first uses it up, the rest get a wait of 0,
        // which only tests whether they have ended. The second isFinished check covers a thread
        // that ends just after its wait timed out.
        const qint64 left = std::max<qint64>(0, kStopDeadlineMs - elapsed.elapsed());
        if (!n.thread->wait(static_cast<unsigned long>(left)) && !n.thread->isFinished()) {
            qCritical() << n.name << "did not stop within playback shutdown deadline"
                        << kStopDeadlineMs << "ms";
            late = true;
        }
    }
    if (late) {
        scheduleStopRetry(nextIndex, playNext, deleteWhenDone);
        return kStopDeferred;
    }

    releaseAll();
    {
        media::FrameDataGuard guard;
        resetLocalMediaOutputGeometry();
        media::Nv12FrameExchange& exchange = media::frameExchange();
        exchange.frameWidth = 0;
        exchange.frameHeight = 0;
        exchange.displayReady = true;
    }
    ultraCropActive.store(false);
    highCropActive.store(false);
    standardCropActive.store(false);

    // Emitted after releaseAll, because a slot that starts the next file at once would get EAGAIN
    // while activeLocalPlayback is still set.
    if (playNext && !localPlaybackClosing.load()) {
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->playVideoAfterTermination(nextIndex);
            emit hub->setPlayingVideosig();
        }
    }
    return 0;
}

// Merges stop requests that arrive while a timer is pending. The latest index wins, but a deletion
// request sticks and rules out playing on: (3, true, false), then (-1, false, true), then (4,
// true, false) leaves index 4, no playing on, and deletion.
void VideoFileManager::scheduleStopRetry(int nextIndex, bool playNext, bool deleteWhenDone) {
    retryNextIndex_ = nextIndex;
    retryDeleteWhenDone_ = retryDeleteWhenDone_ || deleteWhenDone;
    retryPlayNext_ = retryDeleteWhenDone_ ? false : playNext;
    if (stopRetryPending_) {
        return;
    }
    stopRetryPending_ = true;
    QTimer::singleShot(kStopRetryMs, this, &VideoFileManager::retryStop);
}

void VideoFileManager::retryStop() {
    // Cleared first, as scheduleStopRetry would otherwise return without setting a new timer. The
    // test for running threads then avoids blocking for another whole deadline.
    stopRetryPending_ = false;
    if (anyThreadRunning()) {
        scheduleStopRetry(retryNextIndex_, retryPlayNext_, retryDeleteWhenDone_);
        return;
    }
    if (stopPlayback(retryNextIndex_, retryPlayNext_, false) == 0 && retryDeleteWhenDone_) {
        deleteLater();
    }
}

}  // namespace localmedia
