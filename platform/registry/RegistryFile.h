#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegistryStore.h"

// Internal: the keys and values of one hive file in memory, with the text
// form it is stored in and the locked load and atomic save.
//
// Text form: a first line "ozra-registry 1", then for each key a line
// `key "<path>"` followed by its values, one per line:
// `sz "<name>" "<text>"`, `expand "<name>" "<text>"`, `dword "<name>" <n>`.
// Inside quotes a backslash escapes '\\', '"', 'n' and 'xHH'.
//
// Threads: a RegistryFile object belongs to one call; files are shared
// between processes through flock.
namespace platform::detail {

class RegistryFile {
public:
    struct Key {
        std::string path;                                                     // stored spelling
        std::map<std::string, std::pair<std::string, RegistryValue>> values;  // by folded name
    };

    // Parses `text`; false for a damaged file (which is then treated as empty
    // by the store, so that one bad byte does not lose every later write).
    bool parse(std::string_view text);
    std::string serialize() const;

    Key* find(std::string_view path);
    const Key* find(std::string_view path) const;
    // Creates the key and every missing parent.
    Key& create(std::string_view path);
    // Removes the key and all keys below it; false when it did not exist.
    bool removeTree(std::string_view path);
    std::vector<std::string> children(std::string_view path) const;

    static std::string fold(std::string_view text);

private:
    std::map<std::string, Key> keys_;  // by folded path
};

// Runs one transaction on the file at `path`: `exclusive` takes the writer
// lock, reads the file, lets `body` change it and saves it when `body`
// returns true. Returns 0 or a Windows-style code.
template <typename Body>
std::uint32_t withRegistryFile(const std::string& path, bool exclusive, Body&& body);

std::uint32_t lockAndLoad(const std::string& path, bool exclusive, int* lockFd, RegistryFile* file);
std::uint32_t saveAndUnlock(const std::string& path, int lockFd, const RegistryFile& file);
void unlockRegistryFile(int lockFd);

template <typename Body>
std::uint32_t withRegistryFile(const std::string& path, bool exclusive, Body&& body) {
    int lockFd = -1;
    RegistryFile file;
    if (const std::uint32_t error = lockAndLoad(path, exclusive, &lockFd, &file); error != 0) {
        return error;
    }
    const bool changed = body(file);
    if (exclusive && changed) {
        return saveAndUnlock(path, lockFd, file);
    }
    unlockRegistryFile(lockFd);
    return 0;
}

}  // namespace platform::detail
