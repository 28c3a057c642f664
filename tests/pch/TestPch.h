// Headers every test program includes, compiled once into the precompiled
// headers the ozra_add_gtest programs share (cmake/ProjectTargets.cmake).
// Only GoogleTest and the standard library: Qt's headers depend on macros
// (QT_NO_MESSAGELOGCONTEXT, QT_*_LIB) that differ between test programs, and
// GCC drops a precompiled header built under other macro definitions.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
