/*
 * Plays the receiver's part in a cast: it builds a decoder for one mode, feeds it encoded units
 * and tears the session down again. In three modes packets pass through a transformer queue to a
 * decode thread; AirPlay has no transformer and decodes on the pushing thread. A separate thread
 * runs the render loop in every mode. Calls go in the order construct, startStream(), push,
 * stop(), and nothing may be pushed after stop() because it deletes the decoder and the
 * transformer.
 */
#include "media/tests/support/ReceiverStandIn.h"

#include "media/decoder/OzraVideoDecoder.h"
#include "media/session/SessionFlags.h"
#include "media/transformer/OzraPktTransformer.h"
#include "receivers/castsource/CastSession.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>

namespace media::testing {

using receivers::CastSourceKind;

ReceiverStandIn::ReceiverStandIn(Mode mode, int codecId, QObject* context, CastViewSink* view,
                                 bool startThreads)
    : mode_(mode) {
    decoder_ = new OzraVideoDecoder();
    switch (mode_) {
        case Mode::AndroidUsb:
            decoder_->createAndroidUsbViewLink();
            decoder_->enableAndroidUsbParameterSets();
            decoder_->enableAndroidUsbMode();
            receivers::setCastSource(CastSourceKind::AndroidCable);
            break;
        case Mode::AppleCable:
            decoder_->enableAppleCableMode();
            receivers::setCastSource(CastSourceKind::AppleCable);
            break;
        case Mode::AndroidWifi:
            receivers::setCastSource(CastSourceKind::AndroidWifi);
            break;
        case Mode::AirPlay:
            receivers::setCastSource(CastSourceKind::AppleWifi);
            break;
    }
    // An earlier Wi-Fi or AirPlay session leaves this flag set when it stops. It has to be cleared
    // before the loops start, since it is what tells them to end.
    receivers::castStopRequested.store(false);
    decoder_->openDecoder(codecId);
    // For AirPlay the transformer stays null, which is why startThreads() and stats() test for it.
    if (mode_ != Mode::AirPlay) {
        transformer_ = new OzraPktTransformer(decoder_);
        switch (mode_) {
            case Mode::AndroidUsb:
                transformer_->resetAndroidUsbQueueState();
                transformer_->enableAndroidUsbMode();
                break;
            case Mode::AppleCable:
                transformer_->resetAppleCableQueueState();
                transformer_->enableAppleCableMode();
                break;
            default:
                transformer_->enableAndroidWifiMode();
                break;
        }
    }
    if (mode_ == Mode::AndroidUsb) {
        decoder_->attachAndroidUsbView(context, view);
    } else {
        decoder_->setCastView(context, view);
    }

    if (startThreads) {
        this->startThreads();
    }
}

// May be called repeatedly: by the constructor, by a test that held the loops back, and again by
// stop(). Only the first call creates threads.
void ReceiverStandIn::startThreads() {
    if (threadsStarted_) {
        return;
    }
    threadsStarted_ = true;
    if (transformer_ != nullptr) {
        decodeThread_ = std::thread([this] { transformer_->runDecodeLoop(); });
    }
    renderThread_ = std::thread([this] { decoder_->runRenderLoop(); });
}

// Destroying a std::thread that is still joinable ends the program, so a test that returns early
// on a failed assertion relies on this call.
ReceiverStandIn::~ReceiverStandIn() {
    stop();
}

bool ReceiverStandIn::startStream(const EncodedStream& stream) {
    if (decoder_->codecContext() == nullptr) {
        return false;
    }
    // The sets are stored before the resend flag is raised below, so they are in place for whoever
    // acts on it. AirPlay stores none here.
    if (!stream.sps.empty() && !stream.pps.empty()) {
        switch (mode_) {
            case Mode::AndroidUsb:
                decoder_->storeAndroidUsbParameterSet(OzraVideoDecoder::ParameterSet::Sps,
                                                      stream.sps);
                decoder_->storeAndroidUsbParameterSet(OzraVideoDecoder::ParameterSet::Pps,
                                                      stream.pps);
                break;
            case Mode::AppleCable:
                decoder_->storeAppleCableParameterSets(stream.sps, stream.pps);
                break;
            case Mode::AndroidWifi:
                decoder_->storeAndroidWifiParameterSets(stream.sps, stream.pps);
                break;
            case Mode::AirPlay:
                break;
        }
    }
    openParameterSetScratch();
    parameterSetResendPending.store(true);
    return decoder_->openCodec();
}

// Copies the bytes into a new packet, so the caller's buffer is free again on return. The one
// timestamp serves as both pts and dts, which fits streams whose decode and display order agree.
// The queue modes hand the packet to the transformer and do not free it here; the AirPlay branch
// frees its own.
bool ReceiverStandIn::pushBytes(const std::uint8_t* data, std::size_t size, std::int64_t ptsUs,
                                bool key) {
    AVPacket* packet = av_packet_alloc();
    // Either allocation may fail; av_packet_free() accepts a null packet, so one branch serves
    // both cases.
    if (packet == nullptr || av_new_packet(packet, static_cast<int>(size)) < 0) {
        av_packet_free(&packet);
        return false;
    }
    std::memcpy(packet->data, data, size);
    packet->pts = ptsUs;
    packet->dts = ptsUs;
    if (key) {
        packet->flags |= AV_PKT_FLAG_KEY;
    }
    switch (mode_) {
        case Mode::AndroidUsb:
            return transformer_->pushAndroidUsbPacket(packet);
        case Mode::AppleCable:
            return transformer_->pushAppleCablePacket(packet);
        case Mode::AndroidWifi:
            return transformer_->pushAndroidWifiPacket(packet);
        case Mode::AirPlay: {
            AVCodecContext* context = decoder_->codecContext();
            int result = avcodec_send_packet(context, packet);
            // EAGAIN means the decoder took nothing until its finished frames are collected, so
            // the same packet is sent again after draining.
            if (result == AVERROR(EAGAIN)) {
                decoder_->receiveFrames();
                result = avcodec_send_packet(context, packet);
            }
            if (result >= 0) {
                decoder_->receiveFrames();
            }
            av_packet_free(&packet);
            return result >= 0;
        }
    }
    return false;
}

bool ReceiverStandIn::push(const AccessUnit& unit) {
    return pushBytes(unit.bytes.data(), unit.bytes.size(), unit.ptsUs, unit.key);
}

// After stop() the decoder and transformer are gone and the saved totals are returned. Before that
// the counters are read one by one while the loops may be running, so they need not belong to the
// same moment.
ReceiverStandIn::Stats ReceiverStandIn::stats() const {
    if (stopped_) {
        return final_;
    }
    Stats s;
    if (transformer_ != nullptr) {
        s.dropped = transformer_->droppedPackets();
        s.sent = transformer_->sentPackets();
        s.decoded = transformer_->decodedFrames();
        s.failed = transformer_->failedPackets();
    }
    s.rendered = decoder_->renderedFrames();
    return s;
}

// Signals the loops first, then joins them, and deletes the objects only when no thread uses them.
// A second call, such as the destructor's, returns the saved totals.
ReceiverStandIn::Stats ReceiverStandIn::stop() {
    if (stopped_) {
        return final_;
    }
    switch (mode_) {
        case Mode::AndroidUsb:
            transformer_->stopAndroidUsbDecode();
            decoder_->stopAndroidUsbRender();
            break;
        case Mode::AppleCable:
            transformer_->stopAppleCableDecode();
            decoder_->stopAppleCableRender();
            break;
        default:
            receivers::castStopRequested.store(true);
            break;
    }
    startThreads();  // a never-started session still ends through its loops
    if (decodeThread_.joinable()) {
        decodeThread_.join();
    }
    if (renderThread_.joinable()) {
        renderThread_.join();
    }
    // Taken after the joins, so the totals are final, and before stopped_ is set, because stats()
    // would otherwise return the still unfilled final_.
    final_ = stats();
    stopped_ = true;
    // The transformer was built on the decoder's pointer, so it goes first.
    delete transformer_;
    transformer_ = nullptr;
    delete decoder_;
    decoder_ = nullptr;
    closeParameterSetScratch();
    return final_;
}

}  // namespace media::testing
