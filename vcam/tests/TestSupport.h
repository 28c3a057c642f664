#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Shared helpers of the camera tests: an isolated namespace and registry
// per test, BMP files, painted frames and child processes.
namespace vcamtest {

// Gives the test its own shared-object namespace and registry folder (both
// inherited by the processes it starts) and removes them afterwards.
class IsolatedTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
    std::string namespace_;
};

// An uncompressed BMP of a solid colour (BGR bytes), 24 or 32 bits per
// pixel, stored bottom-up unless `topDown`.
std::vector<std::uint8_t> makeBmp(int width, int height, int bits, std::uint8_t blue,
                                  std::uint8_t green, std::uint8_t red, bool topDown = false);
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const std::string& path);

// Frames with their index painted in: 16 bit cells in a top and a bottom
// band, the middle a grey that depends on the index. NV12, packed.
std::vector<std::uint8_t> paintIndexFrame(int width, int height, int index);
struct DecodedFrame {
    bool vacant = false;     // no painted frame (black or the placeholder)
    bool consistent = true;  // top band, bottom band and middle agree
    int index = -1;
};
// Reads a packed NV12 (or YUY2 when `yuy2`) sample of a painted frame.
DecodedFrame decodeIndexFrame(const std::uint8_t* sample, int width, int height, bool yuy2);

// Folder of the test programs (the build's bin/).
std::string binFolder();

// A started child process with its standard output readable line by line.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& args, bool keepStdin = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Next line of output, or false at end of output or after `timeoutMs`.
    bool readLine(std::string* line, int timeoutMs);
    // Waits for the line starting with `prefix`; the whole line or "".
    std::string waitForLine(const std::string& prefix, int timeoutMs);
    // Exit code (128 + signal when killed); waits up to `timeoutMs`, then
    // kills it.
    int wait(int timeoutMs);
    void kill9();
    void closeStdin();
    int pid() const { return pid_; }

private:
    int pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    std::string buffer_;
    bool reaped_ = false;
    int status_ = 0;
};

// Runs a program to its end; its exit code.
int runProgram(const std::vector<std::string>& args, int timeoutMs = 60000);

}  // namespace vcamtest
