#pragma once

#include <atomic>
#include <cstdint>

// The process-wide record of which receiver owns the media pipeline.
//
// One cast is shown at a time. A receiver takes the session by storing its
// kind in currentCastSource; the decode and render loops of the running
// session end when castStopRequested is raised; only the shell's cast-session
// reset returns the source to None.
//
// Threads: every value is an atomic and may be read and written from any
// thread. Claims that must not overlap use takeCastSourceFromNone(), one
// compare-and-swap, so two receivers on different threads never both own it.
namespace receivers {

// The current cast source. The numbers are shared with the streaming code and
// the view behaviour; they must not change.
enum class CastSourceKind : std::int32_t {
    None = -1,
    AndroidWifi = 0,
    AndroidCable = 1,
    AppleWifi = 2,
    AppleCable = 3,
    LocalMedia = 4,
};

// The source that owns the pipeline; None while no cast runs.
extern std::atomic<CastSourceKind> currentCastSource;
// True from the moment a receiver takes the session until the shell's reset.
extern std::atomic<bool> castSessionActive;
// The cast-stop flag: set means the running session's loops must end.
extern std::atomic<bool> castStopRequested;
// A cable receive thread was started and its first frame has not arrived
// (set by the shell when it starts the thread, cleared by the receiver's
// first frame and by the shell).
extern std::atomic<bool> cableSessionPending;
// A USB driver installation has no outcome yet (cleared as above).
extern std::atomic<bool> usbDriverInstallPending;

// Stores `kind` only when no source owns the pipeline. Returns true when this
// call took it; on success castSessionActive is set as well.
bool takeCastSourceFromNone(CastSourceKind kind);

// Stores `kind` without a test (the cable receivers and local media take the
// source unconditionally; the last store wins).
void setCastSource(CastSourceKind kind);

// The shell's cast-session reset: source None, castSessionActive false.
// castStopRequested and the Android Wi-Fi owner are left unchanged.
void resetCastSource();

// How the shell and the preview window drop the AirPlay receiver's current
// client (its first connection) without depending on the receiver: the
// receiver registers the function when it is created. The function must be
// callable from any thread and hand its work over without blocking.
using ClientDropFunction = void (*)();
void setAirplayClientDrop(ClientDropFunction drop);
// Calls the registered function; false when none is registered.
bool dropAirplayClient();

}  // namespace receivers
