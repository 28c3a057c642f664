#pragma once

// The 16-byte audio key of an AirPlay session is carried in the 72-byte
// "ekey" of SETUP. Unwrapping a real sender's "ekey" needs a component
// outside this system; the server takes it as a raop_ekey_decoder_fn.
//
// Test implementation (used by default and mirrored by the project's test
// sender, tools/airplay_sender): the "ekey" is
//   bytes 0-7    the ASCII text "OZTEKEY1"
//   bytes 8-31   the audio key wrapped with AES-128 key wrap (RFC 3394)
//                under the test key-encryption key kTestEkeyKek
//   bytes 32-71  ignored (zero)
// An "ekey" without the marker, or whose unwrap integrity check fails,
// is refused.

#include <cstddef>
#include <cstdint>

namespace airplay {

constexpr size_t kEkeyLength = 72;
// ASCII "OzraTestEkeyKEK!"; a published test value, not a secret.
extern const uint8_t kTestEkeyKek[16];

// 0 and the key, or -1.
int test_ekey_decode(void* context, const uint8_t* ekey, size_t length, uint8_t key[16]);
// Builds a test "ekey" for a key (for tests and benchmarks).
void test_ekey_encode(const uint8_t key[16], uint8_t ekey[kEkeyLength]);

}  // namespace airplay
