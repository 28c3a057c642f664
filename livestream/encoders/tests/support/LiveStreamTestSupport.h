#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

// Helpers of the live-stream encoder tests: pictures with the frame index
// painted in (media::testing), bounded waits, H.264 decoding and ffprobe.
namespace livestream::testing {

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// A reference-counted picture of `width` x `height` in `format`
// (YUV420P or YUVJ420P; both sides even) carrying the test pattern with
// `index` painted in, tagged with `range` and `colorspace`.
FramePtr makePicture(int width, int height, int index, AVPixelFormat format = AV_PIX_FMT_YUV420P,
                     AVColorRange range = AVCOL_RANGE_UNSPECIFIED,
                     AVColorSpace colorspace = AVCOL_SPC_UNSPECIFIED);
// A uniform picture of one colour.
FramePtr makeFlatPicture(int width, int height, AVPixelFormat format, std::uint8_t y,
                         std::uint8_t u, std::uint8_t v, AVColorRange range);

// Waits until `condition` holds, checking every millisecond, for at most
// `boundMs`; whether it held.
template <typename Condition>
bool waitFor(Condition condition, int boundMs = 30000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One decoded picture as contiguous I420 planes.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::int64_t pts = 0;
    int index = -1;  // the painted frame index, -1 when unreadable
    std::vector<std::uint8_t> planes;
    std::uint8_t lumaAt(int x, int y) const {
        return planes[static_cast<std::size_t>(y) * width + x];
    }
};

// Decodes H.264 access units (extradata first) in order; pictures in
// display order.
std::vector<DecodedPicture> decodeH264(const std::vector<std::uint8_t>& extradata,
                                       const std::vector<std::vector<std::uint8_t>>& units,
                                       bool* decodeErrors = nullptr);
// Decodes every video picture of a media file.
std::vector<DecodedPicture> decodeVideoFile(const std::string& path, bool* decodeErrors = nullptr);

// Decodes the first sound stream of a media file to interleaved 16-bit
// samples of its first two channels; `rate` and `channels` receive the
// decoded format.
std::vector<std::int16_t> decodeAudioFile(const std::string& path, int* rate, int* channels);

// Runs ffprobe with `arguments` and "-of json"; the parsed output (empty on
// failure).
QJsonObject ffprobe(const QStringList& arguments);
// Runs a program; its standard output and error, and whether it exited 0.
bool runProgram(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
                int timeoutMs = 120000);

// A private temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace livestream::testing
