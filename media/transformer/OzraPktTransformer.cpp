/*
 * Carries video packets from a receiver to a libavcodec decoder through a budgeted queue. A push
 * reserves bytes and a packet slot, enqueues and wakes the loop; taking the packet out returns the
 * reservation, so the two must stay paired. When a reservation fails, the source enters WaitKey,
 * its backlog is drained, and one key packet is later marked by address as the pending key. The
 * decode side checks packets against that state and, when the marked one arrives, flushes the
 * codec and goes back to Normal. The mode flags decide which counters and state apply, so they
 * have to be set before packets are queued.
 */
#include "media/transformer/OzraPktTransformer.h"

#include <QDebug>

#include "media/decoder/OzraVideoDecoder.h"
#include "media/session/SessionFlags.h"
#include "receivers/castsource/CastSession.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <chrono>

namespace media {

namespace {

// Upper bound on one sleep of the loop. It matters when castStopRequested is set, since that flag
// notifies nobody here, and when a notify lands just before the loop falls asleep.
constexpr auto kQueueWait = std::chrono::milliseconds(100);
// Below the normal Wi-Fi limit of 24 packets, so a full queue takes at least two batches.
constexpr std::size_t kWifiBatchLimit = 16;
// Above kCablePacketLimit (120), so a full cable backlog fits in one batch and processBatch() can
// search all of it for the newest key frame.
constexpr std::size_t kBatchLimit = 256;

// Null and non-positive sizes count as 0. Reserving and undoing both use this value, so a packet's
// size must not change while it is queued or the byte budget drifts.
std::int64_t packetSize(const AVPacket* packet) {
    return packet != nullptr && packet->size > 0 ? packet->size : 0;
}

// The pointer comes in by value, so av_packet_free() clears only the local copy and the caller's
// pointer dangles afterwards. Null is accepted.
void freePacket(AVPacket* packet) {
    av_packet_free(&packet);
}

// Either the packet's key flag or an IDR slice in the data will do. The cable paths and
// processBatch() look at the data alone, so a flagged packet without an IDR slice counts as key
// only for the Wi-Fi cache and replay.
bool isWifiKeyFrame(const AVPacket* packet) {
    return packet != nullptr &&
           ((packet->flags & AV_PKT_FLAG_KEY) != 0 || OzraPktTransformer::isKeyFrame(packet));
}

}  // namespace

OzraPktTransformer::OzraPktTransformer(OzraVideoDecoder* decoder) : decoder_(decoder) {
}

// The decode loop must have returned by now, as it uses the same queue. Budgets are left alone
// because the counters die with the object.
OzraPktTransformer::~OzraPktTransformer() {
    gopCache_.clear();
    AVPacket* packet = nullptr;
    while (queue_.tryDequeue(packet)) {
        freePacket(packet);
    }
}

bool OzraPktTransformer::isKeyFrame(const AVPacket* packet) {
    if (packet == nullptr || packet->data == nullptr || packet->size <= 0) {
        return false;
    }
    const std::uint8_t* d = packet->data;
    const std::int64_t size = packet->size;
    std::int64_t p = 0;
    // Keeps d[p + 4] readable, which is the NAL header after a four-byte start code, so neither
    // branch below needs its own bounds check.
    while (p + 4 < size) {
        std::int64_t header = -1;
        if (d[p] == 0 && d[p + 1] == 0 && d[p + 2] == 1) {
            header = p + 3;
        } else if (d[p] == 0 && d[p + 1] == 0 && d[p + 2] == 0 && d[p + 3] == 1) {
            header = p + 4;
        }
        if (header < 0) {
            ++p;
            continue;
        }
        // The low five bits of the header are the NAL type: 0x65 gives 5 (IDR), 0x41 gives 1, 0x67
        // gives 7. Other types do not end the scan, since parameter sets may precede the IDR slice
        // in one packet.
        if ((d[header] & 0x1f) == 5) {
            return true;
        }
        p = header + 1;
    }
    return false;
}

// Zeroes the counters without emptying the queue, so the queue must be empty here: a packet pushed
// earlier would be subtracted later and take the counts below zero. The mode goes on last, once
// the state it activates is ready.
void OzraPktTransformer::resetAndroidUsbQueueState() {
    androidUsb_.packets.store(0);
    androidUsb_.bytes.store(0);
    androidUsb_.pendingKey.store(nullptr);
    androidUsb_.setState(ResyncState::Normal);
    androidUsb_.mode.store(true);
}

// Clears an earlier stop before stopSelected makes the loop obey this flag. Budgeting is separate
// and is turned on by resetAndroidUsbQueueState().
void OzraPktTransformer::enableAndroidUsbMode() {
    androidUsb_.stopRequested.store(false);
    androidUsb_.stopSelected.store(true);
}

void OzraPktTransformer::resetAppleCableQueueState() {
    appleCable_.packets.store(0);
    appleCable_.bytes.store(0);
    appleCable_.pendingKey.store(nullptr);
    appleCable_.setState(ResyncState::Normal);
    appleCable_.mode.store(true);
}

void OzraPktTransformer::enableAppleCableMode() {
    appleCable_.stopRequested.store(false);
    appleCable_.stopSelected.store(true);
}

// Also clears the GOP cache, so a later overflow cannot replay pictures from before the mode was
// selected. INT64_MIN marks the reference time as unset, and reserveWifi() skips the span check
// for a negative reference.
void OzraPktTransformer::enableAndroidWifiMode() {
    wifiPackets_.store(0);
    wifiBytes_.store(0);
    wifiReferencePts_.store(INT64_MIN);
    wifiPendingKey_.store(nullptr);
    wifiCatchUp_.store(false);
    wifiState_.store(static_cast<std::uint8_t>(ResyncState::Normal));
    gopCache_.clear();
    androidWifiMode_.store(true);
}

// Takes no lock, so a push never waits for the loop. The generation change must come before the
// notify, because the waiter's predicate tests the generation.
void OzraPktTransformer::wakeOne() {
    wakeGeneration_.fetch_add(1);
    queueCond_.notify_one();
}

void OzraPktTransformer::wakeAll() {
    wakeGeneration_.fetch_add(1);
    {
        // Taking the wait mutex once orders the generation change before a
        // waiter's predicate check, so the broadcast cannot be missed.
        std::lock_guard<std::mutex> lock(queueMutex_);
    }
    queueCond_.notify_all();
}

bool OzraPktTransformer::enqueue(AVPacket* packet) {
    return queue_.enqueue(packet);
}

void OzraPktTransformer::stopAndroidUsbDecode() {
    androidUsb_.stopRequested.store(true);
    wakeAll();
}

void OzraPktTransformer::stopAppleCableDecode() {
    appleCable_.stopRequested.store(true);
    wakeAll();
}

// Exactly one flag is obeyed: USB if selected, else Apple cable if selected, else the cast
// session's. Wi-Fi has no flag of its own and ends with the cast one.
bool OzraPktTransformer::stopRequested() const {
    if (androidUsb_.stopSelected.load()) {
        return androidUsb_.stopRequested.load();
    }
    if (appleCable_.stopSelected.load()) {
        return appleCable_.stopRequested.load();
    }
    return receivers::castStopRequested.load();
}

// Reserves bytes, then a slot, and gives the bytes back if no slot is free. A failed exchange
// reloads the current value, so the limit is tested again on each try.
bool OzraPktTransformer::reserveCable(CableQueue& q, std::int64_t size) {
    std::int64_t bytes = q.bytes.load();
    do {
        // Subtracting on the limit's side avoids overflow. With 40 MiB queued, 24 MiB remain and a
        // 30 MiB packet is refused.
        if (size > kCableByteLimit - bytes) {
            return false;
        }
    } while (!q.bytes.compare_exchange_weak(bytes, bytes + size));
    std::int32_t packets = q.packets.load();
    do {
        if (packets >= kCablePacketLimit) {
            q.bytes.fetch_sub(size);
            return false;
        }
    } while (!q.packets.compare_exchange_weak(packets, packets + 1));
    return true;
}

bool OzraPktTransformer::reserveWifi(std::uint64_t size, std::int64_t pts, bool catchUp,
                                     bool spanCheck) {
    const std::uint32_t packetLimit = catchUp ? kWifiCatchUpPacketLimit : kWifiPacketLimit;
    const std::uint64_t byteLimit = catchUp ? kWifiCatchUpByteLimit : kWifiByteLimit;
    const std::uint32_t queued = wifiPackets_.load();
    const std::uint64_t queuedBytes = wifiBytes_.load();
    // A cheap early refusal that reserves nothing; the exchange loops below make the binding
    // check, since the decode thread may change the counters in between.
    if (queued >= packetLimit || queuedBytes > byteLimit || size > byteLimit - queuedBytes) {
        return false;
    }
    // The span limit holds only outside catch-up, with something queued and a known time. With a
    // reference of 1000, a pts of 301000 is exactly 300000 later and passes, while 301001 is
    // refused.
    if (spanCheck && !catchUp && queued > 0 && pts >= 0) {
        const std::int64_t reference = wifiReferencePts_.load();
        if (reference >= 0 && pts > reference && pts - reference > kWifiSpanUs) {
            return false;
        }
    }
    std::uint64_t bytes = wifiBytes_.load();
    do {
        if (bytes > byteLimit || size > byteLimit - bytes) {
            return false;
        }
    } while (!wifiBytes_.compare_exchange_weak(bytes, bytes + size));
    std::uint32_t packets = wifiPackets_.load();
    do {
        if (packets >= packetLimit) {
            wifiBytes_.fetch_sub(size);
            return false;
        }
    } while (!wifiPackets_.compare_exchange_weak(packets, packets + 1));
    // `packets` still holds the count from before the increment, so 0 means this packet went into
    // an empty queue and sets the reference time.
    if (packets == 0) {
        wifiReferencePts_.store(pts);
    }
    return true;
}

// Stops both counters at zero instead of wrapping, as they are unsigned. After the loop `n` is the
// count before this packet left.
void OzraPktTransformer::undoWifiAccounting(const AVPacket* packet) {
    std::uint32_t n = wifiPackets_.load();
    do {
        if (n == 0) {
            break;
        }
    } while (!wifiPackets_.compare_exchange_weak(n, n - 1));
    const std::uint64_t size = static_cast<std::uint64_t>(packetSize(packet));
    std::uint64_t bytes = wifiBytes_.load();
    while (!wifiBytes_.compare_exchange_weak(bytes, bytes >= size ? bytes - size : 0)) {
    }
    // Others remain, so the reference moves up to the packet just taken and the span is measured
    // from there. Catch-up ends when at most 4 are left, for example when n is 5; the normal
    // limits then apply again.
    if (n > 1) {
        if (packet != nullptr && packet->pts >= 0) {
            wifiReferencePts_.store(packet->pts);
        }
        if (wifiCatchUp_.load() && n - 1 <= 4) {
            wifiCatchUp_.store(false);
        }
    } else if (wifiPackets_.load() == 0) {
        wifiCatchUp_.store(false);
    }
}

// Must run once for each packet that leaves the queue. Without a mode nothing was reserved, so
// nothing is returned.
void OzraPktTransformer::undoAccounting(const AVPacket* packet) {
    const std::int64_t size = packetSize(packet);
    if (androidUsb_.mode.load()) {
        androidUsb_.packets.fetch_sub(1);
        androidUsb_.bytes.fetch_sub(size);
    } else if (androidWifiMode_.load()) {
        undoWifiAccounting(packet);
    } else if (appleCable_.mode.load()) {
        appleCable_.packets.fetch_sub(1);
        appleCable_.bytes.fetch_sub(size);
    }
}

bool OzraPktTransformer::takePacket(AVPacket*& packet) {
    if (!queue_.tryDequeue(packet)) {
        return false;
    }
    undoAccounting(packet);
    return true;
}

// Goes through takePacket(), so the budget falls along with the queue and the next reservation
// sees the freed room.
std::uint64_t OzraPktTransformer::drainQueue(bool countDropped) {
    std::uint64_t taken = 0;
    AVPacket* packet = nullptr;
    while (takePacket(packet)) {
        freePacket(packet);
        ++taken;
    }
    if (countDropped) {
        droppedPackets_.fetch_add(taken);
    }
    return taken;
}

// The state changes before the drain: packets the decode loop has already taken are then refused
// by passesResyncGate() instead of being decoded with their successors missing.
void OzraPktTransformer::enterWaitKey(CableQueue& q) {
    q.setState(ResyncState::WaitKey);
    q.pendingKey.store(nullptr);
    drainQueue();
}

// In Normal or PendingKey a packet is queued if the budget allows. Otherwise the source is in
// WaitKey, where non-key packets are freed and a key packet is queued alone. False means the
// packet is not in the queue.
bool OzraPktTransformer::pushCable(CableQueue& q, AVPacket* packet) {
    if (packet == nullptr) {
        return false;
    }
    // Without the mode there is no budget and no resync; the packet is simply queued.
    if (!q.mode.load()) {
        if (enqueue(packet)) {
            wakeOne();
            return true;
        }
        freePacket(packet);
        return false;
    }
    const std::int64_t size = packetSize(packet);
    const bool key = isKeyFrame(packet);
    const ResyncState state = q.state();
    if (state == ResyncState::Normal || state == ResyncState::PendingKey) {
        if (reserveCable(q, size)) {
            if (enqueue(packet)) {
                wakeOne();
                return true;
            }
            q.packets.fetch_sub(1);
            q.bytes.fetch_sub(size);
            enterWaitKey(q);
            freePacket(packet);
            droppedPackets_.fetch_add(1);
            return false;
        }
        // Falls through on purpose: if the packet that overflowed is itself a key frame, it can
        // restart the stream at once.
        enterWaitKey(q);
    }
    if (!key) {
        freePacket(packet);
        droppedPackets_.fetch_add(1);
        return false;
    }
    enterWaitKey(q);
    if (!reserveCable(q, size)) {
        freePacket(packet);
        droppedPackets_.fetch_add(1);
        return false;
    }
    // Both stores must come before enqueue(). The loop may take the packet immediately, and the
    // gate would refuse it if it were not yet marked as the pending key.
    q.pendingKey.store(packet);
    q.setState(ResyncState::PendingKey);
    if (enqueue(packet)) {
        wakeOne();
        return true;
    }
    std::uint8_t expectedState = static_cast<std::uint8_t>(ResyncState::PendingKey);
    // Exchanges rather than plain stores, so a state or key that has changed meanwhile is not
    // overwritten.
    q.stateByte.compare_exchange_strong(expectedState,
                                        static_cast<std::uint8_t>(ResyncState::WaitKey));
    AVPacket* expectedKey = packet;
    q.pendingKey.compare_exchange_strong(expectedKey, nullptr);
    q.packets.fetch_sub(1);
    q.bytes.fetch_sub(size);
    freePacket(packet);
    return false;
}

bool OzraPktTransformer::pushAndroidUsbPacket(AVPacket* packet) {
    return pushCable(androidUsb_, packet);
}

bool OzraPktTransformer::pushAppleCablePacket(AVPacket* packet) {
    return pushCable(appleCable_, packet);
}

// Replaces the queue's content with clones of the cached group. It fails without side effects if
// the group is empty or does not start with a key frame; a later failure leaves the source in
// WaitKey with an empty queue.
bool OzraPktTransformer::replayAndroidWifiGop() {
    const AVPacket* first = gopCache_.front();
    if (first == nullptr || !isWifiKeyFrame(first)) {
        return false;
    }
    std::vector<AVPacket*> clones = gopCache_.cloneAll();
    if (clones.empty()) {
        return false;
    }
    wifiState_.store(static_cast<std::uint8_t>(ResyncState::WaitKey));
    wifiPendingKey_.store(nullptr);
    wifiCatchUp_.store(true);
    drainQueue();
    // The first clone is marked before any clone is queued, so the gate recognises it however
    // early the loop takes it.
    wifiPendingKey_.store(clones.front());
    wifiState_.store(static_cast<std::uint8_t>(ResyncState::PendingKey));
    for (std::size_t i = 0; i < clones.size(); ++i) {
        AVPacket* clone = clones[i];
        const auto size = static_cast<std::uint64_t>(packetSize(clone));
        bool queued = false;
        // Uses the catch-up limits without the span check, because a cached group may well cover
        // more than 0.3 s.
        if (reserveWifi(size, clone->pts, true, false)) {
            if (enqueue(clone)) {
                queued = true;
            } else {
                undoWifiAccounting(clone);
            }
        }
        if (!queued) {
            // Clones before `i` already belong to the queue and go with drainQueue() below; those
            // from `i` on are still owned here.
            for (std::size_t j = i; j < clones.size(); ++j) {
                freePacket(clones[j]);
            }
            wifiState_.store(static_cast<std::uint8_t>(ResyncState::WaitKey));
            wifiPendingKey_.store(nullptr);
            wifiCatchUp_.store(false);
            drainQueue();
            return false;
        }
    }
    wakeOne();
    return true;
}

bool OzraPktTransformer::pushAndroidWifiPacket(AVPacket* packet) {
    if (packet == nullptr) {
        return false;
    }
    if (!androidWifiMode_.load()) {
        if (enqueue(packet)) {
            wakeOne();
            return true;
        }
        freePacket(packet);
        return false;
    }
    // Has to precede enqueue(), after which the decode loop may free the packet at any time. It
    // also puts this packet into the group that a replay below would queue.
    gopCache_.cache(packet, isWifiKeyFrame(packet));
    const auto state = static_cast<ResyncState>(wifiState_.load());
    if (state == ResyncState::Normal || state == ResyncState::PendingKey) {
        const auto size = static_cast<std::uint64_t>(packetSize(packet));
        if (reserveWifi(size, packet->pts, wifiCatchUp_.load(), true)) {
            if (enqueue(packet)) {
                wakeOne();
                return true;
            }
            undoWifiAccounting(packet);
        }
    }
    // Reached on overflow and by every push made in WaitKey, so from that state a packet gets into
    // the queue only by way of a replay.
    wifiState_.store(static_cast<std::uint8_t>(ResyncState::WaitKey));
    wifiPendingKey_.store(nullptr);
    drainQueue();
    const bool replayed = replayAndroidWifiGop();
    // Its clone is in the cache and, after a replay, in the queue.
    freePacket(packet);
    if (!replayed) {
        droppedPackets_.fetch_add(1);
    }
    return replayed;
}

// Drops the backlog and the cached group, so decoding resumes only from a key frame that arrives
// after this call.
void OzraPktTransformer::resyncAndroidWifi() {
    if (!androidWifiMode_.load()) {
        AVPacket* packet = nullptr;
        while (queue_.tryDequeue(packet)) {
            freePacket(packet);
        }
        return;
    }
    wifiState_.store(static_cast<std::uint8_t>(ResyncState::WaitKey));
    wifiPendingKey_.store(nullptr);
    wifiCatchUp_.store(false);
    drainQueue();
    gopCache_.clear();
}

bool OzraPktTransformer::anySourceResyncing() const {
    return (androidUsb_.mode.load() && androidUsb_.state() != ResyncState::Normal) ||
           (appleCable_.mode.load() && appleCable_.state() != ResyncState::Normal) ||
           (androidWifiMode_.load() &&
            static_cast<ResyncState>(wifiState_.load()) != ResyncState::Normal);
}

// Returns whether the packet may be decoded. During a resync only the pending key passes,
// recognised by its address; whatever was taken before it is refused.
bool OzraPktTransformer::passesResyncGate(AVPacket* packet) {
    std::atomic<std::uint8_t>* state = nullptr;
    std::atomic<AVPacket*>* pendingKey = nullptr;
    bool usb = false;
    if (androidUsb_.mode.load()) {
        state = &androidUsb_.stateByte;
        pendingKey = &androidUsb_.pendingKey;
        usb = true;
    } else if (appleCable_.mode.load()) {
        state = &appleCable_.stateByte;
        pendingKey = &appleCable_.pendingKey;
    } else if (androidWifiMode_.load()) {
        state = &wifiState_;
        pendingKey = &wifiPendingKey_;
    } else {
        return true;
    }
    const auto current = static_cast<ResyncState>(state->load());
    if (current == ResyncState::Normal) {
        return true;
    }
    if (current == ResyncState::PendingKey && pendingKey->load() == packet) {
        std::uint8_t expected = static_cast<std::uint8_t>(ResyncState::PendingKey);
        // Fails if the receiver has overflowed again and left PendingKey in the meantime; the
        // packet is then refused, because its successors may already be gone.
        if (state->compare_exchange_strong(expected,
                                           static_cast<std::uint8_t>(ResyncState::Normal))) {
            AVPacket* expectedKey = packet;
            pendingKey->compare_exchange_strong(expectedKey, nullptr);
            // The codec still holds references from before the gap, so it is flushed before the
            // key frame. The resend mark is set before resendParameterSets() is called.
            avcodec_flush_buffers(decoder_->codecContext());
            if (usb) {
                decoder_->markParameterSetResend();
            } else {
                parameterSetResendPending.store(true);
            }
            decoder_->resendParameterSets();
            return true;
        }
    }
    return false;
}

void OzraPktTransformer::decodePacket(AVPacket* packet) {
    AVCodecContext* context = decoder_->codecContext();
    int result = avcodec_send_packet(context, packet);
    // EAGAIN means the codec wants its output read first. Frames are received and the same packet
    // is sent once more.
    if (result == AVERROR(EAGAIN)) {
        decodedFrames_.fetch_add(static_cast<std::uint64_t>(decoder_->receiveFrames()));
        result = avcodec_send_packet(context, packet);
    }
    if (result >= 0) {
        sentPackets_.fetch_add(1);
        decodedFrames_.fetch_add(static_cast<std::uint64_t>(decoder_->receiveFrames()));
    } else {
        const auto failed = failedPackets_.fetch_add(1) + 1;
        // Rate-limited: the first failure and then every power of two.
        if ((failed & (failed - 1)) == 0) {
            char text[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(result, text, sizeof(text));
            qWarning().nospace() << "[media/transformer] packet of " << packet->size
                                 << " bytes dropped by the decoder: " << text << " (" << failed
                                 << " so far)";
        }
    }
    // avcodec_send_packet() leaves ownership with the caller, so the packet is freed here whether
    // it was accepted or not.
    freePacket(packet);
}

void OzraPktTransformer::processBatch(std::vector<AVPacket*>& batch) {
    std::size_t start = 0;
    // No skipping during a resync: dropping the pending key in favour of a newer key frame would
    // leave the gate shut, since it waits for that one address.
    if (!anySourceResyncing()) {
        std::size_t newestKey = 0;
        bool found = false;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (isKeyFrame(batch[i])) {
                newestKey = i;
                found = true;
            }
        }
        // For a batch P P I P I P the newest key is at index 4, so four packets are dropped and
        // decoding starts at the fifth.
        if (found && newestKey > 0) {
            for (std::size_t i = 0; i < newestKey; ++i) {
                freePacket(batch[i]);
                batch[i] = nullptr;
            }
            droppedPackets_.fetch_add(newestKey);
            if (decoder_->codecContext() != nullptr) {
                avcodec_flush_buffers(decoder_->codecContext());
                decoder_->markParameterSetResend();
            }
            start = newestKey;
        }
        decoder_->resendParameterSets();
    }
    for (std::size_t i = start; i < batch.size(); ++i) {
        AVPacket* packet = batch[i];
        batch[i] = nullptr;
        // Checked for each packet, so a stop does not have to wait for the rest of a large batch.
        if (stopRequested()) {
            freePacket(packet);
            for (std::size_t j = i + 1; j < batch.size(); ++j) {
                freePacket(batch[j]);
                batch[j] = nullptr;
            }
            break;
        }
        if (passesResyncGate(packet)) {
            decodePacket(packet);
        } else {
            freePacket(packet);
            droppedPackets_.fetch_add(1);
        }
    }
    batch.clear();
}

void OzraPktTransformer::runDecodeLoop() {
    std::vector<AVPacket*> batch;
    batch.reserve(64);
    if (decoder_ == nullptr || !decoder_->hasHandOff()) {
        qCritical() << "Android USB packet decoder is not initialized";
    } else {
        // Read once, so Wi-Fi mode must be selected before the loop starts.
        const std::size_t batchLimit = androidWifiMode_.load() ? kWifiBatchLimit : kBatchLimit;
        for (;;) {
            AVPacket* first = nullptr;
            bool stop = false;
            for (;;) {
                if (stopRequested()) {
                    stop = true;
                    break;
                }
                // Taken before the dequeue attempt. A push that comes after the attempt changes
                // the generation, so the wait's predicate is already true and the loop does not
                // sleep on a filled queue.
                const std::uint64_t snapshot = wakeGeneration_.load();
                if (queue_.tryDequeue(first)) {
                    break;
                }
                std::unique_lock<std::mutex> lock(queueMutex_);
                queueCond_.wait_for(lock, kQueueWait, [this, snapshot] {
                    return stopRequested() || wakeGeneration_.load() != snapshot;
                });
            }
            if (stop) {
                break;
            }
            // This packet came straight from the queue, so its reservation is returned here;
            // takePacket() does it for the others.
            undoAccounting(first);
            batch.push_back(first);
            AVPacket* packet = nullptr;
            while (batch.size() < batchLimit && !stopRequested() && takePacket(packet)) {
                batch.push_back(packet);
            }
            if (stopRequested()) {
                break;
            }
            processBatch(batch);
        }
    }
    // Holds packets only if a stop came between collecting and processing, as processBatch()
    // leaves the batch empty.
    for (AVPacket* packet : batch) {
        freePacket(packet);
    }
    batch.clear();
    // Runs while the modes are still set, so the budgets return along with the packets. The
    // packets freed here are not added to droppedPackets().
    drainQueue(false);
    for (CableQueue* q : {&androidUsb_, &appleCable_}) {
        q->pendingKey.store(nullptr);
        q->setState(ResyncState::Normal);
    }
    wifiPendingKey_.store(nullptr);
    wifiState_.store(static_cast<std::uint8_t>(ResyncState::Normal));
    wifiCatchUp_.store(false);
    // Emitted on every way out, including the uninitialised decoder, so a listener can rely on it
    // as the end of the loop.
    emit finishFrmToRenderSig();
}

}  // namespace media
