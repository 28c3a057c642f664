#pragma once

#include <cstdint>
#include <memory>

#include "platform/shm/SharedSection.h"
#include "platform/sync/NamedEvent.h"
#include "vmic/AudioSectionFormat.h"
#include "vmic/MorvaneMicApi.h"
#include "vmic/engine/HResult.h"

// The writer of one shared audio section (the microphone section, which the
// virtual audio driver reads, or the speaker section, which nobody reads).
// It creates or opens the named section, initialises the header, appends
// mixed blocks to the ring with a 64-frame ramp after every cut, performs
// resets when the reader is not inside, and reads back the driver's
// statistics (microphone only). The header protocol is described in
// vmic/AudioSectionFormat.h.
//
// Lifecycle: open() creates the section (mode 0600) or opens the existing one
// and initialises its header anew; close() marks it inactive and releases it;
// the section disappears when the last process (writer, reader or a held
// header view) releases it.
//
// Threads: not thread-safe by itself. The engine calls open, close, the reset
// requests and setDirect under its API lock, and the mixer calls write and
// resetIfRequested under the same lock. readStatistics runs on any thread on
// a header view obtained under the lock.
namespace vmic {

class SharedAudioWriter {
public:
    enum class Kind { Microphone, Speaker };

    // A read-write mapping of the header that stays valid while held, even
    // after close().
    using HeaderView = std::shared_ptr<platform::SharedSection>;

    explicit SharedAudioWriter(Kind kind) : kind_(kind) {}
    ~SharedAudioWriter() { close(); }
    SharedAudioWriter(const SharedAudioWriter&) = delete;
    SharedAudioWriter& operator=(const SharedAudioWriter&) = delete;
    SharedAudioWriter(SharedAudioWriter&&) = delete;
    SharedAudioWriter& operator=(SharedAudioWriter&&) = delete;

    // True when open (at once when already open). On failure lastResult()
    // holds the HRESULT.
    bool open(bool direct, int milliseconds);
    void close();
    bool isOpen() const { return section_ != nullptr; }

    void requestReset();
    // Performs a pending reset; false when the reader holds its lock.
    bool resetIfRequested();
    void setDirect(bool direct);
    // Appends up to `count` frames; returns the frames written.
    int write(const std::int16_t* frames, int count);

    HResult lastResult() const { return lastResult_; }
    std::uint32_t ringSize() const { return ringSize_; }
    std::uint32_t totalSize() const { return totalSize_; }
    HeaderView headerView() const { return headerView_; }
    SharedAudioHeader* header() const { return header_; }

    // Fills the statistics part of `state` from a header view (see the
    // queue-state export). `now` is sectionPerformanceCounter() by default.
    static void readStatistics(SharedAudioHeader* header, std::uint32_t ringSize,
                               MicPcmQueueState& state, std::uint64_t now);

    // How long open() waits for a reader inside the ring (1000 ms).
    static constexpr int kReaderWaitMs = 1000;

private:
    bool reset();
    void resetRamp();

    const Kind kind_;
    std::unique_ptr<platform::SharedSection> section_;
    std::unique_ptr<platform::NamedEvent> event_;
    HeaderView headerView_;
    SharedAudioHeader* header_ = nullptr;
    std::uint8_t* ring_ = nullptr;
    std::uint32_t ringSize_ = 0;
    std::uint32_t totalSize_ = 0;
    HResult lastResult_ = 0;
    std::int16_t lastLeft_ = 0;
    std::int16_t lastRight_ = 0;
    std::int16_t rampFromLeft_ = 0;
    std::int16_t rampFromRight_ = 0;
    int rampLength_ = 64;
    int rampRemaining_ = 0;
    bool cutPending_ = false;
};

}  // namespace vmic
