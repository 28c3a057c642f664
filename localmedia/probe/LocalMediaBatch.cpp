/*
 * Checks a list of chosen files one by one and turns them into playlist entries with duration,
 * orientation and thumbnail, or into a single error that names the failing file. Each file is
 * opened once, and that input serves the stream search, the size, format and orientation checks,
 * the trial opening of the decoders and finally the thumbnail. The thumbnail comes last because it
 * seeks in the input and uses up the decoder's state. The orientation of the first file is carried
 * through the batch, and later files must match it. The first failure ends the batch and drops the
 * entries gathered so far.
 */
#include "localmedia/probe/LocalMediaBatch.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <memory>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "localmedia/player/LocalMediaLimits.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace localmedia {

namespace {

// Width and height form a box the picture is fitted into; smaller frames keep their size.
constexpr int kThumbnailWidth = 320;
constexpr int kThumbnailHeight = 180;
// Counts packets of the video stream alone, and bounds the work on a file whose packets yield no
// picture.
constexpr int kMaxThumbnailPackets = 500;

struct FormatInputCloser {
    // FFmpeg wants the address of the pointer so it can null it; here that is the parameter, a
    // copy, and unique_ptr clears its own.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using FormatInput = std::unique_ptr<AVFormatContext, FormatInputCloser>;

struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerFree {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

enum class Step { Failed, Accepted };

// Opens `path` with the "file" protocol alone.
int openLocalInput(const QString& path, FormatInput& input) {
    AVFormatContext* context = nullptr;
    AVDictionary* options = nullptr;
    // A media file may refer to further addresses. The whitelist applies to those too, so opening
    // a local file cannot lead to a network access.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The explicit prefix keeps a path that contains a colon from being read as some other
    // protocol.
    const QByteArray url = QByteArrayLiteral("file:") + path.toUtf8();
    const int result = avformat_open_input(&context, url.constData(), nullptr, &options);
    // FFmpeg hands back the options it did not use in this dictionary, so it has to be freed after
    // success and failure alike.
    av_dict_free(&options);
    // A failed open has already freed the context, so the input must be left empty.
    input.reset(result < 0 ? nullptr : context);
    return result;
}

// Returns the index of the video stream to use, or -1. Cover art is stored as a video stream with
// one attached picture and must not make a sound file pass as a video. If FFmpeg's best choice is
// such a picture, the first real video stream is taken.
int findVideoStream(AVFormatContext* context) {
    int index = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0 && (context->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
        return index;
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The sound the player would play beside the video stream `videoIndex`:
// 0 when there is none, or when its decoder opens and (as far as the
// stream tells) the player's resampler takes it; else a negative FFmpeg
// code (the player refuses such a file at its start, or fails with its
// first sound).
int checkRelatedSound(AVFormatContext* context, int videoIndex) {
    // Passing the video index makes FFmpeg prefer a sound stream of the same programme.
    const int index = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
    if (index < 0) {
        return 0;
    }
    const AVStream* stream = context->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) {
        return AVERROR_DECODER_NOT_FOUND;
    }
    CodecContext decoder(avcodec_alloc_context3(codec));
    if (!decoder) {
        return AVERROR(ENOMEM);
    }
    int prepared = avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    if (prepared >= 0) {
        // Set before opening, so the decoder can interpret packet times in the stream's units.
        decoder->pkt_timebase = stream->time_base;
        prepared = avcodec_open2(decoder.get(), codec, nullptr);
    }
    if (prepared < 0) {
        return prepared;
    }
    // A format and rate not known before decoding are left to the player.
    if (decoder->sample_fmt >= 0 && decoder->sample_rate > 0 &&
        !isPlayableLocalMediaSound(decoder->ch_layout, decoder->sample_fmt, decoder->sample_rate)) {
        return AVERROR(ENOTSUP);
    }
    return 0;
}

// Prefers the container's duration, kept in microseconds, over the stream's own. The result is
// rounded up, so 1500000 becomes 1.5 and then 2 seconds, and a very short clip still shows 1. An
// unknown duration is a negative marker, fails both tests and gives 0.
qint64 durationSecondsOf(const AVFormatContext* context, const AVStream* stream) {
    double seconds = 0.0;
    if (context->duration >= 1) {
        seconds = static_cast<double>(context->duration) / 1000000.0;
    } else if (stream->duration >= 1) {
        seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    }
    // Converting a double outside the integer's range is undefined in C++, so such values are
    // caught before the cast.
    if (!std::isfinite(seconds) || seconds <= 0.0 ||
        seconds >= static_cast<double>(std::numeric_limits<qint64>::max())) {
        return 0;
    }
    return static_cast<qint64>(std::ceil(seconds));
}

// Maps the full-range "J" formats to the plain format with the same memory layout and tells the
// caller to set the range itself. When it returns false it leaves the output alone, and convert()
// relies on that.
bool limitedRangeTwin(int format, AVPixelFormat* twin) {
    switch (format) {
        case AV_PIX_FMT_YUVJ420P:
            *twin = AV_PIX_FMT_YUV420P;
            return true;
        case AV_PIX_FMT_YUVJ422P:
            *twin = AV_PIX_FMT_YUV422P;
            return true;
        case AV_PIX_FMT_YUVJ444P:
            *twin = AV_PIX_FMT_YUV444P;
            return true;
        case AV_PIX_FMT_YUVJ440P:
            *twin = AV_PIX_FMT_YUV440P;
            return true;
        case AV_PIX_FMT_YUVJ411P:
            *twin = AV_PIX_FMT_YUV411P;
            return true;
        default:
            return false;
    }
}

int thumbnailCoefficients(const AVFrame* frame) {
    switch (frame->colorspace) {
        case AVCOL_SPC_FCC:
            return SWS_CS_FCC;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
            return SWS_CS_ITU601;
        case AVCOL_SPC_SMPTE240M:
            return SWS_CS_SMPTE240M;
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        default:
            // Without a usable colour tag the size decides: 1024x576 counts as standard
            // definition, 1280x720 as high definition. A 720x1280 frame is also high definition,
            // because both limits must hold.
            return frame->width < 1280 && frame->height <= 576 ? SWS_CS_ITU601 : SWS_CS_ITU709;
    }
}

// Decodes one thumbnail of a file (reentrant: all state is here).
class ThumbnailMaker {
public:
    ThumbnailMaker(AVFormatContext* input, int streamIndex, AVCodecContext* decoder)
        : input_(input), streamIndex_(streamIndex), decoder_(decoder) {}

    // Reads and decodes from about the middle of the file until one frame converts. A null image
    // is a normal outcome, and the caller accepts the file without a picture. Meant for one call
    // per object, since the decoder may be drained afterwards.
    QImage make() {
        packet_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        if (!packet_ || !frame_) {
            return {};
        }
        // The seek may fail or be skipped; decoding then goes on from where the input stands.
        seekToMiddle();
        int videoPackets = 0;
        while (thumbnail_.isNull()) {
            if (av_read_frame(input_, packet_.get()) < 0) {
                // At the end of the input, or on a read error, the decoder may still hold delayed
                // frames, so it is emptied before giving up.
                flushAndDrain();
                break;
            }
            if (packet_->stream_index != streamIndex_) {
                av_packet_unref(packet_.get());
                continue;
            }
            ++videoPackets;
            int sent = avcodec_send_packet(decoder_, packet_.get());
            // The decoder's output is full and it did not take the packet. Frames are fetched to
            // make room and the same packet is sent again, unless one of them already gave the
            // thumbnail.
            if (sent == AVERROR(EAGAIN)) {
                drain();
                if (thumbnail_.isNull()) {
                    sent = avcodec_send_packet(decoder_, packet_.get());
                }
            }
            // Released after the possible second send, which still needs the data.
            av_packet_unref(packet_.get());
            // A packet the decoder rejects is skipped, so a damaged spot does not end the search.
            if (sent >= 0) {
                drain();
            }
            // Checked after the packet was decoded, so packet 500 still gets its chance, as do the
            // frames the decoder holds back.
            if (thumbnail_.isNull() && videoPackets >= kMaxThumbnailPackets) {
                flushAndDrain();
                break;
            }
        }
        return thumbnail_;
    }

private:
    void seekToMiddle() {
        if (input_->duration <= 0) {
            return;
        }
        const AVStream* stream = input_->streams[streamIndex_];
        // Half the duration is converted from microseconds to the stream's units: 10 seconds at a
        // time base of 1/90000 gives 450000. The stream's start time is added because its
        // timestamps need not begin at 0.
        std::int64_t target =
            av_rescale_q(input_->duration / 2, AVRational{1, AV_TIME_BASE}, stream->time_base);
        if (stream->start_time != AV_NOPTS_VALUE) {
            target += stream->start_time;
        }
        // Goes to a key frame at or before the target, since decoding cannot start cleanly between
        // two. The picture can therefore be from somewhat before the middle.
        if (av_seek_frame(input_, streamIndex_, target, AVSEEK_FLAG_BACKWARD) >= 0) {
            // Drops what the decoder kept from the old position, so it is not mixed with packets
            // from the new one.
            avcodec_flush_buffers(decoder_);
        }
    }

    void flushAndDrain() {
        // A null packet tells the decoder that no more input follows. The end-of-file code means
        // it was told before, and remaining frames can still be fetched.
        const int sent = avcodec_send_packet(decoder_, nullptr);
        if (sent >= 0 || sent == AVERROR_EOF) {
            drain();
        }
    }

    void drain() {
        // A frame that cannot be converted leaves the thumbnail null, and the next one is tried.
        while (thumbnail_.isNull() && avcodec_receive_frame(decoder_, frame_.get()) >= 0) {
            thumbnail_ = convert(frame_.get());
            av_frame_unref(frame_.get());
        }
    }

    QImage convert(const AVFrame* frame) {
        if (frame->width <= 0 || frame->height <= 0 || frame->format < 0) {
            return {};
        }
        // Preset with the frame's own format, which stays in place unless a full-range twin
        // replaces it.
        AVPixelFormat source = static_cast<AVPixelFormat>(frame->format);
        const bool fullRange = limitedRangeTwin(frame->format, &source);
        if (sws_isSupportedInput(source) == 0) {
            return {};
        }
        int width = frame->width;
        int height = frame->height;
        if (width > kThumbnailWidth || height > kThumbnailHeight) {
            const qint64 w = width;
            const qint64 h = height;
            // Compares the aspect ratios by cross-multiplying in 64 bits. A 1080x1920 frame is
            // narrower than the box and becomes 101x180; 1920x1080 takes the other branch and
            // becomes 320x180. The lower bound of 1 keeps extremely long or flat frames from
            // rounding to 0.
            if (w * kThumbnailHeight < h * kThumbnailWidth) {
                height = kThumbnailHeight;
                width = static_cast<int>(std::max<qint64>(1, w * kThumbnailHeight / h));
            } else {
                width = kThumbnailWidth;
                height = static_cast<int>(std::max<qint64>(1, h * kThumbnailWidth / w));
            }
        }
        // FFmpeg either reuses the old scaler or frees it, so ownership must be given up with
        // release() first; otherwise it could be freed twice.
        scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height, source,
                                           width, height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr,
                                           nullptr, nullptr));
        if (!scaler_) {
            return {};
        }
        // The twin format no longer says that the source uses the full value range, so it is set
        // here. Without this the picture would come out with too much contrast.
        if (fullRange) {
            const int* coefficients = sws_getCoefficients(thumbnailCoefficients(frame));
            if (sws_setColorspaceDetails(scaler_.get(), coefficients, 1, coefficients, 1, 0,
                                         1 << 16, 1 << 16) < 0) {
                return {};
            }
        }
        std::uint8_t* data[4] = {nullptr, nullptr, nullptr, nullptr};
        int lineSizes[4] = {0, 0, 0, 0};
        // Lines are padded to a multiple of 32 bytes: a width of 101 needs 303 bytes and gets 320.
        // The image below must therefore be given the line size.
        if (av_image_alloc(data, lineSizes, width, height, AV_PIX_FMT_RGB24, 32) < 0) {
            return {};
        }
        QImage image;
        if (sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, data,
                      lineSizes) == height) {
            // The QImage built on the buffer does not own it, so a deep copy is needed before the
            // buffer is freed.
            image = QImage(data[0], width, height, lineSizes[0], QImage::Format_RGB888).copy();
        }
        av_freep(&data[0]);
        return image;
    }

