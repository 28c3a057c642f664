#pragma once

#include <atomic>

#include "receivers/castsource/CastSession.h"

// Process-wide values of the video road that several threads share.
//
// The cast source and the cast-stop flag live with the session claim in
// receivers/castsource (receivers::currentCastSource,
// receivers::castStopRequested); the values here are the media pipeline's own.
// Every value is an atomic: receivers raise flags on their threads, the decode
// and render loops read them on theirs, the GUI thread reads the rest.
namespace media {

// A cast shows frames (set by the receivers on the first frame).
extern std::atomic<bool> castActive;

// The stored SPS/PPS must reach the decoder before the next packet. Raised by
// the receivers whenever they store new parameter sets or restart a stream at
// a key frame; cleared by the decode thread after a resend.
extern std::atomic<bool> parameterSetResendPending;

// Frames rendered since the frame-rate counter last read it.
extern std::atomic<int> fpsFrameCounter;

// The camera switch of the preview window: the cast view feeds the camera
// worker only while it is set.
extern std::atomic<bool> virtualCameraEnabled;

// Output format passed to the camera library with every format announcement
// (1 = NV12 offered first). Never changed.
inline constexpr int cameraOutputNv12First = 1;

// The Apple cable and Android Wi-Fi receivers open a parameter-set scratch
// for their session and close it at its end; while none is open a pending
// parameter-set resend waits. Each decoder keeps its own scratch packet and
// frame, so closing the session's scratch never frees memory that a decode
// thread is still using.
void openParameterSetScratch();
void closeParameterSetScratch();
bool parameterSetScratchOpen();

}  // namespace media
