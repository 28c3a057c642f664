/*
 * Emulates an audio device's ring buffer in software: no hardware moves the position, so it is
 * worked out from the performance counter each time a timer tick or a position query asks. init
 * copies the format and registers with the miniport, a buffer allocation fixes size and packet
 * count, and setState starts and ends the clock. For render, elapsed time only advances counters;
 * for capture it also pulls frames from the section bridge through the resampler into the buffer.
 * Timer ticks and client calls share the counters under lock_, which updatePosition expects its
 * caller to hold. Remainders are carried between updates so that rounding does not build up into
 * drift.
 */
#include "audiodriver/EndpointWaveStream.h"

#include <algorithm>
#include <cstring>

#include "audiodriver/DriverTags.h"
#include "audiodriver/EndpointWaveMiniport.h"
#include "audiodriver/SectionBridge.h"
#include "platform/portdriver/Irql.h"
#include "platform/portdriver/PerformanceCounter.h"

namespace audiodriver {

namespace {

// Stream times are held in 100 ns units, so 10,000 of them make one millisecond.
constexpr std::int64_t k100nsPerSecond = 10000000;
constexpr std::uint32_t kEngineEventWritePosition = 4;
constexpr std::uint32_t kEngineEventGlitch = 7;

// Shared by every stream and not owned here. Null selects the default sectionBridge().
std::atomic<SectionBridge*> streamBridge{nullptr};

// The pointer is read again on each call. If it changes while a capture session runs, the stop
// goes to a different bridge than the start did.
SectionBridge& bridge() {
    SectionBridge* chosen = streamBridge.load();
    return chosen != nullptr ? *chosen : sectionBridge();
}

}  // namespace

// Feeds the resampler from the bridge's staging ring.
class EndpointWaveStream::StagingSource final : public FrameSource {
public:
    void take(bool* taken, StereoFrame* frame, bool* discontinuity) override {
        // Consumes one staged frame per call. It runs inside fillCaptureBuffer, so the bridge is
        // entered with the stream's lock_ held and must not call back into the stream.
        const StagingFrame staged = bridge().takeStagingFrame();
        *taken = staged.taken;
        frame->left = staged.left;
        frame->right = staged.right;
        *discontinuity = staged.discontinuity;
    }
};

void EndpointWaveStream::useBridge(SectionBridge* chosen) {
    streamBridge.store(chosen);
}

// Also cleans up after an init that failed half way, which is why each resource is tested before
// it is given back.
EndpointWaveStream::~EndpointWaveStream() {
    // The timer goes first: timerTick uses the buffer, the event list and the miniport, so queued
    // ticks have to finish before any of those are released.
    stopTimer();
    timer_.reset();
    pd::HighResTimer::flushQueuedDpcs();
    if (isCapture_ && state_ == pd::KsState::Run) {
        bridge().stopCaptureSession();
    }
    // Unregistering needs the miniport, so it comes before the reference taken in init is dropped
    // below.
    if (registered_ && miniport_ != nullptr) {
        miniport_->unregisterStream(pinId_, this);
    }
    // Must run while portStream_ is still held, because freeBuffer unmaps and frees the pages
    // through it.
    if (buffer_ != nullptr) {
        freeBuffer(bufferMdl_);
    }
    while (events_ != nullptr) {
        EventNode* node = events_;
        events_ = node->next;
        pd::freePool(node, kTagStream);
    }
    if (miniport_ != nullptr) {
        miniport_->nonDelegatingRelease();
        miniport_ = nullptr;
    }
    if (format_ != nullptr) {
        pd::freePool(format_, kTagStream);
        format_ = nullptr;
    }
    pd::releaseAndClear(portStream_);
}

// Each early return leaves the object partly built, and the destructor releases whatever was
// acquired up to then. registered_ stays false until the last step, so a failed stream is never
// unregistered.
pd::NtStatus EndpointWaveStream::init(pd::IPortWaveRTStream* portStream,
                                      EndpointWaveMiniport* miniport, std::uint32_t pin,
                                      bool capture, const pd::KsDataFormat* dataFormat,
                                      std::size_t dataFormatBytes, const pd::Guid& mode) {
    lastWrittenPacket_ = 0xFFFFFFFFu;
    mode_ = mode;
    if (portStream != nullptr) {
        portStream->addRef();
        portStream_ = portStream;
    }
    timer_ = std::make_unique<pd::HighResTimer>(&EndpointWaveStream::timerTick, this);
    const pd::WaveFormatEx* wave = extractWaveFormat(dataFormat, dataFormatBytes);
    if (wave == nullptr) {
        return pd::kStatusUnsuccessful;
    }
    if (miniport == nullptr) {
        return pd::kStatusInvalidParameter;
    }
    // The stream keeps its miniport alive; the matching release is in the destructor.
    miniport->nonDelegatingAddRef();
    miniport_ = miniport;
    isCapture_ = capture;
    pinId_ = pin;
    avgBytesPerSec_ = wave->avgBytesPerSec;

    // The extension bytes are copied only as far as the caller's buffer
    // really holds them.
    const std::size_t offset =
        static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(wave) -
                                 reinterpret_cast<const std::uint8_t*>(dataFormat));
    const std::size_t wanted = sizeof(pd::WaveFormatEx) + wave->cbSize;
    const std::size_t copyBytes = std::min(wanted, dataFormatBytes - offset);
    // The block is never smaller than a WaveFormatExtensible, even for a short format, so a cast
    // to that type stays inside the allocation. Bytes past copyBytes are not filled in, hence the
    // length test before subFormat is read.
    format_ = static_cast<pd::WaveFormatEx*>(
        pd::allocatePool(pd::PoolType::NonPagedNx,
                         std::max(copyBytes, sizeof(pd::WaveFormatExtensible)), kTagStream));
    if (format_ == nullptr) {
        return pd::kStatusInsufficientResources;
    }
    std::memcpy(format_, wave, copyBytes);
    formatBytes_ = static_cast<std::uint32_t>(copyBytes);

