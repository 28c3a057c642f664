#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Writes captured samples: a Y4M stream (NV12 as 4:2:0, YUY2 as 4:2:2
// planar) and/or the raw sample bytes one after another.
//
// Threads: one thread at a time (the capture's streaming thread).
namespace vcamcapture {

class CaptureWriter {
public:
    CaptureWriter() = default;
    ~CaptureWriter();
    CaptureWriter(const CaptureWriter&) = delete;
    CaptureWriter& operator=(const CaptureWriter&) = delete;

    bool openY4m(const std::string& path, int width, int height, bool yuy2, int fpsNum, int fpsDen);
    bool openRaw(const std::string& path);
    // One sample of the negotiated picture.
    bool write(const std::uint8_t* data, std::size_t length);
    void close();

private:
    FILE* y4m_ = nullptr;
    FILE* raw_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool yuy2_ = false;
    std::vector<std::uint8_t> planar_;
};

}  // namespace vcamcapture
