#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct pw_buffer;
struct pw_stream;

namespace platform::pipewire {

class Connection;

enum class PixelFormat { Invalid = 0, Nv12, Yuy2 };

// What a camera node offers: its pixel formats in order of preference, its
// picture size (the one clients get unless they ask for another even size,
// which the producer then fits the picture into) and one frame rate.
struct VideoOffer {
    std::vector<PixelFormat> formats;
    int width = 0;
    int height = 0;
    int fps = 0;
    bool operator==(const VideoOffer&) const = default;
};

// The format a client and the node agreed on.
struct VideoFormat {
    PixelFormat pixel = PixelFormat::Invalid;
    int width = 0;
    int height = 0;
    int fps = 0;
    // Bytes of one picture and of one row of its first plane.
    std::size_t frameBytes() const;
    int strideBytes() const;
};

// A camera in the system's device list: a PipeWire node of media class
// "Video/Source" that drives its own clients. The producer fills buffers
// the node hands out (dequeue), then queues them; every queued buffer is
// one frame delivered at once to the linked clients.
//
// Threads: publish(), rename(), offer() and the destructor on the owning
// thread; dequeue() and queue() on one producer thread; the state callback
// runs on the connection's event thread and must not call back into the
// node (it should hand the news to another thread).
class VideoSourceNode {
public:
    // `streaming` true: a client linked with `format` (again, with the new
    // one, when the format changes while streaming); false: no client
    // streams any more.
    using StateCallback = std::function<void(bool streaming, const VideoFormat& format)>;

    // Null with a positive errno value in *error when the daemon refused it.
    static std::unique_ptr<VideoSourceNode> publish(Connection& connection,
                                                    const std::string& nodeName,
                                                    const std::string& description,
                                                    const VideoOffer& offer, StateCallback onState,
                                                    int* error);
    ~VideoSourceNode();
    VideoSourceNode(const VideoSourceNode&) = delete;
    VideoSourceNode& operator=(const VideoSourceNode&) = delete;

    // Gives the node another description (the name programs list): in the
    // node's info at once, in the daemon's listing as soon as no client
    // streams from the node (it is announced again then). 0 or a positive
    // errno value.
    int rename(const std::string& description);
    // Offers another size, rate or formats; linked clients negotiate again.
    int offer(const VideoOffer& offer);
    VideoOffer currentOffer() const { return offer_; }

    // A buffer to fill, with room for at least one picture of the agreed
    // format; false when none came free within `wait` or nothing streams.
    struct Frame {
        std::uint8_t* data = nullptr;
        std::size_t capacity = 0;
        pw_buffer* buffer = nullptr;
    };
    bool dequeue(Frame* frame, std::chrono::milliseconds wait);
    // Hands the filled buffer (`bytes` of picture) to the clients, or back
    // unused when `deliver` is false.
    void queue(Frame* frame, std::size_t bytes, bool deliver);
    // The agreed format while a client streams; false otherwise.
    bool streamingFormat(VideoFormat* format);
    // Tells the programs linked to the node that it cannot serve them
    // (`why`, after the node's own reason) and takes their links away, so
    // they do not wait for pictures that never come and the node is free
    // for the next program.
    void refuseClients(const std::string& why);

private:
    struct Impl;
    explicit VideoSourceNode(Connection& connection);

    Connection& connection_;
    std::unique_ptr<Impl> impl_;
    VideoOffer offer_;
};

}  // namespace platform::pipewire
