#pragma once

#include <memory>

#include <QObject>

struct AVFrame;

namespace media {
class OzraScreenCastWidget;
}

// The renderer of a local playback: decides for every decoded picture when
// it is due, drops pictures that are late, and hands the due picture to the
// frame publisher.
//
// With sound the audio clock is the master: the delay to the next picture
// is stretched or shortened by the video clock's distance to the audio
// clock (beyond a threshold of 40 to 100 ms, below 10 s). Without sound the
// pictures follow their own timestamps from the frame timer. A pacing that
// fell more than 0.1 s behind restarts from now rather than racing. While
// paused the last picture stays and nothing advances.
//
// Threads: renderLoop() is its thread's body; it sleeps until the next
// picture is due, at most 20 ms at a time (waiting for the decoder, it wakes
// as soon as a picture arrives), and ends when the playback's abort flag is
// set.
namespace localmedia {

class LocalFramePublisher;
struct LocalPlaybackState;
struct LocalMediaQueuedFrame;

class LocalFileVideoRender : public QObject {
    Q_OBJECT

public:
    LocalFileVideoRender(LocalPlaybackState& state, media::OzraScreenCastWidget* castView);
    ~LocalFileVideoRender() override;
    LocalFileVideoRender(const LocalFileVideoRender&) = delete;
    LocalFileVideoRender& operator=(const LocalFileVideoRender&) = delete;
    LocalFileVideoRender(LocalFileVideoRender&&) = delete;
    LocalFileVideoRender& operator=(LocalFileVideoRender&&) = delete;

    // Audio-synchronised pacing (the file plays with sound).
    void setHasAudio(bool hasAudio) { hasAudio_ = hasAudio; }

    // Thread body.
    void renderLoop();
    // One pacing step; lowers `remaining` to the seconds until the next
    // picture is due (0 after showing one: look again at once).
    void refreshVideo(double& remaining);

signals:
    void terminateRenderingThread();

private:
    double frameDuration(const LocalMediaQueuedFrame& first,
                         const LocalMediaQueuedFrame& second) const;
    double targetDelay(double delay) const;

    LocalPlaybackState& state_;
    std::unique_ptr<LocalFramePublisher> publisher_;
    // Render thread only:
    bool forceRefresh_ = true;
    bool hasAudio_ = false;
    AVFrame* frame_ = nullptr;
    double shownPts_ = 0.0;
    bool hasFrame_ = false;
};

}  // namespace localmedia
