#include "vcam/WriterLiveness.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <signal.h>

namespace vcam {

bool isWriterProcessAlive(std::int32_t pid) {
    if (pid <= 0) {
        return false;
    }
    if (::kill(pid, 0) != 0) {
        // Another user's process exists but may not be signalled.
        return errno == EPERM;
    }
    const std::string statPath = "/proc/" + std::to_string(pid) + "/stat";
    FILE* stat = std::fopen(statPath.c_str(), "re");
    if (stat == nullptr) {
        return true;  // no /proc: the signal test above decides
    }
    char buffer[512] = {};
    const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, stat);
    std::fclose(stat);
    // "pid (name) S ...": the state follows the last ')'.
    const std::string text(buffer, got);
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size()) {
        return true;
    }
    const char state = text[close + 2];
    return state != 'Z' && state != 'X';
}

}  // namespace vcam
