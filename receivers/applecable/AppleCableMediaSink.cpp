/*
 * Carries a cable session's video and sound from the dispatcher thread into the media pipeline. A
 * video format sets up or rotates the cast, parameter sets then open the gate, and NAL units pass
 * it as packets for the transformer. Sound goes straight to the audio decoder and does not wait
 * for that gate. The parameter-set count and ready flag are process-wide, so they must be reset
 * between sessions, or a new one would forward units too early.
 */
#include "receivers/applecable/AppleCableMediaSink.h"

#include <cstring>

#include <QDebug>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include "media/audio/CastAudioDecoder.h"
#include "media/decoder/OzraVideoDecoder.h"
#include "media/frames/CastViewSink.h"
#include "media/session/SessionFlags.h"
#include "media/transformer/OzraPktTransformer.h"
#include "receivers/applecable/AppleCableStreamState.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/castsource/CastViewInstance.h"
#include "shell/hub/OzraIntermidate.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mathematics.h>
}

namespace receivers {

namespace {

constexpr std::uint8_t kStartCode[4] = {0, 0, 0, 1};

std::vector<std::uint8_t> withStartCode(std::span<const std::uint8_t> unit) {
    std::vector<std::uint8_t> out(unit.size() + 4);
    std::memcpy(out.data(), kStartCode, 4);
    if (!unit.empty()) {
        std::memcpy(out.data() + 4, unit.data(), unit.size());
    }
    return out;
}

// Least significant byte first: 4132 (0x1024) in 4 bytes becomes 24 10 00 00.
void putLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void putText(std::vector<std::uint8_t>& out, const char* text) {
    out.insert(out.end(), text, text + std::strlen(text));
}

}  // namespace

AppleCableMediaSink::AppleCableMediaSink(Session session) : session_(session) {
}

std::vector<std::uint8_t> AppleCableMediaSink::primingHeader() {
    std::vector<std::uint8_t> h;
    putText(h, "RIFF");
    // RIFF counts what follows this field: 36 more header bytes plus the 4096 data bytes announced
    // below.
    putLe(h, 4132, 4);
    putText(h, "WAVE");
    putText(h, "fmt ");
    putLe(h, 16, 4);
    putLe(h, 1, 2);       // PCM
    putLe(h, 2, 2);       // channels
    putLe(h, 48000, 4);   // sample rate
    putLe(h, 192000, 4);  // bytes per second
    putLe(h, 4, 2);       // block alignment
    putLe(h, 16, 2);      // bits per sample
    putText(h, "data");
    putLe(h, 4096, 4);
    return h;
}

void AppleCableMediaSink::warning(const char* text) {
    qWarning().noquote() << text;
}

// True when the geometry was set up or changed. The count stays 0 until parameter sets are stored,
// so after a failed store the next descriptor runs startCast() again.
bool AppleCableMediaSink::onVideoFormat(std::uint32_t width, std::uint32_t height) {
    if (appleCableParameterSetCount.load() == 0 || !geometry_) {
        startCast(width, height);
        return true;
    }
    if (static_cast<int>(width) == geometry_->reportedWidth &&
        static_cast<int>(height) == geometry_->reportedHeight) {
        return false;
    }
    rotate(width, height);
    return true;
}

void AppleCableMediaSink::startCast(std::uint32_t width, std::uint32_t height) {
    media::OzraVideoDecoder* decoder = session_.decoder;
    const CastViewTarget view = castViewInstance();
    decoder->setCastView(view.context.data(), view.view);
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->startCastSig();
    }
    cableSessionPending.store(false);
    usbDriverInstallPending.store(false);
    castSessionActive.store(true);
    setCastSource(CastSourceKind::AppleCable);
    media::castActive.store(true);
    media::openParameterSetScratch();

    const AppleCableGeometry geometry =
        AppleCableGeometry::compute(static_cast<int>(width), static_cast<int>(height));
    geometry_ = geometry;
    // The size goes into the context before the codec opens; an open context is left alone because
    // the decode thread may be using it.
    if (AVCodecContext* context = decoder->codecContext();
        context != nullptr && !avcodec_is_open(context)) {
        context->width = geometry.codedWidth;
        context->height = geometry.codedHeight;
        decoder->openCodec();
    }
    decoder->setGeometry(geometry.tiers());
    geometry.publish();
    sendGeometryToView(geometry);
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->onDefaultUltrRes();
    }
    // Last, because the loops may use the decoder as soon as their threads run. The exchange lets
    // one call start them; stopSession() reads the same flag to decide who deletes the workers.
    if (!castStarted_.exchange(true)) {
        session_.renderThread->start(QThread::InheritPriority);
        session_.decodeThread->start(QThread::InheritPriority);
    }
}

