/*
 * Turns a hive, view and key path into a file name and a full path, then runs a lambda on the
 * loaded file through withRegistryFile; the lambda's result says whether the file must be saved. A
 * store object holds just its two folder names, so keys and values persist in the files and not
 * between calls in memory. Changing calls first ask the process-wide failure counter whether to
 * fail, and setValue reports a successful store to the process-wide observer. For the classes
 * root, reads can go on to the machine file while changes stay in the user file.
 */
#include "platform/registry/RegistryStore.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Win32Error.h"
#include "platform/registry/RegistryFile.h"

namespace platform {

using detail::RegistryFile;
using detail::withRegistryFile;

namespace {

constexpr std::string_view kClassesPrefix = "Software\\Classes\\";

// Counts the failures still to be delivered; shared by all stores in the process, like
// injectedError.
std::atomic<int> injectedFailures{0};

// A function-local static is built on first use, so a call made during another file's static
// initialisation still finds a working mutex.
std::mutex& observerMutex() {
    static std::mutex mutex;
    return mutex;
}
RegistryStore::WriteObserver& observer() {  // guarded by observerMutex()
    static RegistryStore::WriteObserver value;
    return value;
}

// The observer runs while the mutex is held. It must not call setWriteObserver or store a value
// itself, since both would lock the same non-recursive mutex again.
void notifyWrite(RegistryHive hive, std::string_view path, std::string_view name) {
    std::lock_guard<std::mutex> lock(observerMutex());
    if (observer()) {
        observer()(hive, std::string(path), std::string(name));
    }
}
std::atomic<std::uint32_t> injectedError{0};

bool takeInjectedFailure(std::uint32_t* error) {
    int left = injectedFailures.load();
    // The exchange succeeds only if the count is still `left`, so two threads cannot use up the
    // same failure and the count cannot drop below zero. When it fails, `left` is reloaded with
    // the current count and the test runs again.
    while (left > 0) {
        if (injectedFailures.compare_exchange_weak(left, left - 1)) {
            *error = injectedError.load();
            return true;
        }
    }
    return false;
}

// An empty HOME counts as unset; the password database is asked next.
std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "/tmp";
}

// mkdir -p with mode 0700 for the parts it creates.
std::uint32_t makeFolders(const std::string& folder) {
    std::string partial;
    std::size_t pos = 0;
    // Creates one prefix per round: for /a/b these are the empty string, /a and /a/b. The empty
    // one comes from the leading slash and is skipped, and the `<=` lets an empty folder name end
    // without an error.
    while (pos <= folder.size()) {
        std::size_t next = folder.find('/', pos);
        if (next == std::string::npos) {
            next = folder.size();
        }
        partial = folder.substr(0, next);
        // EEXIST is the normal case for the upper folders and also covers another process creating
        // the same folder at this moment.
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return win32::fromErrno(errno);
        }
        pos = next + 1;
    }
    return 0;
}

// The classes root shares the "user" file with the current-user hive, as its keys live below
// kClassesPrefix there.
const char* hiveFileName(RegistryHive hive) {
    return hive == RegistryHive::LocalMachine ? "machine" : "user";
}

// Default must be resolved before a file name is built, so that it names the same file as the
// explicit view: with 8-byte pointers it becomes View64.
RegistryView concreteView(RegistryView view) {
    if (view == RegistryView::Default) {
        return sizeof(void*) == 4 ? RegistryView::View32 : RegistryView::View64;
    }
    return view;
}

// The classes root resolves to a key path inside the user's (or machine's)
// hive.
std::string hivePath(RegistryHive hive, std::string_view path) {
    // An empty classes path gives `Software\Classes\`, whose trailing backslash RegistryFile
    // drops, so it names the classes key itself. The same full path is valid in the user and the
    // machine file.
    if (hive == RegistryHive::ClassesRoot) {
        return std::string(kClassesPrefix) + std::string(path);
    }
    return std::string(path);
}

}  // namespace

void RegistryStore::setWriteObserver(WriteObserver value) {
    std::lock_guard<std::mutex> lock(observerMutex());
    observer() = std::move(value);
}

void RegistryStore::injectWriteFailures(std::uint32_t error, int count) {
    // The error is stored before the count, so a thread that sees the new count also finds the
    // error that belongs to it.
    injectedError.store(error);
    injectedFailures.store(count);
}

