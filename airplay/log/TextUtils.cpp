/*
 * Turns bytes, addresses and times into text for logs and protocol messages, and hexadecimal text
 * back into bytes. Functions either allocate the result with malloc, write into a caller's buffer
 * or, for the GMT date, reuse one buffer per thread. They share no other state, so there is no
 * call order to keep.
 */
#include "airplay/log/TextUtils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace airplay {

char* hex_dump_text(const uint8_t* data, size_t length, int perLine) {
    if (perLine <= 0) {
        perLine = 16;
    }
    size_t lines = length / perLine + 2;
    // Three characters per byte, plus room for the breaks and the terminator. For 32 bytes at 16
    // per line, lines is 4 and 101 bytes are allocated; 99 are used: 96, one break between, one at
    // the end and the terminator.
    char* out = static_cast<char*>(malloc(length * 3 + lines + 1));
    if (out == nullptr) {
        return nullptr;
    }
    char* p = out;
    for (size_t i = 0; i < length; i++) {
        if (i > 0 && i % perLine == 0) {
            *p++ = '\n';
        }
        p += snprintf(p, 4, "%2.2x ", data[i]);
    }
    *p++ = '\n';
    *p = '\0';
    return out;
}

char* printable_body_text(const uint8_t* data, size_t length) {
    char* out = static_cast<char*>(malloc(length + 1));
    if (out == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < length; i++) {
        out[i] = data[i] == '\r' ? ' ' : static_cast<char>(data[i]);
    }
    out[length] = '\0';
    return out;
}

int hwaddr_colon_text(char* buffer, size_t size, const uint8_t* data, size_t length) {
    // Each byte takes two digits and either a colon or, for the last, the terminator: 6 bytes need
    // 18. The second test covers an empty input, which still needs one byte for the terminator.
    if (size < 3 * length || (length == 0 && size == 0)) {
        return -1;
    }
    size_t pos = 0;
    for (size_t i = 0; i < length; i++) {
        if (i > 0) {
            buffer[pos++] = ':';
        }
        snprintf(buffer + pos, 3, "%02x", data[i]);
        pos += 2;
    }
    buffer[pos] = '\0';
    return static_cast<int>(pos);
}

int hwaddr_hex_text(char* buffer, size_t size, const uint8_t* data, size_t length) {
    if (size < 2 * length + 1) {
        return -1;
    }
    for (size_t i = 0; i < length; i++) {
        snprintf(buffer + 2 * i, 3, "%02X", data[i]);
    }
    buffer[2 * length] = '\0';
    return static_cast<int>(2 * length);
}

char* bytes_to_hex_text(const uint8_t* data, size_t length) {
    char* out = static_cast<char*>(malloc(2 * length + 1));
    if (out == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < length; i++) {
        snprintf(out + 2 * i, 3, "%02x", data[i]);
    }
    out[2 * length] = '\0';
    return out;
}

static int hexValue(char c) {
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

uint8_t* hex_text_to_bytes(const char* text, size_t length) {
    // An odd last digit is ignored, so "abc" gives the one byte 0xab. At least one byte is
    // requested, since malloc(0) may return null and would look like a bad digit.
    size_t count = length / 2;
    uint8_t* out = static_cast<uint8_t*>(malloc(count > 0 ? count : 1));
    if (out == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < count; i++) {
        int high = hexValue(text[2 * i]);
        int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            free(out);
            return nullptr;
        }
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return out;
}

int address_to_text(const uint8_t* a, int length, uint32_t zoneId, char* buffer, size_t size) {
    if (size == 0) {
        return 0;
    }
    buffer[0] = '\0';
    char text[64] = "";
    static const uint8_t kLinkLocal[8] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0};
    if (length == 4) {
        snprintf(text, sizeof text, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    } else if (length == 16 && zoneId == 0) {
        // Eight full groups without :: shortening, 39 characters.
        size_t pos = 0;
        for (int i = 0; i < 16; i += 2) {
            pos += snprintf(text + pos, sizeof text - pos, "%s%02x%02x", i > 0 ? ":" : "", a[i],
                            a[i + 1]);
        }
    } else if (length == 16 && memcmp(a, kLinkLocal, 8) == 0) {
        // With a zone, only fe80:: addresses whose next 48 bits are zero get a text; others stay
        // empty.
        snprintf(text, sizeof text, "fe80::%02x%02x:%02x%02x:%02x%02x:%02x%02x%%%u", a[8], a[9],
                 a[10], a[11], a[12], a[13], a[14], a[15], zoneId);
    }
    if (strlen(text) > 40) {
        text[0] = '\0';
    }
    snprintf(buffer, size, "%s", text);
    // Measured after a possible cut to size, so it is the length really stored.
    return static_cast<int>(strlen(buffer));
}

void local_time_text(uint64_t timeNs, char* buffer, size_t size) {
    time_t seconds = static_cast<time_t>(timeNs / 1000000000ULL);
    struct tm parts {};
    localtime_r(&seconds, &parts);
    char date[64];
    strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &parts);
    // Nine digits with leading zeros keep the fraction readable as a decimal: 5 ns past the second
    // prints as .000000005.
    snprintf(buffer, size, "%s.%9.9lu", date, static_cast<unsigned long>(timeNs % 1000000000ULL));
}

const char* gmt_date_text() {
    static thread_local char text[64];
    time_t now = time(nullptr);
    struct tm parts {};
    gmtime_r(&now, &parts);
    if (strftime(text, sizeof text, "%c GMT", &parts) == 0) {
        text[0] = '\0';
    }
    return text;
}

}  // namespace airplay
