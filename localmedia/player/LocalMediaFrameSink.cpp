/*
 * Keeps one process-wide callback in an atomic shared pointer, so one thread can pass pictures to
 * it while another replaces it.
 */
#include "localmedia/player/LocalMediaFrameSink.h"

#include <atomic>
#include <memory>

namespace localmedia {

namespace {

std::atomic<std::shared_ptr<const LocalMediaFrameSink>>& sinkSlot() {
    static std::atomic<std::shared_ptr<const LocalMediaFrameSink>> slot;
    return slot;
}

}  // namespace

void setLocalMediaFrameSink(LocalMediaFrameSink sink) {
    std::shared_ptr<const LocalMediaFrameSink> value;
    // An empty function is stored as a null pointer, which submitting reads as no sink.
    if (sink) {
        value = std::make_shared<const LocalMediaFrameSink>(std::move(sink));
    }
    sinkSlot().store(std::move(value));
}

bool submitLocalMediaFrame(const AVFrame* frame, double ptsSeconds) {
    // This reference keeps the function alive until the call returns, even if it is replaced
    // meanwhile.
    const auto sink = sinkSlot().load();
    if (!sink) {
        return false;
    }
    (*sink)(frame, ptsSeconds);
    return true;
}

}  // namespace localmedia
