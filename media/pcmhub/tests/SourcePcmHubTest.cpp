#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "media/pcmhub/SourcePcmHub.h"

namespace media {
namespace {

constexpr auto kMic = SourcePcmConsumer::VirtualMicrophone;
constexpr auto kRtmp = SourcePcmConsumer::RtmpAudio;
constexpr std::int64_t kNone = kSourcePcmNoTimestamp;

// A fresh hub per case; the process-wide one is shared by the whole binary.
std::unique_ptr<SourcePcmHub> makeHub() {
    return std::make_unique<SourcePcmHub>();
}

std::vector<std::int16_t> ramp(std::uint32_t frames, int channels, std::int16_t base) {
    std::vector<std::int16_t> samples(std::size_t{frames} * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(base + static_cast<std::int16_t>(i % 1000));
    }
    return samples;
}

// Writes one block of `frames` stereo 48 kHz frames whose samples all equal
// `marker`.
void writeMarker(SourcePcmHub& hub, std::uint64_t token, std::int16_t marker,
                 std::uint32_t frames = 960, std::int64_t timeUs = kNone) {
    std::vector<std::int16_t> samples(std::size_t{frames} * 2, marker);
    hub.write(token, samples.data(), frames, 48000, 2, timeUs);
}

struct ReadResult {
    bool ok = false;
    SourcePcmBlockHeader header;
    std::int16_t first = 0;
};

ReadResult readOne(SourcePcmHub& hub, SourcePcmConsumer slot,
                   std::uint64_t capacity = kSourcePcmBlockSamples) {
    static std::vector<std::int16_t> buffer(kSourcePcmBlockSamples);
    ReadResult result;
    result.ok = hub.read(slot, buffer.data(), capacity, &result.header);
    result.first = buffer[0];
    return result;
}

TEST(SourcePcmHubTest, SessionTokensStartAtOneAndIncrease) {
    auto hub = makeHub();
    EXPECT_EQ(hub->currentSession(), 0u);
    EXPECT_EQ(hub->beginSession(), 1u);
    EXPECT_EQ(hub->beginSession(), 2u);
    EXPECT_EQ(hub->currentSession(), 2u);
    hub->endSession(1);  // older token: the current session stays
    EXPECT_EQ(hub->currentSession(), 2u);
    hub->endSession(0);
    EXPECT_EQ(hub->currentSession(), 2u);
    hub->endSession(2);
    EXPECT_EQ(hub->currentSession(), 0u);
}

// The hub's edge cases, each a small script against a fresh hub.
struct EdgeCase {
    const char* name;
    std::function<void(SourcePcmHub&)> run;
};

const EdgeCase kEdgeCases[] = {
    {"5000 frames become 2048, 2048 and 904 with derived times",
     [](SourcePcmHub& hub) {
         hub.setConsumerEnabled(kMic, true);
         const auto token = hub.beginSession();
         const auto data = ramp(5000, 2, 0);
         const std::int64_t t = 1'000'000;
         hub.write(token, data.data(), 5000, 48000, 2, t);
         const std::uint32_t frames[] = {2048, 2048, 904};
         const std::int64_t times[] = {t, t + 42666, t + 85333};
         for (int i = 0; i < 3; ++i) {
             const auto r = readOne(hub, kMic);
             ASSERT_TRUE(r.ok) << i;
             EXPECT_EQ(r.header.frames, frames[i]);
             EXPECT_EQ(r.header.timestampUs, times[i]);
             EXPECT_EQ(r.header.sessionToken, token);
         }
         EXPECT_FALSE(readOne(hub, kMic).ok);
     }},
    {"5000 frames without a time carry no time in every block",
     [](SourcePcmHub& hub) {
         hub.setConsumerEnabled(kMic, true);
         const auto token = hub.beginSession();
         const auto data = ramp(5000, 2, 0);
         hub.write(token, data.data(), 5000, 48000, 2, kNone);
         for (int i = 0; i < 3; ++i) {
             const auto r = readOne(hub, kMic);
             ASSERT_TRUE(r.ok);
             EXPECT_EQ(r.header.timestampUs, kNone);
         }
     }},
    {"samples arrive intact and interleaved",
     [](SourcePcmHub& hub) {
         hub.setConsumerEnabled(kRtmp, true);
         const auto token = hub.beginSession();
         const auto data = ramp(300, 6, 7);
         hub.write(token, data.data(), 300, 44100, 6, 5);
         std::vector<std::int16_t> out(kSourcePcmBlockSamples);
         SourcePcmBlockHeader header;
         ASSERT_TRUE(hub.read(kRtmp, out.data(), out.size(), &header));
         EXPECT_EQ(header.channels, 6);
         EXPECT_EQ(header.sampleRate, 44100);
         EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
     }},
    {"full slot 1 drops and counts while slot 0 still stores",
     [](SourcePcmHub& hub) {
         hub.setConsumerEnabled(kRtmp, true);
         const auto token = hub.beginSession();
         for (int i = 0; i < 16; ++i) {
             writeMarker(hub, token, static_cast<std::int16_t>(i));
         }
         hub.setConsumerEnabled(kMic, true);
         writeMarker(hub, token, 99);
         EXPECT_EQ(hub.queuedBlocks(kRtmp), 16u);
         EXPECT_EQ(hub.droppedBlocks(kRtmp), 1u);
         EXPECT_EQ(hub.queuedBlocks(kMic), 1u);
         EXPECT_EQ(hub.droppedBlocks(kMic), 0u);
         EXPECT_EQ(readOne(hub, kMic).first, 99);
     }},
    {"reader 10 behind skips 6 and gets the oldest of the newest four",
     [](SourcePcmHub& hub) {
         hub.setConsumerEnabled(kMic, true);
         const auto token = hub.beginSession();
         for (int i = 0; i < 10; ++i) {
             writeMarker(hub, token, static_cast<std::int16_t>(i));
         }
         EXPECT_EQ(readOne(hub, kMic).first, 6);
         EXPECT_EQ(hub.droppedBlocks(kMic), 6u);
         EXPECT_EQ(readOne(hub, kMic).first, 7);
         EXPECT_EQ(readOne(hub, kMic).first, 8);
         EXPECT_EQ(readOne(hub, kMic).first, 9);
         EXPECT_FALSE(readOne(hub, kMic).ok);
         EXPECT_EQ(hub.droppedBlocks(kMic), 6u);
     }},
    {"stale token writes are ignored, queued stale blocks skipped and counted",
     [](SourcePcmHub& hub) {
         hub.setConsumerEnabled(kMic, true);
         std::uint64_t old = 0;
         for (int i = 0; i < 6; ++i) {
             old = hub.beginSession();
         }
         writeMarker(hub, old, 1);
         writeMarker(hub, old, 2);
         const auto current = hub.beginSession();
         EXPECT_EQ(current, 7u);
         writeMarker(hub, old, 3);  // ignored: not current
         EXPECT_EQ(hub.queuedBlocks(kMic), 2u);
         writeMarker(hub, current, 70);
         const auto r = readOne(hub, kMic);
         ASSERT_TRUE(r.ok);
         EXPECT_EQ(r.header.sessionToken, 7u);
         EXPECT_EQ(r.first, 70);
         EXPECT_EQ(hub.droppedBlocks(kMic), 2u);
     }},
    {"after endSession the reader discards everything queued",
     [](SourcePcmHub& hub) {
         hub.setConsumerEnabled(kMic, true);
         const auto token = hub.beginSession();
         writeMarker(hub, token, 1);
         writeMarker(hub, token, 2);
         hub.endSession(token);
         EXPECT_FALSE(readOne(hub, kMic).ok);
         EXPECT_EQ(hub.droppedBlocks(kMic), 2u);
         EXPECT_EQ(hub.queuedBlocks(kMic), 0u);
     }},
    {"capacity one short consumes and counts the block",
     [](SourcePcmHub& hub) {
         hub.setConsumerEnabled(kMic, true);
         const auto token = hub.beginSession();
         const auto data = ramp(2048, 8, 0);
         hub.write(token, data.data(), 2048, 48000, 8, kNone);
         hub.write(token, data.data(), 2048, 48000, 8, kNone);
         EXPECT_FALSE(readOne(hub, kMic, 16383).ok);
         EXPECT_EQ(hub.droppedBlocks(kMic), 1u);
         EXPECT_TRUE(readOne(hub, kMic, 16384).ok);
     }},
    {"enabling a slot with a backlog leaves it empty",
     [](SourcePcmHub& hub) {
         hub.setConsumerEnabled(kMic, true);
         const auto token = hub.beginSession();
         writeMarker(hub, token, 1);
         writeMarker(hub, token, 2);
         hub.setConsumerEnabled(kMic, true);
         EXPECT_EQ(hub.queuedBlocks(kMic), 0u);
         EXPECT_FALSE(readOne(hub, kMic).ok);
         EXPECT_EQ(hub.droppedBlocks(kMic), 0u);
     }},
    {"bad writes change nothing",
     [](SourcePcmHub& hub) {
         hub.setConsumerEnabled(kMic, true);
         const auto token = hub.beginSession();
         const auto data = ramp(960, 9, 0);
         hub.write(token, data.data(), 960, 48000, 9, kNone);
         hub.write(token, data.data(), 960, 48000, 0, kNone);
         hub.write(token, data.data(), 960, 0, 2, kNone);
         hub.write(token, nullptr, 960, 48000, 2, kNone);
         hub.write(token, data.data(), 0, 48000, 2, kNone);
         hub.write(0, data.data(), 960, 48000, 2, kNone);
         EXPECT_EQ(hub.writtenBlocks(kMic), 0u);
         EXPECT_EQ(hub.droppedBlocks(kMic), 0u);
     }},
    {"no enabled slot stores and counts nothing",
     [](SourcePcmHub& hub) {
         const auto token = hub.beginSession();
         writeMarker(hub, token, 1);
         EXPECT_EQ(hub.writtenBlocks(kMic), 0u);
         EXPECT_EQ(hub.writtenBlocks(kRtmp), 0u);
         EXPECT_FALSE(readOne(hub, kMic).ok);  // disabled slot
     }},
    {"invalid slot values are refused",
     [](SourcePcmHub& hub) {
         const auto bad = static_cast<SourcePcmConsumer>(2);
         hub.setConsumerEnabled(bad, true);
         EXPECT_FALSE(hub.isConsumerEnabled(bad));
         EXPECT_FALSE(readOne(hub, bad).ok);
         EXPECT_EQ(hub.droppedBlocks(bad), 0u);
         EXPECT_FALSE(hub.isConsumerEnabled(static_cast<SourcePcmConsumer>(255)));
     }},
    {"null destination or header reads nothing",
     [](SourcePcmHub& hub) {
         hub.setConsumerEnabled(kMic, true);
         const auto token = hub.beginSession();
         writeMarker(hub, token, 1);
         std::vector<std::int16_t> out(kSourcePcmBlockSamples);
         SourcePcmBlockHeader header;
         EXPECT_FALSE(hub.read(kMic, nullptr, out.size(), &header));
         EXPECT_FALSE(hub.read(kMic, out.data(), out.size(), nullptr));
         EXPECT_EQ(hub.queuedBlocks(kMic), 1u);
     }},
};

TEST(SourcePcmHubTest, EdgeCases) {
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        auto hub = makeHub();
        c.run(*hub);
    }
}

// What a direct reader was handed: each block's header and first sample.
struct DirectLog {
    std::vector<SourcePcmBlockHeader> headers;
    std::vector<std::int16_t> samples;  // every sample, in order
    static void take(void* context, const SourcePcmBlockHeader& header,
                     const std::int16_t* samples) {
        auto* log = static_cast<DirectLog*>(context);
        log->headers.push_back(header);
        log->samples.insert(
            log->samples.end(), samples,
            samples + std::size_t{header.frames} * static_cast<std::size_t>(header.channels));
    }
};

// A direct reader takes the blocks inside the write (nothing queued, no
// thread), cut and stamped like the ring's; the other slot's ring is filled
// as before; a stale session never reaches it; enabling the slot again or a
// null reader ends it.
TEST(SourcePcmHubTest, DirectReaderTakesBlocksInsideTheWrite) {
    auto hub = makeHub();
    DirectLog log;
    hub->setConsumerEnabled(kRtmp, true);
    hub->setDirectReader(kMic, &DirectLog::take, &log);
    EXPECT_TRUE(hub->isConsumerEnabled(kMic));
    const auto token = hub->beginSession();
    const auto data = ramp(5000, 2, 3);
    const std::int64_t t = 1'000'000;
    hub->write(token, data.data(), 5000, 48000, 2, t);
    ASSERT_EQ(log.headers.size(), 3u);
    const std::uint32_t frames[] = {2048, 2048, 904};
    const std::int64_t times[] = {t, t + 42666, t + 85333};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(log.headers[i].frames, frames[i]);
        EXPECT_EQ(log.headers[i].timestampUs, times[i]);
        EXPECT_EQ(log.headers[i].sessionToken, token);
        EXPECT_EQ(log.headers[i].sampleRate, 48000);
        EXPECT_EQ(log.headers[i].channels, 2);
    }
    EXPECT_EQ(log.samples, data);
    EXPECT_EQ(hub->writtenBlocks(kMic), 3u);
    EXPECT_EQ(hub->queuedBlocks(kMic), 0u);
    EXPECT_FALSE(readOne(*hub, kMic).ok);
    EXPECT_EQ(hub->queuedBlocks(kRtmp), 3u);

