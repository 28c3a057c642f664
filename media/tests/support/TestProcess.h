#pragma once

#include <string>
#include <vector>

// A child program for tests, started with fork and exec (which the thread
// sanitizer follows, unlike QProcess's clone-based start), with its standard
// output readable line by line.
namespace media::testing {

class TestProcess {
public:
    explicit TestProcess(const std::vector<std::string>& args);
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Reads until a line containing `text` arrives or `timeoutMs` passes.
    bool waitForOutput(const std::string& text, int timeoutMs);
    // Waits up to `timeoutMs` for the end; the exit code, or -1 after killing
    // it on time-out.
    int wait(int timeoutMs);
    const std::string& output() const { return output_; }

private:
    int pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    std::string output_;
};

// Runs a program to its end; its exit code (-1 on a failure to start or a
// time-out).
int runTestProgram(const std::vector<std::string>& args, int timeoutMs);

}  // namespace media::testing
