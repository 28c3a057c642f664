/*
 * Cleans a configured library path, anchors it and brings it to one comparable form. Resolving and
 * comparing both end in normalise(), so a resolved path can be compared directly with a stored
 * one. The work is on the text only: symbolic links are not followed and the file need not exist.
 */
#include "media/libpath/LibraryPathRules.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/dl/ModulePath.h"

namespace media {

namespace {

std::string trimSpace(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // The cast matters: isspace() is undefined for negative char values, which UTF-8 bytes can be.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string normalise(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        absolute = path;
    }
    std::string text = absolute.lexically_normal().string();
    // Normalising keeps a trailing slash, so "/opt/lib/" is cut to "/opt/lib"; the size test keeps
    // the root "/" itself.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

}  // namespace

std::string trimAndUnquotePath(const std::string& path) {
    std::string text = trimSpace(path);
    if (text.size() >= 2 && ((text.front() == '"' && text.back() == '"') ||
                             (text.front() == '\'' && text.back() == '\''))) {
        text = text.substr(1, text.size() - 2);
    }
    return trimSpace(text);
}

bool resolveProgramRelativePath(const std::string& path, std::string& absolute) {
    absolute.clear();
    const std::string cleaned = trimAndUnquotePath(path);
    if (cleaned.empty()) {
        return false;
    }
    std::filesystem::path candidate(cleaned);
    if (candidate.is_relative()) {
        const std::string folder = platform::executableFolder();
        if (folder.empty()) {
            return false;
        }
        candidate = std::filesystem::path(folder) / candidate;
    }
    absolute = normalise(candidate);
    return !absolute.empty();
}

std::string canonicalComparePath(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    // A relative path is completed from the working directory here, unlike in
    // resolveProgramRelativePath().
    return normalise(std::filesystem::path(path));
}

bool isSamePath(const std::string& a, const std::string& b) {
    return canonicalComparePath(a) == canonicalComparePath(b);
}

}  // namespace media
