#pragma once

#include <string>
#include <string_view>

// Names of objects shared between processes (sections, events, mutexes).
//
// The program and its libraries name them the Windows way
// ("Global\Morvane2_NewFrame_Event_v1", "Local\X" or a bare name), as the
// programs of the other platform do. Here they map deterministically to one
// POSIX name: the "Global\" or "Local\" prefix is dropped, every character
// outside [A-Za-z0-9._-] becomes '_', and the environment variable
// OZRA_IPC_NAMESPACE, when set and non-empty, is put in front followed by '.'
// so that tests (or a second desktop session) can run side by side without
// meeting each other's objects.
namespace platform {

// The mapped name without a leading slash, e.g. "Morvane2_NewFrame_Event_v1".
// Returns an empty string for an empty or over-long (> 200 bytes) name.
std::string mapIpcName(std::string_view windowsName);

// The folder for the lock files that track who uses a shared object:
// /dev/shm when it exists, else the system temporary folder.
std::string ipcLockFolder();

}  // namespace platform
