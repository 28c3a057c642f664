// Headers every test program includes, compiled once into the precompiled
// headers the ozra_add_gtest programs share (cmake/ProjectTargets.cmake):
// GoogleTest and the standard library. Test programs that link Qt take
// TestQtPch.h, which adds Qt Core.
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
