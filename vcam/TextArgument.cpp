/*
 * Turns raw UTF-16 arguments into trimmed paths and names. Both cleaners copy the text through
 * fromCallerText first, so a null pointer behaves like an empty string from there on.
 * resolveFullPath takes its text as it stands, so trimming and unquoting have to come before it.
 */
#include "vcam/TextArgument.h"

#include <filesystem>

#include "platform/base/TextCodec.h"
#include "platform/dl/ModulePath.h"

namespace vcam {

namespace {

// Compared with the size of a UTF-8 string, so it counts bytes: a path with non-ASCII letters
// reaches it sooner.
constexpr std::size_t kMaxPathChars = 1040;
constexpr std::size_t kMaxNameChars = 64;

bool isWideSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::u16string trim(std::u16string text) {
    std::size_t begin = 0;
    while (begin < text.size() && isWideSpace(text[begin])) {
        ++begin;
    }
    std::size_t end = text.size();
    while (end > begin && isWideSpace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

}  // namespace

std::u16string fromCallerText(const char16_t* text) {
    return text == nullptr ? std::u16string() : std::u16string(text);
}

std::u16string cleanPathArgument(const char16_t* text) {
    std::u16string cleaned = trim(fromCallerText(text));
    // The length test keeps a lone quote, which is both front and back, from being taken for a
    // pair.
    if (cleaned.size() >= 2 && ((cleaned.front() == u'"' && cleaned.back() == u'"') ||
                                (cleaned.front() == u'\'' && cleaned.back() == u'\''))) {
        cleaned = cleaned.substr(1, cleaned.size() - 2);
    }
    return cleaned;
}

bool resolveFullPath(const std::u16string& path, std::string* fullPath) {
    fullPath->clear();
    if (path.empty()) {
        return false;
    }
    std::filesystem::path p(platform::utf8FromUtf16(path));
    if (p.is_relative()) {
        const std::string folder = platform::executableFolder();
        if (folder.empty() || folder.size() >= kMaxPathChars) {
            return false;
        }
        p = std::filesystem::path(folder) / p;
    }
    // This works on the text alone: "a/../b" becomes "b", links are not followed and a missing
    // file still passes.
    const std::string normal = p.lexically_normal().string();
    if (normal.empty() || normal.size() >= kMaxPathChars) {
        return false;
    }
    *fullPath = normal;
    return true;
}

std::u16string cleanFriendlyName(const char16_t* text) {
    static const std::u16string kRefused = u"\"*/:<>?\\|";
    std::u16string kept;
    for (char16_t c : fromCallerText(text)) {
        if (c < 0x20 || kRefused.find(c) != std::u16string::npos) {
            continue;
        }
        kept.push_back(c);
    }
    // Trimming follows the filter because a dropped character can expose a blank: "* cam" becomes
    // " cam", then "cam".
    kept = trim(kept);
    if (kept.size() > kMaxNameChars) {
        std::size_t cut = kMaxNameChars;
        // Never split a surrogate pair.
        if (kept[cut - 1] >= 0xD800 && kept[cut - 1] <= 0xDBFF) {
            --cut;
        }
        kept.resize(cut);
    }
    return kept;
}

}  // namespace vcam
