/*
 * Keeps one view target behind a mutex; readers get their own copy and use it without holding the
 * lock.
 */
#include "receivers/castsource/CastViewInstance.h"

#include <mutex>

namespace receivers {

namespace {
std::mutex& targetMutex() {
    static std::mutex m;
    return m;
}
CastViewTarget& target() {
    static CastViewTarget t;  // guarded by targetMutex()
    return t;
}
}  // namespace

void setCastViewInstance(QObject* context, media::CastViewSink* view) {
    std::lock_guard<std::mutex> lock(targetMutex());
    target().context = context;
    target().view = context != nullptr ? view : nullptr;
}

CastViewTarget castViewInstance() {
    std::lock_guard<std::mutex> lock(targetMutex());
    CastViewTarget copy = target();
    // The raw view pointer cannot tell that its object is gone, so the weak context decides for
    // both.
    if (copy.context.isNull()) {
        copy.view = nullptr;
    }
    return copy;
}

}  // namespace receivers
