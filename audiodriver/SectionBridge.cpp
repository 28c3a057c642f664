/*
 * Carries audio from a named shared memory section into a staging ring while at least one capture
 * is running. The first capture maps the section, pulls once and starts a thread, which then pumps
 * about every 5 ms; each pull checks the header again and picks a direct or a buffered copy.
 * Starting, stopping, pumping and shutdown exclude each other through sessionMutex_, while
 * mapLock_ guards the view and stagingLock_ the ring state and locked pages. Mapping and pulling
 * need PASSIVE level. After shutdown, captures do nothing until the bridge is rearmed.
 */
#include "audiodriver/SectionBridge.h"

#include "audiodriver/DriverTags.h"
#include "audiodriver/SectionWords.h"
#include "platform/portdriver/HighResTimer.h"
#include "platform/portdriver/Irql.h"
#include "platform/portdriver/PerformanceCounter.h"

namespace audiodriver {

namespace {

// A larger total is not locked, so mdlView_ stays null and pulls go through pullLockedCopy
// instead.
constexpr std::uint32_t kMaxDispatchSection = 0x40000;  // header + ring lockable for DISPATCH

// All four fields must match exactly, as nothing is converted here. A mismatch makes mapping fail,
// and during a pull it drops the section.
bool headerFormatValid(const SharedAudioHeader* h) {
    return loadWord(h->blockAlign) == vmic::kBlockAlign &&
           loadWord(h->sampleRate) == vmic::kSampleRate &&
           loadWord(h->channels) == vmic::kChannels &&
           loadWord(h->bitsPerSample) == vmic::kBitsPerSample;
}

// Falls back to 10,000,000 ticks when no frequency is reported, so the idle timeouts never compare
// against zero.
std::int64_t oneSecondOf(const pd::PerformanceCounterValue& counter) {
    return counter.frequency > 0 ? counter.frequency : 10000000;
}

}  // namespace

// Order matters: mapSharedSection takes the first name that opens. The list holds 19 names, two
// global ones and then sessions 0 to 16.
std::vector<std::string> SectionBridge::defaultSectionNames() {
    std::vector<std::string> names = {
        "\\BaseNamedObjects\\TeskarVirtualAudioSharedMemory",
        "\\BaseNamedObjects\\Global\\TeskarVirtualAudioSharedMemory",
    };
    for (int session = 0; session <= 16; ++session) {
        names.push_back("\\Sessions\\" + std::to_string(session) +
                        "\\BaseNamedObjects\\TeskarVirtualAudioSharedMemory");
    }
    return names;
}

// The object is created on first use and never deleted, so its destructor does not run; the thread
// ends only through an explicit shutdownBridge.
SectionBridge& sectionBridge() {
    static SectionBridge* bridge = new SectionBridge();  // lives with the driver image
    return *bridge;
}

SectionBridge::SectionBridge(std::vector<std::string> sectionNames)
    : sectionNames_(std::move(sectionNames)) {
}

// The thread's lambda captures `this`, so it has to be joined before the members are destroyed.
SectionBridge::~SectionBridge() {
    shutdownBridge();
}

// The pointer outlives the lock, so the lock alone does not keep the view mapped. Session and pump
// code holds sessionMutex_ for as long as it uses the pointer.
SharedAudioHeader* SectionBridge::mappedView() const {
    pd::SpinLockGuard guard(mapLock_);
    return mapped_ ? view_ : nullptr;
}

// Succeeds at once when a view exists. Otherwise it makes at most one attempt per half second,
// since the pump would else try every name on each round.
pd::NtStatus SectionBridge::mapSharedSection() {
    if (pd::currentIrql() != pd::Irql::Passive) {
        return pd::kStatusDeviceNotReady;
    }
    if (mappedView() != nullptr) {
        return pd::kStatusSuccess;
    }
    const pd::PerformanceCounterValue counter = pd::queryPerformanceCounter();
    // Zero means no attempt is on record, so the first try after an unmap is not delayed. At
    // 10,000,000 ticks per second, a retry within 5,000,000 ticks is turned away.
    std::int64_t previous = lastMapAttemptQpc_.load();
    if (counter.frequency > 0 && previous != 0 &&
        counter.counter - previous < counter.frequency / 2) {
        return pd::kStatusDeviceNotReady;
    }
    // When two callers read the same `previous`, only one exchange succeeds and the other leaves
    // without opening anything.
    if (!lastMapAttemptQpc_.compare_exchange_strong(previous, counter.counter)) {
        return pd::kStatusDeviceNotReady;
    }
    // Another caller may have finished mapping between the first check and the exchange.
    if (mappedView() != nullptr) {
        return pd::kStatusSuccess;
    }
    pd::KernelSection::OpenResult opened{nullptr, pd::kStatusObjectNameNotFound};
    for (const std::string& name : sectionNames_) {
        opened = pd::KernelSection::open(name);
        if (opened.section != nullptr) {
            break;
        }
    }
    if (opened.section == nullptr) {
        return pd::kStatusObjectNameNotFound;
    }
    // The size comes first because the header fields below can only be read if the view covers
    // them. On the early returns `opened` still owns the section and releases it.
    if (opened.section->viewSize() < vmic::kHeaderSize) {
        return pd::kStatusInvalidViewSize;
    }
    auto* header = static_cast<SharedAudioHeader*>(opened.section->view());
    if (loadWord(header->magic) != vmic::kSectionMagic ||
        loadWord(header->version) != vmic::kSectionVersion ||
        loadWord(header->headerSize) < vmic::kHeaderSize || loadWord(header->ringSize) == 0 ||
        !headerFormatValid(header)) {
        return pd::kStatusInvalidParameter;
    }
    // Declared outside the guarded block so that it is destroyed after the guard. A spin lock
    // raises to DISPATCH, where a view must not be unmapped.
    std::unique_ptr<pd::KernelSection> loser;
    {
        pd::SpinLockGuard guard(mapLock_);
        if (!mapped_) {
            viewSize_ = opened.section->viewSize();
            view_ = header;
            section_ = std::move(opened.section);
            mapped_ = true;
            lastChangeCounter_.store(loadWord(header->changeCounter));
            // Starts the idle timeout at the mapping, giving a silent writer a full second before
            // the section is dropped.
            lastActivityQpc_.store(counter.counter);
        } else {
            loser = std::move(opened.section);  // unmapped after the lock
        }
    }
    return pd::kStatusSuccess;
}

// The locked pages describe memory of the view, so they go first. The section is moved out under
// the lock and destroyed after it. Clearing the attempt time permits an immediate remap, and
// generation 0 makes a nonzero generation count as new on the next pull.
void SectionBridge::unmapSharedSection() {
    unlockSectionMdl();
    std::unique_ptr<pd::KernelSection> section;
    {
        pd::SpinLockGuard guard(mapLock_);
        section = std::move(section_);
        mapped_ = false;
        view_ = nullptr;
        viewSize_ = 0;
    }
    section.reset();
    lastMapAttemptQpc_.store(0);
    lastActivityQpc_.store(0);
    lastChangeCounter_.store(0);
    lastGeneration_.store(0);
    directMode_.store(false);
}

void SectionBridge::lockSectionForDpc(SharedAudioHeader* header, std::uint32_t headerSize,
                                      std::uint32_t ringSize) {
    {
        pd::SpinLockGuard guard(stagingLock_);
        // A failed attempt is remembered too, so a section that cannot be locked is not tried
        // again on each pull. unlockSectionMdl clears the flag.
        if (mdlAttempted_) {
            return;
        }
        mdlAttempted_ = true;
    }
    // Widened before adding: a header of 64 and a ring of 0xFFFFFFF0 would wrap to 48 in 32 bits
    // and pass the limits below.
    const std::uint64_t total = std::uint64_t{headerSize} + ringSize;
    std::uint64_t viewSize = 0;
    {
        pd::SpinLockGuard guard(mapLock_);
        viewSize = viewSize_;
    }
    if (total > kMaxDispatchSection || total > viewSize) {
        return;
    }
    auto pages = pd::LockedPages::lock(header, static_cast<std::size_t>(total), header,
                                       static_cast<std::size_t>(viewSize));
    if (pages == nullptr) {
        return;
    }
    pd::SpinLockGuard guard(stagingLock_);
    mdlView_ = static_cast<SharedAudioHeader*>(pages->systemAddress());
    mdl_ = std::move(pages);
    // The sizes are kept so that pullFromSection can tell when the header no longer matches the
    // locked range.
    mdlHeaderSize_ = headerSize;
    mdlRingSize_ = ringSize;
}

// Pointer and flags are cleared under the lock, so users of mdlView_ see null before the pages are
// released outside it.
void SectionBridge::unlockSectionMdl() {
    std::unique_ptr<pd::LockedPages> pages;
    {
        pd::SpinLockGuard guard(stagingLock_);
        mdlView_ = nullptr;
        synchronised_ = false;
        pages = std::move(mdl_);
        mdlAttempted_ = false;
    }
    pages.reset();
}

// Returns the bytes moved, or 0 when nothing could be. The order is fixed: presence of the writer,
// mode, activity, layout, generation, and only then audio, so no sample is copied under an
// unchecked layout.
std::int32_t SectionBridge::pullFromSection(std::int32_t requestBytes) {
    if (pd::currentIrql() != pd::Irql::Passive) {
        return 0;
    }
    if (!pd::ntSuccess(initStagingRing()) || !pd::ntSuccess(mapSharedSection())) {
        return 0;
    }
    SharedAudioHeader* h = mappedView();
    if (h == nullptr) {
        return 0;
    }
    // A writer that clears the magic or its active flag ends the mapping at once; audio already
    // staged is discarded.
    if (loadWord(h->magic) != vmic::kSectionMagic || loadWord(h->active) == 0) {
        resetStagingRing();
        unmapSharedSection();
        return 0;
    }
    const bool direct = loadWord(h->directMode) == 1;
    // The two modes fill the ring differently, so drift measured in one is not carried into the
    // other and synchronisation starts over.
    if (direct != directMode_.load()) {
        directMode_.store(direct);
        pd::SpinLockGuard guard(stagingLock_);
        restartDriftTrackersLocked();
        synchronised_ = false;
    }
    const pd::PerformanceCounterValue counter = pd::queryPerformanceCounter();
    const std::int64_t now = counter.counter;
    const std::int64_t oneSecond = oneSecondOf(counter);
    // A moving change counter counts as a sign of life even when no audio arrives, and postpones
    // the idle unmap.
    if (const std::uint32_t change = loadWord(h->changeCounter);
        change != lastChangeCounter_.load()) {
        lastChangeCounter_.store(change);
        lastActivityQpc_.store(now);
    }
    // Both sizes are read once into locals, and these same values are checked and passed on. A
    // later change in shared memory therefore cannot alter the bounds in use.
    const std::uint32_t ringSize = loadWord(h->ringSize);
    const std::uint32_t headerSize = loadWord(h->headerSize);
    std::uint64_t viewSize = 0;
    {
        pd::SpinLockGuard guard(mapLock_);
        viewSize = viewSize_;
    }
    // The writer's header is re-validated on every pull: a section created
    // under this name by anyone is never trusted from one use to the next.
    if (ringSize < 4 || ringSize % 4 != 0 || headerSize < vmic::kHeaderSize ||
        std::uint64_t{headerSize} + ringSize > viewSize || !headerFormatValid(h) ||
        loadWord(h->version) != vmic::kSectionVersion) {
        resetStagingRing();
        unmapSharedSection();
        return 0;
    }
    const std::uint32_t generation = loadWord(h->generation);
    // A new generation means the writer started over, so audio staged from the previous one is
    // dropped and the idle timeout restarts.
    if (generation != lastGeneration_.load()) {
        resetStagingRing();
        lastGeneration_.store(generation);
        lastActivityQpc_.store(now);
        lastChangeCounter_.store(loadWord(h->changeCounter));
    }
    if (!direct) {
        lockSectionForDpc(h, headerSize, ringSize);
        bool usable = false;
        {
            pd::SpinLockGuard guard(stagingLock_);
            // If the locked range has another layout than the header now states, or locking
            // failed, control falls through to the copying path below.
            usable =
                mdlView_ != nullptr && mdlHeaderSize_ == headerSize && mdlRingSize_ == ringSize;
        }
        if (usable) {
            const std::int32_t moved = pullBuffered(requestBytes, generation, now, oneSecond);
            if (moved > 0) {
                // Unmapping needs both an empty section and more than a second without activity; a
                // pull that moves nothing while bytes are waiting keeps the mapping.
                lastActivityQpc_.store(now);
            } else if (loadWord(h->filledBytes) == 0 && now - lastActivityQpc_.load() > oneSecond) {
                resetStagingRing();
                unmapSharedSection();
            }
            return moved;
        }
    }
    const std::int32_t filled = loadSigned(h->filledBytes);
    // Four bytes make one frame, so less cannot be pulled; a negative count also ends here.
    if (filled < 4) {
        // An empty section with no reset outstanding has nothing old left in it, so the pending
        // resynchronisation is settled.
        if (filled == 0 && loadWord(h->resetRequest) == 0) {
            resyncPending_ = false;
        }
        if (lastActivityQpc_.load() == 0) {
            lastActivityQpc_.store(now);
        }
        if (now - lastActivityQpc_.load() > oneSecond) {
            resetStagingRing();
            unmapSharedSection();
        }
        return 0;
    }
    return pullLockedCopy(requestBytes, direct, generation, headerSize, ringSize, now, oneSecond);
}

// Only the step from 0 to 1 captures does the setup; later ones just raise the count. A failed
// mapping is not an error here, because later pulls try again.
void SectionBridge::startCaptureSession() {
    if (pd::currentIrql() != pd::Irql::Passive || !sessionMutex_.wait(-1)) {
        return;
    }
    if (!shuttingDown_.load()) {
        if (captureRefCount_.fetch_add(1) + 1 == 1) {
            captureStartCount_ += 1;
            mapSharedSection();
            if (SharedAudioHeader* h = mappedView();
                h != nullptr && loadWord(h->magic) == vmic::kSectionMagic) {
                // Read before the first pull, as the mode decides how many bytes that pull
                // requests.
                directMode_.store(loadWord(h->directMode) == 1);
            }
            resetStagingRing();
            resyncPending_ = true;
            pullFromSection(directMode_.load() ? kDirectPull : kBufferedPull);
            writeStatistics(true);
            // The thread outlives the session: a later start finds it running and only wakes it
            // through the event.
            if (threadEnabled_ && !thread_.running() && !shuttingDown_.load()) {
                thread_.start("vaudio-bridge", [this] { bridgeThread(); });
            }
            threadEvent_.set();
        }
    }
    sessionMutex_.release();
}

// Only the last capture tears down, and a surplus stop leaves the count at 0. The section itself
// stays mapped, so the next start can reuse it.
void SectionBridge::stopCaptureSession() {
    if (pd::currentIrql() != pd::Irql::Passive || !sessionMutex_.wait(-1)) {
        return;
    }
    if (captureRefCount_.load() > 0 && captureRefCount_.fetch_sub(1) - 1 == 0) {
        // During shutdown the event must stay set, or the thread could sleep on it and never see
        // threadStop_.
        if (!shuttingDown_.load()) {
            threadEvent_.clear();
        }
        // Written before the ring is reset, so the final report still shows the real staging fill.
        writeStatistics(false);
        unlockSectionMdl();
        resetStagingRing();
    }
    sessionMutex_.release();
}

// With no capture the thread sleeps on the event instead of polling. The stop flag is tested again
// after each wake-up, which is how shutdown gets it out of the loop.
void SectionBridge::bridgeThread() {
    while (!threadStop_.load()) {
        if (captureRefCount_.load() <= 0) {
            threadEvent_.wait(-1);
            continue;
        }
        pumpSection(0);
        pd::delayExecutionMicroseconds(5000);
    }
}

std::int32_t SectionBridge::pumpSection(std::int32_t requestBytes) {
    // Does not wait: if a start, stop or shutdown holds the mutex, this round is skipped and the
    // next one catches up.
    if (!sessionMutex_.wait(0)) {
        return 0;
    }
    std::int32_t moved = 0;
    if (captureRefCount_.load() > 0 && !shuttingDown_.load()) {
        const std::int32_t request =
            requestBytes != 0 ? requestBytes : (directMode_.load() ? kDirectPull : kBufferedPull);
        moved = pullFromSection(request);
        writeStatistics(true);
    }
    sessionMutex_.release();
    return moved;
}

void SectionBridge::shutdownBridge() {
    if (!sessionMutex_.wait(-1)) {
        return;
    }
    // Set under the mutex, so a start either completes before this point or sees the flag and does
    // nothing.
    shuttingDown_.store(true);
    threadStop_.store(true);
    threadEvent_.set();
    sessionMutex_.release();
    // The section and ring are freed only after the join, because the thread may still be inside a
    // pull until then.
    thread_.join();
    sessionMutex_.wait(-1);
    unmapSharedSection();
    freeStagingRing();
    captureRefCount_.store(0);
    sessionMutex_.release();
}

void SectionBridge::rearmAfterShutdown() {
    if (!sessionMutex_.wait(-1)) {
        return;
    }
    // Flags are reset only once the thread has ended; clearing threadStop_ earlier could let it
    // carry on.
    if (!thread_.running()) {
        shuttingDown_.store(false);
        threadStop_.store(false);
        threadEvent_.clear();
    }
    sessionMutex_.release();
}

// Publishes counters into the shared header, but only when the writer asked for them, no reset is
// outstanding and the generation is the one last pulled. Otherwise the header is left untouched.
void SectionBridge::writeStatistics(bool captureActive) {
    if (pd::currentIrql() != pd::Irql::Passive) {
        return;
    }
    SharedAudioHeader* h = mappedView();
    if (h == nullptr || loadWord(h->statsRequest) != vmic::kStatsRequestMagic ||
        loadWord(h->magic) != vmic::kSectionMagic ||
        loadWord(h->version) != vmic::kSectionVersion ||
        loadWord(h->headerSize) < vmic::kHeaderSize || loadWord(h->active) == 0 ||
        loadWord(h->resetRequest) != 0 || state_.load() != 1 ||
        loadWord(h->generation) != lastGeneration_.load()) {
        return;
    }
    const std::int32_t sectionBytes = loadSigned(h->filledBytes);
    std::int32_t stagingFill = 0;
    std::int64_t lastFill = 0;
    {
        // Fill and fill time are taken under one lock so that they belong to the same moment.
        pd::SpinLockGuard guard(stagingLock_);
        stagingFill = fill_;
        lastFill = lastCaptureFillQpc_;
    }
    const std::uint64_t underrun = underrunBytes_.load();
    const auto ringSize = static_cast<std::int32_t>(loadWord(h->ringSize));
    if (sectionBytes < 0 || sectionBytes > ringSize || sectionBytes % 4 != 0 || stagingFill < 0) {
        return;
    }
    const std::int64_t now = pd::performanceCounterNow();
    const std::uint32_t s = loadWord(h->statsSequence);
    // The sequence is odd while fields are being written and even afterwards, so a reader can
    // reject a mixed set. From 6 it goes to 7 and then 8; from a leftover 7 it goes to 9 and then
    // 10.
    const std::uint32_t odd = (s + 1) | 1;
    exchangeWord(h->statsSequence, odd);
    storeWord(h->statsGeneration, loadWord(h->generation));
    storeWord(h->captureStartCount, captureStartCount_);
    storeWord(h->captureActive, captureActive ? 1 : 0);
    storeWord(h->sectionFillFrames, static_cast<std::uint32_t>(sectionBytes / 4));
    storeWord(h->stagingFrames, static_cast<std::uint32_t>(stagingFill / 4));
    storeWord(h->underrunFrames, static_cast<std::uint32_t>(underrun / 4));
    storeWord(h->statsUpdateQpcLow, static_cast<std::uint32_t>(now));
    // The 64-bit time is split into two words, which a reader can join correctly only under an
    // unchanged even sequence.
    storeWord(h->statsUpdateQpcHigh,
              static_cast<std::uint32_t>(static_cast<std::uint64_t>(now) >> 32));
    storeWord(h->lastCaptureFillQpcLow, static_cast<std::uint32_t>(lastFill));
    storeWord(h->lastCaptureFillQpcHigh,
              static_cast<std::uint32_t>(static_cast<std::uint64_t>(lastFill) >> 32));
    exchangeWord(h->statsSequence, odd + 1);
}

// The three staging values come from one moment under the lock; the others are read separately and
// may be slightly newer or older.
BridgeSnapshot SectionBridge::snapshot() const {
    BridgeSnapshot s;
    s.mapped = mappedView() != nullptr;
    s.directMode = directMode_.load();
    {
        pd::SpinLockGuard guard(stagingLock_);
        s.synchronised = synchronised_;
        s.stagingFill = fill_;
        s.underrunDebt = underrunDebt_;
    }
    s.underrunBytes = underrunBytes_.load();
    s.captureRefCount = captureRefCount_.load();
    s.captureStartCount = captureStartCount_;
    s.threadRunning = thread_.running();
    return s;
}

}  // namespace audiodriver
