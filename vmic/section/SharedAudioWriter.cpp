/*
 * Writes 16-bit stereo blocks into a ring in shared memory and keeps the header words that the
 * other side of the section works with. open() holds the reader off with resetRequest while it
 * fills in the header, then publishes the section by setting active and clearing the request.
 * write() copies the samples first and moves writeOffset and filledBytes afterwards, and it
 * smooths the joint after lost audio from the last frame it wrote. A reset goes through when
 * readerLock is clear; until then the request stays pending and write() adds nothing.
 * readStatistics() takes numbers the other way, from header words guarded by a sequence counter.
 */
#include "vmic/section/SharedAudioWriter.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "vmic/mix/MixMath.h"

namespace vmic {

namespace {

// The words are shared between processes. An atomic that fell back on a lock would use one private
// to this process, which would not hold off the other side.
static_assert(std::atomic_ref<std::uint32_t>::is_always_lock_free);

std::atomic_ref<std::uint32_t> word(std::uint32_t& value) {
    return std::atomic_ref<std::uint32_t>(value);
}

// Sequential consistency matters where open() stores resetRequest and then loads readerLock: with
// weaker orders the load could take effect before the store, and both sides could enter.
std::uint32_t load(std::uint32_t& value) {
    return word(value).load(std::memory_order_seq_cst);
}

void store(std::uint32_t& value, std::uint32_t v) {
    word(value).store(v, std::memory_order_seq_cst);
}

void add(std::uint32_t& value, std::uint32_t v) {
    word(value).fetch_add(v, std::memory_order_seq_cst);
}

struct Names {
    std::string_view section;
    std::string_view sectionFallback;
    std::string_view event;
    std::string_view eventFallback;
};

Names namesFor(SharedAudioWriter::Kind kind) {
    if (kind == SharedAudioWriter::Kind::Microphone) {
        return {kMicSectionName, kMicSectionFallbackName, kMicEventName, kMicEventFallbackName};
    }
    return {kSpeakerSectionName, kSpeakerSectionFallbackName, kSpeakerEventName,
            kSpeakerEventFallbackName};
}

// Age of a counter value in milliseconds; unknown when t is 0, in the future
// or too old for 32 bits.
std::uint32_t ageMs(std::uint64_t t, std::uint64_t now) {
    if (t == 0 || now < t) {
        return MicPcmQueueAgeUnknown;
    }
    const std::uint64_t delta = now - t;
    // Whole seconds and the rest are converted apart. At 10 ticks per second, a delta of 25 would
    // give 2000 + 500 = 2500 ms.
    const std::uint64_t freq = static_cast<std::uint64_t>(kPerformanceCounterFrequency);
    // delta * 1000 / freq without overflow.
    const std::uint64_t ms = delta / freq * 1000 + delta % freq * 1000 / freq;
    return ms >= 0xFFFFFFFFull ? MicPcmQueueAgeUnknown : static_cast<std::uint32_t>(ms);
}

}  // namespace

// Forgets the last frame and any unfinished ramp, so the next block is written as it is, without
// being joined to audio from before the reset.
void SharedAudioWriter::resetRamp() {
    lastLeft_ = lastRight_ = 0;
    rampLength_ = 64;
    rampRemaining_ = 0;
    cutPending_ = false;
}

// When the section is already open, both arguments are ignored. The members are set only after the
// last step that can fail, so a failed open() leaves the writer closed.
bool SharedAudioWriter::open(bool direct, int milliseconds) {
    lastResult_ = 0;
    if (section_) {
        return true;
    }
    const std::uint32_t ringSize = ringSizeForMilliseconds(milliseconds);
    const std::uint32_t totalSize = ringSize + kHeaderSize;
    const Names names = namesFor(kind_);

    std::string_view openedName = names.section;
    auto opened = platform::SharedSection::createOrOpen(names.section, totalSize);
    if (!opened.section) {
        // The error for the first name is the one reported if the fallback name fails too.
        const std::uint32_t firstError = opened.error;
        openedName = names.sectionFallback;
        opened = platform::SharedSection::createOrOpen(names.sectionFallback, totalSize);
        if (!opened.section) {
            lastResult_ = fromWin32(firstError != 0 ? firstError : opened.error);
            // A failure without an error code must not look like success to a caller that reads
            // lastResult().
            if (lastResult_ == 0) {
                lastResult_ = kFail;
            }
            return false;
        }
    }
    auto* header = static_cast<SharedAudioHeader*>(opened.section->data());

    // Keep the reader away while the header is initialised.
    store(header->resetRequest, 1);
    if (load(header->readerLock) != 0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kReaderWaitMs);
        while (load(header->readerLock) != 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (load(header->readerLock) != 0) {
            // Apart from resetRequest, nothing in the header has been written yet, so the request
            // is withdrawn and the other fields stay as they were found.
            store(header->resetRequest, 0);
            lastResult_ = kTimeout;
            return false;
        }
    }

    resetRamp();
    header->magic = kSectionMagic;
    header->version = kSectionVersion;
    header->headerSize = kHeaderSize;
    header->totalSize = totalSize;
    header->ringSize = ringSize;
    header->sampleRate = kSampleRate;
    header->channels = kChannels;
    header->bitsPerSample = kBitsPerSample;
    header->blockAlign = kBlockAlign;
    store(header->writeOffset, 0);
    store(header->readOffset, 0);
    store(header->filledBytes, 0);
    // The section stays inactive until the whole setup is done, even if an earlier writer had left
    // it active.
    store(header->active, 0);
    store(header->droppedBytes, 0);
    store(header->reserved, 0);
    store(header->directMode, 0);
    store(header->changeCounter, 0);
    store(header->statsRequest, 0);

    // The event is optional. If both names fail, open() still succeeds and write() skips the
    // signal.
    auto event = platform::NamedEvent::createOrOpen(names.event, false, false);
    if (!event.event) {
        event = platform::NamedEvent::createOrOpen(names.eventFallback, false, false);
    }

    store(header->directMode, direct ? 1 : 0);
    // The generation is raised rather than zeroed like the other counters, so statistics recorded
    // for an earlier life of the section no longer match it in readStatistics().
    add(header->generation, 1);
    add(header->changeCounter, 1);
    std::atomic_thread_fence(std::memory_order_seq_cst);

    // This second mapping covers just the header and uses the name that was actually opened. Its
    // shared ownership lets a holder go on reading after close(). If the mapping fails, the view
    // stays empty and open() still succeeds.
    if (kind_ == Kind::Microphone) {
        auto view = platform::SharedSection::openExisting(openedName, kHeaderSize);
        if (view.section) {
            headerView_ = HeaderView(std::move(view.section));
        }
    }

    section_ = std::move(opened.section);
    event_ = std::move(event.event);
    header_ = header;
    ring_ = static_cast<std::uint8_t*>(section_->data()) + kRingOffset;
    ringSize_ = ringSize;
    totalSize_ = totalSize;

    // The request is cleared last, so a reader that waits for it finds a complete header already
    // marked active.
    store(header->active, 1);
    store(header->resetRequest, 0);
    return true;
}

// Can be called again or on a writer that was not opened. The header must be updated before
// section_ is released, because header_ and ring_ point into that mapping.
void SharedAudioWriter::close() {
    if (section_) {
        store(header_->active, 0);
        add(header_->changeCounter, 1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        section_.reset();
        header_ = nullptr;
        ring_ = nullptr;
    }
    headerView_.reset();
    event_.reset();
    ringSize_ = 0;
    totalSize_ = 0;
}

// The caller must make sure the section is open. When the reader is inside, nothing changes and
// resetRequest stays set, so a later call can finish the job.
bool SharedAudioWriter::reset() {
    if (load(header_->readerLock) != 0) {
        return false;
    }
    resetRamp();
    store(header_->filledBytes, 0);
    // Moving the read position up to the write position drops the queued audio. With writeOffset
    // 400 and 240 bytes filled, reading resumes at 400 instead of 160.
    store(header_->readOffset, load(header_->writeOffset));
    add(header_->generation, 1);
    add(header_->changeCounter, 1);
    store(header_->resetRequest, 0);
    return true;
}

void SharedAudioWriter::requestReset() {
    if (!section_) {
        return;
    }
    store(header_->resetRequest, 1);
    // The result can be ignored: if the reader is inside, the request stays pending and write() or
    // resetIfRequested() tries again.
    reset();
}

bool SharedAudioWriter::resetIfRequested() {
    if (!section_ || load(header_->resetRequest) == 0) {
        return true;
    }
    return reset();
}

void SharedAudioWriter::setDirect(bool direct) {
    if (!section_) {
        return;
    }
    // The exchange returns the old mode in the same step, so setting the same mode again does not
    // cut off a running ramp.
    const std::uint32_t previous = word(header_->directMode).exchange(direct ? 1 : 0);
    if (previous != (direct ? 1u : 0u)) {
        resetRamp();
    }
    add(header_->changeCounter, 1);
}

int SharedAudioWriter::write(const std::int16_t* frames, int count) {
    if (!section_ || count <= 0 || frames == nullptr) {
        return 0;
    }
    // Frames refused because a reset is still blocked are not added to droppedBytes.
    if (load(header_->resetRequest) == 1 && !reset()) {
        return 0;
    }
    std::uint64_t bytes = static_cast<std::uint64_t>(count) * 4;
    std::uint32_t filled = load(header_->filledBytes);
    // The fill level comes from shared memory; clamping it keeps the subtraction below from
    // wrapping around.
    if (filled > ringSize_) {
        filled = ringSize_;
    }
    const std::uint32_t space = ringSize_ - filled;
    bool truncated = false;
    // What doesn't fit is cut from the end of the block. With 480 frames (1920 bytes) and 1200
    // bytes of space, 720 bytes count as dropped and 300 frames are written.
    if (bytes > space) {
        add(header_->droppedBytes, static_cast<std::uint32_t>(bytes - space));
        bytes = space & ~3u;
        truncated = true;
        if (bytes == 0) {
            cutPending_ = true;
            return 0;
        }
    }
    std::uint32_t pos = load(header_->writeOffset);
    // An offset outside the ring or in the middle of a frame would make the copies below overrun
    // or split frames, so writing starts again at 0.
    if (pos >= ringSize_ || pos % 4 != 0) {
        pos = 0;
    }
    // Copy with wrap, then ramp in place on the ring.
    const auto* src = reinterpret_cast<const std::uint8_t*>(frames);
    const std::uint32_t first =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, ringSize_ - pos));
    std::memcpy(ring_ + pos, src, first);
    if (bytes > first) {
        std::memcpy(ring_, src + first, bytes - first);
    }
    // The first block after a cut fades over from the last frame written before it, which avoids a
    // jump in the signal. A ramp still running is started afresh from that frame.
    if (cutPending_) {
        rampFromLeft_ = lastLeft_;
        rampFromRight_ = lastRight_;
        rampLength_ = rampRemaining_ = 64;
    }
    const std::uint32_t written = static_cast<std::uint32_t>(bytes / 4);
    // A block shorter than the ramp leaves the rest to the next write: after 40 frames, 24 remain.
    for (std::uint32_t i = 0; i < written && rampRemaining_ > 0; ++i) {
        auto* frame = reinterpret_cast<std::int16_t*>(ring_ + (pos + 4 * i) % ringSize_);
        frame[0] = rampSample(frame[0], rampFromLeft_, rampRemaining_, rampLength_);
        frame[1] = rampSample(frame[1], rampFromRight_, rampRemaining_, rampLength_);
        --rampRemaining_;
    }
    // Read back from the ring so that it includes the ramp. At least one frame has been written
    // here, so the index can't fall before pos.
    const auto* lastFrame = reinterpret_cast<const std::int16_t*>(
        ring_ + (pos + static_cast<std::uint32_t>(bytes) - 4) % ringSize_);
    lastLeft_ = lastFrame[0];
    lastRight_ = lastFrame[1];
    cutPending_ = truncated;

