/*
 * Takes decoded pictures one at a time, brings each into the NV12 size and cut of the selected
 * tier and swaps it into the frame exchange. The first picture also fixes the tier geometry and
 * announces it to the view, the hub and the camera; later ones must keep its shape.
 * resetFrameBuffers() has to run before the first picture, as it hands out the buffers and marks
 * the exchange ready. A geometry snapshot is taken before the conversion and its generation
 * compared again at the commit, so the pixel work runs without the frame-data lock.
 */
#include "localmedia/player/LocalFramePublisher.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <libyuv.h>

#include "localmedia/player/LocalMediaLimits.h"
#include "localmedia/player/LocalMediaTierGeometry.h"
#include "localmedia/player/LocalPlaybackState.h"
#include "localmedia/player/LocalPlaybackValues.h"
#include "media/camera/CameraLibrary.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/FrameExchange.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/LiveStreamFrameSinks.h"
#include "media/session/MediaNotifier.h"
#include "media/session/SessionFlags.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/OzraIntermidate.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace localmedia {

namespace {

constexpr int kMaxSide = kLocalMediaMaxSide;
constexpr std::int64_t kMaxPixels = kLocalMediaMaxPixels;

// Buffer indexes of the six static frame buffers at the start of a
// playback: the exchange's pending and displayed pictures, a spare, and the
// three this publisher fills.
constexpr int kPendingIndex = 0;
constexpr int kDisplayedIndex = 1;
// Index 2 is the spare and gets no constant. These indexes hold only until the first commit,
// because each commit exchanges buffers: after it outputBuffer_ is buffer 0, the former pending
// one.
constexpr int kOutputIndex = 3;
constexpr int kCropAIndex = 4;
constexpr int kCropBIndex = 5;

// The I420 planes a picture is scaled into before its NV12 conversion;
// allocated once, used only by the one playback that exists at a time.
struct ScalePlanes {
    // Each plane has room for kMaxPixels bytes, so a tier frame fits as long as its width times
    // height stays within kMaxPixels. publishNv12Frame checks that before it scales.
    std::unique_ptr<std::uint8_t[]> y{new std::uint8_t[kMaxPixels]};
    std::unique_ptr<std::uint8_t[]> u{new std::uint8_t[kMaxPixels]};
    std::unique_ptr<std::uint8_t[]> v{new std::uint8_t[kMaxPixels]};
};

// The planes are allocated on the first call, so a playback whose pictures already have the source
// tier's size never asks for them. Once made, they live until the process ends.
ScalePlanes& scalePlanes() {
    static ScalePlanes planes;
    return planes;
}

// Maps a full-range "J" pixel format to its plain counterpart, so that the range can be given to
// the scaler separately. For other formats it returns false and leaves `limited` untouched, which
// is why the caller fills it in beforehand. YUVJ420P has no case because convertToYuv420p returns
// such frames before asking.
bool isFullRangeTwin(int format, AVPixelFormat* limited) {
    switch (format) {
        case AV_PIX_FMT_YUVJ422P:
            *limited = AV_PIX_FMT_YUV422P;
            return true;
        case AV_PIX_FMT_YUVJ444P:
            *limited = AV_PIX_FMT_YUV444P;
            return true;
        case AV_PIX_FMT_YUVJ440P:
            *limited = AV_PIX_FMT_YUV440P;
            return true;
        case AV_PIX_FMT_YUVJ411P:
            *limited = AV_PIX_FMT_YUV411P;
            return true;
        default:
            return false;
    }
}

// Picks the swscale coefficient table from the colour space the frame declares.
int colourCoefficients(const AVFrame* frame) {
    switch (frame->colorspace) {
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        case AVCOL_SPC_FCC:
            return SWS_CS_FCC;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
            return SWS_CS_ITU601;
        case AVCOL_SPC_SMPTE240M:
            return SWS_CS_SMPTE240M;
        default:
            // Without a colour space handled above, the size decides: 1280x720 counts as BT.709 by
            // its width, while 720x576 stays BT.601 because the height must exceed 576.
            return frame->width >= 1280 || frame->height > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

bool supportedSize(int width, int height) {
    // Both sides are limited first, then the area. The product is formed in 64 bits so that two
    // large sides cannot overflow an int.
    return width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide &&
           static_cast<std::int64_t>(width) * height <= kMaxPixels;
}

}  // namespace

LocalFramePublisher::LocalFramePublisher(LocalPlaybackState& state,
                                         media::OzraScreenCastWidget* castView)
    : state_(state), castView_(castView) {
}

// Frees only what this object allocated itself, and either pointer may still be null if no picture
// needed converting. The NV12 buffers are static and stay with the exchange.
LocalFramePublisher::~LocalFramePublisher() {
    av_frame_free(&convertedFrame_);
    sws_freeContext(scaler_);
}

// Only marks the playback as failed. It does not stop the caller, so each caller returns by itself
// afterwards.
void LocalFramePublisher::fail() {
    state_.fail();
}

void LocalFramePublisher::resetFrameBuffers() {
    media::FrameDataGuard guard;
    media::Nv12FrameExchange& exchange = media::frameExchange();
    exchange.pendingBuffer = media::globalFrameBuffer(kPendingIndex);
    exchange.displayedBuffer = media::globalFrameBuffer(kDisplayedIndex);
    exchange.frameWidth = 0;
    exchange.frameHeight = 0;
    // publishNv12Frame skips pictures while this is false, so a value left over from an earlier
    // playback would hold back the first picture.
    exchange.displayReady = true;
    outputBuffer_ = media::globalFrameBuffer(kOutputIndex);
    cropBufferA_ = media::globalFrameBuffer(kCropAIndex);
    cropBufferB_ = media::globalFrameBuffer(kCropBIndex);
}

// Returns 0 even when publishing fails; such a failure shows only in the playback state.
int LocalFramePublisher::updateOutputGeometry(AVFrame* frame, double shownPts) {
    if (geometryPending_) {
        if (!makeGeometry(frame)) {
            if (frame != nullptr) {
                // publishNv12Frame normally releases the frame, but it is not reached on this
                // path.
                av_frame_unref(frame);
            }
            return AVERROR(EINVAL);
        }
        // Cleared only after success, so the geometry is made once per publisher.
        geometryPending_ = false;
    }
    publishNv12Frame(frame, shownPts);
    return 0;
}

// Checks the frame before changing any shared state, so a picture of unsupported size leaves the
// cast source, the tier and the view as they were. A null frame counts as 0x0 and fails without
// the size warning.
bool LocalFramePublisher::makeGeometry(const AVFrame* frame) {
    const int width = frame != nullptr ? frame->width : 0;
    const int height = frame != nullptr ? frame->height : 0;
    const std::optional<LocalMediaTierPlan> plan = planLocalMediaTiers(width, height);
    if (castView_ == nullptr || frame == nullptr || !plan) {
        if (frame != nullptr) {
            qWarning() << "Decoded local-media frame size is unsupported:" << width << "x" << height
                       << "maximum dimension:" << kMaxSide;
        }
        fail();
        return false;
    }
    state_.firstPictureShown.store(true);
    receivers::setCastSource(receivers::CastSourceKind::LocalMedia);
    OzraIntermidate* hub = ozraHub();
    const bool startsCast = localPlaybackStartsCast.load();
    if (startsCast) {
        // The tier is selected before the geometry is published and read back further down.
        media::resolutionTier.store(media::kTierSource);
        selectLocalMediaOutputTier(media::kTierSource);
        if (hub != nullptr) {
            emit hub->startCastSig();
            emit hub->onDefaultUltrRes();
        }
    }
    evenWidth_ = media::evenSize(width);
    evenHeight_ = media::evenSize(height);
    // A square picture counts as landscape here, since portrait needs a strictly smaller width.
    setLocalMediaVacantImage(evenWidth_ < evenHeight_);

    // The plan lists its tiers from standard up to ultra, whereas the crop sizes below are stored
    // from ultra down to standard.
    const LocalMediaOutputLayout& standard = plan->tiers[0];
    const LocalMediaOutputLayout& high = plan->tiers[1];
    const LocalMediaOutputLayout& ultra = plan->tiers[2];
    ultraCropActive.store(ultra.cropActive != 0);
    highCropActive.store(high.cropActive != 0);
    standardCropActive.store(standard.cropActive != 0);
    // Order matters, as the values are stored by index: three widths, then three heights.
    const std::array<int, 6> cropSizes = {ultra.cropWidth,  high.cropWidth,  standard.cropWidth,
                                          ultra.cropHeight, high.cropHeight, standard.cropHeight};
    for (std::size_t i = 0; i < cropSizes.size(); ++i) {
        media::tierCropSizes[i].store(cropSizes[i]);
    }
    media::frameShortSide.store(plan->shortSide);
    media::frameShortSideCopy.store(plan->shortSide);
    media::frameLongSide.store(plan->longSide);
    media::frameLongSideCopy.store(plan->longSide);
    media::sourceIs16x9.store(plan->exact16x9);
    media::frameIsLandscape.store(plan->landscape);
    castView_->horizontal.store(plan->landscape);
    castView_->sourceWidth.store(ultra.width);
    castView_->sourceHeight.store(ultra.height);
    castView_->highWidth.store(high.width);
    castView_->highHeight.store(high.height);
    castView_->standardWidth.store(standard.width);
    castView_->standardHeight.store(standard.height);
    castView_->sourceCropLeft.store(ultra.cropX);
    castView_->sourceCropTop.store(ultra.cropY);
    castView_->highCropLeft.store(high.cropX);
    castView_->highCropTop.store(high.cropY);
    castView_->standardCropLeft.store(standard.cropX);
    castView_->standardCropTop.store(standard.cropY);

    int outputWidth = 0;
    int outputHeight = 0;
    {
        // Publishing and reading back under one lock keeps the snapshot, the six stored values and
        // the output size from the same geometry.
        media::FrameDataGuard guard;
        publishLocalMediaOutputGeometry(standard, high, ultra, plan->exact16x9, plan->landscape);
        const LocalMediaOutputSnapshot snapshot = readLocalMediaOutputGeometry();
        if (snapshot.valid) {
            const LocalMediaOutputLayout& l = snapshot.layout;
            // Stored by index, with cropY ahead of cropX.
            const std::array<int, 6> values = {l.width, l.height,    l.cropY,
                                               l.cropX, l.cropWidth, l.cropHeight};
            for (std::size_t i = 0; i < values.size(); ++i) {
                media::outputGeometry[i].store(values[i]);
            }
        }
        if (!snapshot.valid ||
            !LocalMediaOutputGeometry::outputSize(snapshot, &outputWidth, &outputHeight)) {
            // Zero width is the failure mark tested after the lock is released; it covers both an
            // invalid snapshot and an output size that could not be worked out.
            outputWidth = 0;
        }
    }
    if (outputWidth == 0) {
        fail();
        return false;
    }
    media::Morvane_SetOutputFormat(outputWidth, outputHeight, media::cameraOutputNv12First);
    if (startsCast) {
        if (hub != nullptr) {
            emit hub->localVideoForce169Sig();
        }
        if (plan->landscape) {
            media::requestWindowSizeForFrame(castView_, 16, 9);
        } else {
            media::requestWindowSizeForFrame(castView_, 9, 16);
        }
    } else if (hub != nullptr) {
        if (previewWindowMaximized.load()) {
            emit hub->changeWindowSizeSig(0, -6, false);
        } else {
            emit hub->changeWindowSizeSig(localPreviewAreaWidth.load(),
                                          localPreviewAreaHeight.load(), false);
        }
    }
    // Set last, when the sizes and crops above are stored and the output format is set.
    castView_->videoReady.store(true);
    return true;
}

void LocalFramePublisher::publishNv12Frame(AVFrame* frame, double shownPts) {
    if (frame == nullptr) {
        return;
    }
    // Releases the frame on every way out. The planes read below may belong to the frame itself,
    // so it must not be released earlier.
    struct Release {
        AVFrame* frame;
        ~Release() { av_frame_unref(frame); }
    } release{frame};

    std::uint8_t* pending = nullptr;
    {
        media::FrameDataGuard guard;
        const media::Nv12FrameExchange& exchange = media::frameExchange();
        // Tested before any conversion, so a skipped picture costs almost nothing. It is not
        // offered to the live stream or counted for the frame rate either.
        if (!exchange.displayReady) {
            ++skipped_;
            return;
        }
        pending = exchange.pendingBuffer;
    }
    // The geometry was checked against the first picture only; a stream can change its size later,
    // so every picture is checked again.
    if (!supportedSize(frame->width, frame->height)) {
        qWarning() << "Decoded local-media frame changed to unsupported size:" << frame->width
                   << "x" << frame->height << "maximum dimension:" << kMaxSide
                   << "maximum pixels:" << kMaxPixels;
        fail();
        return;
    }
    const LocalMediaOutputSnapshot snapshot = readLocalMediaOutputGeometry();
    const AVFrame* src = convertToYuv420p(frame);
    const LocalMediaOutputLayout& l = snapshot.layout;
    // These bounds protect the steps below: the tier frame must fit the scale planes, and the crop
    // must lie inside the tier frame, or the conversion would read past the planes.
    if (!snapshot.valid || src == nullptr || outputBuffer_ == nullptr || pending == nullptr ||
        l.width <= 0 || l.height <= 0 ||
        static_cast<std::int64_t>(l.width) * l.height > kMaxPixels ||
        static_cast<std::int64_t>(l.cropWidth) * l.cropHeight > kMaxPixels ||
        l.cropX + l.cropWidth > l.width || l.cropY + l.cropHeight > l.height) {
        fail();
        return;
    }
    // Receives the decoded frame, not the tier's scaled and cut version, so the selected tier does
    // not affect it.
    media::submitLocalMediaLiveStreamFrame(frame, shownPts);

    const std::array<const std::uint8_t*, 4> owned = {outputBuffer_, pending, cropBufferA_,
                                                      cropBufferB_};
    bool ownershipSound = true;
    // Compares each pair once: the four buffers must be global ones and all different, otherwise
    // writing the output could overwrite a picture held elsewhere.
    for (std::size_t i = 0; i < owned.size(); ++i) {
        ownershipSound = ownershipSound && media::isGlobalFrameBuffer(owned[i]);
        for (std::size_t j = i + 1; j < owned.size(); ++j) {
            ownershipSound = ownershipSound && owned[i] != owned[j];
        }
    }
    if (!ownershipSound) {
        qCritical() << "Local media frame-buffer ownership was corrupted";
        fail();
        return;
    }
    const std::int64_t srcWidth = src->width;
    const std::int64_t srcHeight = src->height;
    // Compares the aspect ratios by cross-multiplying, with room for rounding. For a 1280x720
    // tier, a 1366x768 source gives 983520 - 983040 = 480, within 1366, and passes. A 1440x1080
    // source against a 1920x1080 tier differs by 518400 and fails.
    if (srcWidth <= 0 || srcHeight <= 0 ||
        std::llabs(l.height * srcWidth - l.width * srcHeight) > std::max(srcWidth, srcHeight)) {
        // The picture no longer has the shape the geometry was made for.
        fail();
        return;
    }
    media::fpsFrameCounter.fetch_add(1);

    // The output rectangle of the tier frame.
    int x = 0;
    int y = 0;
    int outWidth = l.width;
    int outHeight = l.height;
    if (snapshot.exact16x9) {
        // The whole tier frame.
    } else if (l.cropActive != 0) {
        x = l.cropX;
        y = l.cropY;
        outWidth = l.cropWidth;
        outHeight = l.cropHeight;
    } else if (snapshot.landscape) {
        // Only the width is cut. In a 2560x1080 tier with cropX 320 and cropWidth 1920, x becomes
        // 320 and the output is 1920x1080.
        x = l.cropX;
        outWidth = l.cropWidth;
    } else {
        y = l.cropY;
        outHeight = l.cropHeight;
    }

    const std::uint8_t* planes[3] = {src->data[0], src->data[1], src->data[2]};
    int strides[3] = {src->linesize[0], src->linesize[1], src->linesize[2]};
    // The source planes are used directly only when the source tier is selected and the size
    // already matches, which saves a pass.
    if (snapshot.tier != media::kTierSource || src->width != l.width || src->height != l.height) {
        ScalePlanes& scaled = scalePlanes();
        const int chromaWidth = l.width / 2;
        if (libyuv::I420Scale(src->data[0], src->linesize[0], src->data[1], src->linesize[1],
                              src->data[2], src->linesize[2], src->width, src->height,
                              scaled.y.get(), l.width, scaled.u.get(), chromaWidth, scaled.v.get(),
                              chromaWidth, l.width, l.height, libyuv::kFilterBox) != 0) {
            fail();
            return;
        }
        planes[0] = scaled.y.get();
        planes[1] = scaled.u.get();
        planes[2] = scaled.v.get();
        strides[0] = l.width;
        strides[1] = chromaWidth;
        strides[2] = chromaWidth;
    }
    // One pass from the I420 planes into the NV12 output rectangle: the
    // offsets are even, so the chroma rectangle starts at half of them.
    std::uint8_t* target = outputBuffer_;
    // NV12 keeps the interleaved chroma directly behind the luma, with the same stride. At
    // 1920x1080 the chroma starts at byte 2073600.
    const std::size_t lumaBytes = static_cast<std::size_t>(outWidth) * outHeight;
    if (libyuv::I420ToNV12(
            planes[0] + static_cast<std::ptrdiff_t>(y) * strides[0] + x, strides[0],
            planes[1] + static_cast<std::ptrdiff_t>(y / 2) * strides[1] + x / 2, strides[1],
            planes[2] + static_cast<std::ptrdiff_t>(y / 2) * strides[2] + x / 2, strides[2], target,
            outWidth, target + lumaBytes, outWidth, outWidth, outHeight) != 0) {
        fail();
        return;
    }
    // The commit replaces outputBuffer_ through the reference, so the next picture goes into a
    // different buffer. A false result from a tier switch just drops this picture.
    if (commitNv12Frame(snapshot, outputBuffer_, outWidth, outHeight)) {
        ++published_;
    }
}

// A converted result lives in convertedFrame_ and is valid only until the next conversion
// overwrites it.
AVFrame* LocalFramePublisher::convertToYuv420p(AVFrame* frame) {
    if (frame == nullptr || frame->width <= 0 || frame->height <= 0) {
        return nullptr;
    }
    if (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P) {
        return frame;
    }
    AVPixelFormat source = static_cast<AVPixelFormat>(frame->format);
    const bool fullRange = isFullRangeTwin(frame->format, &source);
    // Reuses the context while size and format stay the same, otherwise frees it and makes a new
    // one. The result must therefore always be stored back.
    scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, source, frame->width,
                                   frame->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                   nullptr, nullptr);
    if (scaler_ == nullptr) {
        return nullptr;
    }
    if (fullRange) {
        const int* coefficients = sws_getCoefficients(colourCoefficients(frame));
        // Source range 1 is full and destination range 0 is limited. Using the same table on both
        // sides changes the range but not the colour matrix; 1 << 16 is 1.0 in 16.16 fixed point,
        // leaving contrast and saturation alone.
        sws_setColorspaceDetails(scaler_, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    }
    if (convertedFrame_ == nullptr) {
        convertedFrame_ = av_frame_alloc();
        if (convertedFrame_ == nullptr) {
            return nullptr;
        }
    }
    // The buffer is kept between pictures of one size. The data test catches a frame that was
    // allocated but has no buffer yet.
    if (convertedFrame_->width != frame->width || convertedFrame_->height != frame->height ||
        convertedFrame_->data[0] == nullptr) {
        av_frame_unref(convertedFrame_);
        convertedFrame_->format = AV_PIX_FMT_YUV420P;
        convertedFrame_->width = frame->width;
        convertedFrame_->height = frame->height;
        if (av_frame_get_buffer(convertedFrame_, 32) < 0) {
            av_frame_unref(convertedFrame_);
            return nullptr;
        }
    }
    const int rows = sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height,
                               convertedFrame_->data, convertedFrame_->linesize);
    return rows == frame->height ? convertedFrame_ : nullptr;
}

bool LocalFramePublisher::commitNv12Frame(const LocalMediaOutputSnapshot& snapshot,
                                          std::uint8_t*& slot, int width, int height) {
    {
        media::FrameDataGuard guard;
        const LocalMediaOutputSnapshot current = readLocalMediaOutputGeometry();
        // A tier switch during the conversion means the buffer has the old tier's size. `slot`
        // stays unchanged, so the next picture simply overwrites it.
        if (!current.valid || current.generation != snapshot.generation) {
            // Made for a geometry that has changed since (a tier switch).
            return false;
        }
        media::Nv12FrameExchange& exchange = media::frameExchange();
        std::uint8_t* previous = exchange.pendingBuffer;
        // The buffer about to be handed over must not already be pending or on display; otherwise
        // two owners would share it.
        if (slot == nullptr || !media::isGlobalFrameBuffer(slot) ||
            !media::isGlobalFrameBuffer(previous) || slot == previous ||
            slot == exchange.displayedBuffer) {
            qCritical() << "Refusing to publish a foreign or aliased local-media buffer";
            fail();
            return false;
        }
        media::publishLocked(slot, width, height);
        slot = previous;
    }
    // Emitted after the guard's scope has ended, so a directly connected slot does not run under
    // the frame-data lock.
    if (media::MediaNotifier* notifier = media::MediaNotifier::instance()) {
        emit notifier->renderAppleVideoSig(width, height);
    }
    return true;
}

void setLocalMediaVacantImage(bool portrait) {
    const QString name = portrait ? QStringLiteral("verImg.bmp") : QStringLiteral("horImg.bmp");
    // Built from the application's folder, so the current working directory does not matter. The
    // path is passed as UTF-16, which keeps folder names with non-ASCII characters intact.
    const QString path =
        QDir::toNativeSeparators(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    const std::u16string wide = path.toStdU16String();
    media::Morvane_SetVacantImg(wide.c_str());
}

}  // namespace localmedia
