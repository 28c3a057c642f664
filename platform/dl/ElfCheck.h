#pragma once

#include <cstdint>
#include <string>

// Checks that a file is a shared library for a given machine before it is
// loaded or registered: x86-64 for the camera library, i386 for its 32-bit
// twin (the check a Windows build makes on the PE header's machine field).
namespace platform {

enum class ElfMachine { X86_64 = 1, I386 };

// The machine this process runs as.
ElfMachine currentElfMachine();

// 0 when `path` is an ELF shared object (or position-independent program)
// for `machine`: the "\x7fELF" magic, the class (32/64-bit) and byte order
// that the machine needs, type ET_DYN and the e_machine field.
// kBadExeFormat for anything else (short file, other machine, other type);
// the system's code when the file cannot be opened or read.
std::uint32_t checkElfSharedLibrary(const std::string& path, ElfMachine machine);

}  // namespace platform
