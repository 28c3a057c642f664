/*
 * Exercises RegistryStore against real files in a temporary folder that the fixture makes before
 * each test and removes afterwards. store() builds a fresh object over the same two folders on
 * each call, so what tests and child processes share is the state on disk. Error results are
 * compared with 0 for success and with Win32 codes for failures. The write failure injection and
 * the write observer are static settings of the store class, so a test that uses them has to leave
 * them spent or cleared for the next one.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/Win32Error.h"
#include "platform/registry/RegistryStore.h"
#include "tests/machine/MachineProperties.h"

namespace {

using platform::RegistryHive;
using platform::RegistryStore;
using platform::RegistryValue;
using platform::RegistryValueType;
using platform::RegistryView;
namespace win32 = platform::win32;

class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ozra-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    RegistryStore store() const { return RegistryStore(dir_ + "/user", dir_ + "/machine"); }

    std::string dir_;
};

TEST_F(RegistryStoreTest, ValuesRoundTripWithAwkwardText) {
    const RegistryStore s = store();
    // Holds backslashes, quotes, a newline, two control characters and a two-byte UTF-8 letter.
    // The file format is made of lines with quoted strings, so a quote or newline stored without
    // escaping would split or end the entry early.
    const std::string awkward = "C:\\path with \"quotes\"\nline\x01\x7f end \xc3\xa9";
    ASSERT_EQ(s.setValue(RegistryHive::CurrentUser, RegistryView::View64, "Software\\Teskar\\SDK",
                         "VacantImagePath", RegistryValue::string(awkward)),
              0u);
    // The largest 32-bit number shows that the value is neither read back as signed nor cut short.
    ASSERT_EQ(s.setValue(RegistryHive::CurrentUser, RegistryView::View64, "Software\\Teskar\\SDK",
                         "Count", RegistryValue::dword(0xFFFFFFFFu)),
              0u);
    // Path and value name are spelled in another case than when stored, so this passes only if
    // both lookups ignore case.
    auto text = s.getValue(RegistryHive::CurrentUser, RegistryView::View64, "software\\TESKAR\\sdk",
                           "vacantimagepath");
    ASSERT_EQ(text.error, 0u);
    EXPECT_EQ(text.value.type, RegistryValueType::String);
    EXPECT_EQ(text.value.text, awkward);
    auto number = s.getValue(RegistryHive::CurrentUser, RegistryView::View64,
                             "Software\\Teskar\\SDK", "Count");
    ASSERT_EQ(number.error, 0u);
    EXPECT_EQ(number.value, RegistryValue::dword(0xFFFFFFFFu));
    // Parents exist as keys; the file is private to the user.
    EXPECT_EQ(s.openKey(RegistryHive::CurrentUser, RegistryView::View64, "Software\\Teskar"), 0u);
    struct stat st {};
    ASSERT_EQ(stat((dir_ + "/user/user.64.reg").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((dir_ + "/user").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(RegistryStoreTest, ViewsAreKeptApart) {
    const RegistryStore s = store();
    ASSERT_EQ(s.setValue(RegistryHive::CurrentUser, RegistryView::View32, "K", "v",
                         RegistryValue::string("32")),
              0u);
    // The same key and name were stored a moment ago in the 32-bit view; finding them here would
    // mean that the views share their data.
    EXPECT_EQ(s.getValue(RegistryHive::CurrentUser, RegistryView::View64, "K", "v").error,
              win32::kFileNotFound);
    EXPECT_EQ(s.getValue(RegistryHive::CurrentUser, RegistryView::View32, "K", "v").value.text,
              "32");
    // The default view of this (64-bit) process is the 64-bit view.
    ASSERT_EQ(s.setValue(RegistryHive::CurrentUser, RegistryView::Default, "K", "v",
                         RegistryValue::string("default")),
              0u);
    // In a 32-bit build the default view is not the 64-bit one, so the value is absent here and
    // the text is expected to be empty.
    EXPECT_EQ(s.getValue(RegistryHive::CurrentUser, RegistryView::View64, "K", "v").value.text,
              sizeof(void*) == 8 ? "default" : "");
}

// Follows {A} through three states: only the machine has it and "machine" is read; the user's copy
// is added and hides it; the user's copy is deleted and "machine" shows again. {B} stays in the
// machine hive throughout.
TEST_F(RegistryStoreTest, ClassesRootMergesUserOverMachine) {
    const RegistryStore s = store();
    ASSERT_EQ(s.setValue(RegistryHive::LocalMachine, RegistryView::View64,
                         "Software\\Classes\\CLSID\\{A}", "", RegistryValue::string("machine")),
              0u);
    ASSERT_EQ(s.setValue(RegistryHive::LocalMachine, RegistryView::View64,
                         "Software\\Classes\\CLSID\\{B}", "", RegistryValue::string("machine-b")),
              0u);
    EXPECT_EQ(
        s.getValue(RegistryHive::ClassesRoot, RegistryView::View64, "CLSID\\{A}", "").value.text,
        "machine");
    ASSERT_EQ(s.setValue(RegistryHive::ClassesRoot, RegistryView::View64, "CLSID\\{A}", "",
                         RegistryValue::string("user")),
              0u);
    EXPECT_EQ(
        s.getValue(RegistryHive::ClassesRoot, RegistryView::View64, "CLSID\\{A}", "").value.text,
        "user");
    // Written through the classes root, it lands in the user's own classes.
    EXPECT_EQ(s.getValue(RegistryHive::CurrentUser, RegistryView::View64,
                         "Software\\Classes\\CLSID\\{A}", "")
                  .value.text,
              "user");
    // {A} exists in both hives at this point but must be listed once, next to {B}, which only the
    // machine has.
    EXPECT_EQ(s.subKeys(RegistryHive::ClassesRoot, RegistryView::View64, "CLSID"),
              (std::vector<std::string>{"{A}", "{B}"}));
    // Deleting through the classes root removes the user's key only.
    EXPECT_EQ(s.deleteTree(RegistryHive::ClassesRoot, RegistryView::View64, "CLSID\\{A}"), 0u);
    EXPECT_EQ(
        s.getValue(RegistryHive::ClassesRoot, RegistryView::View64, "CLSID\\{A}", "").value.text,
        "machine");
}

TEST_F(RegistryStoreTest, DeleteTreeAndMissingThings) {
    const RegistryStore s = store();
    struct Case {
        const char* path;
    } created[] = {{"A\\B\\C"}, {"A\\B\\D"}, {"A\\BB"}, {"A\\E"}};
    for (const Case& c : created) {
        ASSERT_EQ(s.createKey(RegistryHive::CurrentUser, RegistryView::View64, c.path), 0u);
    }
    // Deletes with another case than the keys were created with, and takes the children C and D
    // along with the key itself.
    EXPECT_EQ(s.deleteTree(RegistryHive::CurrentUser, RegistryView::View64, "a\\b"), 0u);
    EXPECT_EQ(s.openKey(RegistryHive::CurrentUser, RegistryView::View64, "A\\B\\C"),
              win32::kFileNotFound);
    // "A\BB" begins with the text "A\B" but is a sibling, not a child. A delete that compared
    // plain prefixes without the separator would remove it too.
    EXPECT_EQ(s.openKey(RegistryHive::CurrentUser, RegistryView::View64, "A\\BB"), 0u);
    // A itself was never created by name; it exists as the parent of the others. Of its children
    // B, BB and E, the last two remain.
    EXPECT_EQ(s.subKeys(RegistryHive::CurrentUser, RegistryView::View64, "A"),
              (std::vector<std::string>{"BB", "E"}));
    EXPECT_EQ(s.deleteTree(RegistryHive::CurrentUser, RegistryView::View64, "A\\B"),
              win32::kFileNotFound);
    // The key A\E exists and only the value is missing, yet the code is the same as for a missing
    // key.
    EXPECT_EQ(s.deleteValue(RegistryHive::CurrentUser, RegistryView::View64, "A\\E", "x"),
              win32::kFileNotFound);
    // Unlike setValue(), which creates the key it writes to, this call must refuse when the key is
    // not there.
    EXPECT_EQ(s.setExistingKeyValue(RegistryHive::CurrentUser, RegistryView::View64, "Nope", "x",
                                    RegistryValue::string("y")),
              win32::kFileNotFound);
    // Nothing written at all: reads find nothing, without error.
    const RegistryStore empty(dir_ + "/other", dir_ + "/other-machine");
    EXPECT_EQ(empty.getValue(RegistryHive::ClassesRoot, RegistryView::View32, "CLSID", "").error,
              win32::kFileNotFound);
}

TEST_F(RegistryStoreTest, DamagedFileReadsAsEmptyAndIsRewritten) {
    const RegistryStore s = store();
    // Creating a key first also creates the user folder. The streams below can make a file but not
    // its parent folder.
    ASSERT_EQ(s.createKey(RegistryHive::CurrentUser, RegistryView::View64, "K"), 0u);
    // In turn: no valid header, a value before any key, quotes left open, and a number above
    // 4294967295, the largest that 32 bits hold. In the last text the key line is well formed, but
    // K must still not be found, so one bad line discards the whole file.
    const char* damaged[] = {"garbage\n", "ozra-registry 1\nsz \"a\" \"b\"\n",
                             "ozra-registry 1\nkey \"K\nsz \"unterminated\n",
                             "ozra-registry 1\nkey \"K\"\ndword \"n\" 99999999999\n"};
    for (const char* text : damaged) {
        std::ofstream(dir_ + "/user/user.64.reg", std::ios::trunc) << text;
        EXPECT_EQ(s.openKey(RegistryHive::CurrentUser, RegistryView::View64, "K"),
                  win32::kFileNotFound)
            << text;
        // Writing over a damaged file must succeed and leave a readable one. The next round then
        // truncates that file and damages it in another way.
        EXPECT_EQ(s.setValue(RegistryHive::CurrentUser, RegistryView::View64, "K", "v",
                             RegistryValue::string("ok")),
                  0u);
        EXPECT_EQ(s.getValue(RegistryHive::CurrentUser, RegistryView::View64, "K", "v").value.text,
                  "ok");
    }
}

TEST_F(RegistryStoreTest, InjectedWriteFailureIsReported) {
    const RegistryStore s = store();
    // A count of 1 makes just the next write fail. The second setValue() below uses the same
    // arguments and must succeed, which also shows that the injection is used up.
    RegistryStore::injectWriteFailures(win32::kAccessDenied, 1);
    EXPECT_EQ(s.setValue(RegistryHive::CurrentUser, RegistryView::View64, "K", "v",
                         RegistryValue::string("x")),
              win32::kAccessDenied);
    EXPECT_EQ(s.setValue(RegistryHive::CurrentUser, RegistryView::View64, "K", "v",
                         RegistryValue::string("x")),
              0u);
}

TEST_F(RegistryStoreTest, ReadOnlyMachineFolderRefusesWrites) {
    if (geteuid() == 0) {
        GTEST_SKIP() << testmachine::kRunningAsRoot << ": root ignores folder permissions";
    }
    const RegistryStore s = store();
    // The folder and its file have to exist before the permissions change, so that the later
    // failure comes from the write and not from the setup.
    ASSERT_EQ(s.createKey(RegistryHive::LocalMachine, RegistryView::View64, "K"), 0u);
    chmod((dir_ + "/machine").c_str(), 0500);
    // An EXPECT rather than an ASSERT, so that a failure here still reaches the chmod() below.
    // Without write permission restored, TearDown() could not remove the folder's contents.
    EXPECT_NE(s.setValue(RegistryHive::LocalMachine, RegistryView::View64, "K", "v",
                         RegistryValue::string("x")),
              0u);
    chmod((dir_ + "/machine").c_str(), 0700);
}

// Four processes each store 40 values under one key, 160 in all. If a store read the file, added
// its value and wrote it back without excluding the others, two writers could start from the same
// content and one value would vanish.
TEST_F(RegistryStoreTest, ConcurrentWritersFromProcessesLoseNothing) {
    constexpr int kProcesses = 4;
    constexpr int kWrites = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            const RegistryStore s = store();
            for (int i = 0; i < kWrites; ++i) {
                // Names are unique per process and round, such as "p2_7" with the value 7, so no
                // writer overwrites another and a lost write shows as a missing name.
                const std::string name = "p" + std::to_string(p) + "_" + std::to_string(i);
                if (s.setValue(RegistryHive::CurrentUser, RegistryView::View64, "Shared", name,
                               RegistryValue::dword(static_cast<std::uint32_t>(i))) != 0) {
                    _exit(1);
                }
            }
            // _exit() ends the child here. Returning would run the rest of the test and TearDown()
            // in the child, removing the folder while the others still write.
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        // Checks for a normal exit as well as for code 0, since a child killed by a signal has no
        // exit code to look at.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const RegistryStore s = store();
    for (int p = 0; p < kProcesses; ++p) {
        for (int i = 0; i < kWrites; ++i) {
            const std::string name = "p" + std::to_string(p) + "_" + std::to_string(i);
            auto read = s.getValue(RegistryHive::CurrentUser, RegistryView::View64, "Shared", name);
            ASSERT_EQ(read.error, 0u) << name;
            EXPECT_EQ(read.value.number, static_cast<std::uint32_t>(i));
        }
    }
}

TEST_F(RegistryStoreTest, EnvironmentChoosesTheFolder) {
    // The environment belongs to the whole process, so the variable is removed again at the end;
    // the checks between are EXPECTs, which do not leave early.
    setenv("OZRA_REGISTRY_DIR", dir_.c_str(), 1);
    const RegistryStore s = RegistryStore::fromEnvironment();
    EXPECT_EQ(s.userFolder(), dir_ + "/user");
    EXPECT_EQ(s.machineFolder(), dir_ + "/machine");
    unsetenv("OZRA_REGISTRY_DIR");
}

}  // namespace

namespace {

TEST_F(RegistryStoreTest, WriteObserverSeesStoresInOrder) {
    const RegistryStore s = store();
    std::vector<std::string> seen;
    // The lambda holds a reference to `seen`, so it must be taken out of the static observer
    // before this test returns.
    RegistryStore::setWriteObserver(
        [&](RegistryHive, const std::string& path, const std::string& name) {
            seen.push_back(path + "|" + name);
        });
    // The observer is expected to get the path as the caller gave it: "A", not the place under
    // Software\Classes where the value lands.
    s.setValue(RegistryHive::ClassesRoot, RegistryView::View64, "A", "x", RegistryValue::dword(1));
    s.setValue(RegistryHive::CurrentUser, RegistryView::View32, "B", "", RegistryValue::dword(2));
    RegistryStore::setWriteObserver({});
    // Stored after the observer was cleared, so "C|" must not appear in the list.
    s.setValue(RegistryHive::CurrentUser, RegistryView::View32, "C", "", RegistryValue::dword(3));
    EXPECT_EQ(seen, (std::vector<std::string>{"A|x", "B|"}));
}

}  // namespace
