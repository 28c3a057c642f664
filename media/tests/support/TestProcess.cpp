/*
 * Runs a child program with its standard output on a pipe and, on request, its standard input on a
 * socket. The constructor sets pid_ only after the fork has worked, so a pid_ of -1 tells the
 * other methods that there is no child. running(), waitForOutput() and wait() append what the
 * child prints to output_. running() and wait() share reaped_ and status_: whichever sees the end
 * first stores the exit code, and the other then answers without asking the kernel again.
 */
#include "media/tests/support/TestProcess.h"

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace media::testing {

TestProcess::TestProcess(const std::vector<std::string>& args, bool withInput) {
    int pipeFds[2] = {-1, -1};
    if (args.empty() || ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return;
    }
    // A socket rather than a pipe, so that a write after the child's end
    // fails instead of raising SIGPIPE.
    int inputFds[2] = {-1, -1};
    if (withInput && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputFds) != 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return;
    }
    // The array is filled before the fork so that the child allocates nothing before exec; its
    // pointers borrow from `args`.
    std::vector<char*> argv;
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    // dup2 makes copies without close-on-exec, so these survive exec while the pipe and socket
    // originals close. A program that cannot be executed still counts as started and ends with
    // exit code 127.
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        const int input = withInput ? inputFds[1] : ::open("/dev/null", O_RDONLY);
        if (input >= 0) {
            ::dup2(input, STDIN_FILENO);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (withInput) {
        ::close(inputFds[1]);
    }
    if (pid < 0) {
        ::close(pipeFds[0]);
        if (withInput) {
            ::close(inputFds[0]);
        }
        return;
    }
    pid_ = pid;
    out_ = pipeFds[0];
    in_ = withInput ? inputFds[0] : -1;
}

TestProcess::~TestProcess() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) {
        ::close(out_);
    }
    closeInput();
}

bool TestProcess::running() {
    if (pid_ <= 0 || reaped_) {
        return false;
    }
    readAvailable();
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) {
        return true;
    }
    reaped_ = true;
    // An end by signal is reported as 128 plus its number: SIGKILL (9) gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Fetches what the child wrote between the first read and its exit.
    readAvailable();
    return false;
}

bool TestProcess::writeInput(const std::string& text) {
    std::size_t done = 0;
    while (in_ >= 0 && done < text.size()) {
        const ssize_t n = ::send(in_, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Empty text succeeds as long as the input is open.
    return in_ >= 0;
}

void TestProcess::closeInput() {
    if (in_ >= 0) {
        ::close(in_);
        in_ = -1;
    }
}

void TestProcess::readAvailable() {
    pollfd fd{out_, POLLIN, 0};
    // The zero time-out ends the loop at once when nothing is waiting.
    while (out_ >= 0 && ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0) {
        char buffer[4096];
        const ssize_t n = ::read(out_, buffer, sizeof(buffer));
        if (n <= 0) {
            return;
        }
        output_.append(buffer, static_cast<std::size_t>(n));
    }
}

bool TestProcess::waitForOutput(const std::string& text, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (output_.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || out_ < 0) {
            return false;
        }
        pollfd fd{out_, POLLIN, 0};
        // A time-out or an interrupting signal goes back to the loop, which works out the time
        // left again.
        if (::poll(&fd, 1, static_cast<int>(left)) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::read(out_, buffer, sizeof(buffer));
        if (n <= 0) {
            return output_.find(text) != std::string::npos;
        }
        output_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

int TestProcess::wait(int timeoutMs) {
    if (pid_ <= 0) {
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!reaped_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // Checked after waitpid, so a child that has already ended gives its exit code even when
        // the time is up.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            reaped_ = true;
            return -1;
        }
        // Drain output so the child never blocks on a full pipe.
        waitForOutput("\x01\x02", 20);
    }
    return status_;
}

int runTestProgram(const std::vector<std::string>& args, int timeoutMs) {
    TestProcess process(args);
    return process.started() ? process.wait(timeoutMs) : -1;
}

}  // namespace media::testing
