/*
 * Exercises the kernel-style primitives against real threads, pool memory, shared sections and
 * named events. Tests that expect a rule to be broken install a ViolationRecorder, which sends
 * pool and IRQL reports to one global string that they then search. Timer mode, virtual clock and
 * handlers are set through static or global calls, so they are put back before the test ends. Pool
 * tests use tags of their own to keep usage counts apart, and the named objects carry the process
 * id so that parallel runs do not meet.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/portdriver/HighResTimer.h"
#include "platform/portdriver/Irql.h"
#include "platform/portdriver/KernelEvent.h"
#include "platform/portdriver/KernelMutex.h"
#include "platform/portdriver/KernelNamedEvent.h"
#include "platform/portdriver/KernelSection.h"
#include "platform/portdriver/PerformanceCounter.h"
#include "platform/portdriver/PoolAllocator.h"
#include "platform/portdriver/SpinLock.h"
#include "platform/portdriver/UnknownObject.h"
#include "platform/shm/SharedSection.h"
#include "platform/sync/NamedEvent.h"

namespace {

using namespace platform::portdriver;

// Holds the latest message only, as each report overwrites the one before. It is global because
// the handler is a plain function that receives nothing but the text.
std::string lastViolation;
void recordViolation(const char* message) {
    lastViolation = message;
}

// Installs the handlers for the length of a scope, so they are removed even when a fatal assertion
// leaves the test early.
class ViolationRecorder {
public:
    ViolationRecorder() {
        // A message left by an earlier test could otherwise satisfy an expectation in this one.
        lastViolation.clear();
        setPoolViolationHandler(recordViolation);
        setIrqlViolationHandler(recordViolation);
    }
    ~ViolationRecorder() {
        setPoolViolationHandler(nullptr);
        setIrqlViolationHandler(nullptr);
    }
};

TEST(PortDriverPool, BlocksAreZeroedCountedAndFreedOnlyWithTheirTag) {
    ViolationRecorder recorder;
    constexpr std::uint32_t kTag = poolTag("TsA1");
    auto* block = static_cast<unsigned char*>(allocatePool(PoolType::NonPagedNx, 100, kTag));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(block[i], 0);
    }
    EXPECT_EQ(poolUsage(kTag).blocks, 1u);
    // Usage counts the 100 bytes asked for, without any rounding or bookkeeping overhead.
    EXPECT_EQ(poolUsage(kTag).bytes, 100u);

    // A free with the wrong tag has to be refused and reported, leaving the block allocated; the
    // correct free further down depends on that.
    freePool(block, poolTag("Othr"));
    EXPECT_NE(lastViolation.find("freed with tag 'Othr'"), std::string::npos) << lastViolation;
    EXPECT_EQ(poolUsage(kTag).blocks, 1u);  // the wrong free changed nothing

    freePool(block, kTag);
    EXPECT_EQ(poolUsage(kTag).blocks, 0u);
    EXPECT_EQ(poolTagText(kTag), "TsA1");
}

TEST(PortDriverPool, InjectedFailureHitsOnlyItsTag) {
    constexpr std::uint32_t kTag = poolTag("TsA2");
    // One failure is armed for this tag. The allocation under the other tag comes first to show
    // that it does not use it up; then the first matching one fails and the second succeeds.
    injectPoolFailures(kTag, 1);
    void* other = allocatePool(PoolType::NonPagedNx, 8, poolTag("TsA3"));
    EXPECT_NE(other, nullptr);
    EXPECT_EQ(allocatePool(PoolType::NonPagedNx, 8, kTag), nullptr);
    void* next = allocatePool(PoolType::NonPagedNx, 8, kTag);
    EXPECT_NE(next, nullptr);
    freePool(other, poolTag("TsA3"));
    freePool(next, kTag);
}

// Small pool object with a single interface. It reports its destruction through an int owned by
// the test, which can still be read once the object is gone.
class Counted : public UnknownObject, public IUnknownLike {
public:
    explicit Counted(int* destroyed) : destroyed_(destroyed) {}
    ~Counted() override {
        ++*destroyed_;
        // A release of itself from the destructor must not destroy again.
        nonDelegatingAddRef();
        // The final release set the count to 1 before destruction, so here it goes 1, 2, 1. Had it
        // stayed at 0, this call would reach zero again and re-enter the destructor.
        nonDelegatingRelease();
    }
    PORTDRIVER_FORWARD_UNKNOWN
    NtStatus nonDelegatingQueryInterface(const Guid& iid, void** out) override {
        if (iid == kIidUnknown) {
            return answer(static_cast<IUnknownLike*>(this), out);
        }
        return miss(out);
    }

private:
    int* destroyed_;
};

TEST(PortDriverObjects, LastReleaseDestroysOnceAndFreesWithTheTag) {
    constexpr std::uint32_t kTag = poolTag("TsOb");
    int destroyed = 0;
    Counted* object = newPoolObject<Counted>(PoolType::NonPagedNx, kTag, &destroyed);
    ASSERT_NE(object, nullptr);
    // The object starts with no reference, so this makes the count 1 and the query below makes it
    // 2.
    object->nonDelegatingAddRef();
    IUnknownLike* second = nullptr;
    ASSERT_EQ(queryAs(static_cast<IUnknownLike*>(object), &second), kStatusSuccess);
    EXPECT_EQ(object->referenceCount(), 2);
    // A value other than null shows that a miss really writes the result instead of leaving it
    // untouched.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(
        object->nonDelegatingQueryInterface(guid("11111111-2222-3333-4444-555555555555"), &none),
        kStatusInvalidParameter);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(second->release(), 1u);
    // The count goes from 1 to 0 and the object is destroyed, so after this line only the test's
    // own int and the pool usage may be read.
    EXPECT_EQ(object->release(), 0u);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(poolUsage(kTag).blocks, 0u);
}

TEST(PortDriverIrql, SpinLockRaisesAndWaitingAboveApcIsReported) {
    ViolationRecorder recorder;
    SpinLock lock;
    EXPECT_EQ(currentIrql(), Irql::Passive);
    {
        // The guard raises the level here and restores it at the closing brace, which the last
        // expectation checks.
        SpinLockGuard guard(lock);
        EXPECT_EQ(currentIrql(), Irql::Dispatch);
        KernelEvent event;
        // Nobody sets the event; the wait is made for the report it causes at this level.
        event.wait(5);
        EXPECT_NE(lastViolation.find("KernelEvent::wait called at DISPATCH_LEVEL"),
                  std::string::npos)
            << lastViolation;
        // Cleared so that the paged allocation has to produce a report of its own.
        lastViolation.clear();
        void* paged = allocatePool(PoolType::Paged, 8, poolTag("TsPg"));
        EXPECT_FALSE(lastViolation.empty());
        // The test demands a report but accepts either a block or null, and frees the block if
        // there is one.
        if (paged != nullptr) {
            freePool(paged, poolTag("TsPg"));
        }
    }
    EXPECT_EQ(currentIrql(), Irql::Passive);
}

TEST(PortDriverSync, KernelMutexIsRecursiveAndTryFailsForOthers) {
    KernelMutex mutex;
    ASSERT_TRUE(mutex.wait(-1));
    // The owner may take the mutex again, and each wait needs its own release: two waits here, two
    // releases below before another thread gets in.
    ASSERT_TRUE(mutex.wait(0));
    bool otherGot = true;
    // The flag starts out true, so false must come from the wait. Joining at once makes it safe to
    // read without a lock.
    std::thread([&] { otherGot = mutex.wait(0); }).join();
    EXPECT_FALSE(otherGot);
    mutex.release();
    mutex.release();
    std::thread([&] {
        otherGot = mutex.wait(0);
        // Ownership belongs to a thread, so the one that took the mutex also has to release it.
        if (otherGot) {
            mutex.release();
        }
    }).join();
    EXPECT_TRUE(otherGot);
}

// Callback target for the timer tests. Its fields are atomic because ticks can arrive on another
// thread while the test reads them, and one tick at the wrong level clears atDispatch for good.
struct TickCounter {
    std::atomic<int> ticks{0};
    std::atomic<bool> atDispatch{true};
    static void tick(void* context) {
        auto* self = static_cast<TickCounter*>(context);
        if (currentIrql() != Irql::Dispatch) {
            self->atDispatch = false;
        }
        self->ticks.fetch_add(1);
    }
};

TEST(PortDriverTimer, PeriodicTimerRunsAtDispatchUntilCancelled) {
    // Declared before the timer so that it is destroyed after it, as the timer holds a pointer to
    // it.
    TickCounter counter;
    HighResTimer timer(TickCounter::tick, &counter);
    timer.set(1000, 1000);
    // Polling with a long deadline tolerates a slow machine, yet a timer that never fires still
    // ends in a failure rather than a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (counter.ticks.load() < 5 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(counter.ticks.load(), 5);
    EXPECT_TRUE(timer.cancel(true));
    // Callbacks already queued are flushed before the count is sampled; a late one would otherwise
    // look like a tick after the cancel.
    HighResTimer::flushQueuedDpcs();
    const int after = counter.ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(counter.ticks.load(), after);
    EXPECT_TRUE(counter.atDispatch.load());
}

TEST(PortDriverTimer, ManualModeFiresOnlyWhenAsked) {
    // The mode applies to the timer class as a whole, so it is switched back at the end, after the
    // inner scope has destroyed the timer.
    HighResTimer::setManualMode(true);
    TickCounter counter;
    {
        HighResTimer timer(TickCounter::tick, &counter);
        timer.set(0, 1000);
        HighResTimer::fireArmedTimers();
        // A second tick from the same set() shows that a periodic timer stays armed after firing.
        HighResTimer::fireArmedTimers();
        EXPECT_EQ(counter.ticks.load(), 2);
        timer.cancel(true);
        HighResTimer::fireArmedTimers();
        EXPECT_EQ(counter.ticks.load(), 2);
    }
    HighResTimer::setManualMode(false);
}

TEST(PortDriverClock, VirtualCounterReplacesTheMonotonicOne) {
    {
        VirtualPerformanceCounter clock(10000000, 500);
        clock.advanceMicroseconds(1000);
        // 1000 microseconds at 10,000,000 counts per second are 10,000 counts, and the starting
        // value of 500 makes 10,500.
        EXPECT_EQ(queryPerformanceCounter().counter, 10500);
        EXPECT_EQ(queryPerformanceCounter().frequency, 10000000);
    }
    // Leaving the scope brings back the normal counter, which runs at one count per nanosecond.
    EXPECT_EQ(queryPerformanceCounter().frequency, 1000000000);
}

TEST(PortDriverSection, KernelNamesMapToTheCreatorsNames) {
    // With session 1 as the current one, a path through session 1 maps to Local, while session 3
    // keeps its number in the name.
    KernelSection::setKernelSessionId(1);
    struct Case {
        const char* kernelName;
        const char* userName;
    } cases[] = {
        {"\\BaseNamedObjects\\Abc", "Global\\Abc"},
        {"\\BaseNamedObjects\\Global\\Abc", "Global\\Abc"},
        {"\\Sessions\\1\\BaseNamedObjects\\Abc", "Local\\Abc"},
        {"\\Sessions\\3\\BaseNamedObjects\\Abc", "Session3\\Abc"},
        {"\\Sessions\\x\\BaseNamedObjects\\Abc", ""},
        {"\\Device\\Abc", ""},
        {"\\BaseNamedObjects\\", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KernelSection::userModeName(c.kernelName), c.userName) << c.kernelName;
    }
}

TEST(PortDriverSection, OpensTheWholeSectionAndLocksOnlyInsideIt) {
    const std::string bare = "pdtest_" + std::to_string(getpid());
    auto writer = platform::SharedSection::createOrOpen("Global\\" + bare, 5000);
    ASSERT_NE(writer.section, nullptr);
    std::memcpy(writer.section->data(), "hello", 5);
    auto missing = KernelSection::open("\\BaseNamedObjects\\nothing_" + bare);
    EXPECT_EQ(missing.status, kStatusObjectNameNotFound);
    auto opened = KernelSection::open("\\BaseNamedObjects\\" + bare);
    ASSERT_EQ(opened.status, kStatusSuccess);
    // The view reports the 5000 bytes requested at creation, not a size rounded up to whole pages.
    EXPECT_EQ(opened.section->viewSize(), 5000u);
    EXPECT_EQ(std::memcmp(opened.section->view(), "hello", 5), 0);
    auto* view = static_cast<char*>(opened.section->view());
    EXPECT_NE(LockedPages::lock(view, 5000, view, 5000), nullptr);
    // A range of 5001 bytes from the start ends one byte past the 5000-byte view, so the lock is
    // refused.
    EXPECT_EQ(LockedPages::lock(view, 5001, view, 5000), nullptr);
    LockedPages::injectLockFailures(1);
    // 256 bytes lie well inside the view, so null can come only from the injected failure.
    EXPECT_EQ(LockedPages::lock(view, 256, view, 5000), nullptr);
}

TEST(PortDriverSection, KernelNamedEventReachesTheUserModeEvent) {
    const std::string bare = "pdevent_" + std::to_string(getpid());
    // Opening must not create the event, so the name is tried before the user side has made it.
    EXPECT_EQ(KernelNamedEvent::open("\\BaseNamedObjects\\" + bare).status,
              kStatusObjectNameNotFound);
    auto user = platform::NamedEvent::createOrOpen("Global\\" + bare, true, false);
    ASSERT_NE(user.event, nullptr);
    // The path with the extra Global part leads to the same user-mode name as the one without it,
    // as the mapping table above shows.
    auto kernel = KernelNamedEvent::open("\\BaseNamedObjects\\Global\\" + bare);
    ASSERT_EQ(kernel.status, kStatusSuccess);
    kernel.event->set();
    EXPECT_EQ(user.event->wait(1000), platform::WaitResult::Signaled);
    kernel.event->clear();
    EXPECT_FALSE(user.event->isSet());
}

}  // namespace