    // The samples must be in place before the offsets move, or the reader could play stale ring
    // contents.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    store(header_->writeOffset, (pos + static_cast<std::uint32_t>(bytes)) % ringSize_);
    // An add, unlike a store, keeps a change made to the fill level since it was loaded above.
    add(header_->filledBytes, static_cast<std::uint32_t>(bytes));
    add(header_->changeCounter, 1);
    if (event_) {
        event_->set();
    }
    return static_cast<int>(written);
}

// Works on the header it is given and no writer members, so it can run beside the writer. An
// inactive section or a pending reset leaves the state untouched.
void SharedAudioWriter::readStatistics(SharedAudioHeader* h, std::uint32_t ringSize,
                                       MicPcmQueueState& state, std::uint64_t now) {
    if (h == nullptr || load(h->active) == 0 || load(h->resetRequest) != 0) {
        return;
    }
    const std::uint32_t generation = load(h->generation);
    state.sectionGeneration = generation;
    const std::uint32_t filled = load(h->filledBytes);
    if (filled <= ringSize && filled % 4 == 0) {
        state.sectionFrames = filled / 4;
        state.flags |= MicPcmQueueFlagSectionFillValid;
    }
    if (load(h->statsRequest) != kStatsRequestMagic) {
        store(h->statsRequest, kStatsRequestMagic);
    }
    // An odd sequence means an update is in progress, and a changed one means the values may be
    // mixed, including the two halves of the 64-bit counters. After three failed tries only the
    // fill level read above is reported.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::uint32_t sequence = load(h->statsSequence);
        if (sequence % 2 != 0) {
            continue;
        }
        const std::uint32_t statsGeneration = load(h->statsGeneration);
        const std::uint32_t captureStarts = load(h->captureStartCount);
        const std::uint32_t captureActive = load(h->captureActive);
        const std::uint32_t sectionFill = load(h->sectionFillFrames);
        const std::uint32_t staging = load(h->stagingFrames);
        const std::uint32_t underrun = load(h->underrunFrames);
        const std::uint64_t updated =
            joinCounter(load(h->statsUpdateQpcLow), load(h->statsUpdateQpcHigh));
        const std::uint64_t lastFill =
            joinCounter(load(h->lastCaptureFillQpcLow), load(h->lastCaptureFillQpcHigh));
        if (load(h->statsSequence) != sequence) {
            continue;
        }
        // A consistent snapshot is still dropped when it belongs to another generation or holds
        // impossible sizes. It is not retried, since the loop ends either way.
        if (statsGeneration == generation && load(h->generation) == generation &&
            load(h->resetRequest) == 0 && load(h->active) == 1 && sectionFill <= ringSize / 4 &&
            staging <= kMaxStagingFrames) {
            state.statsAgeMs = ageMs(updated, now);
            state.lastFillAgeMs = ageMs(lastFill, now);
            if (captureActive != 0 && state.statsAgeMs <= 50) {
                state.driverCaptureStarts = captureStarts;
                state.driverUnderrunFrames = underrun;
                // Replaces the fill level read earlier, so that it comes from the same snapshot as
                // the staging and underrun counts.
                state.sectionFrames = sectionFill;
                state.driverStagingFrames = staging;
                state.flags |= MicPcmQueueFlagSectionFillValid | MicPcmQueueFlagDriverStatsFresh;
                if (state.lastFillAgeMs <= 100) {
                    state.flags |= MicPcmQueueFlagDriverFilledRecently;
                }
            }
        }
        break;
    }
}

}  // namespace vmic
