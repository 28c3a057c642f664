#pragma once

namespace mdns {

// The responder's diagnostic hook. Levels: 0 per-datagram detail, 1 progress,
// 2 problems. The responder writes no log file and no console output of its
// own, so the hook discards every call; the calls stay at their places so a
// build that wants the texts can route them here.
inline void diagnosticLog(int /*level*/, const char* /*format*/, ...) {
}

}  // namespace mdns