    // A replaced session is not handed over.
    const auto current = hub->beginSession();
    writeMarker(*hub, token, 1);
    EXPECT_EQ(log.headers.size(), 3u);
    writeMarker(*hub, current, 2);
    ASSERT_EQ(log.headers.size(), 4u);
    EXPECT_EQ(log.samples.back(), 2);

    // Enabled as a ring slot again: blocks queue, the reader is not called.
    hub->setConsumerEnabled(kMic, true);
    writeMarker(*hub, current, 3);
    EXPECT_EQ(log.headers.size(), 4u);
    EXPECT_EQ(hub->queuedBlocks(kMic), 1u);
    // Made direct again: the backlog goes; a null reader disables the slot.
    hub->setDirectReader(kMic, &DirectLog::take, &log);
    EXPECT_EQ(hub->queuedBlocks(kMic), 0u);
    hub->setDirectReader(kMic, nullptr, nullptr);
    EXPECT_FALSE(hub->isConsumerEnabled(kMic));
    writeMarker(*hub, current, 4);
    EXPECT_EQ(log.headers.size(), 4u);
    EXPECT_EQ(hub->droppedBlocks(kMic), 0u);
}

// Writers on several threads while the slot's direct reader is ended: the
// reader is never called twice at once, and never after the call that ended
// it has returned (what lets its owner free what it uses).
TEST(SourcePcmHubTest, DirectReaderEndsBeforeDisableReturns) {
    struct Guarded {
        std::atomic<int> inside{0};
        std::atomic<bool> ended{false};
        std::atomic<std::uint64_t> calls{0};
        std::atomic<std::uint64_t> overlaps{0};
        std::atomic<std::uint64_t> afterEnd{0};
        std::atomic<std::uint64_t> spins{0};
        static void take(void* context, const SourcePcmBlockHeader&, const std::int16_t*) {
            auto* g = static_cast<Guarded*>(context);
            if (g->inside.fetch_add(1) != 0) {
                g->overlaps.fetch_add(1);
            }
            if (g->ended.load()) {
                g->afterEnd.fetch_add(1);
            }
            g->calls.fetch_add(1);
            for (int spin = 0; spin < 2000; ++spin) {  // widen the window
                g->spins.fetch_add(1, std::memory_order_relaxed);
            }
            g->inside.fetch_sub(1);
        }
    };
    auto hub = makeHub();
    const auto token = hub->beginSession();
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        Guarded guarded;
        hub->setDirectReader(kMic, &Guarded::take, &guarded);
        std::atomic<bool> stop{false};
        std::vector<std::thread> writers;
        for (int w = 0; w < 3; ++w) {
            writers.emplace_back([&] {
                std::vector<std::int16_t> samples(960 * 2, 1);
                while (!stop.load()) {
                    hub->write(token, samples.data(), 960, 48000, 2, kNone);
                    // Producers write a block at a time, not back to back
                    // (a writer that never pauses would starve the lock).
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
            });
        }
        // Bounded: a few calls have happened, or the writers never got in.
        for (int spin = 0; spin < 1000000 && guarded.calls.load() < 20; ++spin) {
            std::this_thread::yield();
        }
        hub->setConsumerEnabled(kMic, false);
        guarded.ended = true;
        for (int spin = 0; spin < 1000; ++spin) {
            std::this_thread::yield();
        }
        stop = true;
        for (auto& t : writers) {
            t.join();
        }
        EXPECT_GE(guarded.calls.load(), 20u);
        EXPECT_EQ(guarded.overlaps.load(), 0u);
        EXPECT_EQ(guarded.afterEnd.load(), 0u);
    }
}

