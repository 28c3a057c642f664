#include "vcam/TextArgument.h"

#include <filesystem>

#include "platform/dl/ModulePath.h"

namespace vcam {

namespace {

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

std::string utf16ToUtf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        auto cont = [&](std::size_t k) {
            return i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        };
        auto bits = [&](std::size_t k) {
            return static_cast<char32_t>(static_cast<unsigned char>(text[i + k]) & 0x3F);
        };
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && cont(1)) {
            cp = ((c & 0x1Fu) << 6) | bits(1);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
            cp = ((c & 0x0Fu) << 12) | (bits(1) << 6) | bits(2);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
            cp = ((c & 0x07u) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
            len = 4;
        }
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp));
        }
        i += len;
    }
    return out;
}

std::u16string fromCallerText(const char16_t* text) {
    return text == nullptr ? std::u16string() : std::u16string(text);
}

std::u16string cleanPathArgument(const char16_t* text) {
    std::u16string cleaned = trim(fromCallerText(text));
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
    std::filesystem::path p(utf16ToUtf8(path));
    if (p.is_relative()) {
        const std::string folder = platform::executableFolder();
        if (folder.empty() || folder.size() >= kMaxPathChars) {
            return false;
        }
        p = std::filesystem::path(folder) / p;
    }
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
