/*
 * Builds, feeds and closes one FLV output over RTMP or RTMPS. openSession fills the session step
 * by step and may leave it half built on failure, so closeSession has to follow either result;
 * writeMediaPacket may be used only between a successful open and the close. Packet times pass
 * through microseconds: the caller picks a base with packetTimeUs, and writeMediaPacket subtracts
 * it and converts to the stream's own time base. Failures come back as false with an English text.
 */
#include "livestream/publisher/rtmp/RtmpFlvSession.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "livestream/encoders/common/FfmpegErrorText.h"
#include "livestream/publisher/SecretWipe.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mathematics.h>
}

namespace livestream {

namespace {

constexpr AVRational kMicroseconds{1, 1000000};

// FFmpeg takes the options it knows out of the dictionary and leaves the rest, so whatever remains
// is freed on every return path.
struct DictionaryGuard {
    AVDictionary* dictionary = nullptr;
    ~DictionaryGuard() { av_dict_free(&dictionary); }
};

// Frees the packet, and any payload it still owns, on every return path. The allocation can fail,
// so the pointer must be tested before use.
struct PacketGuard {
    AVPacket* packet = av_packet_alloc();
    ~PacketGuard() { av_packet_free(&packet); }
};

}  // namespace

std::string normalizeUrlScheme(const std::string& url) {
    const std::size_t colon = url.find("://");
    if (colon == std::string::npos) {
        return url;
    }
    std::string result = url;
    // The lambda takes unsigned char because tolower is undefined for negative char values.
    std::transform(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(colon),
                   result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool isRtmpsUrl(const std::string& url) {
    static constexpr char kScheme[] = "rtmps://";
    // sizeof counts the closing zero byte, so 8 characters are compared.
    if (url.size() < sizeof kScheme - 1) {
        return false;
    }
    for (std::size_t i = 0; i < sizeof kScheme - 1; ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) {
            return false;
        }
    }
    return true;
}

// Expects a negative FFmpeg error code. The rtmps flag changes only the timeout text; codes not
// listed here fall back to FFmpeg's own description.
std::string connectErrorText(int code, bool rtmps) {
    if (code == AVERROR(ETIMEDOUT)) {
        return rtmps ? "connection timed out before the TLS handshake; verify that this computer "
                       "can reach the streaming server on TCP port 443"
                     : "connection timed out; verify the server address, port and outbound "
                       "network access";
    }
    if (code == AVERROR(ECONNREFUSED)) {
        return "the streaming server refused the TCP connection";
    }
    if (code == AVERROR(EHOSTUNREACH) || code == AVERROR(ENETUNREACH)) {
        return "the streaming server network is unreachable";
    }
    return ffmpegErrorText(code);
}

bool openSession(RtmpFlvSession& session, const std::string& publishUrl,
                 const SessionInterrupt& interrupt, const SessionCodecSources& codecs,
                 const std::string& caFile, std::string& errorText) {
    AVFormatContext* context = nullptr;
    const int allocated =
        avformat_alloc_output_context2(&context, nullptr, "flv", publishUrl.c_str());
    // A null context without an error code is reported as out of memory, so the text always has a
    // code to describe.
    if (allocated < 0 || context == nullptr) {
        errorText = "cannot allocate FLV output context: " +
                    ffmpegErrorText(allocated < 0 ? allocated : AVERROR(ENOMEM));
        return false;
    }
    // Stored at once, so that closeSession can free the context after any later failure.
    session.formatContext = context;
    context->interrupt_callback.callback = interrupt.callback;
    context->interrupt_callback.opaque = interrupt.opaque;
    // Flushes the output after each packet instead of letting data collect in the buffer, which
    // would add delay to a live stream.
    context->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    // In microseconds: how long FFmpeg's own interleaving may hold packets while the other stream
    // has none. It equals the publish loop's 250 ms slack.
    context->max_interleave_delta = 250000;

    session.videoStream = avformat_new_stream(context, nullptr);
    session.audioStream = session.videoStream ? avformat_new_stream(context, nullptr) : nullptr;
    if (session.videoStream == nullptr || session.audioStream == nullptr) {
        errorText = "cannot create FLV audio/video streams";
        return false;
    }
    AVStream* video = session.videoStream;
    if (video->codecpar == nullptr || !codecs.video || !codecs.video(video->codecpar)) {
        errorText = "cannot copy H.264 parameters into the FLV stream";
        return false;
    }
    // A tag copied from the source may not suit FLV; 0 lets the muxer choose its own.
    video->codecpar->codec_tag = 0;
    // Only a hint: avformat_write_header may replace it, and FLV uses milliseconds. Later code
    // must therefore read stream->time_base rather than assume 1/30.
    video->time_base = AVRational{1, 30};
    video->avg_frame_rate = AVRational{30, 1};
    AVStream* audio = session.audioStream;
    if (audio->codecpar == nullptr || !codecs.audio || !codecs.audio(audio->codecpar)) {
        errorText = "cannot copy AAC parameters into the FLV stream";
        return false;
    }
    audio->codecpar->codec_tag = 0;
    audio->time_base = AVRational{1, 48000};

    if ((context->oformat->flags & AVFMT_NOFILE) == 0) {
        DictionaryGuard options;
        // In microseconds, so a network read or write that makes no progress fails after 15 s.
        av_dict_set(&options.dictionary, "rw_timeout", "15000000", 0);
        av_dict_set(&options.dictionary, "tcp_nodelay", "1", 0);
        av_dict_set(&options.dictionary, "tcp_keepalive", "1", 0);
        const bool rtmps = isRtmpsUrl(publishUrl);
        if (rtmps) {
            // Has the server's certificate checked. Without a CA file the TLS library's default
            // trust store applies.
            av_dict_set(&options.dictionary, "tls_verify", "1", 0);
            if (!caFile.empty()) {
                av_dict_set(&options.dictionary, "ca_file", caFile.c_str(), 0);
            }
        }
        const int opened = avio_open2(&context->pb, publishUrl.c_str(), AVIO_FLAG_WRITE,
                                      &context->interrupt_callback, &options.dictionary);
        if (opened < 0) {
            errorText = "cannot connect to RTMP/RTMPS server: " + connectErrorText(opened, rtmps);
            return false;
        }
    }

    // Stops the muxer from going back to fill in duration and file size at the end, which a
    // network stream cannot do.
    DictionaryGuard headerOptions;
    av_dict_set(&headerOptions.dictionary, "flvflags", "no_duration_filesize", 0);
    const int written = avformat_write_header(context, &headerOptions.dictionary);
    if (written < 0) {
        errorText = "cannot write FLV header: " + ffmpegErrorText(written);
        return false;
    }
    // Lets closeSession write a trailer, which FFmpeg permits only after a successful header.
    session.headerWritten = true;
    return true;
}

// The order matters: the trailer needs the open connection, and the address must be wiped while
// the context still owns it. An empty session is accepted.
void closeSession(RtmpFlvSession& session, bool writeTrailer) {
    if (AVFormatContext* context = session.formatContext) {
        if (writeTrailer && session.headerWritten) {
            av_write_trailer(context);
        }
        // Null when the open failed before or during the connect.
        if (context->pb != nullptr) {
            avio_closep(&context->pb);
        }
        // The context's copy of the publish address holds the key.
        wipeCString(context->url);
        avformat_free_context(context);
    }
    // The streams were freed with the context, so their pointers are cleared too; a second close
    // then does nothing.
    session = RtmpFlvSession{};
}

// Uses the decode time, else the presentation time, else 0, the same fallback as writeMediaPacket.
// A dts of 45,000 in a 1/90,000 time base gives 500,000 us.
std::int64_t packetTimeUs(const WritablePacket& packet) {
    std::int64_t time = 0;
    if (packet.dts != AV_NOPTS_VALUE) {
        time = packet.dts;
    } else if (packet.pts != AV_NOPTS_VALUE) {
        time = packet.pts;
    }
    return av_rescale_q(time, packet.timeBase, kMicroseconds);
}

// Copies the payload, so the encoder's packet is left unchanged. A null lastDts leaves out the
// correction of decode times that do not rise.
bool writeMediaPacket(AVFormatContext* context, AVStream* stream, const WritablePacket& packet,
                      std::int64_t baseUs, bool keyFrame, std::string* errorText,
                      std::optional<std::int64_t>* lastDts) {
    if (errorText == nullptr) {
        return false;
    }
    // av_new_packet takes an int size, hence the upper limit.
    if (context == nullptr || stream == nullptr || packet.payload == nullptr ||
        packet.payload->empty() || packet.payload->size() > static_cast<std::size_t>(INT_MAX)) {
        *errorText = "invalid encoded packet submitted to FLV muxer";
        return false;
    }
    PacketGuard guard;
    AVPacket* out = guard.packet;
    if (out == nullptr) {
        *errorText = "cannot allocate FLV packet";
        return false;
    }
    const int size = static_cast<int>(packet.payload->size());
    if (const int made = av_new_packet(out, size); made < 0) {
        *errorText = "cannot allocate FLV packet data: " + ffmpegErrorText(made);
        return false;
    }
    std::memcpy(out->data, packet.payload->data(), static_cast<std::size_t>(size));

    std::int64_t dts = packet.dts;
    std::int64_t pts = packet.pts;
    // A missing time is taken from the other one; with both missing the packet counts as time 0.
    if (dts == AV_NOPTS_VALUE) {
        dts = pts;
    }
    if (dts == AV_NOPTS_VALUE) {
        dts = 0;
        pts = 0;
    }
    if (pts == AV_NOPTS_VALUE) {
        pts = dts;
    }
    const std::int64_t dtsUs = av_rescale_q(dts, packet.timeBase, kMicroseconds);
    const std::int64_t ptsUs = av_rescale_q(pts, packet.timeBase, kMicroseconds);
    // A missing or zero duration counts as one tick, and the result is kept at 1 us or more.
    const std::int64_t durationTicks = packet.duration > 1 ? packet.duration : 1;
    const std::int64_t durationUs =
        std::max<std::int64_t>(1, av_rescale_q(durationTicks, packet.timeBase, kMicroseconds));

    // Times before the base are raised to 0, and pts is never below dts. With a base of 4,980,000
    // us, a dts of 5,000,000 us becomes 20,000 us, or 20 in a millisecond time base.
    const std::int64_t relDts = std::max<std::int64_t>(0, dtsUs - baseUs);
    const std::int64_t relPts = std::max(relDts, ptsUs - baseUs);
    out->stream_index = stream->index;
    out->dts = av_rescale_q(relDts, kMicroseconds, stream->time_base);
    out->pts = av_rescale_q(relPts, kMicroseconds, stream->time_base);
    // Two packets can round to the same tick or step back. Both times move by the same amount,
    // which keeps their distance: after 40, a packet with dts 38 and pts 78 shifts by 3 to 41 and
    // 81.
    if (lastDts != nullptr && lastDts->has_value() && out->dts <= **lastDts) {
        const std::int64_t shift = **lastDts - out->dts + 1;
        out->dts += shift;
        out->pts += shift;
    }
    if (out->pts < out->dts) {
        out->pts = out->dts;
    }
    out->duration =
        std::max<std::int64_t>(1, av_rescale_q(durationUs, kMicroseconds, stream->time_base));
    out->pos = -1;
    if (keyFrame) {
        out->flags |= AV_PKT_FLAG_KEY;
    }
    if (lastDts != nullptr) {
        *lastDts = out->dts;
    }
    // Takes over the payload reference, so the guard then frees only the empty packet. FFmpeg may
    // queue the packet for interleaving, so success does not prove that it has reached the server.
    const int result = av_interleaved_write_frame(context, out);
    if (result < 0) {
        *errorText = "cannot send FLV media packet: " + ffmpegErrorText(result);
        return false;
    }
    return true;
}

}  // namespace livestream
