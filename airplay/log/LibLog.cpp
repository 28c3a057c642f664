/*
 * Filters lines by level, formats them on the caller's stack and hands them to one sink, or to
 * standard error without one. Level and sink have separate mutexes, so reading or changing the
 * level does not wait for a slow sink.
 */
#include "airplay/log/LibLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>

namespace airplay {

struct liblog {
    std::mutex levelMutex;
    int level = 4;  // guarded by levelMutex
    std::mutex sinkMutex;
    void* context = nullptr;        // guarded by sinkMutex
    liblog_sink_fn sink = nullptr;  // guarded by sinkMutex
};

liblog* liblog_create() {
    return new (std::nothrow) liblog();
}

void liblog_destroy(liblog* log) {
    delete log;
}

void liblog_set_level(liblog* log, int level) {
    std::lock_guard lock(log->levelMutex);
    log->level = level;
}

int liblog_level(liblog* log) {
    if (log == nullptr) {
        return 0;
    }
    std::lock_guard lock(log->levelMutex);
    return log->level;
}

void liblog_set_sink(liblog* log, liblog_sink_fn sink, void* context) {
    std::lock_guard lock(log->sinkMutex);
    log->sink = sink;
    log->context = context;
}

void liblog_write(liblog* log, int level, const char* format, ...) {
    if (log == nullptr || level > liblog_level(log)) {
        return;
    }
    char line[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The sink runs with sinkMutex held, so it must not write to this logger or replace its sink:
    // the mutex is not recursive. In return, once liblog_set_sink returns, the former sink is no
    // longer running.
    std::lock_guard lock(log->sinkMutex);
    if (log->sink != nullptr) {
        log->sink(log->context, level, line);
        return;
    }
    // Text is UTF-8 already, which is what this system's consoles show.
    fprintf(stderr, "%s\n", line);
}

}  // namespace airplay