RegistryStore RegistryStore::fromEnvironment() {
    if (const char* dir = std::getenv("OZRA_REGISTRY_DIR"); dir != nullptr && *dir != '\0') {
        return RegistryStore(std::string(dir) + "/user", std::string(dir) + "/machine");
    }
    std::string config;
    // Only an absolute path is accepted; a relative one is ignored and the home folder is used.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
        config = xdg;
    } else {
        config = homeFolder() + "/.config";
    }
    return RegistryStore(config + "/ozracast/registry", "/var/lib/ozracast/registry");
}

RegistryStore::RegistryStore(std::string userFolder, std::string machineFolder)
    : userFolder_(std::move(userFolder)), machineFolder_(std::move(machineFolder)) {
}

// For example the current-user hive with View32 gives "<userFolder>/user.32.reg". The classes root
// gives the same name, so both hives also share one lock.
std::string RegistryStore::filePath(RegistryHive hive, RegistryView view) const {
    const std::string& folder = hive == RegistryHive::LocalMachine ? machineFolder_ : userFolder_;
    const char* bits = concreteView(view) == RegistryView::View32 ? "32" : "64";
    return folder + "/" + hiveFileName(hive) + "." + bits + ".reg";
}

std::uint32_t RegistryStore::createKey(RegistryHive hive, RegistryView view,
                                       std::string_view path) const {
    std::uint32_t error = 0;
    if (takeInjectedFailure(&error)) {
        return error;
    }
    const std::string file = filePath(hive, view);
    const std::string folder = hive == RegistryHive::LocalMachine ? machineFolder_ : userFolder_;
    // The folder must exist before the transaction starts, because taking the writer lock creates
    // a lock file inside it.
    if (error = makeFolders(folder); error != 0) {
        return error;
    }
    const std::string full = hivePath(hive, path);
    return withRegistryFile(file, true, [&](RegistryFile& f) {
        // Returning false for a key that is already there avoids rewriting the file, and the call
        // still succeeds.
        if (f.find(full) != nullptr) {
            return false;
        }
        f.create(full);
        return true;
    });
}

std::uint32_t RegistryStore::openKey(RegistryHive hive, RegistryView view,
                                     std::string_view path) const {
    const std::string full = hivePath(hive, path);
    bool found = false;
    std::uint32_t error = withRegistryFile(filePath(hive, view), false, [&](RegistryFile& f) {
        // The result leaves through `found`; returning false tells withRegistryFile that nothing
        // changed.
        found = f.find(full) != nullptr;
        return false;
    });
    // The machine file is consulted only after the user file was read without error and lacked the
    // key. The two reads are separate transactions, each under its own file's lock.
    if (error == 0 && !found && hive == RegistryHive::ClassesRoot) {
        error = withRegistryFile(filePath(RegistryHive::LocalMachine, view), false,
                                 [&](RegistryFile& f) {
                                     found = f.find(full) != nullptr;
                                     return false;
                                 });
    }
    if (error != 0) {
        return error;
    }
    return found ? 0 : win32::kFileNotFound;
}

std::uint32_t RegistryStore::setValue(RegistryHive hive, RegistryView view, std::string_view path,
                                      std::string_view name, const RegistryValue& value) const {
    std::uint32_t error = 0;
    if (takeInjectedFailure(&error)) {
        return error;
    }
    const std::string folder = hive == RegistryHive::LocalMachine ? machineFolder_ : userFolder_;
    if (error = makeFolders(folder); error != 0) {
        return error;
    }
    const std::string full = hivePath(hive, path);
    error = withRegistryFile(filePath(hive, view), true, [&](RegistryFile& f) {
        RegistryFile::Key& key = f.create(full);
        // Storing under the folded name replaces a value that differs only in ASCII case, together
        // with the spelling of its name.
        key.values[RegistryFile::fold(name)] = {std::string(name), value};
        return true;
    });
    // By now the file is saved and its lock released. The observer gets the path as the caller
    // gave it, without the classes prefix.
    if (error == 0) {
        notifyWrite(hive, path, name);
    }
    return error;
}