    // Classify what the capture fill can write.
    const pd::WaveFormatEx& f = *format_;
    // Stays all zero unless the copied bytes really include the extensible part, so a truncated
    // extensible format matches neither subtype and ends up not writable.
    pd::Guid sub{};
    if (f.formatTag == pd::kWaveFormatExtensible && copyBytes >= sizeof(pd::WaveFormatExtensible)) {
        sub = reinterpret_cast<const pd::WaveFormatExtensible*>(format_)->subFormat;
    }
    const bool pcm =
        f.formatTag == pd::kWaveFormatPcm ||
        (f.formatTag == pd::kWaveFormatExtensible && sub == pd::kKsDataFormatSubtypePcm);
    const bool isFloat =
        (f.formatTag == pd::kWaveFormatIeeeFloat ||
         (f.formatTag == pd::kWaveFormatExtensible && sub == pd::kKsDataFormatSubtypeIeeeFloat)) &&
        f.bitsPerSample == 32;
    formatIsFloat_ = isFloat;
    // Requires every channel's sample to fit inside one frame, since fillCaptureBuffer writes at c
    // * sampleBytes without further checks. Two channels of 24 bits need a blockAlign of at least
    // 6. A format that fails still opens, but capture then delivers cleared bytes.
    formatWritable_ = f.channels > 0 && f.blockAlign > 0 &&
                      ((pcm &&
                        (f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 ||
                         f.bitsPerSample == 32) &&
                        f.blockAlign >= f.channels * f.bitsPerSample / 8) ||
                       (isFloat && f.blockAlign >= 4 * f.channels));

    // Comes last so that the miniport gets to know the stream only once its format and fields are
    // set.
    miniport_->registerStream(pin, this);
    registered_ = true;
    return pd::kStatusSuccess;
}

pd::NtStatus EndpointWaveStream::nonDelegatingQueryInterface(const pd::Guid& iid, void** out) {
    // A query for the unknown interface gets the same pointer as the stream interfaces, because
    // COM identity needs one fixed address for it and this object has several interface bases.
    if (iid == pd::kIidUnknown || iid == pd::IMiniportWaveRTStream::kIid ||
        iid == pd::IMiniportWaveRTStreamNotification::kIid) {
        return answer(static_cast<pd::IMiniportWaveRTStreamNotification*>(this), out);
    }
    if (iid == pd::IMiniportWaveRTInputStream::kIid && isCapture_) {
        return answer(static_cast<pd::IMiniportWaveRTInputStream*>(this), out);
    }
    if (iid == pd::IMiniportWaveRTOutputStream::kIid) {
        return answer(static_cast<pd::IMiniportWaveRTOutputStream*>(this), out);
    }
    if (iid == pd::IDrmAudioStream::kIid) {
        return answer(static_cast<pd::IDrmAudioStream*>(this), out);
    }
    return miss(out);
}

// The new id is in place while the miniport updates its rights, and the old one is put back if
// that fails. The rights passed in are not used.
pd::NtStatus EndpointWaveStream::setContentId(std::uint32_t contentId, const pd::DrmRights*) {
    const std::uint32_t previous = contentId_;
    contentId_ = contentId;
    const pd::NtStatus status =
        miniport_ != nullptr ? miniport_->updateDrmRights() : pd::kStatusUnsuccessful;
    if (!pd::ntSuccess(status)) {
        contentId_ = previous;
    }
    return status;
}

// The format is fixed at init; position arithmetic and the buffer size depend on it, so a change
// takes a new stream.
pd::NtStatus EndpointWaveStream::setFormat(const pd::KsDataFormat*) {
    return pd::kStatusNotSupported;
}

