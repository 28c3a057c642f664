/*
 * Decodes mirrored H.264 or H.265 units with FFmpeg and passes the pictures to a render loop on
 * its own thread. The first unit after arming claims the cast pipeline, opens a decoding context
 * and starts that thread; later units must carry the same session key and are dropped once the
 * cast is stopped or taken over. One mutex covers the whole path from claim to hand-over, and
 * signals go out only after it is released. When a session ends the slot stays disarmed, so a new
 * one needs airplay_video_decoder_rearm first.
 */
#include "airplay/frontend/AirplayVideoHandoff.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include "airplay/server/Httpd.h"
#include "media/decoder/OzraVideoDecoder.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/castsource/CastViewInstance.h"
#include "shell/hub/OzraIntermidate.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace airplay {

namespace {

// Largest accepted width or height: 4096 x 2304 passes, 5000 x 2000 is dropped.
constexpr int kMaxSide = 4096;

// Moves through three states: armed without a decoder, claimed with one, and ended, where armed is
// false and current is null. In the last state units are dropped until a rearm.
struct DecoderSlot {
    std::mutex mutex;
    // Guarded by mutex:
    bool armed = true;
    // Not owned by the slot; the decoder is deleted when its render thread finishes.
    media::OzraVideoDecoder* current = nullptr;
    uint64_t sessionKey = 0;
    // The session's decoding context (the render loop only needs the hand-off).
    AVCodecContext* context = nullptr;
    int codecId = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
};

DecoderSlot& slot() {
    static DecoderSlot s;
    return s;
}

// Counts units the codec accepted, not pictures; one unit may yield none or several.
std::atomic<uint64_t> unitsDecoded{0};
std::atomic<uint64_t> unitsRefused{0};
std::atomic<uint64_t> framesHandedOver{0};
std::atomic<uint64_t> decodersCreated{0};

// The thread's cached conversion context, released when the thread ends.
struct ThreadScaler {
    // One per thread, because a conversion context must not be used by two threads at once.
    SwsContext* context = nullptr;
    ~ThreadScaler() { sws_freeContext(context); }
};
thread_local ThreadScaler threadScaler;

// The FFmpeg free calls accept null and reset the pointers, so this can run on a half-filled or
// already empty slot.
void freeSessionContext(DecoderSlot& s) {
    avcodec_free_context(&s.context);
    av_packet_free(&s.packet);
    av_frame_free(&s.frame);
    s.codecId = 0;
}

// Returns an opened context that the caller must free, or null with nothing left allocated.
AVCodecContext* openContext(int codecId) {
    const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(codecId));
    if (codec == nullptr) {
        return nullptr;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr) {
        return nullptr;
    }
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

// Called with the slot mutex held.
bool installContext(DecoderSlot& s, int codecId) {
    // The new context is opened before the old one is touched, so a failure leaves the running
    // session as it was.
    AVCodecContext* context = openContext(codecId);
    AVPacket* packet = s.packet != nullptr ? s.packet : av_packet_alloc();
    AVFrame* frame = s.frame != nullptr ? s.frame : av_frame_alloc();
    // Stored even if the call fails below, so freeSessionContext can still release them.
    s.packet = packet;
    s.frame = frame;
    if (context == nullptr || packet == nullptr || frame == nullptr) {
        avcodec_free_context(&context);
        return false;
    }
    // Pictures still buffered in the old context are discarded here.
    avcodec_free_context(&s.context);
    s.context = context;
    s.codecId = codecId;
    qInfo().noquote() << "AirPlay video decoder:" << context->codec->name;
    return true;
}

void release(media::OzraVideoDecoder* decoder) {
    DecoderSlot& s = slot();
    std::lock_guard lock(s.mutex);
    // A rearm may already have let a new session in. The old render thread then finds another
    // pointer here and must not free the new session's context.
    if (s.current == decoder) {
        s.current = nullptr;
        s.sessionKey = 0;
        freeSessionContext(s);
    }
}

// Expects a decoder without a running loop and gives it a thread; from here on the end of that
// thread deletes both objects.
void startRenderThread(media::OzraVideoDecoder* decoder) {
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("ap-render"));
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // The calling server thread may have no Qt event loop, so the thread object moves to the
        // application's thread, where deleteLater gets processed.
        thread->moveToThread(app->thread());
    }
    decoder->moveToThread(thread);
    QObject::connect(thread, &QThread::started, decoder, &media::OzraVideoDecoder::runRenderLoop);
    // Direct, so the thread is told to quit at once and does not wait for the application's thread
    // to deliver the signal.
    QObject::connect(decoder, &media::OzraVideoDecoder::finishPktToFrmSig, thread, &QThread::quit,
                     Qt::DirectConnection);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QObject::connect(
        thread, &QThread::finished, thread,
        [decoder] {
            // Cleared from the slot before deletion is scheduled, so no later unit is handed to a
            // dying decoder.
            release(decoder);
            decoder->deleteLater();
        },
        Qt::DirectConnection);
    thread->start(QThread::InheritPriority);
}

