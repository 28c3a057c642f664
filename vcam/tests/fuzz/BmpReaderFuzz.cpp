// Fuzz target of the BMP reader: any bytes must give a picture within the
// limits or kInvalidData, never a read outside the input.
#include <cstddef>
#include <cstdint>

#include "vcam/BmpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vcam::Nv12Image image;
    const std::uint32_t result = vcam::decodeBmpAsNv12(data, size, &image);
    if (result == 0 &&
        (image.width < 2 || image.height < 2 || image.width > 4096 || image.height > 4096 ||
         image.bytes.size() != static_cast<std::size_t>(image.width) *
                                   static_cast<std::size_t>(image.height) * 3 / 2)) {
        __builtin_trap();
    }
    return 0;
}
