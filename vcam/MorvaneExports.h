#pragma once

#include <cstdint>

// The exported functions of the camera library (libMorvane.so), as the
// desktop program binds them by name. Every result is also left as the
// calling thread's last error; the four functions without a result report
// only there. Text arguments are zero-terminated UTF-16.
extern "C" {

using MorvaneInitVcamFn = std::uint32_t (*)();
using MorvaneSetOutputFormatFn = std::uint32_t (*)(std::int32_t width, std::int32_t height,
                                                   std::int32_t nv12First);
using MorvaneSendFrameFn = std::uint32_t (*)(const std::uint8_t* data, std::int32_t width,
                                             std::int32_t height, std::int32_t stride);
using MorvaneTextFn = std::uint32_t (*)(const char16_t* text);
using MorvaneFlagFn = void (*)(std::int32_t value);
// The thread's last error as the library sees it (the library's own copy of
// the per-thread value).
using MorvaneGetLastErrorFn = std::uint32_t (*)();
}