// Splits off whole seconds first, because counter * 10,000,000 would overflow 64 bits after about
// a day at 10 MHz. With frequency 3,000,000, a counter of 7,500,000 gives 2 * 10,000,000 +
// 5,000,000 = 25,000,000, or 2.5 s. Until the first Run sets the frequency, one tick counts as one
// unit.
std::int64_t EndpointWaveStream::to100ns(std::int64_t counter) const {
    const std::int64_t frequency = qpcFrequency_ > 0 ? qpcFrequency_ : k100nsPerSecond;
    return (counter / frequency) * k100nsPerSecond +
           (counter % frequency) * k100nsPerSecond / frequency;
}

// Callers that go on to flush queued DPCs must not hold lock_, since a pending timerTick waits for
// that same lock.
void EndpointWaveStream::stopTimer() {
    if (timer_ != nullptr) {
        timer_->cancel(true);
    }
}

// Runs at PASSIVE level because it talks to the bridge and waits for DPCs. Both are done before
// lock_ is taken.
pd::NtStatus EndpointWaveStream::setState(pd::KsState newState) {
    pd::assertIrqlAtMost(pd::Irql::Passive, "EndpointWaveStream::setState");
    const pd::KsState old = state_;
    switch (newState) {
        case pd::KsState::Run: {
            if (isCapture_ && old != pd::KsState::Run) {
                {
                    pd::SpinLockGuard guard(lock_);
                    // Makes the next fill reset the resampler, so frames left from an earlier
                    // session do not leak into this one.
                    resamplerReady_ = false;
                }
                bridge().startCaptureSession();
            }
            const pd::PerformanceCounterValue counter = pd::queryPerformanceCounter();
            pd::SpinLockGuard guard(lock_);
            // The frequency must be stored before to100ns is called, as the conversion divides by
            // it.
            qpcFrequency_ = counter.frequency;
            const std::int64_t now = to100ns(counter.counter);
            // Restarting both marks here keeps the time spent paused out of the position and out
            // of the notification period.
            lastUpdateTime_ = now;
            periodMark_ = now;
            state_ = pd::KsState::Run;
            // An interval of zero means no notification buffer was set up, and then the position
            // moves only when a client asks for it.
            if (notificationIntervalMs_ > 0) {
                timer_->set(1000, 1000);
            }
            return pd::kStatusSuccess;
        }
        case pd::KsState::Pause: {
            if (isCapture_ && old == pd::KsState::Run) {
                bridge().stopCaptureSession();
            }
            // Sampled before the timer is drained, so the time spent waiting for DPCs is not
            // counted as played or recorded.
            const std::int64_t counter = pd::performanceCounterNow();
            if (old == pd::KsState::Run && notificationIntervalMs_ > 0) {
                stopTimer();
                pd::HighResTimer::flushQueuedDpcs();
                pd::SpinLockGuard guard(lock_);
                // Saves the part of the period already played. Pausing 4 ms into a 10 ms period
                // stores 4 ms, so after the next Run the first notification comes 6 ms later.
                // Capture needs no such carry, since it notifies by position.
                if (!isCapture_ && periodMark_ != 0) {
                    periodLateness_ += to100ns(counter) - periodMark_;
                }
            }
            pd::SpinLockGuard guard(lock_);
            // Has to precede the state change, because updatePosition does nothing outside Run.
            if (old == pd::KsState::Run) {
                updatePosition(counter);
            }
            state_ = pd::KsState::Pause;
            return pd::kStatusSuccess;
        }
        case pd::KsState::Stop: {
            if (isCapture_ && old == pd::KsState::Run) {
                if (notificationCount_ > 0) {
                    stopTimer();
                    pd::HighResTimer::flushQueuedDpcs();
                }
                bridge().stopCaptureSession();
            }
            // Stop rewinds the stream: positions and packet numbers start again from zero, whereas
            // Pause keeps them.
            pd::SpinLockGuard guard(lock_);
            lastWrittenPacket_ = 0xFFFFFFFFu;
            packetCounter_ = 0;
            captureRemainder_ = 0;
            bufferOffset_ = linearPosition_ = presentedBytes_ = lastReadPacket_ = 0;
            lastWriteOffset_ = 0;
            frameCarry_ = 0;
            resamplerReady_ = false;
            state_ = pd::KsState::Stop;
            return pd::kStatusSuccess;
        }
        case pd::KsState::Acquire: {
            pd::SpinLockGuard guard(lock_);
            state_ = newState;
            return pd::kStatusSuccess;
        }
    }
    return pd::kStatusSuccess;
}

// Brings the position up to the given counter value. The caller holds lock_. Without a buffer or
// outside Run nothing moves, and the elapsed time stays pending because lastUpdateTime_ is left
// alone.
void EndpointWaveStream::updatePosition(std::int64_t counter) {
    if (state_ != pd::KsState::Run || buffer_ == nullptr || bufferSize_ == 0) {
        return;
    }
    const std::int64_t now = to100ns(counter);
    if (isCapture_) {
        updateCapturePosition(now);
    } else {
        updateRenderPosition(now);
    }
}

