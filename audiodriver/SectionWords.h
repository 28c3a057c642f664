#pragma once

#include <atomic>
#include <cstdint>

// Atomic access to the 32-bit words of the shared audio section's header,
// which the writer in another process changes at any time.
namespace audiodriver {

inline std::uint32_t loadWord(const std::uint32_t& word) {
    return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(word)).load();
}
inline std::int32_t loadSigned(const std::uint32_t& word) {
    return static_cast<std::int32_t>(loadWord(word));
}
inline void storeWord(std::uint32_t& word, std::uint32_t value) {
    std::atomic_ref<std::uint32_t>(word).store(value);
}
inline std::uint32_t exchangeWord(std::uint32_t& word, std::uint32_t value) {
    return std::atomic_ref<std::uint32_t>(word).exchange(value);
}
inline void addWord(std::uint32_t& word, std::int32_t delta) {
    std::atomic_ref<std::uint32_t>(word).fetch_add(static_cast<std::uint32_t>(delta));
}
inline bool compareExchangeWord(std::uint32_t& word, std::uint32_t expected,
                                std::uint32_t desired) {
    return std::atomic_ref<std::uint32_t>(word).compare_exchange_strong(expected, desired);
}

}  // namespace audiodriver
