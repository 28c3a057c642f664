/*
 * Writes a 44-byte WAVE header followed by raw sample bytes. open() leaves both size fields at
 * zero, write() appends and counts, and close() seeks back to store the sizes. A file that is not
 * closed therefore keeps zero sizes; the destructor closes it as a last resort.
 */
#include "audiodriver/host/WavWriter.h"

#include <cstring>

namespace audiodriver::host {

namespace {

// Low byte first, as RIFF requires: 0x1234 becomes 34 12.
void put16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
    }
}

}  // namespace

WavWriter::~WavWriter() {
    close();
}

bool WavWriter::open(const std::string& path, std::uint32_t sampleRate, std::uint16_t channels,
                     std::uint16_t bitsPerSample, bool isFloat) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        return false;
    }
    unsigned char header[44] = {};
    std::memcpy(header, "RIFF", 4);
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    put32(header + 16, 16);
    put16(header + 20, isFloat ? 3 : 1);
    put16(header + 22, channels);
    put32(header + 24, sampleRate);
    // Stereo 16-bit gives 2 * 16 / 8 = 4 bytes per frame.
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
    put32(header + 28, sampleRate * blockAlign);
    put16(header + 32, blockAlign);
    put16(header + 34, bitsPerSample);
    std::memcpy(header + 36, "data", 4);
    dataBytes_ = 0;
    return std::fwrite(header, 1, sizeof header, file_) == sizeof header;
}

bool WavWriter::write(const void* bytes, std::size_t count) {
    if (file_ == nullptr) {
        return false;
    }
    dataBytes_ += count;
    return std::fwrite(bytes, 1, count, file_) == count;
}

bool WavWriter::close() {
    if (file_ == nullptr) {
        return true;
    }
    unsigned char size[4];
    const auto data = static_cast<std::uint32_t>(dataBytes_);
    bool ok = std::fseek(file_, 4, SEEK_SET) == 0;
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, so 1920 data bytes give 1956.
    put32(size, data + 36);
    ok = ok && std::fwrite(size, 1, 4, file_) == 4;
    ok = ok && std::fseek(file_, 40, SEEK_SET) == 0;
    put32(size, data);
    ok = ok && std::fwrite(size, 1, 4, file_) == 4;
    // fclose stands first so that it runs even after a failed step.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

}  // namespace audiodriver::host
