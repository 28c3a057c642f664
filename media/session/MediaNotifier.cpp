/*
 * Holds the process-wide notifier in one atomic pointer, without owning the object.
 */
#include "media/session/MediaNotifier.h"

#include <atomic>

namespace media {

namespace {
std::atomic<MediaNotifier*> installed{nullptr};
}  // namespace

MediaNotifier::MediaNotifier(QObject* parent) : QObject(parent) {
}

MediaNotifier::~MediaNotifier() {
    MediaNotifier* self = this;
    // Clears the pointer only if it still names this object, so another notifier installed since
    // then stays.
    installed.compare_exchange_strong(self, nullptr);
}

void MediaNotifier::install(MediaNotifier* notifier) {
    installed.store(notifier);
}

MediaNotifier* MediaNotifier::instance() {
    return installed.load();
}

}  // namespace media