void EndpointWaveStream::updateCapturePosition(std::int64_t now) {
    if (now <= lastUpdateTime_) {
        return;
    }
    const auto delta = static_cast<std::uint64_t>(now - lastUpdateTime_);
    lastUpdateTime_ = now;
    const std::uint64_t rate = format_->samplesPerSec;
    const std::uint64_t blockAlign = format_->blockAlign;
    if (blockAlign == 0) {
        return;
    }
    // Counts frames in units of rate * 100 ns, with whole seconds split off to keep the product
    // small. At 44,100 Hz, 1 ms gives 441,000,000: 44 frames and a remainder of 1,000,000. Ten
    // such steps carry one extra frame, 441 in total.
    const std::uint64_t partial = rate * (delta % k100nsPerSecond) + captureRemainder_;
    const std::uint64_t frames = rate * (delta / k100nsPerSecond) + partial / k100nsPerSecond;
    captureRemainder_ = partial % k100nsPerSecond;
    const std::uint64_t bytes = frames * blockAlign;
    const std::uint64_t toWrite = std::min<std::uint64_t>(bytes, bufferSize_);
    // More time has passed than the buffer can hold. The bridge is told to drop the older frames
    // so that the newest bufferful is what gets written.
    if (bytes > toWrite) {
        bridge().dropStaleCapture(frames - toWrite / blockAlign, toWrite / blockAlign,
                                  static_cast<std::uint32_t>(rate));
    }
    // The skipped bytes are added before the fill, because fillCaptureBuffer takes its start
    // offset from linearPosition_. The written bytes are added after it for the same reason.
    linearPosition_ += bytes - toWrite;
    if (toWrite > 0) {
        fillCaptureBuffer(toWrite);
    }
    linearPosition_ += toWrite;
    presentedBytes_ += bytes;
    bufferOffset_ = linearPosition_ % bufferSize_;
}

// Works in whole milliseconds and carries three remainders: 100 ns units, thousandths of a byte
// and bytes of an unfinished frame. At 176,400 bytes per second and blockAlign 4, three 1 ms steps
// give 176, 176 and 177 bytes; the odd byte goes to frameCarry_, so the position advances by 176
// each time.
void EndpointWaveStream::updateRenderPosition(std::int64_t now) {
    const std::int64_t elapsed = now - lastUpdateTime_ + msCarry_;
    if (elapsed < 0) {
        return;
    }
    const std::int64_t ms = elapsed / 10000;
    msCarry_ = elapsed % 10000;
    const std::uint64_t total = static_cast<std::uint64_t>(ms) * avgBytesPerSec_ + byteRemainder_;
    std::uint64_t bytes = total / 1000;
    byteRemainder_ = total % 1000;
    const std::uint64_t blockAlign = format_->blockAlign;
    if (blockAlign > 1) {
        bytes += frameCarry_;
        frameCarry_ = bytes % blockAlign;
        bytes -= frameCarry_;
    }
    lastUpdateTime_ = now;
    if (bytes == 0) {
        return;
    }
    presentedBytes_ += bytes;
    bufferOffset_ = (bufferOffset_ + bytes) % bufferSize_;
    linearPosition_ += bytes;
}

// Writes `bytes` bytes from linearPosition_ onwards, wrapping at the end of the buffer. With a
// size of 1920 and a start of 1440, 960 bytes become two spans of 480. The caller holds lock_ and
// passes no more than one bufferful.
void EndpointWaveStream::fillCaptureBuffer(std::uint64_t bytes) {
    if (buffer_ == nullptr || bufferSize_ == 0 || format_ == nullptr || format_->channels == 0 ||
        format_->blockAlign == 0) {
        return;
    }
    std::uint64_t pos = linearPosition_ % bufferSize_;
    std::uint64_t remaining = bytes;
    // A format encodeSample cannot be used for still gets its bytes cleared, so the client does
    // not read stale memory as sound.
    if (!formatWritable_) {
        while (remaining > 0) {
            const std::uint64_t span = std::min<std::uint64_t>(remaining, bufferSize_ - pos);
            clearCaptureBytes(buffer_ + pos, static_cast<std::size_t>(span));
            pos = (pos + span) % bufferSize_;
            remaining -= span;
        }
        return;
    }
    if (!resamplerReady_) {
        resampler_.reset();
        resamplerReady_ = true;
    }
    StagingSource source;
    const std::uint32_t rate = format_->samplesPerSec;
    const std::uint16_t channels = format_->channels;
    const std::uint16_t blockAlign = format_->blockAlign;
    const std::uint16_t bits = format_->bitsPerSample;
    const std::uint32_t sampleBytes = bits / 8u;
    while (remaining > 0) {
        const std::uint64_t span = std::min<std::uint64_t>(remaining, bufferSize_ - pos);
        const std::uint64_t frames = span / blockAlign;
        std::uint8_t* frameStart = buffer_ + pos;
        for (std::uint64_t i = 0; i < frames; ++i, frameStart += blockAlign) {
            const StereoFrame frame = resampler_.nextResampledFrame(source, rate);
            // One channel gets the average of left and right (100 and 50 give 75). Two or more get
            // left and right first, and channels beyond the second repeat the average.
            const auto mono = static_cast<std::int16_t>((frame.left + frame.right) / 2);
            for (std::uint32_t c = 0; c < channels; ++c) {
                const std::int16_t value = channels == 1 ? mono
                                           : c == 0      ? frame.left
                                           : c == 1      ? frame.right
                                                         : mono;
                encodeSample(value, formatIsFloat_, bits, frameStart + c * sampleBytes);
            }
        }
        // Covers a span that is not a whole number of frames. Sizes and positions are built from
        // whole frames, so this is normally zero.
        const std::uint64_t tail = span % blockAlign;
        if (tail > 0) {
            clearCaptureBytes(buffer_ + pos + span - tail, static_cast<std::size_t>(tail));
        }
        pos = (pos + span) % bufferSize_;
        remaining -= span;
    }
    bridge().noteCaptureFill(
        static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu)), blockAlign);
}