void AppleCableMediaSink::rotate(std::uint32_t width, std::uint32_t height) {
    // The decoder learns the new coded size from the new parameter sets; its
    // context belongs to the decode thread now and is not touched here.
    geometry_ = geometry_->rotated(static_cast<int>(width), static_cast<int>(height));
    appleCableStreamReconfigured.store(true);
    session_.decoder->setGeometry(geometry_->tiers());
    geometry_->publish();
    sendGeometryToView(*geometry_);
}

// Hands the tiers to the view's own thread through its event queue. They are captured by value, so
// a later rotation cannot change a call already queued.
void AppleCableMediaSink::sendGeometryToView(const AppleCableGeometry& geometry) {
    const CastViewTarget view = castViewInstance();
    if (view.context.isNull() || view.view == nullptr) {
        return;
    }
    media::CastViewSink* sink = view.view;
    const media::SourceGeometry tiers = geometry.tiers();
    const bool horizontal = geometry.landscape();
    QPointer<QObject> context = view.context;
    QMetaObject::invokeMethod(
        view.context.data(),
        [context, sink, tiers, horizontal] {
            if (!context.isNull()) {
                sink->applyDecoderGeometry(tiers, horizontal, false);
            }
        },
        Qt::QueuedConnection);
}

void AppleCableMediaSink::onParameterSets(std::span<const std::uint8_t> sps,
                                          std::span<const std::uint8_t> pps) {
    const std::vector<std::uint8_t> spsUnit = withStartCode(sps);
    const std::vector<std::uint8_t> ppsUnit = withStartCode(pps);
    // The raw spans are tested because the copies hold at least the start code. On failure the
    // count and flags stay as they were, so units keep flowing if an earlier pair was stored.
    if (sps.empty() || pps.empty() ||
        !session_.decoder->storeAppleCableParameterSets(spsUnit, ppsUnit)) {
        qWarning().noquote() << "苹果有线SPS/PPS发布失败，保留上一组参数集";
        return;
    }
    appleCableParameterSetCount.fetch_add(1);
    // Raised after the store, so that no unit is forwarded before the decoder holds its parameter
    // sets.
    appleCableParameterSetsReady.exchange(true);
    media::parameterSetResendPending.store(true);
}

void AppleCableMediaSink::onMissingParameterSets() {
    qWarning().noquote() << "找不到sps/pps字典";
}

void AppleCableMediaSink::onVideoNalUnit(std::span<const std::uint8_t> unit) {
    // The low five bits of the first byte are the H.264 unit type: 0x65 gives 5, a key-frame
    // slice, while 0x06 gives 6 and is dropped. `unit` must not be empty.
    const int type = unit[0] & 0x1F;
    if (!appleCableParameterSetsReady.load() ||
        (type != 1 && type != 5 && type != 7 && type != 8)) {
        droppedUnits_.fetch_add(1);
        return;
    }
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr || av_new_packet(packet, static_cast<int>(unit.size() + 4)) < 0) {
        // Also right for a null packet, which av_packet_free ignores.
        av_packet_free(&packet);
        droppedUnits_.fetch_add(1);
        return;
    }
    std::memcpy(packet->data, kStartCode, 4);
    std::memcpy(packet->data + 4, unit.data(), unit.size());
    // Ownership passes with the push, whatever it returns.
    session_.transformer->pushAppleCablePacket(packet);
    forwardedUnits_.fetch_add(1);
}

bool AppleCableMediaSink::onAudioSamples(std::span<const std::uint8_t> pcm,
                                         const qtcapture::MediaTime& time) {
    media::CastAudioDecoder* audio = session_.audio;
    if (audio == nullptr) {
        return false;
    }
    if (audio->warmUpPending()) {
        const std::vector<std::uint8_t> header = primingHeader();
        audio->primeAndDiscard(header.data(), static_cast<int>(header.size()));
    }
    // The phone stamps buffers in its own timescale; the audio road counts
    // microseconds.
    const std::int64_t ptsUs = time.timescale > 0 ? av_rescale(time.value, 1000000, time.timescale)
                                                  : std::numeric_limits<std::int64_t>::min();
    // A payload that cannot be staged is not decoded but still counts as taken; false is returned
    // only when there is no audio decoder.
    if (audio->stagePendingPacket(pcm.data(), static_cast<int>(pcm.size()), ptsUs)) {
        audio->decodePendingPacket();
    }
    audioPayloads_.fetch_add(1);
    return true;
}

}  // namespace receivers
