#include "mdns/responder/CommandLine.h"

#include <cstdint>

namespace mdns {

std::string parseCommandLineValue(std::string_view commandLine, std::string_view key,
                                  std::string_view defaultValue) {
    if (key.empty() || commandLine.size() < key.size()) {
        return std::string(defaultValue);
    }
    std::size_t at = commandLine.find(key);
    if (at == std::string_view::npos) {
        return std::string(defaultValue);
    }
    std::size_t start = at + key.size();
    std::size_t end = commandLine.find(' ', start);
    if (end == std::string_view::npos) {
        end = commandLine.size();
    }
    return std::string(commandLine.substr(start, end - start));
}

std::string wideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::wstring utf8ToWide(std::string_view text) {
    std::wstring out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        uint32_t c = 0xFFFD;
        std::size_t n = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            n = 2;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            n = 3;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            n = 4;
            c = b & 0x07;
        }
        bool ok = n > 1 && i + n <= text.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            auto cb = static_cast<unsigned char>(text[i + k]);
            ok = (cb & 0xC0) == 0x80;
            c = (c << 6) | (cb & 0x3F);
        }
        if (n > 1 && !ok) {
            c = 0xFFFD;
            n = 1;
        }
        out.push_back(static_cast<wchar_t>(c));
        i += n;
    }
    return out;
}

}  // namespace mdns
