/*
 * Gives the camera tests an isolated shared-memory namespace, image files, frames with known
 * contents and control over other processes. The fixture publishes its namespace and registry
 * folder through environment variables, so a program started later by ChildProcess works on the
 * same objects as the test. paintIndexFrame and decodeIndexFrame are two halves of one format and
 * must change together. ChildProcess reads the child's output through a pipe into a buffer shared
 * by readLine, waitForLine and wait, so a line taken by one of them is gone for the others.
 */
#include "vcam/tests/TestSupport.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dl/ModulePath.h"

namespace vcamtest {

namespace {

// Writes little-endian, the byte order of BMP headers, whatever the host uses: 0x01020304 is
// stored as 04 03 02 01. The vector must already reach at + 4, because nothing here grows it.
void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

void putU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Painter and decoder both depend on these two values. A frame needs a width of at least 16, or a
// cell would be zero pixels wide, and more than 32 rows for a middle to remain between the bands.
constexpr int kBandRows = 16;
constexpr int kBits = 16;

}  // namespace

void IsolatedTest::SetUp() {
    char pattern[] = "/tmp/ozra-vcam-XXXXXX";
    // mkdtemp fills in the six X characters in place, which is why the pattern is a writable array
    // and not a pointer to a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The process id plus the random part of the folder name keeps tests that run in parallel
    // apart. substr(10) cuts the fixed text before the random part: pid 4321 and aB3dE9 give
    // vcamtest4321_aB3dE9.
    namespace_ = "vcamtest" + std::to_string(getpid()) + "_" +
                 std::filesystem::path(dir_).filename().string().substr(10);
    // The final 1 overwrites the value that an earlier test in the same process left behind.
    setenv("OZRA_IPC_NAMESPACE", namespace_.c_str(), 1);
    setenv("OZRA_REGISTRY_DIR", (dir_ + "/registry").c_str(), 1);
}

void IsolatedTest::TearDown() {
    std::filesystem::remove_all(dir_);
    // Objects a crashed child may have left.
    std::error_code ec;
    // With the error code, a /dev/shm that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ec)) {
        if (entry.path().filename().string().find(namespace_) != std::string::npos) {
            std::filesystem::remove(entry.path(), ec);
        }
    }
}

std::vector<std::uint8_t> makeBmp(int width, int height, int bits, std::uint8_t blue,
                                  std::uint8_t green, std::uint8_t red, bool topDown) {
    // BMP rows are padded to a multiple of four bytes. A 33 pixel row at 24 bits has 99 bytes:
    // (792 + 31) / 32 = 25 words, so 100 bytes.
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t pixelOffset = 54;
    // The vector starts zeroed, and the code relies on it for what it doesn't write: the
    // compression field (0 is uncompressed), row padding and the fourth byte of 32-bit pixels.
    std::vector<std::uint8_t> out(pixelOffset + rowBytes * static_cast<std::size_t>(height));
    out[0] = 'B';
    out[1] = 'M';
    putU32(out, 2, static_cast<std::uint32_t>(out.size()));
    // 54 is the 14 byte file header plus the 40 byte info header whose size is stored next.
    putU32(out, 10, static_cast<std::uint32_t>(pixelOffset));
    putU32(out, 14, 40);
    putU32(out, 18, static_cast<std::uint32_t>(width));
    // A negative height marks top-down storage. The pixel loop needs no second order for it, since
    // each row holds the same colour.
    putU32(out, 22, static_cast<std::uint32_t>(topDown ? -height : height));
    putU16(out, 26, 1);
    putU16(out, 28, static_cast<std::uint16_t>(bits));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = out.data() + pixelOffset + static_cast<std::size_t>(y) * rowBytes +
                               static_cast<std::size_t>(x) * (static_cast<std::size_t>(bits) / 8);
            px[0] = blue;
            px[1] = green;
            px[2] = red;
        }
    }
    return out;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> paintIndexFrame(int width, int height, int index) {
    // 128 is neutral chroma. The loops below overwrite only the luma plane, so the picture stays
    // grey.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 3 / 2, 128);
    const int cell = width / kBits;
    // The range is 60 to 209, above the decoder's vacant limit of 50. Index 149 gives 209 and
    // index 150 starts again at 60.
    const std::uint8_t middle = static_cast<std::uint8_t>(60 + index % 150);
    for (int y = 0; y < height; ++y) {
        const bool band = y < kBandRows || y >= height - kBandRows;
        for (int x = 0; x < width; ++x) {
            std::uint8_t value = middle;
            if (band) {
                const int bit = x / cell;
                // Bit 0 is the leftmost cell, so index 5 lights cells 0 and 2. When the width is
                // no multiple of 16, the leftover columns get bit 16 or more and stay dark: at
                // width 100 a cell is 6 wide and columns 96 to 99 are left over.
                value = bit < kBits && ((index >> bit) & 1) != 0 ? 235 : 16;
            }
            frame[static_cast<std::size_t>(y) * width + x] = value;
        }
    }
    return frame;
}

