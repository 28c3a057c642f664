/*
 * Holds one hive as a sorted map of keys under folded, normalised paths and converts it to and
 * from quoted lines of text. lockAndLoad takes a flock on a side file, reads the data file and
 * passes its text to parse; the caller may then change the keys, and saveAndUnlock writes the
 * result of serialize to a temporary file and renames it over the data file. The lock stays held
 * from load to save, so a change cannot overwrite one made by another process in between. Lookups
 * and edits pass their paths through normalisePath and fold first, so spelling differences lead to
 * the same key.
 */
#include "platform/registry/RegistryFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Win32Error.h"

namespace platform::detail {

namespace {

constexpr std::string_view kHeader = "ozra-registry 1";

// Must stay the exact inverse of readQuoted. A newline has to be escaped because parse cuts the
// text at '\n' before it looks at quotes, so a raw one would split the record.
void appendQuoted(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    out.push_back('"');
    // The unsigned type keeps bytes from 0x80 up out of the control-character branch and keeps the
    // kHex index in range; such UTF-8 bytes are written unchanged. A tab (0x09) becomes \x09: 9 >>
    // 4 is 0 and 9 & 15 is 9.
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads one quoted token at `pos` (skipping spaces first).
bool readQuoted(std::string_view line, std::size_t& pos, std::string& out) {
    // On success `pos` ends just past the closing quote, so a second call on the same line reads
    // the next token. On failure `out` may hold a partial token and must not be used.
    while (pos < line.size() && line[pos] == ' ') {
        ++pos;
    }
    if (pos >= line.size() || line[pos] != '"') {
        return false;
    }
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"') {
            return true;
        }
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (pos >= line.size()) {
            return false;
        }
        const char e = line[pos++];
        if (e == 'n') {
            out.push_back('\n');
        } else if (e == 'x') {
            // Both digits must be present before either is read, since the next lines index pos
            // and pos + 1.
            if (pos + 2 > line.size()) {
                return false;
            }
            const int hi = hexDigit(line[pos]);
            const int lo = hexDigit(line[pos + 1]);
            if (hi < 0 || lo < 0) {
                return false;
            }
            // For example \x1f gives 1 * 16 + 15 = 31.
            out.push_back(static_cast<char>(hi * 16 + lo));
            pos += 2;
        } else if (e == '\\' || e == '"') {
            out.push_back(e);
        } else {
            return false;
        }
    }
    return false;
}

// Drops leading, trailing and doubled backslashes.
std::string normalisePath(std::string_view path) {
    std::string out;
    for (char c : path) {
        // Testing `out` rather than the input handles leading and doubled separators with one
        // rule: `\A\\B\` becomes `A\B` once the loop below has cut the trailing one.
        if (c == '\\' && (out.empty() || out.back() == '\\')) {
            continue;
        }
        out.push_back(c);
    }
    while (!out.empty() && out.back() == '\\') {
        out.pop_back();
    }
    return out;
}

}  // namespace

