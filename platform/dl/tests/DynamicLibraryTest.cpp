/*
 * Checks library loading, export lookup, ELF header screening and module paths against a small
 * library that sits beside the test executable. The plain tests work on that real library, while
 * the TempDir tests write files of chosen bytes into a fresh directory and compare the error each
 * one yields. Failures are read both from return values and from the thread's last error, so
 * lastError() has to be read before another loader call can change it.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/LastError.h"
#include "platform/base/Win32Error.h"
#include "platform/dl/DynamicLibrary.h"
#include "platform/dl/ElfCheck.h"
#include "platform/dl/ModulePath.h"

namespace {

using platform::DynamicLibrary;
using platform::ElfMachine;
namespace win32 = platform::win32;

std::string testLibraryPath() {
    return platform::executableFolder() + "/libozra_dl_testlib.so";
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() overwrites the six X characters in place, so the pattern must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/ozra-dl-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string dir_;
};

TEST(DynamicLibrary, LoadsResolvesAndReportsMissingExports) {
    auto loaded = DynamicLibrary::load(testLibraryPath());
    ASSERT_NE(loaded.library, nullptr) << DynamicLibrary::lastLoaderMessage();
    EXPECT_EQ(platform::lastError(), 0u);
    auto answer = loaded.library->function<int (*)()>("ozraDlTestAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    // An address inside the library must lead back to its file. canonical() resolves links and dot
    // segments, so the expected path is spelled the way the real file is.
    EXPECT_EQ(platform::modulePathOf(reinterpret_cast<const void*>(answer)),
              std::filesystem::canonical(testLibraryPath()).string());

    EXPECT_EQ(loaded.library->symbol("noSuchExport"), nullptr);
    EXPECT_EQ(platform::lastError(), win32::kProcNotFound);
    EXPECT_FALSE(DynamicLibrary::lastLoaderMessage().empty());
}

TEST(DynamicLibrary, LastErrorIsPerThread) {
    auto loaded = DynamicLibrary::load(testLibraryPath());
    ASSERT_NE(loaded.library, nullptr);
    loaded.library->symbol("noSuchExport");
    // Starts at 99 so that the check for 0 passes only if the thread really stored its own value.
    std::uint32_t otherThread = 99;
    std::thread([&] { otherThread = platform::lastError(); }).join();
    EXPECT_EQ(otherThread, 0u);
    EXPECT_EQ(platform::lastError(), win32::kProcNotFound);
}

// A file that exists but is not a library gives kModNotFound, which keeps it distinct from a path
// that does not exist.
TEST_F(TempDir, LoadFailures) {
    const std::string notElf = write("libnot.so", "just text, not a library");
    struct Case {
        std::string path;
        std::uint32_t error;
    } cases[] = {
        {"", win32::kInvalidParameter},
        {dir_ + "/missing.so", win32::kFileNotFound},
        {notElf, win32::kModNotFound},
    };
    for (const Case& c : cases) {
        auto loaded = DynamicLibrary::load(c.path);
        EXPECT_EQ(loaded.library, nullptr) << c.path;
        EXPECT_EQ(loaded.error, c.error) << c.path;
        EXPECT_EQ(platform::lastError(), c.error) << c.path;
    }
}

TEST_F(TempDir, ElfChecksTable) {
    // 64 bytes is exactly one ELF64 header. The fields not set below stay zero, so an expected
    // result of 0 shows that a bare header is enough for the check.
    std::string header64(64, '\0');
    // The magic is two literals because \x takes every hex digit that follows, and the E of ELF is
    // one.
    header64.replace(0, 4,
                     "\x7f"
                     "ELF");
    header64[4] = 2;    // 64-bit
    header64[5] = 1;    // little-endian
    header64[16] = 3;   // ET_DYN
    header64[18] = 62;  // x86-64
    std::string exec64 = header64;
    exec64[16] = 2;  // ET_EXEC
    std::string arm64 = header64;
    // 183 is the AArch64 machine number; it does not fit a signed char, hence the cast, which
    // keeps the byte 0xB7.
    arm64[18] = static_cast<char>(183);
    // An ELF32 header is 52 bytes long.
    std::string header32(52, '\0');
    header32.replace(0, 4,
                     "\x7f"
                     "ELF");
    header32[4] = 1;
    header32[5] = 1;
    header32[16] = 3;
    header32[18] = 3;  // i386
    // The lib32as64 case pads 52 bytes with 12 to reach 64, so it cannot fail merely for being
    // shorter than a 64-bit header.
    struct Case {
        const char* name;
        std::string bytes;
        ElfMachine machine;
        std::uint32_t expected;
    } cases[] = {
        {"lib64.so", header64, ElfMachine::X86_64, 0},
        {"lib64as32.so", header64, ElfMachine::I386, win32::kBadExeFormat},
        {"lib32.so", header32, ElfMachine::I386, 0},
        {"lib32as64.so", header32 + std::string(12, '\0'), ElfMachine::X86_64,
         win32::kBadExeFormat},
        {"exec.so", exec64, ElfMachine::X86_64, win32::kBadExeFormat},
        {"arm.so", arm64, ElfMachine::X86_64, win32::kBadExeFormat},
        {"short.so", header64.substr(0, 30), ElfMachine::X86_64, win32::kBadExeFormat},
        {"pe.dll", "MZ" + std::string(100, '\0'), ElfMachine::X86_64, win32::kBadExeFormat},
        {"empty.so", "", ElfMachine::X86_64, win32::kBadExeFormat},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::checkElfSharedLibrary(write(c.name, c.bytes), c.machine), c.expected)
            << c.name;
    }
    EXPECT_EQ(platform::checkElfSharedLibrary(dir_ + "/missing.so", ElfMachine::X86_64),
              win32::kFileNotFound);
    EXPECT_EQ(platform::checkElfSharedLibrary(testLibraryPath(), platform::currentElfMachine()),
              0u);
}

TEST(ModulePath, ExecutableFolderHoldsThisTest) {
    const std::string exe = platform::executablePath();
    ASSERT_FALSE(exe.empty());
    // rfind() with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(exe.rfind(platform::executableFolder() + "/", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(exe));
}

}  // namespace
