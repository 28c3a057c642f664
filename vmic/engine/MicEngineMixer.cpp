// The mixer thread of MicEngine: one 480-frame block on a fixed 10 ms grid.

#include <array>
#include <cstring>

#include <pthread.h>

#include "platform/thread/ThreadPriority.h"
#include "vmic/engine/MicEngine.h"
#include "vmic/mix/MixMath.h"

namespace vmic {

namespace {

constexpr std::uint64_t kTick100ns = 100000;  // 10 ms
constexpr int kFrames = 480;
// 480 frames x 2 channels x 2 bytes per sample. The type is signed because the lag passed to the
// rings is computed from it as a signed value.
constexpr std::int64_t kBlockBytes = 1920;

struct StereoFrame {
    std::int16_t left = 0;
    std::int16_t right = 0;
};

using Block = std::array<std::int16_t, 2 * kFrames>;

StereoFrame lastFrame(const Block& block) {
    return {block[2 * kFrames - 2], block[2 * kFrames - 1]};
}

}  // namespace

void MicEngine::mixerMain() {
    pthread_setname_np(pthread_self(), "mix-10ms");
    // No timer-resolution request here: the clock's sleep is precise to well
    // under a millisecond. The scheduler class is this platform's audio
    // level, where the system allows it (a refusal leaves normal priority):
    // a mixer held up past the driver's few blocks of reserve is a gap at
    // every client of the microphone.
    platform::thread::setCurrentThreadPriority(platform::thread::ThreadPriority::AudioCritical,
                                               "mix-10ms");

    // Fixed buffers for the whole run; nothing is allocated per tick.
    Block mainBlock{};
    Block materialBlock{};
    Block systemBlock{};
    Block scratchBlock{};
    Block outputBlock{};

    // The grid counts from this instant, and slot 0 counts as done, so the first block is due one
    // full tick after the thread starts.
    const std::uint64_t t0 = clock_->now100ns();
    std::uint64_t ticksDone = 0;
    bool previousMainWasQueue = pcmPlaying_.load();
    StereoFrame held;
    StereoFrame fadeFrom;
    int fadeLength = 64;
    int fadeRemaining = 0;
    // Stays false until a queue tick has been seen, so a run that begins on the queue only records
    // the current flush count and does not fade for flushes made before it started.
    bool queueSeenLastTick = false;
    std::uint32_t flushCountSeen = 0;
    bool gapPending = false;
    bool flushFadePending = false;
    StereoFrame lastWritten;
    ticksDoneObserved_.store(0);

    // Stores the slot number instead of adding one, so slots skipped by the catch-up count as
    // done. Paths that drop a block must call it too, or the same slot would be tried again.
    auto finishTick = [&](std::uint64_t g) {
        ticksDone = g;
        ticksDoneObserved_.store(g);
    };

    while (!mixerStop_.load()) {
        // 1. Grid.
        const std::uint64_t now = clock_->now100ns();
        const std::uint64_t q = (now - t0) / kTick100ns;
        if (q <= ticksDone) {
            // Rounds the time left in the slot up to whole milliseconds, at least 1. With 95000
            // units gone, 5000 remain and (109999 - 95000) / 10000 gives 1 ms, so the wake-up
            // falls just past the boundary and not before it.
            const std::uint64_t sleepMs = (109999 - ((now - t0) % kTick100ns)) / 10000;
            clock_->sleepUntil(now + sleepMs * 10000);
            continue;
        }
        // 2. Catch-up: at most three ticks in a burst.
        const std::uint64_t g = q - ticksDone <= 3 ? ticksDone + 1 : q - 2;
        const auto lag = static_cast<std::int64_t>(q - g + 1) * kBlockBytes;

        // 3. Main source. A queue tick holds the API lock for the whole tick.
        std::unique_lock api(apiMutex_, std::defer_lock);
        bool queueTick = false;
        if (pcmPlaying_.load()) {
            api.lock();
            // The flag is read again because it may have changed while this thread waited for the
            // lock. If it was cleared, the tick goes on as a microphone tick that already holds
            // the lock, which the write phase allows for.
            if (pcmPlaying_.load()) {
                queueTick = true;
                if (!micSection_.resetIfRequested()) {
                    api.unlock();
                    finishTick(g);
                    continue;
                }
            }
        }

        // 4.
        const bool mainActive = queueTick || capture_.running();
        const bool materialActive = media_.running();
        const bool systemActive = systemAudioPlaying_.load();
        const int mode = workingMode_.load();
        const bool buffered = mode == 0;

        // 5. Pulls.
        auto* mainBytes = reinterpret_cast<std::uint8_t*>(mainBlock.data());
        if (queueTick) {
            pcmRing_.pull(mainBytes, kBlockBytes, g, lag, PullKind::Queue, false);
        } else {
            // Pulled even when capture is not running; the block is then cleared before the fade
            // and the mix.
            micRing_.pull(mainBytes, kBlockBytes, g, lag, PullKind::Stream, buffered);
        }
        if (materialActive) {
            materialRing_.pull(reinterpret_cast<std::uint8_t*>(materialBlock.data()), kBlockBytes,
                               g, lag, PullKind::Media, false);
        } else {
            materialBlock.fill(0);
        }
        if (systemActive) {
            systemAudioRing_.pull(reinterpret_cast<std::uint8_t*>(systemBlock.data()), kBlockBytes,
                                  g, lag, PullKind::Stream, buffered);
        }

        // 6. Gains.
        if (const int volume = materialVolume_.load(); volume != 100) {
            scaleBlock(materialBlock.data(), materialBlock.data(), kFrames, volume);
        }
        if (queueTick) {
            if (const int volume = pcmVolume_.load(); volume != 100) {
                scaleBlock(mainBlock.data(), mainBlock.data(), kFrames, volume);
            }
        } else if (mainActive) {
            voice_.configure(micVolume_.load(), noiseLevel_.load(), mode != 0);
            voice_.process(mainBlock.data(), kFrames);
        }

        // 7. Main-source fade selection.
        const std::uint32_t flushCount = flushCounter_.load();
        // A change of main source fades over the whole block, starting from the last main frame.
        // Recording the flush count here keeps a flush made before the switch from starting a
        // second fade on the next tick.
        if (queueTick != previousMainWasQueue) {
            fadeFrom = held;
            fadeLength = fadeRemaining = kFrames;
            queueSeenLastTick = queueTick;
            if (queueTick) {
                flushCountSeen = flushCount;
            }
        } else if (queueTick && queueSeenLastTick && flushCount != flushCountSeen) {
            // This field is guarded by apiMutex_, which a queue tick has held since it chose its
            // source.
            if (flushResetPending_) {
                // The section was reset: its reader starts afresh, no fade.
                held = fadeFrom = StereoFrame{};
                fadeLength = 64;
                fadeRemaining = 0;
                flushFadePending = true;
            } else {
                fadeFrom = held;
                fadeLength = fadeRemaining = 64;
            }
            queueSeenLastTick = true;
            flushCountSeen = flushCount;
        } else {
            queueSeenLastTick = queueTick;
            if (queueTick) {
                flushCountSeen = flushCount;
            }
        }

        // 8-9.
        const bool mainTakesPart = mainActive || fadeRemaining > 0;
        if (!mainActive) {
            mainBlock.fill(0);
        }
        for (int i = 0; i < kFrames && fadeRemaining > 0; ++i, --fadeRemaining) {
            mainBlock[2 * i] =
                rampSample(mainBlock[2 * i], fadeFrom.left, fadeRemaining, fadeLength);
            mainBlock[2 * i + 1] =
                rampSample(mainBlock[2 * i + 1], fadeFrom.right, fadeRemaining, fadeLength);
        }
        // 10.
        held = lastFrame(mainBlock);
        previousMainWasQueue = queueTick;

        // 11. Mix.
        mixBlock(mainBlock.data(), mainBlock.data(), mainTakesPart, materialBlock.data(),
                 materialActive, systemBlock.data(), systemActive, kFrames);

        // 12. Write phase.
        if (!api.owns_lock()) {
            api.lock();
        }
        // The queue can become the main source while a microphone tick computes without the lock.
        // Such a block is dropped, and the next one written is smoothed over the gap.
        if (!queueTick && pcmPlaying_.load()) {
            // Computed for the wrong main source.
            gapPending = true;
            api.unlock();
            finishTick(g);
            continue;
        }
        if (buffered) {
            const std::uint64_t current = (clock_->now100ns() - t0) / kTick100ns;
            // For g = 7, a block finished in slot 9 is still written and one finished in slot 10
            // is dropped. The first block of a full catch-up burst starts two slots behind, so
            // crossing a single boundary is enough to drop it.
            if (current >= g + 3) {
                // More than two ticks late.
                gapPending = true;
                api.unlock();
                finishTick(g);
                continue;
            }
        }
        // lastWritten changes only when a block gets through, so after several drops in a row the
        // fade still starts from the last frame that was written.
        if (gapPending && !flushFadePending) {
            fadeInFrom(mainBlock.data(), kFrames, lastWritten.left, lastWritten.right);
        }
        const std::int16_t* output = mainBlock.data();
        // The microphone section gets the block unfaded after its reset, but the monitor and
        // speaker section were playing on, so they get a faded copy.
        if (flushFadePending && (monitor_.running() || speakerSection_.isOpen())) {
            outputBlock = mainBlock;
            fadeInFrom(outputBlock.data(), kFrames, lastWritten.left, lastWritten.right);
            output = outputBlock.data();
        }
        gapPending = flushFadePending = false;
        lastWritten = lastFrame(mainBlock);
        // The monitor is fed only while the microphone section is open.
        if (micSection_.isOpen()) {
            micSection_.write(mainBlock.data(), kFrames);
            if (monitor_.running()) {
                monitor_.feed(output, kFrames);
            }
        }
        if (speakerSection_.isOpen()) {
            if (const int volume = speakerSectionVolume_.load(); volume != 100) {
                scaleBlock(scratchBlock.data(), output, kFrames, volume);
                speakerSection_.write(scratchBlock.data(), kFrames);
            } else {
                speakerSection_.write(output, kFrames);
            }
        }
        blocksWritten_.fetch_add(1);
        api.unlock();
        finishTick(g);
    }
}

}  // namespace vmic