std::uint32_t RegistryStore::setExistingKeyValue(RegistryHive hive, RegistryView view,
                                                 std::string_view path, std::string_view name,
                                                 const RegistryValue& value) const {
    // openKey does not use up an injected failure, so a missing key is reported first and the
    // counter is left for the setValue below. For the classes root a key found in the machine file
    // passes this check too, while the value goes to the user file.
    if (const std::uint32_t error = openKey(hive, view, path); error != 0) {
        return error;
    }
    return setValue(hive, view, path, name, value);
}

RegistryRead RegistryStore::getValue(RegistryHive hive, RegistryView view, std::string_view path,
                                     std::string_view name) const {
    const std::string full = hivePath(hive, path);
    RegistryRead result{win32::kFileNotFound, {}};
    // Kept apart from the result because a key without the wanted value also ends the search: if
    // the user's class key exists but lacks the name, the answer is kFileNotFound even when the
    // machine's key has it.
    bool keyFound = false;
    // Used for both files; it copies the value out, since the RegistryFile is gone once the
    // transaction ends.
    auto look = [&](RegistryFile& f) {
        if (const RegistryFile::Key* key = f.find(full); key != nullptr) {
            keyFound = true;
            if (auto it = key->values.find(RegistryFile::fold(name)); it != key->values.end()) {
                result = {0, it->second.second};
            }
        }
        return false;
    };
    if (const std::uint32_t error = withRegistryFile(filePath(hive, view), false, look);
        error != 0) {
        return {error, {}};
    }
    // The user's classes hide the machine's key of the same path entirely.
    if (!keyFound && hive == RegistryHive::ClassesRoot) {
        if (const std::uint32_t error =
                withRegistryFile(filePath(RegistryHive::LocalMachine, view), false, look);
            error != 0) {
            return {error, {}};
        }
    }
    return result;
}

std::uint32_t RegistryStore::deleteValue(RegistryHive hive, RegistryView view,
                                         std::string_view path, std::string_view name) const {
    std::uint32_t error = 0;
    if (takeInjectedFailure(&error)) {
        return error;
    }
    const std::string full = hivePath(hive, path);
    bool found = false;
    error = withRegistryFile(filePath(hive, view), true, [&](RegistryFile& f) {
        RegistryFile::Key* key = f.find(full);
        // The key test must come first, as `key` is null when the path does not exist. `found`
        // doubles as the save flag, so a delete that removes nothing leaves the file as it was.
        found = key != nullptr && key->values.erase(RegistryFile::fold(name)) > 0;
        return found;
    });
    if (error != 0) {
        return error;
    }
    return found ? 0 : win32::kFileNotFound;
}

std::uint32_t RegistryStore::deleteTree(RegistryHive hive, RegistryView view,
                                        std::string_view path) const {
    std::uint32_t error = 0;
    if (takeInjectedFailure(&error)) {
        return error;
    }
    // For the classes root this path is removed from the user file only, so a machine key of the
    // same path becomes visible to reads again.
    const std::string full = hivePath(hive, path);
    bool found = false;
    error = withRegistryFile(filePath(hive, view), true, [&](RegistryFile& f) {
        found = f.removeTree(full);
        return found;
    });
    if (error != 0) {
        return error;
    }
    return found ? 0 : win32::kFileNotFound;
}

// Returns names without an error code: a file that cannot be loaded simply adds none.
std::vector<std::string> RegistryStore::subKeys(RegistryHive hive, RegistryView view,
                                                std::string_view path) const {
    const std::string full = hivePath(hive, path);
    std::vector<std::string> names;
    auto collect = [&](RegistryFile& f) {
        for (std::string& child : f.children(full)) {
            const std::string folded = RegistryFile::fold(child);
            // Compares folded names, so a class present in both files is listed once. The user
            // file is collected first and its spelling wins: `Foo` there and `FOO` in the machine
            // file give just `Foo`.
            const bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
                return RegistryFile::fold(n) == folded;
            });
            if (!seen) {
                names.push_back(std::move(child));
            }
        }
        return false;
    };
    withRegistryFile(filePath(hive, view), false, collect);
    if (hive == RegistryHive::ClassesRoot) {
        withRegistryFile(filePath(RegistryHive::LocalMachine, view), false, collect);
    }
    // Sorts by byte value, not by folded name, so `Zeta` comes before `alpha`.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace platform