// Called from timerTick with lock_ held, which also keeps the event list stable during the walk.
void EndpointWaveStream::signalNotification() {
    if (state_ == pd::KsState::Run) {
        // The exchange reads and clears the flag in one step. Zero means setWritePacket has not
        // succeeded since the previous notification, which is logged as a glitch.
        if (packetWritten_.exchange(0) == 0 && miniport_ != nullptr &&
            miniport_->adapter() != nullptr) {
            miniport_->adapter()->writeEtwEvent(kEngineEventGlitch, linearPosition_,
                                                lastWriteOffset_, 1, 0);
        }
    }
    for (EventNode* node = events_; node != nullptr; node = node->next) {
        node->event->set();
    }
}

// Capture notifies when the position crosses a packet boundary, render when a period of time has
// passed. The tick is finer than the period, so most of its work is deciding whether one is due.
void EndpointWaveStream::timerTick(void* context) {
    auto* self = static_cast<EndpointWaveStream*>(context);
    const std::int64_t counter = pd::performanceCounterNow();
    pd::SpinLockGuard guard(self->lock_);
    if (self->isCapture_) {
        if (self->state_ != pd::KsState::Run || self->notificationCount_ == 0 ||
            self->buffer_ == nullptr) {
            return;
        }
        self->updatePosition(counter);
        const std::uint64_t packetSize = self->bufferSize_ / self->notificationCount_;
        if (packetSize == 0) {
            return;
        }
        const std::uint64_t packets = self->linearPosition_ / packetSize;
        // If one tick crosses several boundaries, the counter jumps to the latest and the events
        // are set once.
        if (packets > self->packetCounter_) {
            self->packetCounter_ = packets;
            self->signalNotification();
        }
        return;
    }
    if (self->state_ != pd::KsState::Run || self->notificationIntervalMs_ == 0) {
        return;
    }
    const std::int64_t now = self->to100ns(counter);
    const auto sinceMark =
        static_cast<std::uint32_t>(now + self->periodLateness_ - self->periodMark_);
    if (sinceMark / 10000 >= self->notificationIntervalMs_) {
        // Keeps the overshoot so that periods do not drift. With a 10 ms interval and a tick at
        // 10.3 ms, 0.3 ms is stored and the next period is due 9.7 ms later.
        self->periodLateness_ += now -
                                 static_cast<std::int64_t>(self->notificationIntervalMs_) * 10000 -
                                 self->periodMark_;
        self->periodMark_ = now;
        // The position and packet count move before the events are set, so a woken client finds
        // the new values.
        self->updatePosition(counter);
        self->packetCounter_ += 1;
        self->signalNotification();
    }
}

pd::NtStatus EndpointWaveStream::getPosition(pd::KsAudioPosition* position) {
    pd::SpinLockGuard guard(lock_);
    if (state_ == pd::KsState::Run) {
        updatePosition(pd::performanceCounterNow());
    }
    // Both offsets are the same place within the ring, from 0 to bufferSize_ - 1, not the running
    // total.
    position->playOffset = bufferOffset_;
    position->writeOffset = bufferOffset_;
    return pd::kStatusSuccess;
}

// Returns the position as last computed; unlike getPosition it does not advance it to the present.
std::uint64_t EndpointWaveStream::linearPosition() const {
    pd::SpinLockGuard guard(lock_);
    return linearPosition_;
}

