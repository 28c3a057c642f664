#pragma once

#include "platform/com/HResult.h"

// Registration of the camera: the in-process server keys of the filter's
// class, the filter in the video-input device category, and the six keys
// the library writes itself; unregistration removes both trees.
//
// Threads: the calling thread only; no library lock is taken.
namespace vcam {

platform::com::HResult registerCameraFilter(bool doRegister);

}  // namespace vcam
