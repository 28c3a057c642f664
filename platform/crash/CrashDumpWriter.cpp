/*
 * Catches fatal signals and writes a text dump from inside the signal handler. install() first
 * prepares what the handler could not safely obtain later: the folder, the UTC offset, spare
 * descriptors, a loaded unwinder and an alternate stack. Only then does it set the handlers. On a
 * crash, crashHandler() builds the path in a stack buffer, formats text through FdWriter, which
 * uses no heap, and raises the signal again with its default action. File-level globals carry the
 * state from one to the other.
 */
#include "platform/crash/CrashDumpWriter.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr size_t kSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
// Bounds gFolder and the handler's path buffer. The handler adds 27 bytes to the folder (a slash,
// 25 characters of file name and the terminator), which fit in that buffer's 64 spare bytes.
constexpr size_t kMaxFolder = 3500;
constexpr size_t kAltStackBytes = 64 * 1024;

// Written by install() before the handlers are in place; read by the handler.
char gFolder[kMaxFolder + 1] = {};
long gUtcOffsetSeconds = 0;
struct sigaction gPrevious[kSignalCount] = {};
bool gInstalled = false;
alignas(16) char gAltStack[kAltStackBytes];
// Set to 1 by the first thread to enter the handler and not cleared again, so later entries wait
// instead of starting a second dump.
std::atomic<int> gHandling{0};
// Descriptors held back for the handler (the dump file and the memory map
// it copies): a process that dies because it ran out of descriptors still
// leaves its dump.
int gReserved[2] = {-1, -1};

void reserveDescriptors() {
    // Only empty slots are filled, so a repeated install() does not leak the descriptors it
    // already holds.
    for (int& fd : gReserved) {
        if (fd < 0) {
            fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        }
    }
}

void releaseReservedDescriptors() {
    for (int& fd : gReserved) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

// Small async-signal-safe text writer on a file descriptor.
class FdWriter {
public:
    explicit FdWriter(int fd) : fd_(fd) {}
    FdWriter& text(const char* s) {
        size_t left = strlen(s);
        while (left > 0) {
            ssize_t n = ::write(fd_, s, left);
            // An interrupted write is retried; any other failure, or a write of nothing, drops the
            // rest of this text. The caller gets no error and the chain goes on.
            if (n <= 0) {
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                return *this;
            }
            s += n;
            left -= static_cast<size_t>(n);
        }
        return *this;
    }
    FdWriter& number(long long value) {
        char buf[32];
        size_t pos = sizeof(buf) - 1;
        buf[pos] = '\0';
        bool negative = value < 0;
        // Negating in unsigned arithmetic gives the right magnitude even for the smallest long
        // long, whose signed negation would overflow. Digits are then filled in from the buffer's
        // end: -42 stores '2', '4' and '-', and text() starts at the minus.
        unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value)
                                        : static_cast<unsigned long long>(value);
        do {
            buf[--pos] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0 && pos > 1);
        if (negative) {
            buf[--pos] = '-';
        }
        return text(buf + pos);
    }
    FdWriter& hex(uint64_t value) {
        char buf[19];
        buf[0] = '0';
        buf[1] = 'x';
        for (int i = 0; i < 16; ++i) {
            // Takes the highest nibble first and keeps leading zeros: 0x1a comes out as
            // 0x000000000000001a.
            unsigned nibble = static_cast<unsigned>((value >> ((15 - i) * 4)) & 0xF);
            buf[2 + i] = static_cast<char>(nibble < 10 ? '0' + nibble : 'a' + nibble - 10);
        }
        buf[18] = '\0';
        return text(buf);
    }

private:
    int fd_;
};

