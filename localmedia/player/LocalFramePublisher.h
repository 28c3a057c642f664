#pragma once

#include <array>
#include <cstdint>

#include "localmedia/player/LocalMediaOutputGeometry.h"

struct AVFrame;
struct SwsContext;

namespace media {
class OzraScreenCastWidget;
}

// Turns the pictures the renderer takes into the system's current picture.
//
// With a file's first picture (updateOutputGeometry) it declares local
// media the current cast source, chooses the camera's placeholder by
// orientation, works out the three resolution tiers with their 16:9 crops
// (LocalMediaTierGeometry), publishes them to the geometry store, sets the
// camera's output format and asks the preview window for a fitting size.
// For every picture (publishNv12Frame) it offers the decoded picture to the
// live stream (media::submitLocalMediaLiveStreamFrame), counts it for the frame-rate display,
// converts it to NV12 at the selected tier's size, cut to the tier's output
// rectangle, and commits it to the frame exchange, from which the cast view
// shows it and feeds the camera.
//
// Buffers: of the six static frame buffers of the frame exchange, two are
// the exchange's pending and displayed buffers and three belong to this
// publisher (output, crop A, crop B); resetFrameBuffers() gives them these
// roles again. A commit swaps the filled buffer with the exchange's pending
// one, so each buffer always has exactly one owner and a picture is written
// only into a buffer nobody else reads. The I420 scale planes are static too.
//
// A picture meets a full exchange (the view has not taken the last one)
// without cost: it is skipped. Every other failure fails the playback
// through the state (the demultiplexer ends it).
//
// Threads: the player's render thread only; the frame exchange is touched
// only under the frame-data lock, the geometry store inside it.
namespace localmedia {

struct LocalPlaybackState;

class LocalFramePublisher {
public:
    LocalFramePublisher(LocalPlaybackState& state, media::OzraScreenCastWidget* castView);
    ~LocalFramePublisher();
    LocalFramePublisher(const LocalFramePublisher&) = delete;
    LocalFramePublisher& operator=(const LocalFramePublisher&) = delete;
    LocalFramePublisher(LocalFramePublisher&&) = delete;
    LocalFramePublisher& operator=(LocalFramePublisher&&) = delete;

    // Start-up roles of the six static buffers, exchange size 0, ready.
    void resetFrameBuffers();

    // Called for every picture the renderer hands over (`frame` is released
    // here): the first one makes the geometry, then each is published. 0,
    // or AVERROR(EINVAL) when the geometry could not be made.
    int updateOutputGeometry(AVFrame* frame, double shownPts);
    // Publishes `frame` (released here).
    void publishNv12Frame(AVFrame* frame, double shownPts);
    // `frame` in YUV420P: the frame itself, or the publisher's converted
    // copy; null when it cannot be converted.
    AVFrame* convertToYuv420p(AVFrame* frame);
    // Makes `slot` (a filled buffer of this publisher) the exchange's
    // pending picture and takes the old pending one back into `slot`. False
    // when the geometry changed since `snapshot` (dropped quietly) or on a
    // foreign buffer (the playback fails).
    bool commitNv12Frame(const LocalMediaOutputSnapshot& snapshot, std::uint8_t*& slot, int width,
                         int height);

    // Diagnostics (render thread).
    std::uint64_t publishedFrames() const { return published_; }
    std::uint64_t skippedFrames() const { return skipped_; }

private:
    bool makeGeometry(const AVFrame* frame);
    void fail();

    LocalPlaybackState& state_;
    media::OzraScreenCastWidget* const castView_;
    // Render thread only:
    bool geometryPending_ = true;
    AVFrame* convertedFrame_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int evenWidth_ = 0;
    int evenHeight_ = 0;
    std::uint8_t* outputBuffer_ = nullptr;
    std::uint8_t* cropBufferA_ = nullptr;
    std::uint8_t* cropBufferB_ = nullptr;
    std::uint64_t published_ = 0;
    std::uint64_t skipped_ = 0;
};

// Points the camera's placeholder picture at "verImg.bmp" (portrait) or
// "horImg.bmp" in the application folder.
void setLocalMediaVacantImage(bool portrait);

}  // namespace localmedia