// Changes ASCII letters only and leaves UTF-8 bytes alone, so the result has the same length as
// the input. children relies on that when it uses a folded prefix's length to cut a path in stored
// spelling.
std::string RegistryFile::fold(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// On failure the object is left empty, never half filled. Empty text is valid and means a hive
// without keys, but text that is not empty must begin with the header line.
bool RegistryFile::parse(std::string_view text) {
    keys_.clear();
    std::size_t start = 0;
    bool first = true;
    Key* current = nullptr;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline; `start` then moves past the end and stops the loop.
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (first) {
            first = false;
            if (line != kHeader) {
                keys_.clear();
                return false;
            }
            continue;
        }
        if (line.empty()) {
            continue;
        }
        std::size_t pos = line.find(' ');
        if (pos == std::string_view::npos) {
            keys_.clear();
            return false;
        }
        const std::string_view kind = line.substr(0, pos);
        // Holds the key path on a "key" line and the value name on the others.
        std::string first_;
        if (!readQuoted(line, pos, first_)) {
            keys_.clear();
            return false;
        }
        if (kind == "key") {
            // Value lines that follow belong to this key. The pointer stays good while later lines
            // add keys, because inserting into a std::map does not move its elements.
            current = &create(first_);
            continue;
        }
        // A value line before the first key line has no owner and marks the text as damaged.
        if (current == nullptr) {
            keys_.clear();
            return false;
        }
        RegistryValue value;
        if (kind == "sz" || kind == "expand") {
            value.type = kind == "sz" ? RegistryValueType::String : RegistryValueType::ExpandString;
            if (!readQuoted(line, pos, value.text)) {
                keys_.clear();
                return false;
            }
        } else if (kind == "dword") {
            value.type = RegistryValueType::Dword;
            // The copy supplies the terminating zero that strtoul needs and a string_view does not
            // promise. The text starts with the space after the name, which strtoul skips.
            const std::string number(line.substr(pos));
            char* endPtr = nullptr;
            const unsigned long n = std::strtoul(number.c_str(), &endPtr, 10);
            if (endPtr == number.c_str() || n > 0xFFFFFFFFul) {
                keys_.clear();
                return false;
            }
            value.number = static_cast<std::uint32_t>(n);
        } else {
            keys_.clear();
            return false;
        }
        // If a name occurs twice in a key, ignoring ASCII case, the later line replaces both the
        // spelling and the data of the earlier one.
        current->values[fold(first_)] = {first_, value};
    }
    return !first || text.empty();
}

// Writes stored spellings, not folded ones. A parent sorts before its children, so on reading back
// its own line creates it first and a child's path cannot impose a different spelling on it.
std::string RegistryFile::serialize() const {
    std::string out(kHeader);
    out.push_back('\n');
    for (const auto& [folded, key] : keys_) {
        out += "key ";
        appendQuoted(out, key.path);
        out.push_back('\n');
        for (const auto& [foldedName, entry] : key.values) {
            const RegistryValue& value = entry.second;
            switch (value.type) {
                case RegistryValueType::String:
                case RegistryValueType::ExpandString:
                    out += value.type == RegistryValueType::String ? "sz " : "expand ";
                    appendQuoted(out, entry.first);
                    out.push_back(' ');
                    appendQuoted(out, value.text);
                    break;
                case RegistryValueType::Dword:
                    out += "dword ";
                    appendQuoted(out, entry.first);
                    out += " " + std::to_string(value.number);
                    break;
            }
            out.push_back('\n');
        }
    }
    return out;
}

// The pointer refers into keys_ and is valid until that key is erased or the object is parsed
// again.
RegistryFile::Key* RegistryFile::find(std::string_view path) {
    auto it = keys_.find(fold(normalisePath(path)));
    return it == keys_.end() ? nullptr : &it->second;
}

const RegistryFile::Key* RegistryFile::find(std::string_view path) const {
    auto it = keys_.find(fold(normalisePath(path)));
    return it == keys_.end() ? nullptr : &it->second;
}

RegistryFile::Key& RegistryFile::create(std::string_view rawPath) {
    const std::string path = normalisePath(rawPath);
    // Every prefix ending before a backslash is a parent key; create them
    // from the top down, then the key itself.
    Key* key = nullptr;
    std::size_t end = 0;
    while (true) {
        // Searching from end + 1 steps past the separator found last time. For `A\B\C` the
        // prefixes are `A`, `A\B` and then, with `end` at npos, the whole path.
        end = path.find('\\', end + 1);
        const std::string prefix = path.substr(0, end);
        auto [it, inserted] = keys_.try_emplace(fold(prefix));
        // A key that already exists keeps its first spelling and its values.
        if (inserted) {
            it->second.path = prefix;
        }
        key = &it->second;
        if (end == std::string::npos) {
            break;
        }
    }
    return *key;
}

bool RegistryFile::removeTree(std::string_view rawPath) {
    const std::string folded = fold(normalisePath(rawPath));
    // The empty path stands for the root of the hive, which cannot be removed through this call.
    if (folded.empty()) {
        return false;
    }
    auto it = keys_.find(folded);
    if (it == keys_.end()) {
        return false;
    }
    const std::string prefix = folded + "\\";
    it = keys_.erase(it);
    while (it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0) {
        it = keys_.erase(it);
    }
    return true;
}