pd::NtStatus EndpointWaveStream::allocateBuffer(std::uint32_t size, pd::Mdl** mdl) {
    if (portStream_ == nullptr) {
        return pd::kStatusUnsuccessful;
    }
    // The first argument is the highest physical address allowed, which keeps the pages below 4
    // GB.
    pd::Mdl* pages = portStream_->allocatePagesForMdl(0xFFFFFFFFu, size);
    if (pages == nullptr) {
        return pd::kStatusUnsuccessful;
    }
    auto* mapped = static_cast<std::uint8_t*>(portStream_->mapAllocatedPages(pages));
    if (mapped == nullptr) {
        portStream_->freePagesFromMdl(pages);
        return pd::kStatusUnsuccessful;
    }
    // The lock covers just the publishing of the finished buffer; pages are allocated and mapped
    // before it, and a failed mapping gives its pages back.
    pd::SpinLockGuard guard(lock_);
    buffer_ = mapped;
    bufferMdl_ = pages;
    bufferSize_ = size;
    *mdl = pages;
    return pd::kStatusSuccess;
}

void EndpointWaveStream::freeBuffer(pd::Mdl* mdl) {
    std::uint8_t* mapped = nullptr;
    {
        // Detaches the buffer under the lock first, so a tick sees either a mapped buffer or none.
        // Unmapping and freeing then happen outside it.
        pd::SpinLockGuard guard(lock_);
        mapped = buffer_;
        buffer_ = nullptr;
        bufferSize_ = 0;
        notificationCount_ = 0;
        // A null argument falls back to the stored MDL. With no buffer either, nothing is freed.
        if (mdl == nullptr) {
            mdl = bufferMdl_;
        }
        bufferMdl_ = nullptr;
    }
    if (portStream_ != nullptr) {
        if (mapped != nullptr) {
            portStream_->unmapAllocatedPages(mapped, mdl);
        }
        if (mdl != nullptr) {
            portStream_->freePagesFromMdl(mdl);
        }
    }
}

pd::NtStatus EndpointWaveStream::allocateAudioBuffer(std::uint32_t requestedSize, pd::Mdl** mdl,
                                                     std::uint32_t* size,
                                                     std::uint32_t* offsetFromFirstPage,
                                                     std::uint32_t* cacheType) {
    const std::uint32_t blockAlign = format_ != nullptr ? format_->blockAlign : 0;
    // One buffer at a time: a second request fails until the first is freed.
    if (requestedSize == 0 || blockAlign == 0 || requestedSize < blockAlign || buffer_ != nullptr) {
        return pd::kStatusUnsuccessful;
    }
    // Rounds down to whole frames, so the ring never wraps inside one: 1000 bytes at blockAlign 6
    // become 996.
    const std::uint32_t bytes = requestedSize - requestedSize % blockAlign;
    if (pd::NtStatus status = allocateBuffer(bytes, mdl); !pd::ntSuccess(status)) {
        return status;
    }
    // Zero marks a buffer without packets, and the packet calls answer "not supported" on it.
    notificationCount_ = 0;
    *size = bytes;
    *offsetFromFirstPage = 0;
    *cacheType = 1;  // MmCached
    return pd::kStatusSuccess;
}

pd::NtStatus EndpointWaveStream::allocateBufferWithNotification(std::uint32_t notificationCount,
                                                                std::uint32_t requestedSize,
                                                                pd::Mdl** mdl, std::uint32_t* size,
                                                                std::uint32_t* offsetFromFirstPage,
                                                                std::uint32_t* cacheType) {
    const std::uint32_t blockAlign = format_ != nullptr ? format_->blockAlign : 0;
    if (requestedSize == 0 || blockAlign == 0 || requestedSize < blockAlign || buffer_ != nullptr) {
        return pd::kStatusUnsuccessful;
    }
    if (notificationCount == 0 || requestedSize % notificationCount != 0) {
        return pd::kStatusInvalidParameter;
    }
    std::uint32_t bytes = 0;
    if (isCapture_) {
        // Capture rounds each packet rather than the total, so packet boundaries fall on frames.
        // For 2000 bytes, 2 packets and blockAlign 6, a packet shrinks from 1000 to 996 and the
        // buffer to 1992; render would use 1998.
        std::uint32_t packet = requestedSize / notificationCount;
        packet -= packet % blockAlign;
        if (packet < blockAlign) {
            return pd::kStatusInvalidParameter;
        }
        bytes = packet * notificationCount;
    } else {
        bytes = requestedSize - requestedSize % blockAlign;
    }
    if (avgBytesPerSec_ == 0) {
        return pd::kStatusInvalidParameter;
    }
    if (pd::NtStatus status = allocateBuffer(bytes, mdl); !pd::ntSuccess(status)) {
        return status;
    }
    pd::SpinLockGuard guard(lock_);
    notificationCount_ = notificationCount;
    // The 64-bit product avoids overflow. 3840 bytes at 192,000 bytes per second last 20 ms, so
    // two packets give an interval of 10 ms.
    notificationIntervalMs_ = static_cast<std::uint32_t>(std::uint64_t{bytes} * 1000 /
                                                         avgBytesPerSec_ / notificationCount);
    // setState starts the timer only for a nonzero interval. Capture uses it merely as that
    // switch, so very short packets are raised to 1.
    if (isCapture_ && notificationIntervalMs_ == 0) {
        notificationIntervalMs_ = 1;
    }
    *size = bytes;
    *offsetFromFirstPage = 0;
    *cacheType = 1;
    return pd::kStatusSuccess;
}