// A write that meets the lock held (here: a session change in progress on
// another thread) is lost whole and not counted.
TEST(SourcePcmHubTest, WriteMeetingHeldLockIsLostUncounted) {
    auto hub = makeHub();
    hub->setConsumerEnabled(kMic, true);
    const auto token = hub->beginSession();
    // Hold the lock the way a concurrent setConsumerEnabled does: a second
    // thread spins in setConsumerEnabled while a writer tries once.
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> attempts{0};
    std::thread toggler([&] {
        while (!stop.load()) {
            hub->setConsumerEnabled(kRtmp, false);
        }
    });
    std::vector<std::int16_t> samples(1920, 5);
    // Bounded: either some write is lost or we give up after many tries
    // (even on one processor a loss comes within some ten thousand).
    while (attempts.load() < 1000000 &&
           hub->writtenBlocks(kMic) + hub->droppedBlocks(kMic) == attempts.load()) {
        hub->write(token, samples.data(), 960, 48000, 2, kNone);
        attempts.fetch_add(1);
        SourcePcmBlockHeader header;
        std::vector<std::int16_t> out(kSourcePcmBlockSamples);
        while (hub->read(kMic, out.data(), out.size(), &header)) {
        }
    }
    stop = true;
    toggler.join();
    // Every attempt either stored a block, dropped one for a full ring, or was
    // lost to the lock without a trace in the counters; and one was lost (a
    // writer that waited for the lock, or counted the loss, never is).
    EXPECT_LT(hub->writtenBlocks(kMic) + hub->droppedBlocks(kMic), attempts.load());
}

