/*
 * Keeps one atomic shared pointer per cast source, plus one for the local player, and forwards
 * frames to the callable each holds. A setter swaps the whole pointer; a submit loads its own
 * reference and calls through that, so a sink replaced in mid-call lives until the call returns.
 * Removing a sink therefore does not wait for a call already running.
 */
#include "media/session/LiveStreamFrameSinks.h"

#include <array>
#include <atomic>
#include <memory>

namespace media {

namespace {

constexpr std::size_t kSourceCount = 5;

// One slot per source kind 0..4; replaced whole, read with an atomic load.
std::array<std::atomic<std::shared_ptr<const LiveStreamFrameSink>>, kSourceCount>& sinks() {
    static std::array<std::atomic<std::shared_ptr<const LiveStreamFrameSink>>, kSourceCount> s;
    return s;
}

std::atomic<std::shared_ptr<const LocalMediaFrameSink>>& localMediaSink() {
    static std::atomic<std::shared_ptr<const LocalMediaFrameSink>> s;
    return s;
}

// Turns a source into its array index, or -1 outside the range: value 4 gives 4, value 5 gives -1,
// and callers then return without touching the array.
int slotOf(receivers::CastSourceKind source) {
    const int index = static_cast<int>(source);
    return index >= 0 && index < static_cast<int>(kSourceCount) ? index : -1;
}

}  // namespace

void setLiveStreamFrameSink(receivers::CastSourceKind source, LiveStreamFrameSink sink) {
    const int slot = slotOf(source);
    if (slot < 0) {
        return;
    }
    std::shared_ptr<const LiveStreamFrameSink> value;
    // An empty function stays a null pointer, which submit takes as no sink; wrapped, it would
    // throw std::bad_function_call when called.
    if (sink) {
        value = std::make_shared<const LiveStreamFrameSink>(std::move(sink));
    }
    sinks()[static_cast<std::size_t>(slot)].store(std::move(value));
}

bool submitLiveStreamFrame(receivers::CastSourceKind source, const AVFrame* frame) {
    const int slot = slotOf(source);
    if (slot < 0) {
        return false;
    }
    const auto sink = sinks()[static_cast<std::size_t>(slot)].load();
    if (!sink) {
        return false;
    }
    (*sink)(frame);
    return true;
}

void setLocalMediaLiveStreamSink(LocalMediaFrameSink sink) {
    std::shared_ptr<const LocalMediaFrameSink> value;
    if (sink) {
        value = std::make_shared<const LocalMediaFrameSink>(std::move(sink));
    }
    localMediaSink().store(std::move(value));
}

bool submitLocalMediaLiveStreamFrame(const AVFrame* frame, double presentationSeconds) {
    const auto sink = localMediaSink().load();
    if (!sink) {
        return false;
    }
    (*sink)(frame, presentationSeconds);
    return true;
}

}  // namespace media
