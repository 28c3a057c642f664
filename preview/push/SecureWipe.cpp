/*
 * Overwrites a string's characters with zeros and then empties it, since clearing alone could
 * leave them in memory.
 */
#include "preview/push/SecureWipe.h"

#include <cstddef>

namespace preview {

namespace {

template <typename Char>
void zeroFill(Char* data, std::size_t count) {
    // Nothing reads the zeros afterwards, so without volatile the compiler could remove these
    // writes.
    volatile Char* out = data;
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = Char{};
    }
}

}  // namespace

void secureWipe(QString& text) {
    if (!text.isEmpty()) {
        zeroFill(reinterpret_cast<char16_t*>(text.data()), static_cast<std::size_t>(text.size()));
    }
    text.clear();
}

void secureWipe(std::string& text) {
    if (!text.empty()) {
        zeroFill(text.data(), text.size());
    }
    text.clear();
}

}  // namespace preview
