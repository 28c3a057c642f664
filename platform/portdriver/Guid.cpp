/*
 * Formats a Guid as uppercase hex groups with dashes; the 36 characters and the terminator fit the
 * 40-byte buffer.
 */
#include "platform/portdriver/Guid.h"

#include <cstdio>

namespace platform::portdriver {

std::string Guid::toString() const {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", data1,
                  data2, data3, data4[0], data4[1], data4[2], data4[3], data4[4], data4[5],
                  data4[6], data4[7]);
    return text;
}

}  // namespace platform::portdriver
