/*
 * Turns Windows-style object names into POSIX-friendly ones and picks a folder for lock files. A
 * name loses its scope prefix, gains the optional namespace and is cleaned character by character.
 * Nothing is cached: the environment is read on each call, so processes must share the same
 * namespace value to meet.
 */
#include "platform/base/IpcName.h"

#include <cstdlib>

#include <unistd.h>

namespace platform {

namespace {

// Limits the finished name, including the namespace and its dot.
constexpr std::size_t kMaxMappedName = 200;

// Folds ASCII letters only, so the result does not depend on the locale.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i];
        char b = prefix[i];
        if (a >= 'A' && a <= 'Z') {
            a = static_cast<char>(a - 'A' + 'a');
        }
        if (b >= 'A' && b <= 'Z') {
            b = static_cast<char>(b - 'A' + 'a');
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

void appendSanitized(std::string& out, std::string_view text) {
    for (char c : text) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        out.push_back(keep ? c : '_');
    }
}

}  // namespace

// With the namespace "t1", "Local\Cam 1" becomes "t1.Cam_1". Only one prefix is dropped, so
// "Global\Local\X" gives "Local_X" before the namespace is added.
std::string mapIpcName(std::string_view windowsName) {
    std::string_view bare = windowsName;
    if (startsWithNoCase(bare, "Global\\")) {
        bare.remove_prefix(7);
    } else if (startsWithNoCase(bare, "Local\\")) {
        bare.remove_prefix(6);
    }
    if (bare.empty()) {
        return {};
    }
    std::string mapped;
    if (const char* ns = std::getenv("OZRA_IPC_NAMESPACE"); ns != nullptr && *ns != '\0') {
        appendSanitized(mapped, ns);
        mapped.push_back('.');
    }
    appendSanitized(mapped, bare);
    if (mapped.size() > kMaxMappedName) {
        return {};
    }
    return mapped;
}

std::string ipcLockFolder() {
    // Tests for write access, not mere existence.
    if (access("/dev/shm", W_OK) == 0) {
        return "/dev/shm";
    }
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
        return tmp;
    }
    return "/tmp";
}

}  // namespace platform
