/*
 * Checks how a MicBridgeBinding finds, loads, binds and releases the microphone library, with the
 * recorder library as the thing loaded. Each test works in its own temporary folder, which holds
 * the decoy files and the recorder copies it makes. Results are numeric codes with 0 for success,
 * and load() is expected to leave the same number in the platform's last error. Whether a library
 * is really resident is asked of the dynamic linker, not of the binding.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "media/libpath/LibraryPathRules.h"
#include "media/mic/MicBridgeBinding.h"
#include "media/mic/tests/RecorderControl.h"
#include "platform/base/LastError.h"
#include "platform/dl/ModulePath.h"

namespace media {
namespace {

namespace fs = std::filesystem;

class MicBridgeBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the six X characters in place, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/ozra-micbind-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A private copy of the recorder, so that no other reference keeps it.
    std::string copyRecorder(const std::string& name) {
        const std::string target = dir_ + "/" + name;
        // copy_file throws when the target already exists, so a name can be used once per test.
        fs::copy_file(test::RecorderControl::libraryPath(), target);
        return target;
    }

    // RTLD_NOLOAD turns dlopen into a question: it gives null unless the library is already
    // resident. A hit adds a reference, which dlclose gives back so that asking does not itself
    // keep the library loaded.
    static bool loadedInProcess(const std::string& path) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr) {
            return false;
        }
        dlclose(handle);
        return true;
    }

    std::string dir_;
};

TEST_F(MicBridgeBindingTest, PathRules) {
    EXPECT_EQ(trimAndUnquotePath("  \" /a/b c.so \"  "), "/a/b c.so");
    EXPECT_EQ(trimAndUnquotePath("'x'"), "x");
    EXPECT_EQ(trimAndUnquotePath("\"\"x\"\""), "\"x\"");  // one pair only
    EXPECT_EQ(trimAndUnquotePath("\"x'"), "\"x'");
    std::string absolute;
    ASSERT_TRUE(resolveProgramRelativePath("lib/x.so", absolute));
    EXPECT_EQ(absolute, platform::executableFolder() + "/lib/x.so");
    ASSERT_TRUE(resolveProgramRelativePath("/a/./b/../c.so", absolute));
    EXPECT_EQ(absolute, "/a/c.so");
    EXPECT_FALSE(resolveProgramRelativePath("  ''  ", absolute));
    EXPECT_TRUE(isSamePath("/a/b/", "/a/./b"));
    EXPECT_FALSE(isSamePath("/a/B", "/a/b"));
}

TEST_F(MicBridgeBindingTest, LoadResultCodes) {
    std::ofstream(dir_ + "/notes.txt") << "x";
    std::ofstream(dir_ + "/garbage.so") << "not a library";
    fs::create_directory(dir_ + "/folder.so");
    const std::string upper = copyRecorder("libMorvaneMic.SO");
    struct Case {
        std::string path;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"", 87},
        {"  \"  \"  ", 87},
        {dir_ + "/missing.so", 2},
        {dir_ + "/folder.so", 161},
        {dir_ + "/notes.txt", 11},
        {dir_ + "/garbage.so", 126},
        {test::RecorderControl::libraryPath(true), 127},
        {upper, 0},
        {"\"" + test::RecorderControl::libraryPath() + "\"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MicBridgeBinding binding;
        // A marker that no case expects: a load that leaves the last error alone is caught, also
        // on success, which has to set it to 0.
        platform::setLastError(12345);
        EXPECT_EQ(binding.load(c.path), c.expected);
        EXPECT_EQ(platform::lastError(), c.expected);
        EXPECT_EQ(binding.isLoaded(), c.expected == 0);
        EXPECT_EQ(binding.exports().allSet(), c.expected == 0);
        // A table that is merely incomplete would also fail allSet(), so a failed load is checked
        // for having no pointer left at all.
        if (c.expected != 0) {
            EXPECT_TRUE(binding.exports().allNull());
        }
    }
    // A failed resolution frees the library again.
    EXPECT_FALSE(loadedInProcess(test::RecorderControl::libraryPath(true)));
}

TEST_F(MicBridgeBindingTest, ResolverClearsWhatItFilledWhenTheLastNameIsMissing) {
    MicBridgeExports table;
    EXPECT_EQ(MicBridgeBinding::resolveExports(nullptr, table), 6u);
    auto partial = platform::DynamicLibrary::load(test::RecorderControl::libraryPath(true));
    ASSERT_TRUE(partial.library);
    // The partial recorder lacks morvaneMicGetLastError, the last required name, so the lookup
    // fails only after other entries were filled.
    EXPECT_EQ(MicBridgeBinding::resolveExports(partial.library.get(), table), 127u);
    EXPECT_TRUE(table.allNull());
    auto complete = platform::DynamicLibrary::load(test::RecorderControl::libraryPath());
    ASSERT_TRUE(complete.library);
    EXPECT_EQ(MicBridgeBinding::resolveExports(complete.library.get(), table), 0u);
    EXPECT_TRUE(table.allSet());
    MicBridgeBinding::clearExports(table);
    EXPECT_TRUE(table.allNull());
}

TEST_F(MicBridgeBindingTest, SecondLoadAndTwoInstances) {
    const std::string path = copyRecorder("libMorvaneMic.so");
    MicBridgeBinding a;
    MicBridgeBinding b;
    ASSERT_EQ(a.load(path), 0u);
    EXPECT_EQ(a.load(dir_ + "/./libMorvaneMic.so"), 0u);  // same file: no second load
    const std::string other = copyRecorder("other.so");
    // The two copies have the same bytes, yet the second is refused with 183: the path decides,
    // not the content. The first binding stays as it was.
    EXPECT_EQ(a.load(other), 183u);
    EXPECT_EQ(a.path(), path);
    ASSERT_EQ(b.load(path), 0u);
    // The two instances hold two references: the library stays until both go.
    EXPECT_EQ(a.unload(), 0u);
    EXPECT_FALSE(a.isLoaded());
    EXPECT_TRUE(a.exports().allNull());
    EXPECT_TRUE(a.path().empty());
    EXPECT_TRUE(loadedInProcess(path));
    b.unload();
    EXPECT_FALSE(loadedInProcess(path));
    EXPECT_EQ(platform::lastError(), 0u);
    // A later load binds afresh.
    ASSERT_EQ(a.load(path), 0u);
    EXPECT_TRUE(a.exports().allSet());
    // Calls through the table into the freshly loaded copy; the recorder answers 0 for a name
    // without a scripted result.
    EXPECT_EQ(a.exports().changeMicNoise(5), 0);
}

TEST_F(MicBridgeBindingTest, RelativePathIsTakenFromTheProgramFolderNotTheWorkingDirectory) {
    const fs::path previous = fs::current_path();
    // The test's folder is empty, so a lookup from the working directory would find nothing. The
    // old directory is restored before TearDown deletes this one.
    fs::current_path(dir_);
    MicBridgeBinding binding;
    const std::uint32_t result = binding.load("mic-recorder/libMorvaneMic.so");
    fs::current_path(previous);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(binding.path(), test::RecorderControl::libraryPath());
}

}  // namespace
}  // namespace media