void EndpointWaveStream::freeAudioBuffer(pd::Mdl* mdl, std::uint32_t) {
    freeBuffer(mdl);
}

void EndpointWaveStream::freeBufferWithNotification(pd::Mdl* mdl, std::uint32_t) {
    freeBuffer(mdl);
}

void EndpointWaveStream::getHWLatency(pd::KsRtAudioHwLatency* latency) {
    *latency = pd::KsRtAudioHwLatency{0, 0, 0};
}

pd::NtStatus EndpointWaveStream::getPositionRegister(void*) {
    return pd::kStatusNotImplemented;
}

pd::NtStatus EndpointWaveStream::getClockRegister(void*) {
    return pd::kStatusNotImplemented;
}

pd::NtStatus EndpointWaveStream::registerNotificationEvent(pd::KernelEvent* event) {
    // Allocated before the lock is taken. The result is tested after the duplicate search, so a
    // repeated event is reported as such even when memory has run out.
    auto* node = static_cast<EventNode*>(
        pd::allocatePool(pd::PoolType::NonPagedNx, sizeof(EventNode), kTagStream));
    pd::SpinLockGuard guard(lock_);
    for (EventNode* existing = events_; existing != nullptr; existing = existing->next) {
        if (existing->event == event) {
            if (node != nullptr) {
                pd::freePool(node, kTagStream);
            }
            return pd::kStatusUnsuccessful;
        }
    }
    if (node == nullptr) {
        return pd::kStatusInsufficientResources;
    }
    node->event = event;
    node->next = nullptr;
    // Appends at the tail, so events are set in the order they were registered.
    EventNode** tail = &events_;
    while (*tail != nullptr) {
        tail = &(*tail)->next;
    }
    *tail = node;
    return pd::kStatusSuccess;
}

pd::NtStatus EndpointWaveStream::unregisterNotificationEvent(pd::KernelEvent* event) {
    EventNode* found = nullptr;
    {
        pd::SpinLockGuard guard(lock_);
        // Walks the links rather than the nodes, so removing the head needs no special case.
        for (EventNode** link = &events_; *link != nullptr; link = &(*link)->next) {
            if ((*link)->event == event) {
                found = *link;
                *link = found->next;
                break;
            }
        }
    }
    if (found == nullptr) {
        return pd::kStatusNotFound;
    }
    pd::freePool(found, kTagStream);
    return pd::kStatusSuccess;
}

// Reports the newest completed packet and the counter value at which it began. Older unread
// packets are skipped, and a packet is handed out once.
pd::NtStatus EndpointWaveStream::getReadPacket(std::uint32_t* packetNumber, std::uint32_t* flags,
                                               std::uint64_t* performanceCounterValue,
                                               bool* moreData) {
    if (notificationCount_ == 0) {
        return pd::kStatusNotSupported;
    }
    *flags = 0;
    if (state_ < pd::KsState::Pause) {
        return pd::kStatusInvalidDeviceState;
    }
    if (isCapture_ && state_ == pd::KsState::Run) {
        // Done before lock_ is taken, unlike the bridge calls made during a fill.
        bridge().pumpSection(0);
    }
    pd::SpinLockGuard guard(lock_);
    // The count is tested again because freeBuffer may have cleared it before the lock was
    // obtained.
    if (notificationCount_ == 0 || format_ == nullptr) {
        return pd::kStatusDeviceNotReady;
    }
    const std::uint64_t packetSize = bufferSize_ / notificationCount_;
    // The position is used as last advanced; this call does not move it.
    const std::uint64_t completed = packetSize > 0 ? linearPosition_ / packetSize : 0;
    if (packetSize > 0 && completed > 0 &&
        (state_ == pd::KsState::Pause || state_ == pd::KsState::Run) &&
        completed != lastReadPacket_) {
        *packetNumber = static_cast<std::uint32_t>(completed - 1);
        const std::uint64_t rate = format_->samplesPerSec;
        const std::uint64_t blockAlign = format_->blockAlign;
        const std::uint64_t sinceStart = linearPosition_ - (completed - 1) * packetSize;
        // Time from the packet's start to the last update. At 48,000 Hz with 480-frame packets and
        // a position of 1000 frames, two are complete; packet 1 began at frame 480, so 520 frames
        // give 108,333 units, about 10.8 ms. captureRemainder_ adds the fraction of a frame not
        // yet counted.
        const std::uint64_t back =
            rate > 0 && blockAlign > 0
                ? (sinceStart / blockAlign * k100nsPerSecond + captureRemainder_) / rate
                : 0;
        const std::int64_t start = lastUpdateTime_ - static_cast<std::int64_t>(back) > 0
                                       ? lastUpdateTime_ - static_cast<std::int64_t>(back)
                                       : 0;
        const std::int64_t frequency = qpcFrequency_ > 0 ? qpcFrequency_ : k100nsPerSecond;
        *performanceCounterValue =
            static_cast<std::uint64_t>(frequency * (start / k100nsPerSecond) +
                                       frequency * (start % k100nsPerSecond) / k100nsPerSecond);
        *moreData = false;
        // Holds the number of completed packets, one more than the packet number returned, so zero
        // can mean that none has been read.
        lastReadPacket_ = completed;
        return pd::kStatusSuccess;
    }
    return pd::kStatusDeviceNotReady;
}

