/*
 * Checks the crash writer by really crashing child processes, one for each entry in kCases. The
 * child installs the writer and runs the entry's crash function; the parent waits, checks which
 * signal ended the child and reads the dump from a temporary folder. Two further tests check the
 * file name format and the rejected folder lengths without a crash.
 */
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/crash/CrashDumpWriter.h"

namespace {

struct TempDir {
    TempDir() {
        // mkdtemp() replaces the X characters in place, so the template must be a writable array.
        char templ[] = "/tmp/ozra-crash-XXXXXX";
        path = ::mkdtemp(templ);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

std::vector<std::string> listFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

volatile int* gNull = nullptr;

// Recurses until the stack runs out (the bound is never reached).
volatile long gDepthLimit = 1L << 40;
int recurseDeep(long depth) {
    // The volatile array makes each frame take at least 512 bytes, and reading pad[0] after the
    // call keeps the recursion from becoming a loop through tail-call elimination.
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth >= gDepthLimit) {
        return pad[0];
    }
    return recurseDeep(depth + 1) + pad[0];
}

struct Case {
    const char* name;
    int expectedSignal;
    void (*crash)();
};

const Case kCases[] = {
    {"null write", SIGSEGV, [] { *gNull = 1; }},
    {"stack overflow", SIGSEGV, [] { std::printf("%d", recurseDeep(0)); }},
    {"abort", SIGABRT, [] { ::abort(); }},
    {"abort with every descriptor in use", SIGABRT,
     [] {
         // The low limit lets dup() run out quickly. install() has already run by then, so its
         // reserved descriptors are what the handler has left to use.
         rlimit low{64, 64};
         ::setrlimit(RLIMIT_NOFILE, &low);
         while (::dup(0) >= 0) {
         }
         ::abort();
     }},
};

TEST(CrashDumpWriterTest, FatalSignalInChildLeavesDumpFile) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        // Neither app nor crash_dumps exists yet, so a dump found here also shows that the handler
        // creates missing parents.
        const std::string folder = temp.path + "/app/crash_dumps";
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Exit code 3 means that install() failed, 4 that the crash function returned. Both
            // are normal exits, so the parent's WIFSIGNALED check fails and prints the status.
            if (platform::CrashDumpWriter::install(folder) !=
                platform::CrashDumpWriter::InstallResult::Installed) {
                ::_exit(3);
            }
            c.crash();
            ::_exit(4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
        EXPECT_EQ(WTERMSIG(status), c.expectedSignal);

        std::vector<std::string> files = listFiles(folder);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(std::regex_match(files[0], std::regex(R"(crash_\d{8}_\d{6}\.dmp)")))
            << files[0];
        std::string dump = readAll(folder + "/" + files[0]);
        EXPECT_NE(dump.find("signal = " + std::to_string(c.expectedSignal) + "\n"),
                  std::string::npos);
        EXPECT_NE(dump.find("[stack]"), std::string::npos);
        EXPECT_NE(dump.find("[maps]"), std::string::npos);
    }
}

TEST(CrashDumpWriterTest, FileNameUsesLocalTimeDigits) {
    EXPECT_EQ(platform::CrashDumpWriter::fileNameFor(2026, 1, 2, 3, 4, 5),
              "crash_20260102_030405.dmp");
    EXPECT_EQ(platform::CrashDumpWriter::fileNameFor(1999, 12, 31, 23, 59, 59),
              "crash_19991231_235959.dmp");
}

TEST(CrashDumpWriterTest, RejectsEmptyOrOverlongFolder) {
    EXPECT_EQ(platform::CrashDumpWriter::install(""),
              platform::CrashDumpWriter::InstallResult::FolderTooLong);
    // 5000 characters exceed the writer's limit of 3500. Both calls are rejected before a handler
    // is set, so the test process keeps its own signal actions.
    EXPECT_EQ(platform::CrashDumpWriter::install(std::string(5000, 'a')),
              platform::CrashDumpWriter::InstallResult::FolderTooLong);
}

}  // namespace
