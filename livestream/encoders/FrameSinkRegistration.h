#pragma once

// Joins the live-stream video sources to the media pipeline: the render
// loop's hand-off of each decoded picture reaches the video source of its
// cast source, and the local player's hand-off reaches the local-media video
// source. A source that is not running ignores what it is handed, so the
// sinks stay installed for the life of the program.
//
// Threads: call on the GUI thread (start-up and shutdown).
namespace livestream {

void installLiveStreamFrameSinks();
void removeLiveStreamFrameSinks();

}  // namespace livestream