void appendTwoDigits(char*& out, int value) {
    *out++ = static_cast<char>('0' + (value / 10) % 10);
    *out++ = static_cast<char>('0' + value % 10);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(long long days, int& year, int& month, int& day) {
    // Moves the origin to 0000-03-01, so that a leap day falls at the end of its year. Day 0
    // becomes 719468: era 4, doe 135080, yoe 369, y 1969, doy 306, mp 10, hence day 1 and month 1.
    // January and February belong to the next civil year, so the year becomes 1970.
    days += 719468;
    // Division truncates toward zero, so a negative count is moved down first to get the floor.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2 ? 1 : 0));
}

// Writes "crash_yyyyMMdd_hhmmss.dmp" into out (at least 26 bytes).
void formatFileName(char* out, int year, int month, int day, int hour, int minute, int second) {
    const char* prefix = "crash_";
    while (*prefix != '\0') {
        *out++ = *prefix++;
    }
    appendTwoDigits(out, year / 100);
    appendTwoDigits(out, year % 100);
    appendTwoDigits(out, month);
    appendTwoDigits(out, day);
    *out++ = '_';
    appendTwoDigits(out, hour);
    appendTwoDigits(out, minute);
    appendTwoDigits(out, second);
    const char* suffix = ".dmp";
    while (*suffix != '\0') {
        *out++ = *suffix++;
    }
    *out = '\0';
}

// Cuts the string at each slash in turn to create the parents, then puts the slash back, so path
// must be writable and not empty. The mkdir() results are ignored: an existing folder is normal,
// and a real failure shows when the dump file cannot be opened.
void makeFolders(char* path) {
    for (char* p = path + 1; *p != '\0'; ++p) {
        if (*p == '/') {
            *p = '\0';
            ::mkdir(path, 0700);
            *p = '/';
        }
    }
    ::mkdir(path, 0700);
}

void copyFile(const char* source, int outFd) {
    int in = ::open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return;
    }
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        ssize_t off = 0;
        while (off < n) {
            // write() may accept fewer bytes than asked, so the rest of the block is sent from off
            // onwards.
            ssize_t w = ::write(outFd, buf + off, static_cast<size_t>(n - off));
            if (w <= 0) {
                break;
            }
            off += w;
        }
    }
    ::close(in);
}

