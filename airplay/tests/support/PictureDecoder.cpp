/*
 * Feeds access units one at a time to libavcodec and hands each decoded frame to a callback on the
 * calling thread. The stream overload only collects pointers to the stream's bytes, so the stream
 * must outlive the call.
 */
#include "airplay/tests/support/PictureDecoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace airplay::testing {

void decodeAnnexB(int codecId, const std::vector<const std::vector<uint8_t>*>& units,
                  const std::function<void(const AVFrame*)>& picture) {
    const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(codecId));
    AVCodecContext* context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (context != nullptr && packet != nullptr && frame != nullptr &&
        avcodec_open2(context, codec, nullptr) == 0) {
        // Draining after each packet makes room in the decoder for the next one. The frame is
        // unreferenced as soon as the callback returns, so a callback that keeps the picture must
        // copy it or take its own reference.
        auto drain = [&] {
            while (avcodec_receive_frame(context, frame) == 0) {
                picture(frame);
                av_frame_unref(frame);
            }
        };
        for (const std::vector<uint8_t>* unit : units) {
            if (av_new_packet(packet, static_cast<int>(unit->size())) < 0) {
                break;
            }
            memcpy(packet->data, unit->data(), unit->size());
            avcodec_send_packet(context, packet);
            av_packet_unref(packet);
            drain();
        }
        // A null packet starts the flush, which releases frames the decoder held back for
        // reordering.
        avcodec_send_packet(context, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

void decodeAnnexB(const media::testing::EncodedStream& stream,
                  const std::function<void(const AVFrame*)>& picture) {
    std::vector<const std::vector<uint8_t>*> units;
    for (const auto& unit : stream.units) {
        units.push_back(&unit.bytes);
    }
    decodeAnnexB(stream.codecId, units, picture);
}

}  // namespace airplay::testing
