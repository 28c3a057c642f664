// libFuzzer target of the local-media batch probe: every input is written
// to a file, which the probe opens, measures and decodes a thumbnail from,
// as it does with any file the user picks. Seeds: tiny MP4, MPEG-TS and
// Matroska clips (corpus/media, made with ffmpeg's lavfi sources).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "localmedia/probe/LocalMediaBatch.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

const std::string& inputPath() {
    static const std::string path =
        "/tmp/localmedia-probe-fuzz-" + std::to_string(static_cast<long>(getpid())) + ".bin";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    av_log_set_level(AV_LOG_QUIET);
    FILE* file = std::fopen(inputPath().c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const localmedia::LocalMediaBatchResult result =
        localmedia::loadLocalMediaBatch({QString::fromStdString(inputPath())}, false, false);
    // A result is either a failure without files or one accepted file.
    if ((result.errorKind == 0) != (result.items.size() == 1)) {
        __builtin_trap();
    }
    return 0;
}
