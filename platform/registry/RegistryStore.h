#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The registry the program and its libraries read and write
// (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, 32- and 64-bit
// views), kept as small text files on this system.
//
// Layout: one file per hive and view, "<folder>/<hive>.<view>.reg", where
// the user folder holds the current-user hive and the machine folder the
// local-machine hive. The classes root is not stored: reads look in the
// user's "Software\Classes" first and then in the machine's, writes and
// deletes go to the user's classes (a per-user registration, which needs no
// privilege).
//
// Folders: OZRA_REGISTRY_DIR, when set, holds "user/" and "machine/" (tests
// give each case its own). Otherwise the user folder is
// $XDG_CONFIG_HOME/ozracast/registry (or ~/.config/...), and the machine
// folder /var/lib/ozracast/registry, which an ordinary user can only read.
// Folders are created 0700, files 0600.
//
// Key paths use backslashes ("Software\Teskar\MorvaneSDK") and compare
// without regard to ASCII case; the case of the first spelling is kept.
// Value names compare the same way; the empty name is the default value.
//
// Every call reads the file under a shared flock and every change rewrites
// it under an exclusive flock through a temporary file and rename(), so
// concurrent processes never see half a file.
//
// Threads: any thread; each call is one whole transaction on one file.
namespace platform {

enum class RegistryHive { CurrentUser = 1, LocalMachine, ClassesRoot };
// Default is the calling process's own bitness.
enum class RegistryView { Default = 1, View64, View32 };
enum class RegistryValueType { String = 1, ExpandString, Dword };

struct RegistryValue {
    RegistryValueType type = RegistryValueType::String;
    std::string text;          // String, ExpandString (UTF-8)
    std::uint32_t number = 0;  // Dword

    static RegistryValue string(std::string_view text) {
        return {RegistryValueType::String, std::string(text), 0};
    }
    static RegistryValue dword(std::uint32_t number) {
        return {RegistryValueType::Dword, {}, number};
    }
    bool operator==(const RegistryValue&) const = default;
};

struct RegistryRead {
    std::uint32_t error = 0;  // 0, kFileNotFound (no key or value), or a system code
    RegistryValue value;
};

class RegistryStore {
public:
    // Folders from the environment (see above), read at each call of this.
    static RegistryStore fromEnvironment();
    RegistryStore(std::string userFolder, std::string machineFolder);

    // Creates the key (and its parents) when missing. 0 or an error code.
    std::uint32_t createKey(RegistryHive hive, RegistryView view, std::string_view path) const;
    // 0 when the key exists, else kFileNotFound.
    std::uint32_t openKey(RegistryHive hive, RegistryView view, std::string_view path) const;
    // Creates the key when missing, then stores the value.
    std::uint32_t setValue(RegistryHive hive, RegistryView view, std::string_view path,
                           std::string_view name, const RegistryValue& value) const;
    // Like setValue, but only into an existing key (kFileNotFound otherwise).
    std::uint32_t setExistingKeyValue(RegistryHive hive, RegistryView view, std::string_view path,
                                      std::string_view name, const RegistryValue& value) const;
    RegistryRead getValue(RegistryHive hive, RegistryView view, std::string_view path,
                          std::string_view name) const;
    std::uint32_t deleteValue(RegistryHive hive, RegistryView view, std::string_view path,
                              std::string_view name) const;
    // Removes the key with everything below it; kFileNotFound when missing.
    std::uint32_t deleteTree(RegistryHive hive, RegistryView view, std::string_view path) const;
    // Names of the direct sub-keys, in stored spelling, sorted.
    std::vector<std::string> subKeys(RegistryHive hive, RegistryView view,
                                     std::string_view path) const;

    const std::string& userFolder() const { return userFolder_; }
    const std::string& machineFolder() const { return machineFolder_; }

    // Test seam: the next `count` changing calls in this process fail with
    // `error` before touching any file.
    static void injectWriteFailures(std::uint32_t error, int count);
    // Test seam: called after every successful value store of this process
    // with the stored key path (as given) and value name; empty to remove.
    using WriteObserver =
        std::function<void(RegistryHive, const std::string& path, const std::string& name)>;
    static void setWriteObserver(WriteObserver observer);

private:
    std::string filePath(RegistryHive hive, RegistryView view) const;

    std::string userFolder_;
    std::string machineFolder_;
};

}  // namespace platform
