#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Converts a decoded I420 picture into NV12 at the output tier's size,
// optionally crops it to 16:9, into one of three rotating buffers owned here.
// A buffer that the frame exchange currently holds as pending or displayed is
// never written; since the view only swaps those two, one of three is always
// free. Buffers grow once and are reused: steady-state conversion does not
// allocate.
//
// Threads: one producer thread (a decoder's render thread). The exchange's
// pointers are read under the frame-data lock; the conversion runs outside it.
namespace media {

struct I420Picture {
    const std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    int strides[3] = {0, 0, 0};
    int width = 0;
    int height = 0;
};

struct Nv12Output {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
};

struct PublishTarget {
    int outputWidth = 0;  // the current tier's size
    int outputHeight = 0;
    bool sourceIs16x9 = false;
    bool landscapeCrop = false;
    bool portraitCrop = false;
};

class Nv12Publisher {
public:
    // Converts `picture` for `target`. nullopt drops the frame (invalid or
    // oversized, a failed conversion, no free buffer).
    std::optional<Nv12Output> convert(const I420Picture& picture, const PublishTarget& target);

    // True when `p` is the data of one of the six buffers (for removing them
    // from the exchange before they are freed).
    bool ownsBuffer(const std::uint8_t* p) const;

private:
    // Index of a buffer of `set` that is neither `pending` nor `displayed`,
    // starting after `lastIndex`; -1 when none.
    static int chooseBuffer(const std::array<std::vector<std::uint8_t>, 3>& set, int lastIndex,
                            const std::uint8_t* pending, const std::uint8_t* displayed);

    // Render thread only.
    std::array<std::vector<std::uint8_t>, 3> nv12Buffers_;
    std::array<std::vector<std::uint8_t>, 3> cropBuffers_;
    std::vector<std::uint8_t> scaleScratch_;
    int nv12BufferIndex_ = 0;
    int cropBufferIndex_ = 0;
};

}  // namespace media
