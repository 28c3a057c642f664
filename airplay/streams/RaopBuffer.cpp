/*
 * Puts audio packets back in order: enqueue decrypts a packet into the slot given by its sequence
 * number modulo 32, and dequeue decodes and hands out the slot at `first`, then moves on. `first`
 * is the next number to hand out and `last` the highest stored; both wrap at 65536, so distances
 * are taken as signed 16-bit values. While `firstPacket` is set the window is empty and the next
 * stored packet defines it. Nothing here locks, so calls on one buffer must not overlap.
 */
#include "airplay/streams/RaopBuffer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <openssl/crypto.h>

#include "airplay/crypto/Crypto.h"
#include "airplay/log/LibLog.h"
#include "airplay/net/SockUtils.h"
#include "airplay/streams/RtpPacket.h"

namespace airplay {

namespace {

constexpr size_t kScratchBytes = kRtpMaxDatagramBytes;

// Slot for one packet. `slice` and `payload` point into the buffer's two big vectors and stay
// fixed for its life; the other fields describe the packet last stored here.
struct Entry {
    bool filled = false;
    uint16_t sequence = 0;
    uint64_t rtpTime = 0;
    uint64_t senderTimeNs = 0;
    uint32_t payloadSize = 0;
    int32_t sampleRate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    uint32_t pcmLength = 0;
    uint8_t* slice = nullptr;
    uint8_t* payload = nullptr;  // the decrypted payload, decoded when handed out
};

}  // namespace

struct raop_buffer {
    liblog* log = nullptr;
    aes_ctx* cbc = nullptr;
    std::unique_ptr<AudioPayloadDecoder> decoder;
    AudioPayloadDecoder::StreamInfo info;
    bool firstPacket = true;
    uint16_t first = 0;
    uint16_t last = 0;
    Entry entries[kRaopBufferEntries];
    // These two vectors back every slot's pointers, so they must not be resized once init has set
    // those.
    std::vector<uint8_t> pcm;
    std::vector<uint8_t> payloads;
    uint64_t decodeFailures = 0;
};

raop_buffer* raop_buffer_init(liblog* log, const uint8_t key[16], const uint8_t iv[16],
                              AudioDecoderKind decoderKind) {
    return raop_buffer_init_with(log, key, iv, audio_decoder_open(decoderKind, log));
}

raop_buffer* raop_buffer_init_with(liblog* log, const uint8_t key[16], const uint8_t iv[16],
                                   std::unique_ptr<AudioPayloadDecoder> decoder) {
    if (!decoder) {
        return nullptr;
    }
    auto buffer = std::unique_ptr<raop_buffer>(new (std::nothrow) raop_buffer());
    if (!buffer) {
        return nullptr;
    }
    buffer->log = log;
    buffer->decoder = std::move(decoder);
    buffer->info = buffer->decoder->info();
    liblog_write(log, kLogDebug,
                 "> stream info: channel = %d\tsample_rate = %d\tframe_size = %d\taot = "
                 "%d\tbitrate = %d\n",
                 buffer->info.channels, buffer->info.sampleRate, buffer->info.samplesPerFrame,
                 buffer->info.objectType, buffer->info.bitRate);
    try {
        // 32 slices of 1920 bytes make 61440 bytes. A failed allocation becomes a null result
        // instead of an exception.
        buffer->pcm.assign(static_cast<size_t>(kRaopBufferEntries) * kRaopBufferSliceBytes, 0);
        buffer->payloads.assign(static_cast<size_t>(kRaopBufferEntries) * kScratchBytes, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (int i = 0; i < kRaopBufferEntries; i++) {
        buffer->entries[i].slice =
            buffer->pcm.data() + static_cast<size_t>(i) * kRaopBufferSliceBytes;
        buffer->entries[i].payload =
            buffer->payloads.data() + static_cast<size_t>(i) * kScratchBytes;
    }
    // Made last: the early returns above free the buffer by plain delete, which would not release
    // this context.
    buffer->cbc = aes_init_cbc(key, iv, kAesDecrypt);
    return buffer.release();
}

void raop_buffer_destroy(raop_buffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    aes_destroy(buffer->cbc);
    // Packets stored but not yet handed out are still here in decrypted form.
    OPENSSL_cleanse(buffer->payloads.data(), buffer->payloads.size());
    delete buffer;
}

// Leaves `first`, `last` and `firstPacket` alone, so each caller must set the window itself.
static void clearEntries(raop_buffer* buffer) {
    for (Entry& e : buffer->entries) {
        e.filled = false;
        e.pcmLength = 0;
    }
}

void raop_buffer_flush(raop_buffer* buffer) {
    clearEntries(buffer);
    buffer->firstPacket = true;
}

static void decrypt(raop_buffer* buffer, Entry& entry, const uint8_t* payload, size_t length) {
    // Only whole blocks are decrypted: 100 bytes give 96 decrypted and 4 copied. The reset brings
    // back the starting IV, so a lost packet does not spoil the next one.
    const size_t whole = length / 16 * 16;
    if (whole > 0) {
        aes_reset(buffer->cbc);
        aes_decrypt(buffer->cbc, payload, entry.payload, whole);
    }
    memcpy(entry.payload + whole, payload + whole, length - whole);
    entry.payloadSize = static_cast<uint32_t>(length);
}

// The decoder carries state from frame to frame (AAC-ELD overlaps each
// frame with the next), so payloads are decoded in sequence order as they
// are handed out, never in the order they arrived: a late or resent packet
// decoded on arrival would mix its sound into the wrong neighbours.
static void decodeInto(raop_buffer* buffer, Entry& entry) {
    int code = 0;
    const auto result = buffer->decoder->decode(entry.payload, entry.payloadSize, entry.slice,
                                                kRaopBufferSliceBytes, &code);
    if (result != AudioPayloadDecoder::Result::Ok) {
        liblog_write(buffer->log, kLogError,
                     result == AudioPayloadDecoder::Result::FillError
                         ? "aacDecoder_Fill error : %x"
                         : "aacDecoder_DecodeFrame error : 0x%x",
                     static_cast<unsigned>(code));
        // What the slice held belongs to an older packet; a failed frame plays
        // as silence.
        memset(entry.slice, 0, kRaopBufferSliceBytes);
        buffer->decodeFailures++;
    }
    OPENSSL_cleanse(entry.payload, entry.payloadSize);
    entry.pcmLength = kRaopBufferSliceBytes;
    entry.sampleRate = buffer->info.sampleRate;
    entry.channels = static_cast<uint16_t>(buffer->info.channels);
    const int units = buffer->info.samplesPerFrame * buffer->info.channels;
    // Derived from the slice size: 480 samples in 2 channels are 960 units, and 15360 bits over
    // 960 give 16.
    entry.bitsPerSample =
        units > 0 ? static_cast<uint16_t>(kRaopBufferSliceBytes * 8 / static_cast<uint32_t>(units))
                  : 0;
}

int raop_buffer_enqueue(raop_buffer* buffer, const uint8_t* packet, size_t length,
                        uint64_t senderTimeNs, uint64_t rtpTime, bool usePacketSequence) {
    if (length < kRtpHeaderBytes || length > kRtpMaxDatagramBytes) {
        return -1;
    }
    if (rtp_is_silence_marker(packet, length)) {
        return 0;
    }
    const uint16_t sequence = usePacketSequence ? read_u16_be(packet, 2) : buffer->first;
    // The turn of an older number has passed, and its slot may by now hold a newer packet.
    if (!buffer->firstPacket && rtp_sequence_before(sequence, buffer->first)) {
        return 0;
    }
    // True from 32 numbers past `first` on: with `first` 100, 131 still fits and 132 does not. The
    // window then restarts at the new packet, dropping what it held, and `last` is set one behind
    // so that the update below moves it up.
    if (!buffer->firstPacket && static_cast<int16_t>(static_cast<uint16_t>(
                                    sequence - buffer->first - kRaopBufferEntries)) >= 0) {
        clearEntries(buffer);
        buffer->first = sequence;
        buffer->last = static_cast<uint16_t>(sequence - 1);
    }
    Entry& entry = buffer->entries[sequence % kRaopBufferEntries];
    // The first copy wins, so a resend of a packet that already came changes nothing.
    if (entry.filled && entry.sequence == sequence) {
        return 0;
    }
    entry.filled = true;
    entry.sequence = sequence;
    entry.rtpTime = rtpTime;
    entry.senderTimeNs = senderTimeNs;
    decrypt(buffer, entry, packet + kRtpHeaderBytes, length - kRtpHeaderBytes);
    if (buffer->firstPacket) {
        buffer->firstPacket = false;
        buffer->first = sequence;
        buffer->last = sequence;
    } else if (rtp_sequence_before(buffer->last, sequence)) {
        buffer->last = sequence;
    }
    return 1;
}

bool raop_buffer_dequeue(raop_buffer* buffer, bool noWait, raop_buffer_block* out) {
    // Count of numbers from `first` to `last`: with `first` 65534 and `last` 2 it is 5. At 0
    // everything has been handed out.
    const int16_t outstanding = static_cast<int16_t>(buffer->last - buffer->first + 1);
    if (buffer->firstPacket || outstanding <= 0) {
        return false;
    }
    Entry& entry = buffer->entries[buffer->first % kRaopBufferEntries];
    const bool present = entry.filled && entry.sequence == buffer->first;
    // Waiting leaves `first` in place so a resent packet can still fill the gap. With 32 numbers
    // outstanding the next new packet would restart the window and lose the stored ones, so the
    // gap is given up.
    if (!present && !noWait && outstanding < kRaopBufferEntries) {
        return false;
    }
    const uint16_t sequence = buffer->first;
    buffer->first++;
    *out = raop_buffer_block{};
    out->sequence = sequence;
    out->sampleRate = buffer->info.sampleRate;
    out->channels = static_cast<uint16_t>(buffer->info.channels);
    out->bitsPerSample = 16;
    if (!present) {
        // A silent block carries zero times, since no packet supplied them.
        memset(entry.slice, 0, kRaopBufferSliceBytes);
        out->data = entry.slice;
        out->length = kRaopBufferSliceBytes;
        out->silence = true;
        return true;
    }
    entry.filled = false;
    decodeInto(buffer, entry);
    out->data = entry.slice;
    out->length = entry.pcmLength;
    out->senderTimeNs = entry.senderTimeNs;
    out->rtpTime = entry.rtpTime;
    out->sampleRate = entry.sampleRate;
    out->channels = entry.channels;
    out->bitsPerSample = entry.bitsPerSample;
    entry.pcmLength = 0;
    return true;
}

void raop_buffer_handle_resends(raop_buffer* buffer, raop_resend_fn resend, void* context) {
    if (buffer->firstPacket || !rtp_sequence_before(buffer->first, buffer->last)) {
        return;
    }
    liblog_write(buffer->log, kLogDebug,
                 "raop_buffer_handle_resends first_seqnum=%u last seqnum=%u", buffer->first,
                 buffer->last);
    int count = 0;
    // Counts the missing numbers from `first` up to the first one stored: `first` 10 with 13
    // present gives 3, so 10 to 12 are asked for. `last` ends the scan, and longer gaps are cut to
    // 8 per request.
    for (;;) {
        const uint16_t sequence = static_cast<uint16_t>(buffer->first + count);
        if (!rtp_sequence_before(sequence, buffer->last)) {
            break;
        }
        const Entry& entry = buffer->entries[sequence % kRaopBufferEntries];
        if (entry.filled && entry.sequence == sequence) {
            break;
        }
        count++;
    }
    if (count > 0 && resend != nullptr) {
        resend(context, buffer->first, static_cast<uint16_t>(std::min(count, 8)));
    }
}

uint64_t raop_buffer_decode_failures(const raop_buffer* buffer) {
    return buffer->decodeFailures;
}

}  // namespace airplay