std::vector<std::string> RegistryFile::children(std::string_view rawPath) const {
    const std::string folded = fold(normalisePath(rawPath));
    const std::string prefix = folded.empty() ? std::string() : folded + "\\";
    std::vector<std::string> out;
    // Keys sharing the prefix lie next to each other in the map, so the walk starts at the first
    // candidate and stops at the first mismatch. With an empty prefix it covers the whole map.
    for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) {
            break;
        }
        const std::string rest = it->second.path.substr(prefix.size());
        // Keeps direct children only: below `A`, the key `A\B` gives `B`, while `A\B\C` leaves
        // `B\C` and is skipped. The empty check drops the root key itself.
        if (!rest.empty() && rest.find('\\') == std::string::npos) {
            out.push_back(rest);
        }
    }
    return out;
}

// On 0 the caller owns *lockFd, which may be -1, and must pass it to saveAndUnlock or
// unlockRegistryFile. On an error the lock is already released and *lockFd must not be used.
std::uint32_t lockAndLoad(const std::string& path, bool exclusive, int* lockFd,
                          RegistryFile* file) {
    // The lock sits on a separate file because saving replaces the data file by rename; a lock on
    // the data file would stay with the old inode and no longer exclude whoever opens the new one.
    const std::string lockPath = path + ".lock";
    int fd = ::open(lockPath.c_str(), (exclusive ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0600);
    if (fd < 0 && !exclusive && errno == ENOENT) {
        // Nobody has written this hive yet: it is empty.
        *lockFd = -1;
        file->parse({});
        return 0;
    }
    if (fd < 0) {
        return win32::fromErrno(errno);
    }
    if (::flock(fd, exclusive ? LOCK_EX : LOCK_SH) != 0) {
        // Taken before close, which may change errno.
        const std::uint32_t error = win32::fromErrno(errno);
        ::close(fd);
        return error;
    }
    *lockFd = fd;
    std::string text;
    if (FILE* in = std::fopen(path.c_str(), "rbe"); in != nullptr) {
        char buffer[8192];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
            text.append(buffer, got);
        }
        std::fclose(in);
    } else if (errno != ENOENT) {
        const std::uint32_t error = win32::fromErrno(errno);
        unlockRegistryFile(fd);
        return error;
    }
    // The result is not checked: damaged text leaves an empty hive and the call still returns 0,
    // as does a data file that does not exist yet.
    file->parse(text);
    return 0;
}

// Releases the lock on success and on failure, so the caller must not unlock again.
std::uint32_t saveAndUnlock(const std::string& path, int lockFd, const RegistryFile& file) {
    const std::string text = file.serialize();
    // The temporary file lies in the same folder as the target, which keeps the rename within one
    // file system, where it replaces the target in a single step.
    const std::string temp = path + ".tmp." + std::to_string(::getpid());
    std::uint32_t error = 0;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = win32::fromErrno(errno);
    } else {
        std::size_t done = 0;
        // write may accept fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from `done`.
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                error = win32::fromErrno(errno);
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        // The data must reach the disk before the rename; otherwise a crash could leave the final
        // name pointing at incomplete contents.
        if (error == 0 && ::fsync(fd) != 0) {
            error = win32::fromErrno(errno);
        }
        ::close(fd);
        if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
            error = win32::fromErrno(errno);
        }
        // After a failure the temporary file goes away and the previous data file is still in
        // place.
        if (error != 0) {
            ::unlink(temp.c_str());
        }
    }
    // Comes after the rename, so the next holder of the lock reads the new contents.
    unlockRegistryFile(lockFd);
    return error;
}

// Accepts -1, which lockAndLoad hands out when a reader finds no lock file.
void unlockRegistryFile(int lockFd) {
    if (lockFd >= 0) {
        ::flock(lockFd, LOCK_UN);
        ::close(lockFd);
    }
}

}  // namespace platform::detail
