/*
 * Holds one process-wide target and hands out copies, so callers never touch the shared object
 * outside the mutex.
 */
#include "receivers/androidwifi/AndroidWifiCastView.h"

#include <mutex>

namespace receivers {

namespace {
std::mutex& targetMutex() {
    static std::mutex m;
    return m;
}
AndroidWifiCastViewTarget& target() {
    static AndroidWifiCastViewTarget t;  // guarded by targetMutex()
    return t;
}
}  // namespace

void setAndroidWifiCastView(QObject* context, media::CastViewSink* view) {
    std::lock_guard<std::mutex> lock(targetMutex());
    target().context = context;
    target().view = context != nullptr ? view : nullptr;
}

AndroidWifiCastViewTarget androidWifiCastView() {
    std::lock_guard<std::mutex> lock(targetMutex());
    AndroidWifiCastViewTarget copy = target();
    // Once the context object is destroyed the raw view pointer can no longer be relied on, so it
    // is cleared too.
    if (copy.context.isNull()) {
        copy.view = nullptr;
    }
    return copy;
}

}  // namespace receivers
