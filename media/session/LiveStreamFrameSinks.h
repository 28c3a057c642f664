#pragma once

#include <functional>

#include "receivers/castsource/CastSession.h"

struct AVFrame;

// Where the render loop hands every decoded frame of the current cast source
// for the live-stream push, and where the local player hands every picture it
// displays. The live-stream encoders sit above the media pipeline, so they
// register one sink per source at start-up; a source without a sink gets
// nothing.
//
// Threads: the setters from any thread (normally the GUI thread at
// start-up); the submits from render threads. A sink is called without any
// lock held; it only reads the frame (it may take its own reference with
// av_frame_clone) and must not block for long.
namespace media {

using LiveStreamFrameSink = std::function<void(const AVFrame*)>;

// Installs (or, with an empty function, removes) the sink of `source`.
void setLiveStreamFrameSink(receivers::CastSourceKind source, LiveStreamFrameSink sink);
// Calls the sink of `source`, if any. Returns true when a sink was called.
bool submitLiveStreamFrame(receivers::CastSourceKind source, const AVFrame* frame);

// The local player's picture and its presentation time in seconds (the
// frame's pts in its stream's time base; NaN when it has none).
using LocalMediaFrameSink = std::function<void(const AVFrame*, double presentationSeconds)>;

// Installs (or, with an empty function, removes) the local-media sink.
void setLocalMediaLiveStreamSink(LocalMediaFrameSink sink);
// Calls the local-media sink, if any. Returns true when a sink was called.
bool submitLocalMediaLiveStreamFrame(const AVFrame* frame, double presentationSeconds);

}  // namespace media
