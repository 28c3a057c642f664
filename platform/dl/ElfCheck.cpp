/*
 * Reads the start of a file and compares its ELF header fields with those a given machine needs,
 * without loading the file. Open and read errors come back as converted system codes, a mismatch
 * as kBadExeFormat and a match as 0.
 */
#include "platform/dl/ElfCheck.h"

#include <cerrno>
#include <cstring>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/base/Win32Error.h"

namespace platform {

ElfMachine currentElfMachine() {
    // Judged by pointer size alone: 4 bytes means I386, anything else X86_64.
    return sizeof(void*) == 4 ? ElfMachine::I386 : ElfMachine::X86_64;
}

std::uint32_t checkElfSharedLibrary(const std::string& path, ElfMachine machine) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return win32::fromErrno(errno);
    }
    // Sized for the larger 64-bit header. A 32-bit file may end sooner, so whether enough was read
    // is decided after the loop.
    unsigned char header[sizeof(Elf64_Ehdr)] = {};
    std::size_t got = 0;
    while (got < sizeof header) {
        const ssize_t n = ::read(fd, header + got, sizeof header - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // Converted before close(), which may change errno.
            const std::uint32_t error = win32::fromErrno(errno);
            ::close(fd);
            return error;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    const bool wants64 = machine == ElfMachine::X86_64;
    const std::size_t needed = wants64 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr);
    if (got < needed || std::memcmp(header, ELFMAG, SELFMAG) != 0 ||
        header[EI_CLASS] != (wants64 ? ELFCLASS64 : ELFCLASS32) || header[EI_DATA] != ELFDATA2LSB) {
        return win32::kBadExeFormat;
    }
    // e_type and e_machine sit at the same offsets in both classes;
    // little-endian as checked above.
    const std::uint16_t type = static_cast<std::uint16_t>(header[16] | (header[17] << 8));
    const std::uint16_t elfMachine = static_cast<std::uint16_t>(header[18] | (header[19] << 8));
    if (type != ET_DYN || elfMachine != (wants64 ? EM_X86_64 : EM_386)) {
        return win32::kBadExeFormat;
    }
    return 0;
}

}  // namespace platform
