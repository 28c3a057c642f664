#pragma once

#include <string>
#include <vector>

// A child program for tests, started with fork and exec (which the thread
// sanitizer follows, unlike QProcess's clone-based start: that child runs in
// this process's memory until it execs, and what it calls there rewrites the
// sanitizer's state of the starting thread), with its standard output
// readable line by line. Its standard input is /dev/null, or with
// `withInput` a connection the test writes to.
namespace media::testing {

class TestProcess {
public:
    explicit TestProcess(const std::vector<std::string>& args, bool withInput = false);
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
    // Whether it still runs; reaps it when it ended (wait() then gives the
    // exit code at once). Reads what output has arrived meanwhile.
    bool running();
    // Standard input with `withInput`: false when it cannot be written.
    bool writeInput(const std::string& text);
    void closeInput();

private:
    int pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    std::string output_;

    void readAvailable();
};

// Runs a program to its end; its exit code (-1 on a failure to start or a
// time-out).
int runTestProgram(const std::vector<std::string>& args, int timeoutMs);

}  // namespace media::testing