// What a claim tells the rest of the program, sent once the slot mutex is
// released.
enum class Notice { None, Refused, Started };

// Must run without the slot mutex: a directly connected slot that calls
// airplay_video_decoder_rearm would otherwise lock it twice on one thread.
void send(Notice notice) {
    if (notice == Notice::Refused) {
        httpd_close_first_connection();
    }
    OzraIntermidate* hub = ozraHub();
    if (hub == nullptr) {
        return;
    }
    if (notice == Notice::Refused) {
        emit hub->alreadyHasCastSig(1);
    } else if (notice == Notice::Started) {
        emit hub->startCastSig();
        emit hub->updateVcamStatusLabelSig();
    }
}

// Called with the slot mutex held; the decoder to feed, or none.
media::OzraVideoDecoder* acquire(DecoderSlot& s, int codecId, uint64_t key, Notice* notice) {
    using receivers::CastSourceKind;
    if (s.armed) {
        // Tested before the costly decoder setup. The slot stays armed, so each further unit tries
        // again and is refused until the pipeline is free.
        if (receivers::currentCastSource.load() != CastSourceKind::None) {
            unitsRefused++;
            *notice = Notice::Refused;
            return nullptr;
        }
        auto* decoder = new media::OzraVideoDecoder();
        // On failure the slot also stays armed, and the next unit makes a new attempt; no notice
        // is sent.
        if (!decoder->openDecoder(codecId) || !installContext(s, codecId)) {
            qWarning().noquote() << "AirPlay could not open video decoder:"
                                 << avcodec_get_name(static_cast<AVCodecID>(codecId));
            delete decoder;
            freeSessionContext(s);
            return nullptr;
        }
        // The pipeline is claimed only when no other receiver took it since
        // the test above.
        if (!receivers::takeCastSourceFromNone(CastSourceKind::AppleWifi)) {
            delete decoder;
            freeSessionContext(s);
            unitsRefused++;
            *notice = Notice::Refused;
            return nullptr;
        }
        const receivers::CastViewTarget view = receivers::castViewInstance();
        decoder->setCastView(view.context.data(), view.view);
        s.current = decoder;
        s.sessionKey = key;
        s.armed = false;
        // A stop request left from an earlier cast would make the test below drop every following
        // unit.
        receivers::castStopRequested.exchange(false);
        decodersCreated++;
        *notice = Notice::Started;
        // The mutex is still held, so even a render loop that ends at once waits in release until
        // the slot is complete.
        startRenderThread(decoder);
        return decoder;
    }
    // Such units are dropped without a notice and are not counted as refused.
    if (s.current == nullptr || s.sessionKey != key || receivers::castStopRequested.load() ||
        receivers::currentCastSource.load() != CastSourceKind::AppleWifi) {
        return nullptr;
    }
    if (s.context != nullptr && s.codecId == codecId) {
        return s.current;
    }
    // The sender switched between H.264 and H.265: same render loop, new
    // decoding context; on failure the old one stays.
    return installContext(s, codecId) ? s.current : nullptr;
}