DecodedFrame decodeIndexFrame(const std::uint8_t* sample, int width, int height, bool yuy2) {
    // YUY2 keeps luma in the even bytes, two bytes per pixel, while NV12 starts with a plain luma
    // plane. Both forms assume rows without padding.
    auto luma = [&](int x, int y) -> int {
        return yuy2 ? sample[static_cast<std::size_t>(y) * width * 2 +
                             static_cast<std::size_t>(x) * 2]
                    : sample[static_cast<std::size_t>(y) * width + x];
    };
    const int cell = width / kBits;
    auto readBand = [&](int row) {
        int value = 0;
        for (int bit = 0; bit < kBits; ++bit) {
            // Reads the centre of the cell, away from edges that a conversion may blur. 128 lies
            // about halfway between the painted 16 and 235.
            if (luma(bit * cell + cell / 2, row) > 128) {
                value |= 1 << bit;
            }
        }
        return value;
    };
    DecodedFrame decoded;
    const int middle = luma(width / 2, height / 2);
    // The early return leaves index at -1 and consistent at true, so a caller has to look at
    // vacant before the other two.
    if (middle < 50) {
        decoded.vacant = true;
        return decoded;
    }
    // Rows 8 and height - 8 lie inside the bands. Sixteen cells carry indexes up to 65535; 65536
    // reads as 0 and then fails the grey check, 60 being expected but 196 painted.
    const int top = readBand(kBandRows / 2);
    const int bottom = readBand(height - kBandRows / 2);
    decoded.index = top;
    // The tolerance of 2 allows for rounding in conversions: index 200 expects a grey of 110 and
    // accepts 108 to 112.
    decoded.consistent = top == bottom && std::abs(middle - (60 + top % 150)) <= 2;
    // The whole middle must be one grey: a frame torn inside would show two.
    for (int y = kBandRows; y < height - kBandRows && decoded.consistent; y += 4) {
        decoded.consistent = std::abs(luma(width / 3, y) - middle) <= 2;
    }
    return decoded;
}

std::string binFolder() {
    return platform::executableFolder();
}

ChildProcess::ChildProcess(const std::vector<std::string>& args, bool keepStdin) {
    int outPipe[2];
    int inPipe[2];
    // Close-on-exec keeps the parent's pipe ends out of the started program. An inherited write
    // end of its own input would keep that input from ever ending. dup2 clears the flag on its
    // copies, so descriptors 0 and 1 survive execv.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(inPipe, O_CLOEXEC) != 0) {
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(outPipe[1], 1);
        dup2(inPipe[0], 0);
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        // execv does no PATH search, so the first argument must be the program's path.
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process, which
        // would otherwise run or be flushed twice. 127 is the shell's code for a command that
        // could not be run.
        _exit(127);
    }
    // The parent must give up its copy of the write end, or reading out_ would never report end of
    // output after the child exits.
    close(outPipe[1]);
    close(inPipe[0]);
    out_ = outPipe[0];
    in_ = inPipe[1];
    if (!keepStdin) {
        // The child then sees end of input at once. A writer started with --hold needs keepStdin,
        // or it would not hold.
        closeStdin();
    }
}

ChildProcess::~ChildProcess() {
    // A test that returns early still leaves neither a running child nor a zombie.
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
    closeStdin();
    if (out_ >= 0) {
        close(out_);
    }
}

void ChildProcess::closeStdin() {
    if (in_ >= 0) {
        close(in_);
        // Resetting the descriptor makes a repeated call harmless; the destructor calls this again
        // after a test has.
        in_ = -1;
    }
}

bool ChildProcess::readLine(std::string* line, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        // The buffer is searched before the clock is checked, so a line already received is
        // returned even with a timeout of 0.
        const std::size_t newline = buffer_.find('\n');
        if (newline != std::string::npos) {
            *line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || out_ < 0) {
            return false;
        }
        pollfd pfd{out_, POLLIN, 0};
        // A timeout or an interrupting signal goes back to the top, where the remaining time
        // decides whether to go on.
        if (poll(&pfd, 1, static_cast<int>(left)) <= 0) {
            continue;
        }
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        // At end of output an unfinished last line stays in buffer_ and is not returned.
        if (n <= 0) {
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::string ChildProcess::waitForLine(const std::string& prefix, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    while (true) {
        // The remaining time is recomputed for each line, so a chatty child cannot stretch the
        // wait. Lines that don't match are dropped: after waiting for "result", an earlier "ready"
        // can no longer be found.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || !readLine(&line, static_cast<int>(left))) {
            return {};
        }
        if (line.rfind(prefix, 0) == 0) {
            return line;
        }
    }
}

int ChildProcess::wait(int timeoutMs) {
    if (reaped_) {
        // A child ended by SIGKILL, signal 9, gives 137. The stored status lets this be asked
        // again after the process is reaped.
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const pid_t done = waitpid(pid_, &status_, WNOHANG);
        if (done == pid_) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            break;
        }
        // Drain output so the child never blocks on a full pipe.
        std::string ignored;
        // The line is thrown away, so a test has to read the output it needs before calling wait.
        // The 20 ms also pace the loop while the child is silent.
        readLine(&ignored, 20);
    }
    reaped_ = true;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

void ChildProcess::kill9() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        // Marks the process as collected, so the destructor does not signal its id again and a
        // later wait returns the stored 137.
        reaped_ = true;
    }
}

int runProgram(const std::vector<std::string>& args, int timeoutMs) {
    // Standard input is closed from the start and the output is discarded; only the exit code
    // comes back.
    ChildProcess child(args);
    return child.wait(timeoutMs);
}

}  // namespace vcamtest