    // The input and the decoder are borrowed from probeFile and must outlive this object.
    AVFormatContext* const input_;
    const int streamIndex_;
    AVCodecContext* const decoder_;
    std::unique_ptr<AVPacket, PacketFree> packet_;
    std::unique_ptr<AVFrame, FrameFree> frame_;
    std::unique_ptr<SwsContext, ScalerFree> scaler_;
    QImage thumbnail_;
};

// Orientation of the first file in the batch that got as far as the orientation check; meaningless
// until haveOrientation is set.
struct BatchState {
    bool haveOrientation = false;
    bool portrait = false;
};

// Takes one file through the checks, cheap ones before the opening of decoders. On failure it
// stores the error kind and path in the result and leaves the item untouched; on success it fills
// the item at the very end.
Step probeFile(const QString& given, bool checkAgainstList, bool listPortrait, BatchState& batch,
               LocalMediaBatchResult& result, LocalMediaProbeItem& item) {
    const QFileInfo info(given);
    if (!info.exists() || !info.isFile()) {
        qWarning() << "Local-media file does not exist or is not a file:" << given;
        result.errorKind = LocalMediaBatchResult::kUnreadable;
        // No resolved path exists yet, so the path is reported as it was given; later failures
        // report the cleaned absolute one.
        result.failedPath = given;
        return Step::Failed;
    }
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    auto fail = [&](int kind) {
        result.errorKind = kind;
        result.failedPath = path;
        return Step::Failed;
    };
    FormatInput input;
    if (const int opened = openLocalInput(path, input); opened < 0) {
        qWarning() << "Unable to open local-media file:" << path << "FFmpeg error:" << opened;
        return fail(LocalMediaBatchResult::kUnreadable);
    }
    if (const int found = avformat_find_stream_info(input.get(), nullptr); found < 0) {
        qWarning() << "Unable to read local-media stream information:" << path
                   << "FFmpeg error:" << found;
        return fail(LocalMediaBatchResult::kUnreadable);
    }
    const int streamIndex = findVideoStream(input.get());
    if (streamIndex < 0) {
        return fail(LocalMediaBatchResult::kNoUsableVideo);
    }
    const AVStream* stream = input->streams[streamIndex];
    const int width = stream->codecpar->width;
    const int height = stream->codecpar->height;
    // The player's own limits: what it could not show is refused here.
    if (!isPlayableLocalMediaSize(width, height) ||
        av_image_check_size(static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                            nullptr) < 0) {
        qWarning() << "Unsupported local-media frame size:" << width << "x" << height
                   << "maximum dimension:" << kLocalMediaMaxSide << "file:" << path;
        return fail(LocalMediaBatchResult::kNoUsableVideo);
    }
    // A pixel format the player cannot convert; an unknown one (-1) is left
    // to the player.
    const int pixelFormat = stream->codecpar->format;
    if (pixelFormat >= 0 && !isPlayableLocalMediaPixelFormat(pixelFormat)) {
        const AVPixFmtDescriptor* format =
            av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
        qWarning() << "Unsupported local-media pixel format:"
                   << (format != nullptr ? format->name : "?") << "file:" << path;
        return fail(LocalMediaBatchResult::kNoUsableVideo);
    }
    // A square frame counts as landscape.
    const bool portrait = width < height;
    // Applies when the files are to join an existing list. It comes before the comparison within
    // the batch, so even the first file can conflict.
    if (checkAgainstList && portrait != listPortrait) {
        return fail(LocalMediaBatchResult::kOrientationConflict);
    }
    if (!batch.haveOrientation) {
        batch.haveOrientation = true;
        batch.portrait = portrait;
        result.portrait = portrait;
    } else if (portrait != batch.portrait) {
        return fail(LocalMediaBatchResult::kOrientationConflict);
    }
    const qint64 seconds = durationSecondsOf(input.get(), stream);

    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) {
        return fail(LocalMediaBatchResult::kNoUsableVideo);
    }
    CodecContext decoder(avcodec_alloc_context3(codec));
    if (!decoder) {
        return fail(LocalMediaBatchResult::kNoUsableVideo);
    }
    int prepared = avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    if (prepared >= 0) {
        decoder->pkt_timebase = stream->time_base;
        prepared = avcodec_open2(decoder.get(), codec, nullptr);
    }
    if (prepared < 0) {
        qWarning() << "Unable to initialize local-media decoder:" << path
                   << "FFmpeg error:" << prepared;
        return fail(LocalMediaBatchResult::kNoUsableVideo);
    }
    // A video with no sound passes, but sound the player could not handle refuses the whole file.
    if (const int sound = checkRelatedSound(input.get(), streamIndex); sound < 0) {
        qWarning() << "Unable to initialize local-media audio decoder:" << path
                   << "FFmpeg error:" << sound;
        return fail(LocalMediaBatchResult::kNoUsableVideo);
    }
    item.durationSeconds = seconds;
    item.path = path;
    // Moves the read position and feeds the decoder, so nothing after this line may rely on
    // either. A null image is stored without failing the file.
    item.thumbnail = ThumbnailMaker(input.get(), streamIndex, decoder.get()).make();
    item.portrait = portrait;
    return Step::Accepted;
}

}  // namespace

// All or nothing: one bad file empties the item list, while its error kind and path stay in the
// result. An empty path list gives no items and no error, which the receiver has to treat as a
// case of its own.
LocalMediaBatchResult loadLocalMediaBatch(const QStringList& paths, bool checkAgainstList,
                                          bool listPortrait) {
    LocalMediaBatchResult result;
    BatchState batch;
    for (const QString& path : paths) {
        LocalMediaProbeItem item;
        if (probeFile(path, checkAgainstList, listPortrait, batch, result, item) == Step::Failed) {
            result.items.clear();
            return result;
        }
        result.items.append(std::move(item));
    }
    // Stays false for an empty list, where no file has set an orientation.
    result.portrait = batch.portrait;
    return result;
}

// Picks the folder a file dialog starts in. A remembered path that names a file gives the folder
// holding it; one that is empty or no longer exists falls back to the user's movies folder, and to
// the home folder if the system reports none.
QString localMediaDialogFolder(const QString& lastFolder) {
    if (!lastFolder.isEmpty()) {
        const QFileInfo info(lastFolder);
        if (info.exists()) {
            return QDir::cleanPath(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
        }
    }
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return movies.isEmpty() ? QDir::homePath() : movies;
}

}  // namespace localmedia