pd::NtStatus EndpointWaveStream::setWritePacket(std::uint32_t packetNumber, std::uint32_t flags,
                                                std::uint32_t) {
    if (notificationCount_ == 0) {
        return pd::kStatusNotSupported;
    }
    std::uint64_t expected = 0;
    {
        pd::SpinLockGuard guard(lock_);
        // While running, packet packetCounter_ is the one being played, so the client must supply
        // the next. Before Run it supplies the current one, which is 0 after a Stop.
        expected = packetCounter_ + (state_ == pd::KsState::Run ? 1 : 0);
    }
    if (packetNumber < expected) {
        return pd::kStatusDataLateError;
    }
    if (packetNumber > expected) {
        return pd::kStatusDataOverrun;
    }
    if ((flags & pd::kKsStreamHeaderOptionsEndOfStream) != 0) {
        return pd::kStatusInvalidParameter;
    }
    // Packets take turns in the ring: with 2 packets in 1920 bytes, packet 3 lands at (3 % 2) *
    // 960 = 960.
    const std::uint32_t offset =
        (packetNumber % notificationCount_) * (bufferSize_ / notificationCount_);
    const std::uint32_t previous = lastWrittenPacket_;
    lastWrittenPacket_ = packetNumber;
    pd::SpinLockGuard guard(lock_);
    if (offset > bufferSize_) {
        lastWrittenPacket_ = previous;
        return pd::kStatusInvalidDeviceRequest;
    }
    IAudioAdapter* adapter = miniport_ != nullptr ? miniport_->adapter() : nullptr;
    if (adapter != nullptr) {
        adapter->writeEtwEvent(kEngineEventWritePosition, linearPosition_, lastWriteOffset_, offset,
                               0);
        // Two writes in a row at the same offset are logged as a glitch.
        if (notificationIntervalMs_ > 0 && offset == lastWriteOffset_) {
            adapter->writeEtwEvent(kEngineEventGlitch, linearPosition_, lastWriteOffset_, 3,
                                   offset);
        }
    }
    lastWriteOffset_ = offset;
    // Tells the next signalNotification that data arrived in time.
    packetWritten_.exchange(1);
    return pd::kStatusSuccess;
}

pd::NtStatus EndpointWaveStream::getOutputStreamPresentationPosition(
    pd::KsAudioPresentationPosition* position) {
    if (notificationCount_ == 0) {
        return pd::kStatusNotSupported;
    }
    pd::SpinLockGuard guard(lock_);
    // One counter value serves both the position and the reported time, so the two describe the
    // same instant.
    const std::int64_t counter = pd::performanceCounterNow();
    if (state_ == pd::KsState::Run) {
        updatePosition(counter);
    }
    // Converts bytes to frames through the rates: 48,000 * 19,200 / 192,000 = 4800. A zero byte
    // rate reports 0 instead of dividing by it.
    position->positionInBlocks = avgBytesPerSec_ > 0 ? std::uint64_t{format_->samplesPerSec} *
                                                           presentedBytes_ / avgBytesPerSec_
                                                     : 0;
    position->qpcPosition = static_cast<std::uint64_t>(counter);
    return pd::kStatusSuccess;
}

pd::NtStatus EndpointWaveStream::getPacketCount(std::uint32_t* count) {
    if (notificationCount_ == 0) {
        return pd::kStatusNotSupported;
    }
    pd::SpinLockGuard guard(lock_);
    if (state_ == pd::KsState::Run) {
        updatePosition(pd::performanceCounterNow());
    }
    // Capture derives the count from the fresh position, so it can be ahead of the last tick.
    // Render counts the periods timerTick has signalled.
    if (isCapture_) {
        const std::uint64_t packetSize = bufferSize_ / notificationCount_;
        *count = static_cast<std::uint32_t>(
            bufferSize_ == 0 || packetSize == 0 ? packetCounter_ : linearPosition_ / packetSize);
    } else {
        *count = static_cast<std::uint32_t>(packetCounter_);
    }
    return pd::kStatusSuccess;
}

}  // namespace audiodriver
