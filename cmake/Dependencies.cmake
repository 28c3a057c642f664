# Every outside library comes from Debian's packages; nothing is downloaded.
# The libraries of the camera library come first: its 32-bit twin needs only
# these.
include(${CMAKE_CURRENT_LIST_DIR}/CameraDependencies.cmake)

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Multimedia Concurrent Svg
             DBus LinguistTools)

pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
pkg_check_modules(PIPEWIRE REQUIRED IMPORTED_TARGET libpipewire-0.3)
find_package(OpenSSL 3 REQUIRED)

# concurrentqueue is header-only.
find_path(CONCURRENTQUEUE_INCLUDE_DIR NAMES concurrentqueue/concurrentqueue.h REQUIRED)
add_library(ozra_concurrentqueue INTERFACE)
target_include_directories(ozra_concurrentqueue SYSTEM INTERFACE ${CONCURRENTQUEUE_INCLUDE_DIR})
add_library(concurrentqueue::concurrentqueue ALIAS ozra_concurrentqueue)

# llhttp comes as C sources (Debian package node-llhttp); build them once as a
# static library.
set(LLHTTP_SOURCE_DIR /usr/share/llhttp)
set(LLHTTP_INCLUDE_DIR /usr/share/include/llhttp)
if(NOT EXISTS ${LLHTTP_SOURCE_DIR}/llhttp.c)
    message(FATAL_ERROR "llhttp sources not found; install the Debian package node-llhttp")
endif()
add_library(llhttp STATIC ${LLHTTP_SOURCE_DIR}/api.c ${LLHTTP_SOURCE_DIR}/http.c
                          ${LLHTTP_SOURCE_DIR}/llhttp.c)
target_include_directories(llhttp SYSTEM PUBLIC ${LLHTTP_INCLUDE_DIR})
set_target_properties(llhttp PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(llhttp PRIVATE -w)

if(OZRA_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
