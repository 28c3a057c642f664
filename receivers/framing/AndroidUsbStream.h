#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The phone app's framing on the USB accessory stream (the framing itself is
// AndroidCastPacket.h). On USB the phone writes each record in writes of at
// most 16384 bytes and the host reads up to 16385 bytes at a time, so one
// host read returns one phone write: a read of at least 16 bytes starts with
// a record header, except the reads that continue a large video frame.
//
// Limits of this transport (payload bytes):
//   Sps, Pps        taken only when complete in the read that holds the
//                   header (0 bytes or more; a negative length is ignored)
//   VideoFrame      500 or less ignored; 501 to 41472000 assembled from the
//                   reads that follow; more ends the session
//   DeviceGeometry  handshake only; below 41472000 and complete in one read
//   AudioFrame      500 to 576000 and complete in one read, else ignored
//   other types     ignored
//
// AndroidUsbStreamReader applies these rules to one read at a time. It owns
// no device, thread or clock: it takes the bytes of each read and says what
// they are. Its only state is the video frame being assembled, whose buffer
// keeps its capacity across frames (one allocation for the largest frame of
// a session).
//
// Threads: one thread at a time.
namespace receivers {

inline constexpr std::size_t kUsbChunkBytes = 16384;  // one phone write
inline constexpr std::size_t kUsbReadBytes = 16385;   // one host read
inline constexpr std::int64_t kUsbMaxVideoPayload = 41472000;
inline constexpr std::int32_t kUsbIgnoredVideoPayload = 500;  // this or less is ignored
inline constexpr std::int32_t kUsbMinAudioPayload = 500;
inline constexpr std::int32_t kUsbMaxAudioPayload = 576000;
// A geometry payload must be below this.
inline constexpr std::int64_t kUsbGeometryPayloadLimit = 41472000;

class AndroidUsbStreamReader {
public:
    enum class Kind {
        Ignored,         // nothing this phase takes (short read, incomplete or
                         // out-of-range record, other type)
        Sps,             // payload: the NAL unit without start code (may be empty)
        Pps,             //
        DeviceGeometry,  // payload: the JSON text (handshake only)
        AudioFrame,      // payload: one AAC frame
        VideoFrame,      // payload: one whole access unit
        FramePart,       // a read that belongs to a frame still being assembled
        FrameDropped,    // the last read of a frame that was not whole
        Oversize,        // a video frame beyond the limit: the session must end
    };

    struct Record {
        Kind kind = Kind::Ignored;
        // Valid until the next call (it points into the read or into the
        // reader's frame buffer).
        std::span<const std::uint8_t> payload;
        std::int64_t timestampUs = 0;
    };

    // During the handshake every read is one record on its own.
    Record handshake(std::span<const std::uint8_t> read);
    // While streaming; reads that continue a frame are taken as its parts.
    Record stream(std::span<const std::uint8_t> read);

    // True while further reads of a video frame are expected.
    bool inFrame() const { return readsLeft_ > 0; }
    // Forgets a frame in progress.
    void reset();

    // Capacity of the frame buffer (the largest frame assembled so far).
    std::size_t frameCapacity() const { return frame_.capacity(); }

private:
    Record startFrame(std::span<const std::uint8_t> read, std::int32_t length,
                      std::int64_t timestampUs);
    Record continueFrame(std::span<const std::uint8_t> read);

    std::vector<std::uint8_t> frame_;
    std::int64_t frameTotal_ = 0;  // header + payload bytes
    std::int64_t frameTimestampUs_ = 0;
    std::int64_t readsLeft_ = 0;
    std::int64_t nextRead_ = 0;  // index of the next continuation read (from 1)
    bool frameValid_ = false;
};

// A DeviceGeometry payload as the USB receiver reads it: the text up to its
// first NUL byte parsed as JSON. ParseError: not JSON; NotNumbers: JSON, but
// "deviceWidth" or "deviceHeight" is missing or not a number (also for an
// array); otherwise the two values (a number that is not an integer in int
// range reads as 0, which the geometry refuses).
struct AndroidUsbGeometryMessage {
    enum class Status { ParseError, NotNumbers, Numbers };
    Status status = Status::ParseError;
    int deviceWidth = 0;
    int deviceHeight = 0;

    static AndroidUsbGeometryMessage parse(std::span<const std::uint8_t> payload);
};

}  // namespace receivers