void writeRegisters(FdWriter& out, void* context) {
#if defined(__x86_64__)
    // The context of an SA_SIGINFO handler holds the interrupted code's registers, not the
    // handler's own.
    const auto* uc = static_cast<const ucontext_t*>(context);
    const greg_t* r = uc->uc_mcontext.gregs;
    struct Named {
        const char* name;
        int index;
    };
    static constexpr Named kRegs[] = {
        {"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP},   {"rax", REG_RAX}, {"rbx", REG_RBX},
        {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI},   {"rdi", REG_RDI}, {"r8", REG_R8},
        {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11},   {"r12", REG_R12}, {"r13", REG_R13},
        {"r14", REG_R14}, {"r15", REG_R15}, {"eflags", REG_EFL}};
    for (const Named& reg : kRegs) {
        out.text(reg.name).text(" = ").hex(static_cast<uint64_t>(r[reg.index])).text("\n");
    }
#else
    (void)context;
    out.text("(registers not recorded on this architecture)\n");
#endif
}

void crashHandler(int sig, siginfo_t* info, void* context) {
    if (gHandling.exchange(1) != 0) {
        // Another thread is writing the dump; it ends the process.
        for (;;) {
            ::pause();
        }
    }
    const int savedErrno = errno;

    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long local = static_cast<long long>(now.tv_sec) + gUtcOffsetSeconds;
    long long days = local / 86400;
    long long secondsOfDay = local % 86400;
    // The remainder is negative for times before 1970, so a day is borrowed: local = -1 gives day
    // -1 and second 86399, which is 23:59:59 on 1969-12-31.
    if (secondsOfDay < 0) {
        secondsOfDay += 86400;
        days -= 1;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(days, year, month, day);

    // Must come before the open() calls for the dump and the memory map, which take over the freed
    // slots.
    releaseReservedDescriptors();
    char path[kMaxFolder + 64];
    size_t folderLength = strlen(gFolder);
    memcpy(path, gFolder, folderLength + 1);
    makeFolders(path);
    path[folderLength] = '/';
    formatFileName(path + folderLength + 1, year, month, day, static_cast<int>(secondsOfDay / 3600),
                   static_cast<int>(secondsOfDay / 60 % 60), static_cast<int>(secondsOfDay % 60));

    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        FdWriter out(fd);
        out.text("ozracast crash dump 1\n");
        out.text("signal = ").number(sig).text("\n");
        out.text("code = ").number(info != nullptr ? info->si_code : 0).text("\n");
        out.text("address = ")
            .hex(info != nullptr ? reinterpret_cast<uint64_t>(info->si_addr) : 0)
            .text("\n");
        out.text("pid = ").number(::getpid()).text("\n");
        out.text("tid = ").number(static_cast<long long>(::syscall(SYS_gettid))).text("\n");
        out.text("time = ").number(static_cast<long long>(now.tv_sec)).text("\n");
        out.text("\n[registers]\n");
        writeRegisters(out, context);
        out.text("\n[stack]\n");
        void* frames[64];
        int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        out.text("\n[maps]\n");
        copyFile("/proc/self/maps", fd);
        ::fsync(fd);
        ::close(fd);
    }

    errno = savedErrno;
    // Let the signal end the process the usual way (exit status, core dump
    // policy) once this handler returns.
    struct sigaction dfl {};
    // The default action must be in place before raise(). The signal is blocked while its own
    // handler runs, as SA_NODEFER is not set, so the raised one stays pending until the return.
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

}  // namespace

CrashDumpWriter::InstallResult CrashDumpWriter::install(const std::string& folder) {
    // An empty folder gets the same result as one that is too long. The length is checked before
    // trailing slashes are removed.
    if (folder.empty() || folder.size() > kMaxFolder) {
        return InstallResult::FolderTooLong;
    }
    std::string trimmed = folder;
    // A lone "/" is kept, since stripping it would leave an empty path.
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    memcpy(gFolder, trimmed.c_str(), trimmed.size() + 1);

    time_t t = ::time(nullptr);
    struct tm localTm {};
    ::localtime_r(&t, &localTm);
    // localtime_r() is not async-signal-safe, so the handler gets only this number and does the
    // calendar arithmetic itself.
    gUtcOffsetSeconds = localTm.tm_gmtoff;

    reserveDescriptors();

    // backtrace() loads its unwinder lazily, which allocates; do it now, not
    // inside the handler.
    void* warm[2];
    (void)::backtrace(warm, 2);

    stack_t altStack{};
    altStack.ss_sp = gAltStack;
    altStack.ss_size = sizeof(gAltStack);
    altStack.ss_flags = 0;
    if (::sigaltstack(&altStack, nullptr) != 0) {
        return InstallResult::AltStackFailed;
    }

    for (size_t i = 0; i < kSignalCount; ++i) {
        struct sigaction action {};
        action.sa_sigaction = crashHandler;
        // Without SA_ONSTACK the handler would run on the faulting stack, and the alternate stack
        // set above would go unused.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        struct sigaction previous {};
        // The old action is recorded only the first time. A repeated install() would otherwise
        // save crashHandler itself as the handler to restore.
        if (::sigaction(kFatalSignals[i], &action, gInstalled ? nullptr : &previous) != 0) {
            return InstallResult::SignalFailed;
        }
        if (!gInstalled) {
            gPrevious[i] = previous;
        }
    }
    gInstalled = true;
    return InstallResult::Installed;
}

void CrashDumpWriter::uninstall() {
    // gPrevious is complete only once gInstalled is set, so there is nothing to restore before
    // that.
    if (!gInstalled) {
        return;
    }
    for (size_t i = 0; i < kSignalCount; ++i) {
        ::sigaction(kFatalSignals[i], &gPrevious[i], nullptr);
    }
    releaseReservedDescriptors();
    gInstalled = false;
}

std::string CrashDumpWriter::fileNameFor(int year, int month, int day, int hour, int minute,
                                         int second) {
    char buf[32];
    formatFileName(buf, year, month, day, hour, minute, second);
    return buf;
}

}  // namespace platform
