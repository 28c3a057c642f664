#pragma once

// Small formatting helpers of the AirPlay library for log lines and protocol
// texts. Functions returning char* hand the caller a new text that it frees
// with free().

#include <cstddef>
#include <cstdint>

namespace airplay {

// "%2.2x " per byte, a line break before each group of perLine bytes after the
// first, and a final line break.
char* hex_dump_text(const uint8_t* data, size_t length, int perLine);
// The bytes with every carriage return replaced by a space.
char* printable_body_text(const uint8_t* data, size_t length);
// Lower-case pairs joined by ':'; -1 when size < 3 * length.
int hwaddr_colon_text(char* buffer, size_t size, const uint8_t* data, size_t length);
// Upper-case pairs without separators; -1 when size < 2 * length + 1.
int hwaddr_hex_text(char* buffer, size_t size, const uint8_t* data, size_t length);
char* bytes_to_hex_text(const uint8_t* data, size_t length);
// length / 2 bytes from hexadecimal pairs of either case; none on a
// character that is no hexadecimal digit.
uint8_t* hex_text_to_bytes(const char* text, size_t length);
// The address text of a connection (at most 40 characters); an empty text for
// an address that has no text form here. Returns the text length.
int address_to_text(const uint8_t* address, int length, uint32_t zoneId, char* buffer, size_t size);
// "%Y-%m-%d %H:%M:%S" in local time followed by ".%9.9lu" nanoseconds.
void local_time_text(uint64_t timeNs, char* buffer, size_t size);
// The current UTC time as "%c GMT" in a 64-byte static buffer.
const char* gmt_date_text();

}  // namespace airplay