// Several writers share the current session while a session-changer and two
// readers run. Checks: every delivered block is whole (no torn copy), each
// writer's blocks arrive in order, only the then-current session is
// delivered, and every stored block is either delivered or counted as dropped.
TEST(SourcePcmHubTest, MultiWriterStress) {
    auto hub = makeHub();
    hub->setConsumerEnabled(kMic, true);
    hub->setConsumerEnabled(kRtmp, true);
    std::atomic<std::uint64_t> token{hub->beginSession()};
    constexpr int kWriters = 4;
    constexpr int kBlocksPerWriter = 3000;
    std::atomic<int> writersDone{0};

    auto writer = [&](int id) {
        std::vector<std::int16_t> samples(256 * 2);
        for (int seq = 0; seq < kBlocksPerWriter; ++seq) {
            // Sample 0: writer id, 1: sequence (mod 2^15), the rest a checksum
            // pattern derived from both.
            const auto s = static_cast<std::int16_t>(seq & 0x7fff);
            samples[0] = static_cast<std::int16_t>(id);
            samples[1] = s;
            for (std::size_t i = 2; i < samples.size(); ++i) {
                samples[i] =
                    static_cast<std::int16_t>((id * 31 + seq * 7 + static_cast<int>(i)) & 0x7fff);
            }
            hub->write(token.load(), samples.data(), 256, 48000, 2, seq);
            if ((seq & 63) == 0) {
                std::this_thread::yield();
            }
        }
        writersDone.fetch_add(1);
    };
    auto sessionChanger = [&] {
        int changes = 0;
        while (writersDone.load() < kWriters && changes < 50) {
            token.store(hub->beginSession());
            ++changes;
            std::this_thread::yield();
        }
    };
    struct ReaderStats {
        std::uint64_t delivered = 0;
        std::uint64_t torn = 0;
        std::uint64_t outOfOrder = 0;
        std::uint64_t olderSession = 0;  // delivered after a newer session's block
    };
    auto reader = [&](SourcePcmConsumer slot, ReaderStats& stats) {
        std::vector<std::int16_t> out(kSourcePcmBlockSamples);
        std::vector<int> lastSeq(kWriters, -1);
        std::vector<std::uint64_t> lastToken(kWriters, 0);
        SourcePcmBlockHeader header;
        std::uint64_t newestToken = 0;
        for (;;) {
            const bool finished = writersDone.load() == kWriters;
            if (!hub->read(slot, out.data(), out.size(), &header)) {
                if (finished) {
                    break;
                }
                std::this_thread::yield();
                continue;
            }
            ++stats.delivered;
            // Sessions only move forward: once a block of a newer session was
            // delivered, an older session's block is stale and never comes.
            if (header.sessionToken < newestToken) {
                ++stats.olderSession;
            }
            newestToken = std::max(newestToken, header.sessionToken);
            const int id = out[0];
            const int seq = out[1];
            bool whole =
                id >= 0 && id < kWriters && header.frames == 256 && header.timestampUs == seq;
            for (std::size_t i = 2; whole && i < 512; ++i) {
                whole = out[i] == static_cast<std::int16_t>(
                                      (id * 31 + seq * 7 + static_cast<int>(i)) & 0x7fff);
            }
            if (!whole) {
                ++stats.torn;
                continue;
            }
            if (header.sessionToken == lastToken[id] && seq <= lastSeq[id]) {
                ++stats.outOfOrder;
            }
            lastToken[id] = header.sessionToken;
            lastSeq[id] = seq;
        }
    };

    ReaderStats micStats;
    ReaderStats rtmpStats;
    std::vector<std::thread> threads;
    threads.emplace_back(reader, kMic, std::ref(micStats));
    threads.emplace_back(reader, kRtmp, std::ref(rtmpStats));
    for (int i = 0; i < kWriters; ++i) {
        threads.emplace_back(writer, i);
    }
    threads.emplace_back(sessionChanger);
    for (auto& t : threads) {
        t.join();
    }

    for (auto [slot, stats] : {std::pair{kMic, micStats}, std::pair{kRtmp, rtmpStats}}) {
        EXPECT_GT(stats.delivered, 0u);
        EXPECT_EQ(stats.torn, 0u);
        EXPECT_EQ(stats.outOfOrder, 0u);
        EXPECT_EQ(stats.olderSession, 0u);
        // The readers drained the slot: every stored block was delivered or
        // counted by the reader as dropped (stale session or skipped).
        EXPECT_EQ(hub->queuedBlocks(slot), 0u);
        EXPECT_EQ(stats.delivered + hub->droppedBlocks(slot) - hub->fullRingDrops(slot),
                  hub->writtenBlocks(slot));
    }
}

}  // namespace
}  // namespace media
