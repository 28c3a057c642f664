#pragma once

#include <functional>

struct AVFrame;

// Where the local player offers every picture it publishes for the live
// stream. The live-stream side sits above the local player, so it registers
// its local-media video source here (LocalMediaRtmpVideoSource::submitFrame)
// when it starts; while none is registered the pictures go nowhere.
//
// The sink receives the decoded picture as the decoder made it (read only;
// it takes its own reference with av_frame_ref or av_frame_clone when it
// keeps it) and its presentation time in seconds (NaN unknown). It runs on
// the player's render thread without any lock of the player held and must
// not block for long.
//
// Threads: setLocalMediaFrameSink() from any thread; a sink replaced while a
// call runs finishes that call.
namespace localmedia {

using LocalMediaFrameSink = std::function<void(const AVFrame* frame, double ptsSeconds)>;

// Installs `sink`, or removes the current one with an empty function.
void setLocalMediaFrameSink(LocalMediaFrameSink sink);
// Calls the sink, if any; true when one was called.
bool submitLocalMediaFrame(const AVFrame* frame, double ptsSeconds);

}  // namespace localmedia
