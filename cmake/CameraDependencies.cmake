# The outside libraries of the camera library (FFmpeg, SDL2, libyuv), for the
# whole build and for the camera library's 32-bit twin.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
    libavcodec libavformat libavutil libswscale libswresample)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)

# libyuv ships no pkg-config file.
find_library(YUV_LIBRARY NAMES yuv REQUIRED)
find_path(YUV_INCLUDE_DIR NAMES libyuv.h REQUIRED)
add_library(ozra_libyuv INTERFACE)
target_link_libraries(ozra_libyuv INTERFACE ${YUV_LIBRARY})
target_include_directories(ozra_libyuv SYSTEM INTERFACE ${YUV_INCLUDE_DIR})
add_library(yuv::yuv ALIAS ozra_libyuv)
