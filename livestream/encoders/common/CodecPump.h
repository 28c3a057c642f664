#pragma once

#include <functional>

extern "C" {
#include <libavcodec/avcodec.h>
}

// Handing frames to an FFmpeg encoder and collecting what it gives back, the
// one way every live-stream encoder does it: a send that meets a full codec
// (EAGAIN) drains first and sends once more; every send (and the flush) is
// followed by a drain until the codec has nothing more.
//
// Threads: the caller's; the codec belongs to it for the call.
namespace livestream {

// Which step failed and the FFmpeg code it returned.
struct CodecFailure {
    int code = 0;
    const char* step = nullptr;  // one of the CodecSteps texts
};

// The texts of the three steps, in the words of one codec.
struct CodecSteps {
    const char* sendFrame;
    const char* allocatePacket;
    const char* receivePacket;
};

inline constexpr CodecSteps kH264Steps{"send frame to H.264 encoder", "allocate H.264 packet",
                                       "receive H.264 packet"};
inline constexpr CodecSteps kAacSteps{"send frame to AAC encoder", "allocate AAC packet",
                                      "receive AAC packet"};

// Called with every packet the codec gives back; the packet is unreferenced
// after the call.
using PacketSink = std::function<void(const AVPacket& packet)>;

// Sends `frame` (null: flush) and drains. False with `failure` filled when a
// step failed; packets drained before the failure have been delivered.
bool sendFrameAndDrain(AVCodecContext* codec, const AVFrame* frame, const CodecSteps& steps,
                       const PacketSink& sink, CodecFailure* failure);

// Receives every packet the codec has ready now (until EAGAIN or EOF).
bool drainPackets(AVCodecContext* codec, const CodecSteps& steps, const PacketSink& sink,
                  CodecFailure* failure);

}  // namespace livestream
