#pragma once

// The AirPlay library's one logger. Every module writes through it with
// syslog-style levels (3 error, 4 warning, 6 information, 7 debugging); the
// host installs a sink that receives each line that passes the level.
// Threads: any thread may write; the sink is never called twice at once.
// Secrets (keys, proofs, PINs) are never passed to it.

namespace airplay {

enum LogLevel : int {
    kLogError = 3,
    kLogWarning = 4,
    kLogInfo = 6,
    kLogDebug = 7,
};

using liblog_sink_fn = void (*)(void* context, int level, const char* text);

struct liblog;

// New logger: level 4, no sink. None when memory runs out.
liblog* liblog_create();
void liblog_destroy(liblog* log);
void liblog_set_level(liblog* log, int level);
int liblog_level(liblog* log);
void liblog_set_sink(liblog* log, liblog_sink_fn sink, void* context);
// Formats into at most 4095 characters; lines above the level are dropped.
// Without a sink the line goes to standard error.
void liblog_write(liblog* log, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace airplay