// Hands one decoded frame to the render loop, converted to planar 4:2:0 when
// it is in another format. Called with the slot mutex held.
void handOver(media::OzraVideoDecoder* decoder, AVFrame* frame) {
    if (frame->width < 1 || frame->width > kMaxSide || frame->height < 1 ||
        frame->height > kMaxSide) {
        av_frame_unref(frame);
        return;
    }
    const auto format = static_cast<AVPixelFormat>(frame->format);
    // Both formats have the same plane layout and differ only in value range, so neither needs
    // converting.
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) {
        framesHandedOver++;
        decoder->handOverFrame(frame);
        return;
    }
    if (sws_isSupportedInput(format) == 0) {
        av_frame_unref(frame);
        return;
    }
    // Size stays the same and only the pixel format changes. The cached context is reused while
    // the parameters match and replaced when they do not.
    threadScaler.context = sws_getCachedContext(
        threadScaler.context, frame->width, frame->height, format, frame->width, frame->height,
        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    AVFrame* converted = av_frame_alloc();
    if (threadScaler.context == nullptr || converted == nullptr) {
        av_frame_free(&converted);
        av_frame_unref(frame);
        return;
    }
    converted->format = AV_PIX_FMT_YUV420P;
    converted->width = frame->width;
    converted->height = frame->height;
    // The order matters: the planes must be allocated before sws_scale writes to them. It returns
    // the rows written, so anything but the full height counts as failure and the picture is
    // dropped.
    if (av_frame_get_buffer(converted, 32) >= 0 && av_frame_copy_props(converted, frame) >= 0 &&
        sws_scale(threadScaler.context, frame->data, frame->linesize, 0, frame->height,
                  converted->data, converted->linesize) == frame->height) {
        framesHandedOver++;
        decoder->handOverFrame(converted);
    }
    av_frame_free(&converted);
    av_frame_unref(frame);
}

// airplay_video_receive_frames: drains the context into the decoder's
// pending frame. Called with the slot mutex held.
void receiveFrames(DecoderSlot& s, media::OzraVideoDecoder* decoder) {
    for (;;) {
        const int result = avcodec_receive_frame(s.context, s.frame);
        // EAGAIN is the normal end: the codec needs another packet before it can give more
        // pictures.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return;
        }
        if (result < 0) {
            qWarning().noquote() << "AirPlay avcodec_receive_frame failed:" << result;
            return;
        }
        handOver(decoder, s.frame);
    }
}

}  // namespace

void airplay_video_decode(const uint8_t* data, int length, bool isH265, uint64_t sessionKey) {
    if (data == nullptr || length <= 0) {
        return;
    }
    DecoderSlot& s = slot();
    Notice notice = Notice::None;
    {
        std::lock_guard lock(s.mutex);
        media::OzraVideoDecoder* decoder =
            acquire(s, isH265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264, sessionKey, &notice);
        // av_new_packet adds the zeroed padding that FFmpeg may read past the end, which the
        // caller's buffer need not have.
        if (decoder != nullptr && s.context != nullptr && av_new_packet(s.packet, length) >= 0) {
            memcpy(s.packet->data, data, static_cast<size_t>(length));
            int result = avcodec_send_packet(s.context, s.packet);
            // The codec takes no input while its output is full, so it is drained and the same
            // packet is sent once more.
            if (result == AVERROR(EAGAIN)) {
                receiveFrames(s, decoder);
                result = avcodec_send_packet(s.context, s.packet);
            }
            if (result < 0) {
                qWarning().noquote() << "AirPlay avcodec_send_packet failed:" << result;
            } else {
                unitsDecoded++;
                receiveFrames(s, decoder);
            }
            av_packet_unref(s.packet);
        }
    }
    send(notice);
}

// Does not stop a render loop that is still running; that one cleans up after itself, and its
// release leaves the slot alone.
void airplay_video_decoder_rearm() {
    DecoderSlot& s = slot();
    std::lock_guard lock(s.mutex);
    s.armed = true;
    s.current = nullptr;
    s.sessionKey = 0;
    freeSessionContext(s);
}

// Opens a decoder and frees it again, since a codec that is merely listed might still fail to
// open.
bool airplay_hevc_decoder_available() {
    AVCodecContext* context = openContext(AV_CODEC_ID_HEVC);
    const bool available = context != nullptr;
    avcodec_free_context(&context);
    return available;
}

// Each counter is read separately without the mutex, so the values may be from slightly different
// moments.
airplay_video_counters airplay_video_counts() {
    airplay_video_counters c;
    c.unitsDecoded = unitsDecoded;
    c.unitsRefused = unitsRefused;
    c.framesHandedOver = framesHandedOver;
    c.decodersCreated = decodersCreated;
    return c;
}

}  // namespace airplay
